#pragma once
// Scene text in the layout of the checked-in files: one space per level, short number lists on
// one line, long ones (mesh triangles) in rows of twelve, numbers rounded to 4 decimals. The
// same description always gives the same bytes, which is what the stale-output checks compare.
#include <string>

#include <nlohmann/json.hpp>

namespace wr::level {

std::string writeScene(const nlohmann::ordered_json& j);

}  // namespace wr::level
