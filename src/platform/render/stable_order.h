#pragma once
// A stable sort for the short lists a frame orders (cameras, canvases, overlay drawings, batches)
// that, unlike std::stable_sort, takes no buffer from the heap.
#include <iterator>
#include <utility>

namespace wr {

template <class It, class Less> void sortStably(It first, It last, Less less) {
  if (first == last) return;
  for (It i = std::next(first); i != last; ++i) {
    auto value = std::move(*i);
    It j = i;
    for (; j != first && less(value, *std::prev(j)); --j) *j = std::move(*std::prev(j));
    *j = std::move(value);
  }
}

}  // namespace wr
