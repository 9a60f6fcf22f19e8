#include "race/mission_hint.h"

#include "platform/scene.h"
#include "platform/ui/image.h"
#include "platform/ui/text_label.h"
#include "race/crane_job.h"
#include "race/finish_trigger.h"
#include "race/race_controller.h"

namespace wr {

std::string_view MissionHint::HintFor(const Situation& s) {
  if (s.refuelNext) return "Then refuel the excavator";
  if (!s.racing) return "";
  const bool atPile = s.missionPart % 2 == 1;
  const bool atDumper = s.missionPart >= 2 && s.missionPart % 2 == 0;
  // Standing at the pile or the dumper until the crane has done this phase's step.
  if ((atPile || atDumper) && !s.stepDone) {
    if (s.sandButtonShown) return "Hold SAND";
    return atPile ? "Turn the crane to the sand" : "Turn the crane to the dumper";
  }
  // The next load is the pile's in the even phases, the dumper's in the odd ones.
  if (s.zoneEntered && s.outOfReach) return s.missionPart % 2 == 0 ? "Stop closer to the sand" : "Stop closer to the dumper";
  if (s.zoneEntered) return "Stop in the zone";
  // The sand is on board once the pile's step is done; the dumper's zone is next.
  return atPile ? "Carry the sand to the dumper" : "Drive to the green zone";
}

std::string_view MissionHint::CraneTitleFor(const Situation& s) {
  // Right turns the crane clockwise seen from above, left the other way.
  if (s.racing && s.missionPart == 1 && !s.stepDone && !s.sandButtonShown) return "< anticlockwise   clockwise >";
  return "CRANE";
}

void MissionHint::begin() {
  raceController = scene().findComponent<RaceController>();
  found(raceController, "the RaceController");
  hintText->text.reserve(32);  // the longest hint fits: changing it costs the heap nothing
  if (craneTitle) craneTitle->text.reserve(40);
}

MissionHint::Situation MissionHint::situation() {
  Situation s;
  if (!raceController) return s;
  s.racing = raceController->startClock && !raceController->raceCompleted;
  s.missionPart = raceController->missionPart;
  if (raceController->isMiniGameActive()) refuellingSeen = true;
  s.refuelNext = raceController->raceCompleted && raceController->raceWon && !refuellingSeen;
  for (int i = 0; i < 2; ++i)
    if (FinishTrigger* zone = raceController->zone(i); zone && zone->object().activeInHierarchy())
      if (zone->activateFinishTimer) {
        s.zoneEntered = true;
        s.outOfReach = zone->outOfReach();
      }
  // The scene's one crane rides on the player's vehicle, which the race creates.
  if (!crane) crane = scene().findComponent<CraneJob>();
  if (found(crane, "the CraneJob on the player's vehicle")) {
    s.stepDone = s.missionPart % 2 == 1 ? crane->sandPickedThisCycle() : crane->sandDeliveredThisCycle();
    s.sandButtonShown = crane->sandButtonShown();
  }
  return s;
}

void MissionHint::frameTick() {
  const Situation s = situation();
  const std::string_view hint = HintFor(s);
  plate->setEnabled(!hint.empty());
  // Written only when the step changes: the label keeps its text (and layout) between frames.
  if (hintText->text != hint) hintText->setText(hint);
  if (craneTitle)
    if (const std::string_view title = CraneTitleFor(s); craneTitle->text != title) craneTitle->setText(title);
}

void MissionHint::describe(ComponentFields<MissionHint>& f) {
  f.required("hintText", &MissionHint::hintText)
      .required("plate", &MissionHint::plate)
      .field("craneTitle", &MissionHint::craneTitle)
      .inspectValue("hint", [](const MissionHint& h) { return h.hintText ? h.hintText->text : std::string(); });
}

}  // namespace wr
