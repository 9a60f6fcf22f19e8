/*
 * Compares the time, nudged up by a small slack, with whole seconds: 0.999995 already gives one
 * dot.
 */
#include "frontend/loading_label.h"

namespace wr {

std::string LoadingLabelFor(double seconds) {
  constexpr double kSlack = 1e-5;
  const double t = seconds + kSlack;
  if (t < 1) return "Loading";
  if (t < 2) return "Loading.";
  if (t < 3) return "Loading..";
  return "Loading...";
}

}  // namespace wr
