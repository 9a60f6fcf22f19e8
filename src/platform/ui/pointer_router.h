#pragma once
// Routes touches and the mouse (pointer id 0) to the UI: a pointer that goes down on the topmost
// interactable control under it presses that control; moving it drags a steering wheel; lifting
// it releases the control (a button runs its action only when lifted over itself). Several
// pointers at once are independent (steer and accelerate together).
// Coordinates are screen pixels, origin top left, y down.
#include <map>

namespace wr {

class Engine;
class Component;

class PointerRouter {
 public:
  explicit PointerRouter(Engine& engine) : engine_(engine) {}
  void pointerDown(int id, float x, float y, int screenWidth, int screenHeight);
  void pointerMove(int id, float x, float y, int screenWidth, int screenHeight);
  void pointerUp(int id, float x, float y, int screenWidth, int screenHeight);
  // The control a pointer would press at a point, or null (hit testing honours canvas groups).
  Component* controlAt(float x, float y, int screenWidth, int screenHeight) const;
  // Forget pointers after a scene change (their controls are gone).
  void reset() { held_.clear(); }

 private:
  struct Held {
    Component* control;
    float startX, startY;
    float startAngle;
  };
  Engine& engine_;
  std::map<int, Held> held_;
};

}  // namespace wr
