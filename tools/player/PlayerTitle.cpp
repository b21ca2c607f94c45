#include "player/PlayerTitle.h"

#include <iomanip>
#include <sstream>

namespace lumivane {

std::string PlayerTitle(double time, double framesPerSecond, PlayerActivity activity) {
  std::ostringstream title;
  title << std::fixed << std::setprecision(2) << "Lumivane - T " << time << " s - ";
  switch (activity) {
    case PlayerActivity::kPlaying:
      title << std::setprecision(1) << framesPerSecond << " fps";
      break;
    case PlayerActivity::kPaused:
      title << "paused";
      break;
    case PlayerActivity::kSeeking:
      title << "seeking";
      break;
  }
  return title.str();
}

}  // namespace lumivane
