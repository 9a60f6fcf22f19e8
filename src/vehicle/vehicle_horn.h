#pragma once
// The player's horn: a honk each time the horn key ("H") or the on-screen "HornButton", when the
// scene has one, is pressed, while the vehicle is driven. A press while a honk still sounds starts it again. Sound only.
#include "platform/component.h"
#include "platform/component_registry.h"

namespace wr {

class AudioSource;
class CarUserControl;
class TouchButtonControl;

class VehicleHorn : public Component {
 public:
  AudioSource* hornSource = nullptr;  // plays "horn"
  int honks() const { return honks_; }

  void begin() override;
  void frameTick() override;
  static void describe(ComponentFields<VehicleHorn>& f);

 private:
  CarUserControl* driver_ = nullptr;    // on this object: whether anyone drives it
  TouchButtonControl* button_ = nullptr;  // on "HornButton"; none in a scene without one
  bool buttonWasPressed_ = false;
  int honks_ = 0;
};

}  // namespace wr
