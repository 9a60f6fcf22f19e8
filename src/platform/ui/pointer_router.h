#pragma once
// Routes touches and the mouse (pointer id 0) to the UI: a pointer that goes down on the topmost
// interactable control under it presses that control; moving it drags a steering wheel; lifting
// it releases the control (a button runs its action only when lifted over itself). Several
// pointers at once are independent (steer and accelerate together).
// Coordinates are screen pixels, origin top left, y down.
// Hit testing runs against draw order (canvases by sortOrder, then scene order, later on top):
// the topmost visible control or raycast-target image under the point takes the press, and a
// press on an image goes to the nearest control at or above it. An image with no control above
// it (a panel) or a control that is not interactable swallows the press: nothing under it reacts.
// The candidates are the scene's UI rectangles, which the scene keeps listed by type between
// changes of its objects; a held control is known to be there while its scene (by serial) is the
// active one, components living as long as their scene. Once its lists have room, nothing here
// allocates: a phone routes every finger's move through it.
#include <cstdint>
#include <vector>

namespace wr {

class Engine;
class Component;
class Scene;
class SceneObject;

class PointerRouter {
 public:
  explicit PointerRouter(Engine& engine);
  void pointerDown(int id, float x, float y, int screenWidth, int screenHeight);
  void pointerMove(int id, float x, float y, int screenWidth, int screenHeight);
  void pointerUp(int id, float x, float y, int screenWidth, int screenHeight);
  // The control a pointer would press at a point, or null (hit testing honours canvas groups).
  Component* controlAt(float x, float y, int screenWidth, int screenHeight) const;
  // Forget pointers after a scene change (their controls are gone).
  void reset() { held_.clear(); }

 private:
  struct Held {
    int id;  // the pointer
    Component* control;
    Scene* scene;  // the scene the control belongs to; a press never outlives it
    std::uint64_t sceneSerial;
    float startX, startY;
    float startAngle;    // degrees around the wheel's centre where the pointer went down
    float lastAngle;     // degrees, last position counted into the turn
    float wheelAngle;    // degrees, the wheel's turn built up by this drag
    bool angleValid;     // false while the pointer sits too near the centre to give an angle
  };
  bool stillThere(const Held& h) const;
  Held* heldBy(int id);
  // Lets go of a control a pointer held; `over`: lifted over the control itself.
  void release(int id, const Held& h, bool over);
  bool heldByAnother(int id, const Component* control) const;
  void dragWheel(Held& h, float x, float y, int screenWidth, int screenHeight);
  Engine& engine_;
  std::vector<Held> held_;  // one per pointer down, in the order they went down
  // controlAt's working list: the hit candidates with their canvas order and scene order.
  struct Candidate {
    const SceneObject* object;
    int sortOrder;
    int sceneOrder;
  };
  mutable std::vector<Candidate> candidates_;
};

}  // namespace wr
