#pragma once
// A control's action as the scene file binds it: an operation of a component type on an object
// of the scene, by name, with an optional whole-number argument.
//   "onClick": {"target": "GameController", "action": "GameController.Pause"}
//   "onClick": {"target": "LevelSelection", "action": "LevelSelection.SelectLevel", "argument": 2}
// The object path and the operation are checked when the scene loads.
#include <string>
#include <vector>

#include "platform/field_codec.h"

namespace wr {

class Component;
struct ActionInfo;

struct ActionBinding {
  Component* target = nullptr;
  const ActionInfo* action = nullptr;
  int argument = 0;
  std::string description;  // "GameController.Pause on 'GameController'", for logs
  explicit operator bool() const { return target && action; }
  // Runs the bound operation; nothing happens when unbound.
  void invoke() const;
};

template <> struct FieldCodec<ActionBinding> {
  static void read(const nlohmann::json& j, ActionBinding& v, LoadContext& ctx);
  static nlohmann::json write(const ActionBinding& v) { return v.description; }
};

}  // namespace wr
