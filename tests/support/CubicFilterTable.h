#pragma once

#include "compute/Runtime.h"

namespace lumivane {

// Uploads the cubic filter's weight table and binds it to the kernels' tex_hg, as the solver's
// set-up does; returns the array (the caller frees it) or nullptr when the runtime refused.
cudaArray_t BindCubicFilterTable();

}  // namespace lumivane
