// Loaded ahead of GLEW into a demo process (LD_PRELOAD): GLEW's initialisation fails the way it
// does without a usable GL version string, and loads no entry point. No real driver under Xvfb
// can be asked to make GLEW fail while a 3.3 core context still opens.

#include <GL/glew.h>

extern "C" GLenum GLEWAPIENTRY glewInit() { return GLEW_ERROR_NO_GL_VERSION; }
