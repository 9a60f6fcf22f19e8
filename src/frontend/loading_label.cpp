#include "frontend/loading_label.h"

#include <cmath>

namespace wr {

std::string LoadingLabelFor(double seconds) {
  constexpr double kSlack = 1e-5;
  const double t = seconds + kSlack;
  if (t < 1) return "Loading";
  if (t < 2) return "Loading.";
  if (t < 3) return "Loading..";
  return "Loading...";
}

std::string WorkingLabelFor(double seconds) {
  constexpr double kStep = 0.5;
  constexpr double kSlack = 1e-5;
  const double t = seconds > 0 && std::isfinite(seconds) ? seconds + kSlack : 0;
  const int dots = static_cast<int>(std::fmod(t, 4 * kStep) / kStep);
  return "Loading" + std::string(static_cast<std::size_t>(dots), '.');
}

}  // namespace wr
