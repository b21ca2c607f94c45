#include "player/PlayerTitle.h"

#include <iomanip>
#include <sstream>

namespace lumivane {

std::string PlayerTitle(double time, double framesPerSecond, bool paused) {
  std::ostringstream title;
  title << std::fixed << std::setprecision(2) << "Lumivane - T " << time << " s - ";
  if (paused)
    title << "paused";
  else
    title << std::setprecision(1) << framesPerSecond << " fps";
  return title.str();
}

}  // namespace lumivane
