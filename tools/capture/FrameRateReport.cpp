#include "capture/FrameRateReport.h"

#include <algorithm>
#include <iomanip>
#include <iterator>
#include <numeric>
#include <sstream>

namespace lumivane {
namespace {

// The stretches are the steady parts of the script: the seconds around a change of scene or
// effect are left out.
struct Stretch {
  double start;
  double end;
  const char* name;
};

constexpr Stretch kStretches[] = {
    {0, 25, "scene 1"},      {31, 45, "scene 2"},  {46, 69, "figures"},   {71, 79, "motion blur"},
    {81, 88, "no effect"},   {90, 123, "particles"}, {126, 140, "smoke"},
};

}  // namespace

size_t FrameRateReport::StretchCount() { return std::size(kStretches); }

void FrameRateReport::Add(double time, double delta) {
  if (delta <= 0) return;
  for (size_t s = 0; s < StretchCount(); ++s)
    if (time >= kStretches[s].start && time < kStretches[s].end) deltas_[s].push_back(delta);
}

void FrameRateReport::Print(std::ostream& out) const {
  out << "\nframes a second on the wall clock (1 / frame delta, as the window title shows), per stretch\n"
      << std::left << std::setw(14) << "stretch" << std::right << std::setw(10) << "seconds" << std::setw(8)
      << "frames" << std::setw(10) << "median" << std::setw(10) << "mean" << std::setw(10) << "low 5%" << "\n";
  for (size_t s = 0; s < StretchCount(); ++s) {
    std::vector<double> deltas = deltas_[s];
    if (deltas.empty()) continue;
    std::sort(deltas.begin(), deltas.end());
    const auto rateAt = [&](double fraction) {
      return 1.0 / deltas[static_cast<size_t>(fraction * static_cast<double>(deltas.size() - 1))];
    };
    const double seconds = std::accumulate(deltas.begin(), deltas.end(), 0.0);
    std::ostringstream span;
    span << kStretches[s].start << "-" << kStretches[s].end;
    out << std::left << std::setw(14) << kStretches[s].name << std::right << std::setw(10) << span.str()
        << std::setw(8) << deltas.size() << std::fixed << std::setprecision(1) << std::setw(10) << rateAt(0.5)
        << std::setw(10) << static_cast<double>(deltas.size()) / seconds << std::setw(10) << rateAt(0.95) << "\n";
  }
}

}  // namespace lumivane
