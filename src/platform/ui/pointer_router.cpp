#include "platform/ui/pointer_router.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/engine.h"
#include "platform/input/touch_axis_control.h"
#include "platform/input/touch_button_control.h"
#include "platform/scene.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/image.h"
#include "platform/ui/toggle.h"
#include "platform/ui/ui_rect.h"

namespace wr {

namespace {

// A wheel dragged within this fraction of its radius from the centre gives no usable angle.
constexpr float kWheelDeadRadius = 0.15f;
// Real seconds during which a control that has just come on screen (its object activated, a
// canvas group above it opened: an advert, a panel, a dialog) lets presses go by: a tap aimed at
// what was there a moment before must not land on it.
constexpr double kSettleSeconds = 0.5;

bool justAppeared(const SceneObject& control) {
  const double now = control.scene().realTime();
  for (const SceneObject* p = &control; p; p = p->parent()) {
    if (now - p->activeSince() < kSettleSeconds) return true;
    for (const auto& c : p->components())
      if (const auto* g = dynamic_cast<const CanvasGroup*>(c.get()); g && g->isEnabled() && g->openedWithin(kSettleSeconds))
        return true;
  }
  return false;
}

// The other on-screen input controls of a pressed control's object: one finger on the race's
// "Left" presses both the crane's button control and the hose's axis control there.
template <class F> void forOtherTargets(Component& pressed, F&& f) {
  for (auto& c : pressed.object().components())
    if (c.get() != &pressed && c->isActiveAndEnabled() && (dynamic_cast<TouchAxisControl*>(c.get()) || dynamic_cast<TouchButtonControl*>(c.get())))
      f(*dynamic_cast<PressTarget*>(c.get()));
}

Component* livePressTarget(const SceneObject& o) {
  for (auto& c : o.components())
    if (c->isActiveAndEnabled() && dynamic_cast<PressTarget*>(c.get())) return c.get();
  return nullptr;
}

// For an object that carries a UiRect and is active in the hierarchy.
bool isRaycastTarget(const SceneObject& o) {
  if (livePressTarget(o)) return true;
  for (const auto& c : o.components())
    if (const auto* img = dynamic_cast<const Image*>(c.get()); img && img->raycastTarget && img->isActiveAndEnabled())
      return true;
  return false;
}

bool controlInteractable(const Component& c) {
  if (auto* b = dynamic_cast<const Button*>(&c)) return b->isInteractable();
  if (auto* t = dynamic_cast<const Toggle*>(&c)) return t->isInteractable();
  return effectivelyInteractable(c.object());
}

float angleAround(const ScreenRect& r, float x, float y, float& distance) {
  const float dx = x - (r.x + r.width * 0.5f), dy = y - (r.y + r.height * 0.5f);
  distance = std::sqrt(dx * dx + dy * dy);
  // Screen y grows downwards, so atan2 grows clockwise: a clockwise drag steers right.
  return std::atan2(dy, dx) * math::kRadToDeg;
}

TouchAxisControl* asWheel(Component* c) {
  auto* axis = dynamic_cast<TouchAxisControl*>(c);
  return axis && axis->style == AxisControlStyle::SteeringWheel ? axis : nullptr;
}

}  // namespace

PointerRouter::PointerRouter(Engine& engine) : engine_(engine) {
  held_.reserve(16);  // more fingers than a hand has, so a press never grows it
}

Component* PointerRouter::controlAt(float x, float y, int screenWidth, int screenHeight) const {
  Scene* scene = engine_.activeScene();
  if (!scene) return nullptr;
  candidates_.clear();
  int order = 0;
  scene->forEachComponent<UiRect>([&](UiRect& rect) {
    const SceneObject& o = rect.object();
    if (!isRaycastTarget(o)) return;
    const Canvas* canvas = canvasOf(o);
    candidates_.push_back({&o, canvas ? canvas->sortOrder : 0, order++});
  });
  // Draw order: canvases by sort order, then scene order; the last drawn is on top.
  std::sort(candidates_.begin(), candidates_.end(), [](const Candidate& a, const Candidate& b) {
    return a.sortOrder != b.sortOrder ? a.sortOrder < b.sortOrder : a.sceneOrder < b.sceneOrder;
  });
  for (auto it = candidates_.rbegin(); it != candidates_.rend(); ++it) {
    const SceneObject& o = *it->object;
    if (effectiveAlpha(o) <= 0 || !effectivelyBlocksRaycasts(o)) continue;
    if (!rectContains(uiScreenRect(o, screenWidth, screenHeight), x, y)) continue;
    for (const SceneObject* p = &o; p; p = p->parent())
      if (Component* c = livePressTarget(*p)) return controlInteractable(*c) ? c : nullptr;
    return nullptr;
  }
  return nullptr;
}

PointerRouter::Held* PointerRouter::heldBy(int id) {
  for (Held& h : held_)
    if (h.id == id) return &h;
  return nullptr;
}

void PointerRouter::pointerDown(int id, float x, float y, int screenWidth, int screenHeight) {
  // A lost "up" (the window lost focus mid-press) must not leave the old control held; it lets
  // go as if lifted elsewhere, so a button pressed back then does not click now.
  if (Held* held = heldBy(id)) {
    const Held h = *held;
    std::erase_if(held_, [id](const Held& other) { return other.id == id; });
    release(id, h, false);
  }
  Component* c = controlAt(x, y, screenWidth, screenHeight);
  if (!c || justAppeared(c->object())) return;
  Scene* scene = engine_.activeScene();
  Held h{id, c, scene, scene->serial(), x, y, 0, 0, 0, false};
  if (TouchAxisControl* wheel = asWheel(c)) {
    const ScreenRect r = uiScreenRect(c->object(), screenWidth, screenHeight);
    float distance = 0;
    h.startAngle = h.lastAngle = angleAround(r, x, y, distance);
    h.angleValid = distance >= kWheelDeadRadius * 0.5f * std::min(r.width, r.height);
    // Grabbing a wheel that is still springing back takes it where it is.
    h.wheelAngle = wheel->wheelAngle();
  }
  held_.push_back(h);
  dynamic_cast<PressTarget*>(c)->pressFromPlayer();
  forOtherTargets(*c, [](PressTarget& t) { t.pressFromPlayer(); });
}

void PointerRouter::pointerMove(int id, float x, float y, int screenWidth, int screenHeight) {
  Held* h = heldBy(id);
  if (!h) return;
  if (!stillThere(*h)) {
    std::erase_if(held_, [id](const Held& other) { return other.id == id; });
    return;
  }
  if (asWheel(h->control)) dragWheel(*h, x, y, screenWidth, screenHeight);
}

void PointerRouter::dragWheel(Held& h, float x, float y, int screenWidth, int screenHeight) {
  TouchAxisControl* wheel = asWheel(h.control);
  const ScreenRect r = uiScreenRect(wheel->object(), screenWidth, screenHeight);
  float distance = 0;
  const float a = angleAround(r, x, y, distance);
  if (distance < kWheelDeadRadius * 0.5f * std::min(r.width, r.height)) return;
  if (h.angleValid) {
    // Counting the turn step by step lets a drag go past half a turn without flipping sides; the
    // turn stops at the wheel's lock so that turning back answers at once.
    const float limit = std::abs(wheel->maxWheelAngle);
    h.wheelAngle = std::clamp(h.wheelAngle + math::deltaAngle(h.lastAngle, a), -limit, limit);
    wheel->setWheelAngle(h.wheelAngle);
  }
  h.lastAngle = a;
  h.angleValid = true;
}

void PointerRouter::pointerUp(int id, float x, float y, int screenWidth, int screenHeight) {
  Held* held = heldBy(id);
  if (!held) return;
  const Held h = *held;
  std::erase_if(held_, [id](const Held& other) { return other.id == id; });
  if (!stillThere(h)) return;
  release(id, h, h.control->isActiveAndEnabled() && controlAt(x, y, screenWidth, screenHeight) == h.control);
}

void PointerRouter::release(int id, const Held& h, bool over) {
  if (!stillThere(h)) return;
  Component* c = h.control;
  if (heldByAnother(id, c)) return;  // another finger still holds it
  if (!over) {
    if (auto* b = dynamic_cast<Button*>(c)) b->cancelPress();
    if (auto* t = dynamic_cast<Toggle*>(c)) t->cancelPress();
  }
  dynamic_cast<PressTarget*>(c)->releaseFromPlayer();
  forOtherTargets(*c, [](PressTarget& t) { t.releaseFromPlayer(); });
}

bool PointerRouter::stillThere(const Held& h) const {
  // Components are destroyed only with their scene: while it is the active one, so is the control.
  const Scene* active = engine_.activeScene();
  return active && active == h.scene && active->serial() == h.sceneSerial;
}

bool PointerRouter::heldByAnother(int id, const Component* control) const {
  for (const Held& h : held_)
    if (h.id != id && h.control == control) return true;
  return false;
}

}  // namespace wr
