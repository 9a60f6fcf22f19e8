// Toggles that share a group name under one parent: one choice, exactly one on, the tapped one
// wins and only its action runs; free toggles and other groups are left alone.
#include <gtest/gtest.h>

#include "platform/component_registry.h"
#include "platform/platform_components.h"
#include "platform/ui/toggle.h"
#include "support/engine_fixture.h"

namespace wr {
namespace {

struct ChoiceRecorder : Component {
  std::vector<int> fired;  // the argument of each action run, in order
  void Chose(int which) { fired.push_back(which); }
  static void describe(ComponentFields<ChoiceRecorder>& f) { f.action("Chose", &ChoiceRecorder::Chose); }
};

// A, B, C are one choice; D shares the name under another parent; Free has no group.
const char* kMenu = R"({"name": "Menu", "objects": [
  {"name": "Recorder", "components": [{"type": "ChoiceRecorder"}]},
  {"name": "Options", "children": [
    {"name": "A", "components": [{"type": "Toggle", "group": "Level", "isOn": true,
      "onValueChanged": {"target": "Recorder", "action": "ChoiceRecorder.Chose", "argument": 0}}]},
    {"name": "B", "components": [{"type": "Toggle", "group": "Level",
      "onValueChanged": {"target": "Recorder", "action": "ChoiceRecorder.Chose", "argument": 1}}]},
    {"name": "C", "active": false, "components": [{"type": "Toggle", "group": "Level",
      "onValueChanged": {"target": "Recorder", "action": "ChoiceRecorder.Chose", "argument": 2}}]},
    {"name": "Free", "components": [{"type": "Toggle", "isOn": true,
      "onValueChanged": {"target": "Recorder", "action": "ChoiceRecorder.Chose", "argument": 9}}]}]},
  {"name": "Elsewhere", "children": [
    {"name": "D", "components": [{"type": "Toggle", "group": "Level", "isOn": true}]}]}
]})";

class ToggleGroup : public ::testing::Test {
 protected:
  void SetUp() override {
    registerUiComponents();
    ComponentRegistry::global().add<ChoiceRecorder>("ChoiceRecorder");
    scene = &fx.sceneFromText(kMenu);
    ASSERT_NE(scene->find("Recorder"), nullptr);
    fx.frames(1);
    rec = scene->find("Recorder")->getComponent<ChoiceRecorder>();
  }
  Toggle& t(const char* path) { return *scene->findByPath(path)->getComponent<Toggle>(); }
  void tap(const char* path) {
    t(path).pressFromPlayer();
    t(path).releaseFromPlayer();
  }
  // Which of A, B, C, Free and D are on, as letters.
  std::string on() {
    std::string out;
    const std::pair<const char*, char> all[] = {
        {"Options/A", 'A'}, {"Options/B", 'B'}, {"Options/C", 'C'}, {"Options/Free", 'F'}, {"Elsewhere/D", 'D'}};
    for (auto [path, letter] : all)
      if (t(path).isOn) out += letter;
    return out;
  }

  test::EngineFixture fx;
  Scene* scene = nullptr;
  ChoiceRecorder* rec = nullptr;
};

TEST_F(ToggleGroup, TheTappedToggleWinsAndOnlyItsActionRuns) {
  tap("Options/B");
  EXPECT_EQ(on(), "BFD");
  EXPECT_EQ(rec->fired, std::vector<int>{1});
  // A tap on the one already on: it stays on, and nothing is chosen again.
  tap("Options/B");
  EXPECT_EQ(on(), "BFD");
  EXPECT_EQ(rec->fired, std::vector<int>{1});
  tap("Options/A");
  EXPECT_EQ(on(), "AFD");
  EXPECT_EQ(rec->fired, (std::vector<int>{1, 0}));
  // A free toggle still flips both ways.
  tap("Options/Free");
  EXPECT_EQ(on(), "AD");
  EXPECT_EQ(rec->fired, (std::vector<int>{1, 0, 9}));
}

TEST_F(ToggleGroup, SettingOneOnFromCodeTurnsItsSiblingsOffWithoutAnyAction) {
  // C is hidden: its menu may be closed while the choice is set.
  t("Options/C").setIsOn(true);
  EXPECT_EQ(on(), "CFD");
  t("Options/B").setIsOn(true);
  EXPECT_EQ(on(), "BFD");
  t("Options/B").setIsOn(false);  // code may still clear one
  EXPECT_EQ(on(), "FD");
  EXPECT_TRUE(rec->fired.empty());
}

}  // namespace
}  // namespace wr
