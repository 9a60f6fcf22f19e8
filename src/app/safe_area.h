#pragma once
// The screen's safe-area insets as the system reports them: on Android the game's activity hands
// them over whenever its window's insets change (a camera cutout, rounded corners, gesture bars);
// elsewhere the system reports none and --safe-area stands in.
#include "platform/render/screen_layout.h"

namespace wr {

SafeAreaInsets systemSafeAreaInsets();

}  // namespace wr
