#pragma once
// The simulator's trace: JSON lines, each with "t_real", "t_game", "frame" and "kind":
//   {"kind":"scene","name":...,"index":...}   at each scene load
//   {"kind":"log","tag":...,"text":...}       for every log line
//   {"kind":"sample","values":{...}}          every sample period, the chosen fields
// A sampled name is "Type.field" (the first active component of the type, null when there is
// none) or "Type[].field" (every active one, as an array in hierarchy order); the field
// "position" of a type without such a field is the world position of the object carrying it.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace wr {

class Engine;
class Component;
struct ComponentType;
struct FieldInfo;

class Trace {
 public:
  // Opens `file` and checks the sample list ("Type.field,Type[].field,..."); an unknown type or
  // field is an error.
  static std::unique_ptr<Trace> open(const std::string& file, const std::string& sampleList, double sampleEvery,
                                   std::string& error);
  Trace(const Trace&) = delete;
  ~Trace();

  // Listens to the engine's scene loads and log.
  void attach(Engine& engine);
  // Called after each frame: writes a sample when one is due.
  void afterFrame(Engine& engine);
  void write(Engine& engine, nlohmann::json line);
  // Whether a write has failed (a full disk, /dev/full): the lines from then on are lost, so the
  // run should stop and say so. `error()` names the file and the reason.
  bool failed() const { return !error_.empty(); }
  const std::string& error() const { return error_; }
  // Writes out what is buffered and closes the file; false when any write failed.
  bool close();

 private:
  Trace() = default;
  struct Sampled {
    std::string label;
    const ComponentType* type = nullptr;  // null for Time.timeScale
    const FieldInfo* field = nullptr;  // null with a type: the carrying object's position
    bool every = false;                 // Type[].field: all instances
  };
  static nlohmann::json value(const Sampled& s, const Component& c);
  void fail();
  std::string file_;
  std::FILE* out_ = nullptr;
  std::string error_;  // the first failed write, empty while all went through
  std::vector<Sampled> sampled_;
  double sampleEvery_ = 0.1;
  double nextSample_ = 0;
  Engine* engine_ = nullptr;
  int sinkId_ = 0;
};

}  // namespace wr
