#pragma once
// How one field type is read from a scene file and written to a trace. References to objects,
// transforms and components are paths within the file ("Mission1/FinishTrigger"); they are
// resolved once the whole file is built. Further types (sounds, textures, ...) add their own
// FieldCodec specialisation next to their declaration.
#include <array>
#include <cmath>
#include <filesystem>
#include <limits>
#include <concepts>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/enum_range.h"
#include "platform/math.h"

namespace wr {

class SceneObject;
class Transform;
class Component;
class Prefab;
class ComponentRegistry;

// What a field reader needs: where it is (for messages), deferred reference resolution and
// access to templates and other assets.
class LoadContext {
 public:
  virtual ~LoadContext() = default;
  // Throws a load error naming the file, object, component and field being read.
  [[noreturn]] virtual void fail(const std::string& message) = 0;
  // Resolves `path` once every object of the file exists, then calls `bind` with the object.
  virtual void deferObject(const std::string& path, std::function<void(SceneObject&)> bind) = 0;
  virtual const Prefab& prefab(const std::string& path) = 0;
  // The folder content paths start from (textures, sounds).
  virtual const std::filesystem::path& assetDir() const = 0;
  virtual const ComponentRegistry& registry() const = 0;
};

template <class T, class Enable = void> struct FieldCodec;  // unsupported field type: no codec

namespace detail {
// A value as a message shows it: short, however long the value.
inline std::string shown(const nlohmann::json& j) {
  std::string text = j.dump();
  return text.size() > 80 ? text.substr(0, 77) + "..." : text;
}
inline void expectNumber(const nlohmann::json& j, LoadContext& ctx) {
  if (!j.is_number()) ctx.fail("expected a number, got " + shown(j));
}
// A number that a float holds: finite and within its range.
inline float finiteFloat(const nlohmann::json& j, LoadContext& ctx) {
  expectNumber(j, ctx);
  const double d = j.get<double>();
  if (!std::isfinite(d) || std::abs(d) > std::numeric_limits<float>::max())
    ctx.fail("a number beyond the range of a float, got " + shown(j));
  return static_cast<float>(d);
}
// A whole number within lo..hi, whatever its size in the file.
inline long long wholeNumber(const nlohmann::json& j, long long lo, unsigned long long hi, LoadContext& ctx) {
  if (!j.is_number_integer()) ctx.fail("expected a whole number, got " + shown(j));
  const bool fits = j.is_number_unsigned() ? j.get<unsigned long long>() <= hi
                                           : j.get<long long>() >= lo && (j.get<long long>() < 0 || static_cast<unsigned long long>(j.get<long long>()) <= hi);
  if (!fits) ctx.fail("a whole number out of range " + std::to_string(lo) + ".." + std::to_string(hi) + ", got " + shown(j));
  return j.is_number_unsigned() ? static_cast<long long>(j.get<unsigned long long>()) : j.get<long long>();
}
template <int N> void readFloats(const nlohmann::json& j, float* out, LoadContext& ctx) {
  if (!j.is_array() || j.size() != N) ctx.fail("expected an array of " + std::to_string(N) + " numbers, got " + shown(j));
  for (int i = 0; i < N; ++i) out[i] = finiteFloat(j[i], ctx);
}
}  // namespace detail

template <> struct FieldCodec<float> {
  static void read(const nlohmann::json& j, float& v, LoadContext& ctx) { v = detail::finiteFloat(j, ctx); }
  static nlohmann::json write(const float& v) { return v; }
};
template <> struct FieldCodec<double> {
  static void read(const nlohmann::json& j, double& v, LoadContext& ctx) {
    detail::expectNumber(j, ctx);
    v = j.get<double>();
    if (!std::isfinite(v)) ctx.fail("expected a finite number, got " + detail::shown(j));
  }
  static nlohmann::json write(const double& v) { return v; }
};
template <> struct FieldCodec<int> {
  static void read(const nlohmann::json& j, int& v, LoadContext& ctx) {
    v = static_cast<int>(detail::wholeNumber(j, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), ctx));
  }
  static nlohmann::json write(const int& v) { return v; }
};
template <> struct FieldCodec<unsigned> {  // layer masks
  static void read(const nlohmann::json& j, unsigned& v, LoadContext& ctx) {
    v = static_cast<unsigned>(detail::wholeNumber(j, 0, std::numeric_limits<unsigned>::max(), ctx));
  }
  static nlohmann::json write(const unsigned& v) { return v; }
};
template <> struct FieldCodec<bool> {
  static void read(const nlohmann::json& j, bool& v, LoadContext& ctx) {
    if (!j.is_boolean()) ctx.fail("expected true or false, got " + detail::shown(j));
    v = j.get<bool>();
  }
  static nlohmann::json write(const bool& v) { return v; }
};
template <> struct FieldCodec<std::string> {
  static void read(const nlohmann::json& j, std::string& v, LoadContext& ctx) {
    if (!j.is_string()) ctx.fail("expected a text, got " + detail::shown(j));
    v = j.get<std::string>();
  }
  static nlohmann::json write(const std::string& v) { return v; }
};
template <class E> concept RangedEnum = std::is_enum_v<E> && requires {
  { EnumRange<E>::count } -> std::convertible_to<int>;
};
// Enums are written as their number; the number must name one of the values.
template <class E> struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
  static_assert(RangedEnum<E>, "an enum field needs an EnumRange specialisation next to the enum");
  static constexpr int kCount = EnumRange<E>::count;
  static void read(const nlohmann::json& j, E& v, LoadContext& ctx) {
    if (!j.is_number_integer()) ctx.fail("expected a whole number, got " + detail::shown(j));
    // Read wide, so that a number past int is reported rather than wrapped into the range
    // (one past long long comes out negative, which is reported too).
    const long long n = j.get<long long>();
    if (n < 0 || n >= kCount)
      ctx.fail("expected one of the values 0 to " + std::to_string(kCount - 1) + ", got " + detail::shown(j));
    v = static_cast<E>(n);
  }
  static nlohmann::json write(const E& v) { return static_cast<int>(v); }
};
template <> struct FieldCodec<Vec2> {
  static void read(const nlohmann::json& j, Vec2& v, LoadContext& ctx) { detail::readFloats<2>(j, &v.x, ctx); }
  static nlohmann::json write(const Vec2& v) { return {v.x, v.y}; }
};
template <> struct FieldCodec<Vec3> {
  static void read(const nlohmann::json& j, Vec3& v, LoadContext& ctx) { detail::readFloats<3>(j, &v.x, ctx); }
  static nlohmann::json write(const Vec3& v) { return {v.x, v.y, v.z}; }
};
// Rotations are written as Euler angles in degrees.
template <> struct FieldCodec<Quat> {
  static void read(const nlohmann::json& j, Quat& v, LoadContext& ctx) {
    Vec3 e;
    detail::readFloats<3>(j, &e.x, ctx);
    v = math::euler(e);
  }
  static nlohmann::json write(const Quat& v) {
    const Vec3 e = math::eulerAngles(v);
    return {e.x, e.y, e.z};
  }
};
// Colours: [r, g, b] or [r, g, b, a] with channels 0..1, or "#rrggbb" / "#rrggbbaa".
template <> struct FieldCodec<Color> {
  static void read(const nlohmann::json& j, Color& v, LoadContext& ctx);
  static nlohmann::json write(const Color& v) { return {v.r, v.g, v.b, v.a}; }
};

// A reference to another object of the same file, by path; null or "" for none.
template <> struct FieldCodec<SceneObject*> {
  static void read(const nlohmann::json& j, SceneObject*& v, LoadContext& ctx);
  static nlohmann::json write(SceneObject* const& v);
};
template <> struct FieldCodec<Transform*> {
  static void read(const nlohmann::json& j, Transform*& v, LoadContext& ctx);
  static nlohmann::json write(Transform* const& v);
};

std::string objectPathOrEmpty(const SceneObject* o);
const SceneObject* objectOfComponent(const Component* c);
std::string componentMissingMessage(const std::string& path, const std::type_info& type);
template <class C> C* componentOn(SceneObject& o);

// A reference to a component: the path of its object; the first component of the field's type
// on that object is taken.
template <class C>
struct FieldCodec<C*, std::enable_if_t<std::is_base_of_v<Component, C>>> {
  static void read(const nlohmann::json& j, C*& v, LoadContext& ctx) {
    v = nullptr;
    if (j.is_null() || (j.is_string() && j.get<std::string>().empty())) return;
    if (!j.is_string()) ctx.fail("expected an object path, got " + detail::shown(j));
    const std::string path = j.get<std::string>();
    ctx.deferObject(path, [&v, path, &ctx](SceneObject& o) {
      v = componentOn<C>(o);
      if (!v) ctx.fail(componentMissingMessage(path, typeid(C)));
    });
  }
  static nlohmann::json write(C* const& v) {
    return v ? nlohmann::json(objectPathOrEmpty(objectOfComponent(v))) : nlohmann::json(nullptr);
  }
};

template <class T> struct FieldCodec<std::vector<T>> {
  static void read(const nlohmann::json& j, std::vector<T>& v, LoadContext& ctx) {
    if (!j.is_array()) ctx.fail("expected an array, got " + detail::shown(j));
    v.clear();
    v.resize(j.size());
    // Deferred readers keep references into the vector, so it must not grow after this.
    for (std::size_t i = 0; i < j.size(); ++i) FieldCodec<T>::read(j[i], v[i], ctx);
  }
  static nlohmann::json write(const std::vector<T>& v) {
    nlohmann::json out = nlohmann::json::array();
    for (const T& e : v) out.push_back(FieldCodec<T>::write(e));
    return out;
  }
};

template <class T, std::size_t N> struct FieldCodec<std::array<T, N>> {
  static void read(const nlohmann::json& j, std::array<T, N>& v, LoadContext& ctx) {
    if (!j.is_array() || j.size() != N) ctx.fail("expected an array of " + std::to_string(N) + " entries, got " + detail::shown(j));
    for (std::size_t i = 0; i < N; ++i) FieldCodec<T>::read(j[i], v[i], ctx);
  }
  static nlohmann::json write(const std::array<T, N>& v) {
    nlohmann::json out = nlohmann::json::array();
    for (const T& e : v) out.push_back(FieldCodec<T>::write(e));
    return out;
  }
};

// A template (prefab) by its file path under the asset folder.
struct PrefabRef {
  const Prefab* prefab = nullptr;
  std::string path;
  explicit operator bool() const { return prefab != nullptr; }
};
template <> struct FieldCodec<PrefabRef> {
  static void read(const nlohmann::json& j, PrefabRef& v, LoadContext& ctx);
  static nlohmann::json write(const PrefabRef& v) { return v.path; }
};

}  // namespace wr

#include "platform/scene_object.h"

namespace wr {
template <class C> C* componentOn(SceneObject& o) { return o.getComponent<C>(); }
}  // namespace wr
