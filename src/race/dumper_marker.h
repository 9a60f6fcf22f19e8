#pragma once
// A chevron that hangs over the level's dumper, pointing down at it, while the dumper is the next
// place to go: from the pick at the pile until the load is in the dumper. The green arrow on the
// vehicle points the way; this says which of the site's trucks the sand goes into.
#include <string>

#include "platform/component.h"
#include "platform/component_registry.h"

namespace wr {

class RaceController;

class DumperMarker : public Component {
 public:
  SceneObject* chevron = nullptr;       // scene: the marker's picture, shown only while the dumper is next
  std::string dumperName = "SiteDumper";  // the level's dumper (the active one of that name)
  float height = 6;                     // metres above the dumper's origin
  float bobHeight = 0.35f;              // metres of the slow up-and-down that catches the eye
  float bobPerSecond = 1.2f;            // bobs per game second
  float turnPerSecond = 90;             // degrees per game second about the vertical

  // The dumper is next: the race runs and the dumper's zone is the active one.
  static bool DumperIsNext(bool racing, bool dumperZoneActive) { return racing && dumperZoneActive; }

  void begin() override;
  void frameTick() override;
  static void describe(ComponentFields<DumperMarker>& f);

 private:
  bool dumperNext() const;

  RaceController* raceController = nullptr;
  SceneObject* dumper = nullptr;
  float phase = 0;  // game seconds the marker has shown, for the bob and the turn
};

}  // namespace wr
