#pragma once
// What the crane sounds like: its hydraulic motor while the boom turns or the load is worked,
// and sand running while the load grows at the pile or empties into the dumper. Both are
// loops faded in and out in real time; they listen to the crane's parts (the body's turn, the
// load's size) rather than to its buttons, so they follow whatever moves the crane.
#include "platform/component.h"
#include "platform/component_registry.h"
#include "platform/math.h"

namespace wr {

class AudioSource;
class CraneControl;

class CraneSounds : public Component {
 public:
  AudioSource* motorSource = nullptr;  // loops "crane_motor"
  AudioSource* sandSource = nullptr;   // loops "sand_pour"
  float motorVolume = 0.6f;
  float sandVolume = 0.8f;
  float fadeSeconds = 0.15f;  // real seconds to fade in or out

  bool motorRunning() const { return motorOn_; }
  bool sandRunning() const { return sandOn_; }

  void begin() override;
  void frameTick() override;
  static void describe(ComponentFields<CraneSounds>& f);

 private:
  CraneControl* crane_ = nullptr;  // on this object
  Quat lastTurn_{1, 0, 0, 0};      // the crane body's local rotation last frame
  Vec3 lastLoad_{0};               // the load's local scale last frame
  bool motorOn_ = false, sandOn_ = false;
};

}  // namespace wr
