#include "frontend/loading_label.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/image.h"
#include "platform/ui/ui_rect.h"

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

namespace wr {

float LoadingProgressFor(double seconds) {
  if (!(seconds > 0)) return 0;
  return static_cast<float>(std::min(1.0, seconds / kLoadingSeconds));
}

void ShowLoadingProgress(Image* fill, UiRect* marker, double seconds) {
  const float share = LoadingProgressFor(seconds);
  if (fill) fill->fillAmount = share;
  if (marker) marker->anchorMin.x = marker->anchorMax.x = share;
}

}  // namespace wr
