#include "app/startup/ComputeDevice.h"

#include "fluid/Cuda.h"

namespace lumivane {

// The status is not examined: without interoperability the first registration reports it.
void ChooseComputeDevice() { cudaGLSetGLDevice(GetMaxGflopsDeviceId()); }

}  // namespace lumivane
