#include "app/trace.h"

#include <cerrno>
#include <cstring>
#include <sstream>

#include "platform/component_registry.h"
#include "platform/engine.h"
#include "platform/scene.h"

namespace wr {

std::unique_ptr<Trace> Trace::open(const std::string& file, const std::string& sampleList, double sampleEvery,
                                 std::string& error) {
  std::unique_ptr<Trace> owned(new Trace());
  Trace& t = *owned;
  t.sampleEvery_ = sampleEvery;
  t.sampled_.push_back(Sampled{"Time.timeScale", nullptr, nullptr});
  std::stringstream list(sampleList);
  std::string item;
  while (std::getline(list, item, ',')) {
    if (item.empty()) continue;
    const auto dot = item.find('.');
    if (dot == std::string::npos) {
      error = "--sample: expected Type.field or Type[].field, got \"" + item + "\"";
      return nullptr;
    }
    std::string typeName = item.substr(0, dot);
    const std::string fieldName = item.substr(dot + 1);
    if (item == "Time.timeScale") continue;
    const bool every = typeName.size() > 2 && typeName.ends_with("[]");
    if (every) typeName.resize(typeName.size() - 2);
    const ComponentType* type = ComponentRegistry::global().find(typeName);
    if (!type) {
      error = "--sample: unknown component type \"" + typeName + "\"";
      return nullptr;
    }
    const FieldInfo* field = type->findField(fieldName);
    if ((!field || !field->write) && fieldName != "position") {
      error = "--sample: " + typeName + " has no field \"" + fieldName + "\"";
      return nullptr;
    }
    t.sampled_.push_back(Sampled{item, type, field && field->write ? field : nullptr, every});
  }
  t.file_ = file;
  t.out_ = std::fopen(file.c_str(), "w");
  if (!t.out_) {
    error = "cannot write trace file " + file + ": " + std::strerror(errno);
    return nullptr;
  }
  std::setvbuf(t.out_, nullptr, _IOFBF, 1 << 16);
  return owned;
}

Trace::~Trace() {
  if (engine_ && sinkId_) engine_->log().removeSink(sinkId_);
  if (out_) std::fclose(out_);
}

void Trace::fail() {
  if (error_.empty()) error_ = "cannot write trace file " + file_ + ": " + std::strerror(errno);
}

void Trace::write(Engine& engine, nlohmann::json line) {
  if (failed()) return;
  const Time& t = engine.time();
  nlohmann::json head = {{"t_real", t.realTime}, {"t_game", t.time}, {"frame", t.frameCount}};
  head.update(line);
  std::string text = head.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  text += '\n';
  if (std::fwrite(text.data(), 1, text.size(), out_) != text.size()) fail();
}

bool Trace::close() {
  if (!out_) return !failed();
  if (std::fflush(out_) != 0) fail();
  if (std::fclose(out_) != 0) fail();
  out_ = nullptr;
  return !failed();
}

void Trace::attach(Engine& engine) {
  engine_ = &engine;
  engine.addSceneLoadedListener([this, &engine](Scene& s) {
    write(engine, {{"kind", "scene"}, {"name", s.name()}, {"index", s.buildIndex()}});
  });
  sinkId_ = engine.log().addSink([this, &engine](const LogLine& l) {
    write(engine, {{"kind", "log"}, {"tag", l.tag}, {"text", l.text}});
  });
}

nlohmann::json Trace::value(const Sampled& s, const Component& c) {
  if (s.field) return s.field->write(c);
  const Vec3 p = c.object().transform().position();
  return {p.x, p.y, p.z};
}

void Trace::afterFrame(Engine& engine) {
  // The small margin lets a frame time that rounding left just short of the due time still count.
  if (engine.time().realTime + 1e-9 < nextSample_) return;
  // Advances by one period from the due time, not from now, so samples don't drift. At 30 fps with
  // a 0.05 s period they fall at 0, 0.067 and 0.1 s.
  nextSample_ += sampleEvery_;
  nlohmann::json values = nlohmann::json::object();
  Scene* scene = engine.activeScene();
  for (const Sampled& s : sampled_) {
    if (!s.type) {
      values[s.label] = engine.time().timeScale;
      continue;
    }
    nlohmann::json v = s.every ? nlohmann::json::array() : nlohmann::json(nullptr);
    if (scene)
      for (SceneObject* o : scene->allObjects()) {
        if (!o->activeInHierarchy()) continue;
        // Compares the exact dynamic type, so a component of a derived class does not match.
        for (auto& c : o->components())
          if (const Component& component = *c; std::type_index(typeid(component)) == s.type->type) {
            if (!s.every) {
              v = value(s, component);
              goto found;
            }
            v.push_back(value(s, component));
          }
      }
  found:
    values[s.label] = v;
  }
  write(engine, {{"kind", "sample"}, {"values", values}});
}

}  // namespace wr
