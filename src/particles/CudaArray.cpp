#include "particles/CudaArray.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include "core/Console.h"
#include "core/ContentVersions.h"
#include "core/GlBufferDeletion.h"
#include "fluid/Cuda.h"

namespace lumivane {

template <typename T>
CudaArray<T>::~CudaArray() {
  hostPtr.reset();
  for (int buffer = 0; buffer < BufferCount(); ++buffer) Release(buffer);
}

template <typename T>
void CudaArray<T>::Release(int buffer) {
  if (!glBuffer) {
    cudaSafeCall(cudaFree(devicePtr[buffer]));
    devicePtr[buffer] = nullptr;
    return;
  }
  if (resource[buffer]) cudaSafeCall(cudaGraphicsUnregisterResource(resource[buffer]));
  resource[buffer] = nullptr;
  // The owners have detached the buffer from everything that drew from it. At program exit the
  // window system may already be gone, and with it the context and its buffers.
  if (bufferId[buffer] && glfwGetCurrentContext()) DeleteGlBuffers(1, &bufferId[buffer]);
  bufferId[buffer] = 0;
}

template <typename T>
void CudaArray<T>::Init(std::uint32_t n, bool doubleBuffered, bool glBuffered) {
  count = n;
  doubleBuffer = doubleBuffered;
  glBuffer = glBuffered;
  other = 1;
  PrintLine("SET MEMORY HOST ");
  hostPtr.reset(new T[n]);
  PrintLine("SET MEMORY HOST VBO -DEV");
  if (glBuffer)
    CreateGlBuffers();
  else
    AllocateDevice();
}

template <typename T>
void CudaArray<T>::CreateGlBuffers() {
  for (int buffer = 0; buffer < BufferCount(); ++buffer) {
    GLuint name = 0;
    glGenBuffers(1, &name);
    glBindBuffer(GL_ARRAY_BUFFER, name);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(Bytes(count)), hostPtr.get(),
                 GL_DYNAMIC_DRAW);
    MarkBufferWritten(name);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    bufferId[buffer] = name;
    cudaSafeCall(
        cudaGraphicsGLRegisterBuffer(&resource[buffer], name, cudaGraphicsRegisterFlagsNone));
  }
}

template <typename T>
void CudaArray<T>::AllocateDevice() {
  for (int buffer = 0; buffer < BufferCount(); ++buffer)
    cudaSafeCall(cudaMalloc(&devicePtr[buffer], Bytes(count)));
}

template <typename T>
void CudaArray<T>::Map() {
  for (int buffer = 0; buffer < BufferCount(); ++buffer) {
    if (bufferId[buffer] == 0) continue;
    cudaSafeCall(cudaGraphicsMapResources(1, &resource[buffer], nullptr));
    cudaSafeCall(cudaGraphicsResourceGetMappedPointer(reinterpret_cast<void**>(&devicePtr[buffer]),
                                                      nullptr, resource[buffer]));
  }
}

template <typename T>
void CudaArray<T>::Unmap() {
  for (int buffer = 0; buffer < BufferCount(); ++buffer) {
    if (bufferId[buffer] == 0) continue;
    cudaSafeCall(cudaGraphicsUnmapResources(1, &resource[buffer], nullptr));
    devicePtr[buffer] = nullptr;
  }
}

template <typename T>
void CudaArray<T>::CopyToDevice(std::uint32_t first, std::uint32_t n) {
  // A range beyond the array would read past the host array; refuse it like a bad copy.
  if (first > count || n > count - first) cudaSafeCall(cudaErrorInvalidValue);
  Map();
  cudaSafeCall(cudaMemcpy(devicePtr[current] + first, hostPtr.get() + first, Bytes(n),
                          cudaMemcpyHostToDevice));
  Unmap();
}

template class CudaArray<float4>;
template class CudaArray<float>;
template class CudaArray<unsigned int>;
template class CudaArray<uint3>;

}  // namespace lumivane
