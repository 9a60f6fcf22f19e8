#pragma once
// The standard library's regular expressions. libstdc++'s regex compiler trips GCC's
// uninitialised-use analysis under the sanitizers (a false alarm inside std::function), so the
// warning is silenced for this header alone.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <regex>
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
