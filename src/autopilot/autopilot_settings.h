#pragma once
// How the autopilot plays: as the sure driver it always was, or as a new player who reacts late
// and steers and sets the speed roughly; and from which real second it takes the controls.

namespace wr {

struct AutopilotSettings {
  enum class Skill { Expert, Novice };
  Skill skill = Skill::Expert;
  // Real seconds; before then it only watches, and whatever else drives (an input script, the
  // player) keeps the controls.
  double from = 0;
  // Given a starting second, the autopilot takes the controls over at it: the other input stops
  // counting. Without one it plays alongside (an input script tapping through the menus).
  bool handOver = false;
};

}  // namespace wr
