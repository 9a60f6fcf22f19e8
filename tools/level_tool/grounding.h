#pragma once
// The check that every piece of a place stands on the ground: each road piece, barrier and
// scenery item reaches down to the ground and no lower, and every part of a compound item is
// held up by the ground or by another part of it that is (a lamp's head by its pole, a roof by
// its walls), so nothing floats in the air or sinks into the ground.
#include <string>

#include <nlohmann/json.hpp>

namespace wr::level {

using Json = nlohmann::ordered_json;

constexpr double kGroundTolerance = 0.05;  // metres

// The first fault among the place's items ("Scenery/Hut floats 0.4 m above the ground"), or
// the empty text. The place's own frame has the ground at height 0.
std::string groundingFault(const Json& place);

}  // namespace wr::level
