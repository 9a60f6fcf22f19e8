#pragma once
// The loading screens' animated label: "Loading" and one more dot at each whole second, up to three.
#include <string>

namespace wr {

// The label after `seconds` of the screen. A step count of 0.02 s never adds up to a whole
// second exactly in floating point, so a second counts as reached within ten microseconds of it.
std::string LoadingLabelFor(double seconds);

}  // namespace wr
