#include "app/timeline/TimeSource.h"

#include <GLFW/glfw3.h>

namespace lumivane {

double WindowSystemTimeSource::Now() { return glfwGetTime(); }

}  // namespace lumivane
