/*
 * Collects every descendant's transform as a waypoint when created, without CarPropEngine's test
 * for active objects.
 */
#include "traffic/path.h"

namespace wr {

void Path::created() {
  nodes.clear();
  for (SceneObject* o : object().descendants()) nodes.push_back(&o->transform());
}

void Path::describe(ComponentFields<Path>& f) {
  f.field("lineColor", &Path::lineColor).inspect("nodes", &Path::nodes);
}

}  // namespace wr
