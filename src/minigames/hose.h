#pragma once
// Water pressure of the hose: the jets' start speed approaches maxPower while the water button
// is held and minPower when it is released; water flows only above 1.1 x minPower, and then
// `waterSound` runs, louder as the pressure rises.
#include <vector>

#include "platform/component.h"
#include "platform/component_registry.h"

namespace wr {

class ParticleSystem;
class MeshRenderer;
class AudioSource;

class Hose : public Component {
 public:
  float maxPower = 20;    // start speed while held
  float minPower = 5;     // start speed while released
  float changeSpeed = 5;  // rate of approach, per second of game time
  std::vector<ParticleSystem*> hoseWaterSystems;
  MeshRenderer* systemRenderer = nullptr;  // the water effect's renderer; key 1 switches it
  bool waterButtonControl = false;         // written by FireHoseControl every frame
  AudioSource* waterSound = nullptr;       // loops "water" while the water flows; none: silent
  float waterVolume = 0.7f;                // at full pressure

  void frameTick() override;
  float power() const { return m_Power; }
  static void describe(ComponentFields<Hose>& f);

 private:
  float m_Power = 0;
};

}  // namespace wr
