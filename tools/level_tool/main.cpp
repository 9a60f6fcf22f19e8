// wr_level_tool ROOT [--check]: regenerates the race levels' templates and the main menu's town
// from the level descriptions under ROOT/tools/levels. With --check it writes nothing and
// fails when a checked-in file differs from what it would write.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "level_tool/level_files.h"

int main(int argc, char** argv) {
  std::string root;
  bool check = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--check") check = true;
    else if (a == "--help" || a == "-h") {
      std::cout << "usage: wr_level_tool REPOSITORY_ROOT [--check]\n";
      return 0;
    } else if (root.empty()) root = a;
    else {
      std::cerr << "wr_level_tool: unexpected argument " << a << "\n";
      return 2;
    }
  }
  if (root.empty()) root = ".";
  try {
    bool stale = false;
    for (const auto& out : wr::level::generateAll(root)) {
      const auto path = std::filesystem::path(root) / out.path;
      std::ifstream in(path, std::ios::binary);
      std::stringstream was;
      was << in.rdbuf();
      if (was.str() == out.text) continue;
      if (check) {
        std::cerr << out.path.string() << " differs from what the level descriptions give\n";
        stale = true;
        continue;
      }
      std::ofstream(path, std::ios::binary) << out.text;
      std::cout << "wrote " << out.path.string() << "\n";
    }
    return stale ? 1 : 0;
  } catch (const std::exception& e) {
    std::cerr << "wr_level_tool: " << e.what() << "\n";
    return 1;
  }
}
