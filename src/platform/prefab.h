#pragma once
// A template object tree read from a prefab file; instantiating builds a fresh copy in a scene.
// Inside a prefab file, references are paths relative to its root object ("." is the root).
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

namespace wr {

class Prefab {
 public:
  Prefab(std::string path, nlohmann::json root) : path_(std::move(path)), root_(std::move(root)) {}
  const std::string& path() const { return path_; }     // as named in scene files
  const nlohmann::json& root() const { return root_; }  // the root object's description

 private:
  std::string path_;
  nlohmann::json root_;
};

// Prefabs read so far, by path under the asset folder. Each file is read and checked once.
class PrefabLibrary {
 public:
  const Prefab* find(const std::string& path) const;
  const Prefab& add(std::string path, nlohmann::json root);
  void remove(const std::string& path) { prefabs_.erase(path); }

 private:
  std::map<std::string, std::unique_ptr<Prefab>> prefabs_;
};

}  // namespace wr
