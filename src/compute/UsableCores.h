#pragma once

namespace lumivane {

// The cores this process may run on (its affinity mask, as taskset or a container sets it), not
// the machine's: more threads than that only take turns. At least 1.
unsigned UsableCores();

}  // namespace lumivane
