#pragma once
// The loading screens' animated labels: "Loading" and its dots.
#include <string>

namespace wr {

// The label after `seconds` of the screen. A step count of 0.02 s never adds up to a whole
// second exactly in floating point, so a second counts as reached within ten microseconds of it.
std::string LoadingLabelFor(double seconds);

// A label that never stops moving, for a wait of unknown length (the boot's downloads):
// "Loading" with none to three dots, one more every half second, then round again.
std::string WorkingLabelFor(double seconds);

}  // namespace wr
