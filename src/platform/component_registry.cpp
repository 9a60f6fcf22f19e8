#include "platform/component_registry.h"

#include <cxxabi.h>

#include <cstdlib>

#include "platform/prefab.h"
#include "platform/scene_loader.h"

namespace wr {

const FieldInfo* ComponentType::findField(std::string_view field) const {
  // A linear search: if a name was described twice, the first entry wins.
  for (const FieldInfo& f : fields)
    if (f.name == field) return &f;
  return nullptr;
}

bool ComponentType::hasRequiredFields() const {
  for (const FieldInfo& f : fields)
    if (f.isSet) return true;
  return false;
}

const ActionInfo* ComponentType::findAction(std::string_view action) const {
  for (const ActionInfo& a : actions)
    if (a.name == action) return &a;
  return nullptr;
}

ComponentRegistry& ComponentRegistry::global() {
  // Built on first use, so it is ready even for a caller that runs during static initialisation.
  static ComponentRegistry registry;
  return registry;
}

const ComponentType* ComponentRegistry::find(std::string_view name) const {
  // The map's std::less<> allows a lookup by string_view without building a string.
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : it->second;
}

const ComponentType* ComponentRegistry::find(std::type_index type) const {
  auto it = byType_.find(type);
  return it == byType_.end() ? nullptr : it->second;
}

// Gives the registered name if there is one, else the C++ name without its namespaces: wr::Spinner
// gives "Spinner". The fallback is cached because callers get a reference, and map entries stay in
// place as others are added.
const std::string& ComponentRegistry::nameOf(const std::type_info& type) {
  if (const ComponentType* t = find(std::type_index(type))) return t->name;
  auto it = fallbackNames_.find(std::type_index(type));
  if (it != fallbackNames_.end()) return it->second;
  int status = 0;
  char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string name = status == 0 && demangled ? demangled : type.name();
  // The demangler allocates with malloc, so the text is copied into name first and then freed
  // here; freeing null after a failure is harmless.
  std::free(demangled);
  if (auto colon = name.rfind("::"); colon != std::string::npos) name = name.substr(colon + 2);
  return fallbackNames_.emplace(std::type_index(type), std::move(name)).first->second;
}

const std::string& componentTypeNameFor(const std::type_info& type) { return ComponentRegistry::global().nameOf(type); }

// ---- field codecs that need the full types ----

void FieldCodec<Color>::read(const nlohmann::json& j, Color& v, LoadContext& ctx) {
  if (j.is_string()) {
    const std::string s = j.get<std::string>();
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') ctx.fail("expected a colour \"#rrggbb\" or \"#rrggbbaa\", got " + detail::shown(j));
    float ch[4] = {1, 1, 1, 1};
    // Seven characters give three passes and leave alpha at 1; nine give four. "#ff8000" becomes
    // 1, 128/255 (about 0.502), 0, 1.
    for (std::size_t i = 0; i * 2 + 1 < s.size(); ++i) {
      char* end = nullptr;
      const std::string hex = s.substr(1 + i * 2, 2);
      const long value = std::strtol(hex.c_str(), &end, 16);
      // strtol stops at the first character that is no hex digit, so "1g" ends one short and is
      // refused.
      if (end != hex.c_str() + 2) ctx.fail("expected a colour \"#rrggbb\", got " + detail::shown(j));
      ch[i] = static_cast<float>(value) / 255.0f;
    }
    v = Color{ch[0], ch[1], ch[2], ch[3]};
    return;
  }
  if (!j.is_array() || (j.size() != 3 && j.size() != 4)) ctx.fail("expected a colour [r, g, b] or [r, g, b, a], got " + detail::shown(j));
  float ch[4] = {1, 1, 1, 1};
  // Array channels are taken as they stand, neither divided by 255 nor clamped; with three numbers
  // alpha stays 1.
  for (std::size_t i = 0; i < j.size(); ++i) {
    detail::expectNumber(j[i], ctx);
    ch[i] = j[i].get<float>();
  }
  v = Color{ch[0], ch[1], ch[2], ch[3]};
}

void FieldCodec<SceneObject*>::read(const nlohmann::json& j, SceneObject*& v, LoadContext& ctx) {
  v = nullptr;
  if (j.is_null() || (j.is_string() && j.get<std::string>().empty())) return;
  if (!j.is_string()) ctx.fail("expected an object path, got " + detail::shown(j));
  // The callback writes through a reference to the field, so the field must not move or be
  // destroyed before it runs.
  ctx.deferObject(j.get<std::string>(), [&v](SceneObject& o) { v = &o; });
}

nlohmann::json FieldCodec<SceneObject*>::write(SceneObject* const& v) {
  return v ? nlohmann::json(v->path()) : nlohmann::json(nullptr);
}

void FieldCodec<Transform*>::read(const nlohmann::json& j, Transform*& v, LoadContext& ctx) {
  v = nullptr;
  if (j.is_null() || (j.is_string() && j.get<std::string>().empty())) return;
  if (!j.is_string()) ctx.fail("expected an object path, got " + detail::shown(j));
  ctx.deferObject(j.get<std::string>(), [&v](SceneObject& o) { v = &o.transform(); });
}

nlohmann::json FieldCodec<Transform*>::write(Transform* const& v) {
  return v ? nlohmann::json(v->object().path()) : nlohmann::json(nullptr);
}

std::string objectPathOrEmpty(const SceneObject* o) { return o ? o->path() : std::string(); }
const SceneObject* objectOfComponent(const Component* c) { return c ? &c->object() : nullptr; }

std::string componentMissingMessage(const std::string& path, const std::type_info& type) {
  return "object '" + path + "' has no " + componentTypeNameFor(type) + " component";
}

void FieldCodec<PrefabRef>::read(const nlohmann::json& j, PrefabRef& v, LoadContext& ctx) {
  v = PrefabRef{};
  if (j.is_null()) return;
  if (!j.is_string()) ctx.fail("expected a template path, got " + detail::shown(j));
  v.path = j.get<std::string>();
  try {
    v.prefab = &ctx.prefab(v.path);
  } catch (const SceneLoadError& e) {
    // Reported again through this context, with the prefab's own error kept as the cause.
    ctx.fail(std::string("template does not load: ") + e.what());
  }
}

}  // namespace wr
