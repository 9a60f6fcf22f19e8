/*
 * Looks up and changes the named axes and keys; an axis with no entry reads as 0.
 */
#include "platform/input.h"

namespace wr {

float Input::axis(const std::string& name) const {
  auto it = axes_.find(name);
  return it == axes_.end() ? 0.0f : it->second;
}

float Input::virtualAxis(const std::string& name) const {
  auto it = virtualAxes_.find(name);
  return it == virtualAxes_.end() ? 0.0f : it->second;
}

void Input::pressKey(const std::string& name) {
  // A key still held does not count as down again until releaseKey drops it.
  if (held_.insert(name).second) down_.insert(name);
}

void Input::reset() {
  axes_.clear();
  virtualAxes_.clear();
  held_.clear();
  down_.clear();
}

}  // namespace wr
