# Every dependency comes from a Debian 12 package that ./run installs.
find_package(PkgConfig REQUIRED)
find_package(OpenGL REQUIRED)
find_package(OpenMP REQUIRED)
find_package(ZLIB REQUIRED)
find_package(Threads REQUIRED)

pkg_check_modules(GLFW REQUIRED IMPORTED_TARGET glfw3)
pkg_check_modules(GLEW REQUIRED IMPORTED_TARGET glew)
pkg_check_modules(TIFF REQUIRED IMPORTED_TARGET libtiff-4)
pkg_check_modules(PNG REQUIRED IMPORTED_TARGET libpng)
find_package(JPEG REQUIRED)
find_package(GIF REQUIRED)
pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libswscale libavutil)
pkg_check_modules(OPENAL REQUIRED IMPORTED_TARGET openal)
pkg_check_modules(SNDFILE REQUIRED IMPORTED_TARGET sndfile)

find_library(STB_LIBRARY stb REQUIRED)
add_library(lumivane_stb INTERFACE)
target_include_directories(lumivane_stb INTERFACE /usr/include/stb)
target_link_libraries(lumivane_stb INTERFACE ${STB_LIBRARY})

# Thrust runs its device algorithms on the host through OpenMP.
add_library(lumivane_thrust INTERFACE)
target_compile_definitions(lumivane_thrust INTERFACE THRUST_DEVICE_SYSTEM=THRUST_DEVICE_SYSTEM_OMP)
target_link_libraries(lumivane_thrust INTERFACE OpenMP::OpenMP_CXX)

find_package(GTest REQUIRED)
find_package(benchmark REQUIRED)
pkg_check_modules(ASSIMP IMPORTED_TARGET assimp)
