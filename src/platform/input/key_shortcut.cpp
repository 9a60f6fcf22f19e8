#include "platform/input/key_shortcut.h"

#include <set>

#include "platform/engine.h"
#include "platform/input.h"
#include "platform/scene.h"
#include "platform/ui/canvas.h"
#include "platform/ui/pointer_router.h"
#include "platform/ui/ui_rect.h"

namespace wr {

namespace {
// The keys that have tapped a control in the current frame: a control that opens over another
// one in the same frame (the pause menu over the pause button) must not take the same press.
class KeyTaps : public SceneService {
 public:
  explicit KeyTaps(Scene&) {}
  bool claim(long long frame, const std::string& key) {
    if (frame != frame_) {
      frame_ = frame;
      keys_.clear();
    }
    return keys_.insert(key).second;
  }

 private:
  long long frame_ = -1;
  std::set<std::string, std::less<>> keys_;
};
}  // namespace

void KeyShortcut::frameTick() {
  if (key.empty() || !engine().input().keyDown(key)) return;
  // Hit testing at the canvas's own reference size: the layout the designer drew, in which the
  // controls overlap as they do on every screen.
  const Canvas* canvas = canvasOf(object());
  const int w = canvas ? int(canvas->referenceResolution.x) : 1280;
  const int h = canvas ? int(canvas->referenceResolution.y) : 720;
  const ScreenRect r = uiScreenRect(object(), w, h);
  Component* hit = PointerRouter(engine()).controlAt(r.x + r.width / 2, r.y + r.height / 2, w, h);
  if (!hit || &hit->object() != &object()) return;
  auto* control = dynamic_cast<PressTarget*>(hit);
  if (!control || !scene().service<KeyTaps>().claim(time().frameCount, key)) return;
  control->pressFromPlayer();
  control->releaseFromPlayer();
}

void KeyShortcut::describe(ComponentFields<KeyShortcut>& f) { f.field("key", &KeyShortcut::key); }

}  // namespace wr
