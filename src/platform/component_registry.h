#pragma once
// The list of component types the scene files may name, and for each its fields: scene fields
// (set from the file) and inspection fields (read by the simulator's trace and by tests).
//
//   struct Spinner : Component {
//     float speed = 1;   // degrees per tick, set by the scene
//     float angle = 0;   // internal
//     static void describe(ComponentFields<Spinner>& f) {
//       f.field("speed", &Spinner::speed);
//       f.required("hub", &Spinner::hub);   // a reference the scene must set
//       f.inspect("angle", &Spinner::angle);
//     }
//   };
//
// A required reference (to an object, transform, component or template) left unset fails the
// load of the scene, or of the copy of a template made at run time, naming the file, object,
// component and field; the code may then use it without a check. Leave a reference optional only
// where the design has scenes without it, and check it there with Component::optionalRef.
//   ComponentRegistry::global().add<Spinner>("Spinner");
#include <array>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/component.h"
#include "platform/field_codec.h"

namespace wr {

struct FieldInfo {
  std::string name;
  bool settable = true;  // false: inspection only, the scene file may not set it
  int enumValues = 0;    // an enum field takes 0 .. enumValues - 1; 0 for other fields
  std::function<void(Component&, const nlohmann::json&, LoadContext&)> read;
  std::function<nlohmann::json(const Component&)> write;
  // Set for a required reference only: whether the component's reference is set.
  std::function<bool(const Component&)> isSet;
};

// An operation that a control in a scene file may be bound to by name (a button's press, a
// toggle's change): no result, and no argument or one whole number.
struct ActionInfo {
  std::string name;
  std::function<void(Component&, int)> invoke;
  bool takesArgument = false;
};

struct ComponentType {
  std::string name;
  std::type_index type = typeid(void);
  std::function<std::unique_ptr<Component>()> create;
  std::vector<FieldInfo> fields;
  std::vector<ActionInfo> actions;
  const FieldInfo* findField(std::string_view field) const;
  bool hasRequiredFields() const;
  const ActionInfo* findAction(std::string_view action) const;
};

template <class M> struct IsPointerArray : std::false_type {};
template <class P, std::size_t N> struct IsPointerArray<std::array<P*, N>> : std::true_type {};

template <class T> class ComponentFields {
 public:
  explicit ComponentFields(ComponentType& type) : type_(type) {}

  template <class M> ComponentFields& field(std::string name, M T::*member) { return add(std::move(name), member, true); }
  template <class M> ComponentFields& inspect(std::string name, M T::*member) { return add(std::move(name), member, false); }
  // A scene field that every scene must set: a pointer to an object, transform or component, or
  // a template; or a fixed list of pointers (a vehicle's four wheels), every one of them set.
  template <class M> ComponentFields& required(std::string name, M T::*member) {
    if constexpr (IsPointerArray<M>::value) {
      add(std::move(name), member, true);
      type_.fields.back().isSet = [member](const Component& c) {
        for (const auto* p : static_cast<const T&>(c).*member)
          if (!p) return false;
        return true;
      };
    } else {
      static_assert(std::is_pointer_v<M> || std::is_same_v<M, PrefabRef>, "only a reference can be required");
      add(std::move(name), member, true);
      type_.fields.back().isSet = [member](const Component& c) {
        return static_cast<bool>(static_cast<const T&>(c).*member);
      };
    }
    return *this;
  }
  // A value computed for inspection (a property rather than a member).
  ComponentFields& action(std::string name, void (T::*method)()) {
    type_.actions.push_back(ActionInfo{std::move(name), [method](Component& c, int) { (static_cast<T&>(c).*method)(); }, false});
    return *this;
  }
  ComponentFields& action(std::string name, void (T::*method)(int)) {
    type_.actions.push_back(ActionInfo{std::move(name), [method](Component& c, int a) { (static_cast<T&>(c).*method)(a); }, true});
    return *this;
  }
  template <class F> ComponentFields& inspectValue(std::string name, F getter) {
    type_.fields.push_back(FieldInfo{std::move(name), false, 0, nullptr,
                                     [getter](const Component& c) { return nlohmann::json(getter(static_cast<const T&>(c))); },
                                     nullptr});
    return *this;
  }

 private:
  template <class M> ComponentFields& add(std::string name, M T::*member, bool settable) {
    FieldInfo info;
    info.name = std::move(name);
    info.settable = settable;
    if constexpr (std::is_enum_v<M>) info.enumValues = FieldCodec<M>::kCount;
    info.read = [member](Component& c, const nlohmann::json& j, LoadContext& ctx) {
      FieldCodec<M>::read(j, static_cast<T&>(c).*member, ctx);
    };
    info.write = [member](const Component& c) { return FieldCodec<M>::write(static_cast<const T&>(c).*member); };
    type_.fields.push_back(std::move(info));
    return *this;
  }
  ComponentType& type_;
};

class ComponentRegistry {
 public:
  static ComponentRegistry& global();

  template <class T> void add(std::string name) {
    if (find(name)) return;
    ComponentType& type = types_.emplace_back();
    type.name = std::move(name);
    type.type = typeid(T);
    type.create = [] { return Component::make<T>(); };
    if constexpr (requires(ComponentFields<T>& f) { T::describe(f); }) {
      ComponentFields<T> fields(type);
      T::describe(fields);
    }
    byName_[type.name] = &type;
    byType_[type.type] = &type;
  }

  const ComponentType* find(std::string_view name) const;
  const ComponentType* find(std::type_index type) const;
  // Every registered type, in the order of registration.
  const std::deque<ComponentType>& types() const { return types_; }
  const std::string& nameOf(const std::type_info& type);

 private:
  std::deque<ComponentType> types_;
  std::map<std::string, ComponentType*, std::less<>> byName_;
  std::map<std::type_index, ComponentType*> byType_;
  std::map<std::type_index, std::string> fallbackNames_;
};

}  // namespace wr
