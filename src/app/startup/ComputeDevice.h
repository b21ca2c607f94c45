#pragma once

namespace lumivane {

// Picks the compute device with the highest estimated throughput and binds it to the GL context.
void ChooseComputeDevice();

}  // namespace lumivane
