#include "app/safe_area.h"

#include <atomic>

#if defined(__ANDROID__)
#include <jni.h>
#endif

namespace wr {

namespace {
// Written by the activity's UI thread, read by the game's: each side on its own is enough, as a
// torn set lasts one layout until the next change's event.
std::atomic<int> insetLeft{0}, insetTop{0}, insetRight{0}, insetBottom{0};
}  // namespace

SafeAreaInsets systemSafeAreaInsets() {
  return {insetLeft.load(std::memory_order_relaxed), insetTop.load(std::memory_order_relaxed),
          insetRight.load(std::memory_order_relaxed), insetBottom.load(std::memory_order_relaxed)};
}

}  // namespace wr

#if defined(__ANDROID__)
// WorksiteRushActivity.nativeSafeAreaChanged(left, top, right, bottom), in pixels of the window.
extern "C" JNIEXPORT void JNICALL Java_com_worksiterush_game_WorksiteRushActivity_nativeSafeAreaChanged(
    JNIEnv*, jclass, jint left, jint top, jint right, jint bottom) {
  wr::insetLeft.store(left, std::memory_order_relaxed);
  wr::insetTop.store(top, std::memory_order_relaxed);
  wr::insetRight.store(right, std::memory_order_relaxed);
  wr::insetBottom.store(bottom, std::memory_order_relaxed);
}
#endif
