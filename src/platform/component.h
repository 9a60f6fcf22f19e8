#pragma once
// The base of every game behaviour. The engine calls the hooks at fixed moments:
//   created  once, when the component's object is first active (scene load, instantiation or
//            first activation);
//   enabled  each time it becomes active and enabled; disabled when it stops being so;
//   begin    once, before its first physics or frame tick;
//   then, while active and enabled: physicsTick (each 0.02 s step of game time), frameTick,
//   lateTick, the trigger calls and overlayPass;
//   applicationPaused  between frames, when the app goes to the background or its window loses
//            the player's attention (true) and when it comes back (false), on every component
//            that has begun and is active and enabled, in scene order.
// Within one phase components run in scene order (depth first through the scene file; objects
// created at run time come after the file's objects, in creation order). Each per-frame hook is
// called only on the components whose type overrides it (see tickHooksOf).
#include <memory>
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
class ComponentRegistry;

// The hooks the engine calls on every component each frame or physics step. The engine keeps one
// list per hook and ticks only the components whose type overrides it.
enum ComponentTickHook : unsigned {
  kPhysicsTickHook = 1u << 0,
  kFrameTickHook = 1u << 1,
  kLateTickHook = 1u << 2,
  kOverlayPassHook = 1u << 3,
  kAllTickHooks = kPhysicsTickHook | kFrameTickHook | kLateTickHook | kOverlayPassHook,
};
constexpr int kTickHookCount = 4;

template <class T> constexpr unsigned tickHooksOf();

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
  virtual void applicationPaused(bool /*paused*/) {}

  SceneObject& object() const { return *object_; }
  bool attached() const { return object_ != nullptr; }  // false only for one made outside a scene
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

  // For a reference that scenes may leave unset by design (a required one is checked at load):
  // true when `ref` is set; when it is not, the log says so once for this component and `field`,
  // so that what it drives is never skipped in silence. `ref` may be a pointer or a template.
  template <class R> bool optionalRef(const R& ref, std::string_view field) const {
    return static_cast<bool>(ref) || saysMissing(field, "is not set in the scene");
  }
  // For an object or component looked up by name, tag or type when the component starts:
  // true when found; when not, the log says once for this component what was not found.
  template <class R> bool found(const R& ref, std::string_view what) const { return static_cast<bool>(ref) || saysMissing(what, "was not found"); }

 private:
  friend class SceneObject;
  friend class Scene;
  friend class ComponentRegistry;
  template <class T> static std::unique_ptr<Component> make() {
    std::unique_ptr<Component> c(new T());
    c->tickHooks_ = tickHooksOf<T>();
    return c;
  }
  bool saysMissing(std::string_view what, std::string_view why) const;  // always false

  SceneObject* object_ = nullptr;
  const std::string* typeName_ = nullptr;
  mutable std::vector<std::string> saidMissing_;  // what optionalRef and found have reported
  bool enabled_ = true;
  bool created_ = false;
  bool begun_ = false;
  bool live_ = false;  // enabled() has been delivered and disabled() has not
  // Built some other way than by its type, a component is ticked on every hook.
  unsigned tickHooks_ = kAllTickHooks;
};

namespace detail {
// A hook's member pointer has the base's type unless the class (or a base between) overrides it.
template <class M> constexpr bool isBaseHook = false;
template <> inline constexpr bool isBaseHook<void (Component::*)()> = true;
template <> inline constexpr bool isBaseHook<void (Component::*)(Overlay&)> = true;
}  // namespace detail

// The tick hooks type T overrides. A hook that cannot be named from here (declared private or
// protected in T) counts as overridden, so it is still called.
template <class T> constexpr unsigned tickHooksOf() {
  unsigned hooks = 0;
  if constexpr (requires { &T::physicsTick; }) {
    if constexpr (!detail::isBaseHook<decltype(&T::physicsTick)>) hooks |= kPhysicsTickHook;
  } else {
    hooks |= kPhysicsTickHook;
  }
  if constexpr (requires { &T::frameTick; }) {
    if constexpr (!detail::isBaseHook<decltype(&T::frameTick)>) hooks |= kFrameTickHook;
  } else {
    hooks |= kFrameTickHook;
  }
  if constexpr (requires { &T::lateTick; }) {
    if constexpr (!detail::isBaseHook<decltype(&T::lateTick)>) hooks |= kLateTickHook;
  } else {
    hooks |= kLateTickHook;
  }
  if constexpr (requires { &T::overlayPass; }) {
    if constexpr (!detail::isBaseHook<decltype(&T::overlayPass)>) hooks |= kOverlayPassHook;
  } else {
    hooks |= kOverlayPassHook;
  }
  return hooks;
}

}  // namespace wr

#include "platform/scene_object.h"

namespace wr {
template <class T> T* Component::getComponent() const { return object_->getComponent<T>(); }

template <class T> T& SceneObject::addComponent() {
  std::unique_ptr<Component> owned = Component::make<T>();
  T& ref = static_cast<T&>(*owned);
  addComponent(std::move(owned), &componentTypeNameFor(typeid(T)));
  return ref;
}
}  // namespace wr
