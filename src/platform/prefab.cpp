/*
 * Owns prefabs by path; adding under a path already in use destroys the earlier prefab.
 */
#include "platform/prefab.h"

namespace wr {

const Prefab* PrefabLibrary::find(const std::string& path) const {
  auto it = prefabs_.find(path);
  return it == prefabs_.end() ? nullptr : it->second.get();
}

const Prefab& PrefabLibrary::add(std::string path, nlohmann::json root) {
  // path is copied here because the map key takes it below.
  auto owned = std::make_unique<Prefab>(path, std::move(root));
  const Prefab& ref = *owned;
  prefabs_[std::move(path)] = std::move(owned);
  return ref;
}

}  // namespace wr
