#pragma once
// The loading screens' animated labels: "Loading" and its dots.
#include <string>

namespace wr {

class Image;
class UiRect;

// The loading screens' four seconds.
inline constexpr double kLoadingSeconds = 4;

// The label after `seconds` of the screen. A step count of 0.02 s never adds up to a whole
// second exactly in floating point, so a second counts as reached within ten microseconds of it.
std::string LoadingLabelFor(double seconds);

// A label that never stops moving, for a wait of unknown length (the boot's downloads):
// "Loading" with none to three dots, one more every half second, then round again.
std::string WorkingLabelFor(double seconds);

// The share of the loading screen's four seconds behind it, 0 to 1.
float LoadingProgressFor(double seconds);
// Shows that share on the screen's bar (a horizontal fill) and moves the marker that rides on it
// (anchored to the bar) to the fill's end; either may be absent.
void ShowLoadingProgress(Image* fill, UiRect* marker, double seconds);

}  // namespace wr
