#include "platform/action_binding.h"

#include "platform/component_registry.h"
#include "platform/component.h"
#include "platform/scene_object.h"

namespace wr {

void ActionBinding::invoke() const {
  if (target && action) action->invoke(*target, argument);
}

void FieldCodec<ActionBinding>::read(const nlohmann::json& j, ActionBinding& v, LoadContext& ctx) {
  v = ActionBinding{};
  if (j.is_null()) return;
  if (!j.is_object() || !j.contains("target") || !j.contains("action") || !j["target"].is_string() || !j["action"].is_string())
    ctx.fail("expected {\"target\": PATH, \"action\": \"Type.Operation\"}, got " + detail::shown(j));
  for (auto it = j.begin(); it != j.end(); ++it)
    if (it.key() != "target" && it.key() != "action" && it.key() != "argument") ctx.fail("unknown key \"" + it.key() + "\" in an action");
  const std::string path = j["target"].get<std::string>();
  const std::string qualified = j["action"].get<std::string>();
  const auto dot = qualified.find('.');
  if (dot == std::string::npos) ctx.fail("an action is named \"Type.Operation\", got \"" + qualified + "\"");
  const ComponentType* type = ctx.registry().find(qualified.substr(0, dot));
  if (!type) ctx.fail("unknown component type in action \"" + qualified + "\"");
  const ActionInfo* action = type->findAction(qualified.substr(dot + 1));
  if (!action) ctx.fail(type->name + " has no operation \"" + qualified.substr(dot + 1) + "\"");
  if (j.contains("argument")) {
    if (!action->takesArgument) ctx.fail(qualified + " takes no argument");
    FieldCodec<int>::read(j["argument"], v.argument, ctx);
  }
  v.action = action;
  v.description = qualified + " on '" + path + "'";
  ctx.deferObject(path, [&v, type, path, &ctx](SceneObject& o) {
    for (auto& c : o.components()) {
      const Component& component = *c;
      if (std::type_index(typeid(component)) == type->type) {
        v.target = c.get();
        return;
      }
    }
    ctx.fail("object '" + path + "' has no " + type->name + " component");
  });
}

}  // namespace wr
