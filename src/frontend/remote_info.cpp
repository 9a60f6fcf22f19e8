#include "frontend/remote_info.h"

#include <algorithm>

#include <nlohmann/json.hpp>

namespace wr {

std::optional<RemoteInfo> RemoteInfo::FromJson(std::string_view json) {
  // No exceptions: a bad text comes back as a discarded value.
  const nlohmann::json j = nlohmann::json::parse(json.begin(), json.end(), nullptr, false);
  if (j.is_discarded() || !j.is_object()) return std::nullopt;
  RemoteInfo info;
  const std::pair<const char*, std::string RemoteInfo::*> fields[] = {
      {"Imagen", &RemoteInfo::Imagen},
      {"URL", &RemoteInfo::URL},
      {"google_id", &RemoteInfo::google_id},
      {"google_inter_1", &RemoteInfo::google_inter_1},
      {"google_inter_2", &RemoteInfo::google_inter_2},
      {"facebook_id", &RemoteInfo::facebook_id},
      {"facebook_inter_1", &RemoteInfo::facebook_inter_1},
      {"facebook_inter_2", &RemoteInfo::facebook_inter_2},
  };
  for (const auto& [key, member] : fields) {
    const auto it = j.find(key);
    if (it == j.end()) continue;
    if (!it->is_string()) return std::nullopt;
    info.*member = it->get<std::string>();
    info.keysRead.emplace_back(key);
  }
  return info;
}

bool RemoteInfo::Has(std::string_view key) const {
  return std::find(keysRead.begin(), keysRead.end(), key) != keysRead.end();
}

}  // namespace wr
