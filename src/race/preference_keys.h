#pragma once
// The kind of value each key of the player's store holds, as the game reads and writes it. Tools
// that write the store (the simulator's --set-pref) keep to it, so that a key is never written
// with a kind its reader would take for missing.
#include <optional>
#include <string_view>

namespace wr {

enum class PreferenceKind { Int, Float, Text };

// The kind of a key the game uses; nothing for any other key, which may hold any kind.
std::optional<PreferenceKind> preferenceKindOf(std::string_view key);

}  // namespace wr
