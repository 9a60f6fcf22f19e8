#pragma once
// The base of every game behaviour. The engine calls the hooks at fixed moments:
//   created  once, when the component's object is first active (scene load, instantiation or
//            first activation);
//   enabled  each time it becomes active and enabled; disabled when it stops being so;
//   begin    once, before its first physics or frame tick;
//   then, while active and enabled: physicsTick (each 0.02 s step of game time), frameTick,
//   lateTick, the trigger calls and overlayPass.
// Within one phase components run in scene order (depth first through the scene file; objects
// created at run time come after the file's objects, in creation order).
#include <string>
#include <type_traits>
#include <vector>

#include "platform/timed_sequence.h"

namespace wr {

class SceneObject;
class Transform;
class Scene;
class Engine;
class Collider;
class Overlay;
struct Time;
class Log;
template <class T> class ComponentFields;

class Component {
 public:
  Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;
  virtual ~Component() = default;

  virtual void created() {}
  virtual void enabled() {}
  virtual void disabled() {}
  virtual void begin() {}
  virtual void physicsTick() {}
  virtual void frameTick() {}
  virtual void lateTick() {}
  virtual void triggerEnter(Collider& /*other*/) {}
  virtual void triggerStay(Collider& /*other*/) {}
  virtual void triggerExit(Collider& /*other*/) {}
  virtual void overlayPass(Overlay& /*overlay*/) {}

  SceneObject& object() const { return *object_; }
  Transform& transform() const;
  Scene& scene() const;
  Engine& engine() const;
  const Time& time() const;
  // The registered type name ("RaceController"); also the tag of this component's log lines.
  const std::string& typeName() const { return *typeName_; }

  // The component's own switch; it ticks only while enabled and its object is active.
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool on);
  bool isActiveAndEnabled() const;
  bool hasBegun() const { return begun_; }

  template <class T> T* getComponent() const;

  // Starts a timed sequence owned by this component: its first step runs now, and it ends with
  // its last step or when this component is destroyed with its scene.
  SequenceId startSequence(TimedSequence sequence);
  void stopAllSequences();

  // A log line tagged with this component's type name.
  void log(std::string_view text) const;

 private:
  friend class SceneObject;
  friend class Scene;
  SceneObject* object_ = nullptr;
  const std::string* typeName_ = nullptr;
  bool enabled_ = true;
  bool created_ = false;
  bool begun_ = false;
  bool live_ = false;  // enabled() has been delivered and disabled() has not
};

}  // namespace wr

#include "platform/scene_object.h"

namespace wr {
template <class T> T* Component::getComponent() const { return object_->getComponent<T>(); }
}  // namespace wr
