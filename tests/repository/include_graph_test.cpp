// The include graph of src/ and tools/, read from the files themselves: no circle between files
// or between folders, and every include across folders one that docs/folders.md allows.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace wr::test {
namespace {

namespace fs = std::filesystem;

using Files = std::map<std::string, std::string>;  // path in the repository -> text
using Graph = std::map<std::string, std::set<std::string>>;

const char* const kRulesDoc = "docs/folders.md";

std::string readText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

Files readSources(const fs::path& root) {
  Files files;
  for (const char* top : {"src", "tools"})
    for (const auto& entry : fs::recursive_directory_iterator(root / top)) {
      const std::string ext = entry.path().extension().string();
      if (entry.is_regular_file() && (ext == ".h" || ext == ".hpp" || ext == ".cpp" || ext == ".cc"))
        files[fs::relative(entry.path(), root).generic_string()] = readText(entry.path());
    }
  return files;
}

// A file's folder: the first two parts of its path (src/race, tools/level_tool).
std::string folderOf(const std::string& path) {
  const auto first = path.find('/');
  const auto second = path.find('/', first + 1);
  return second == std::string::npos ? path.substr(0, first) : path.substr(0, second);
}

// The quoted name of an include line ("race/race_controller.h"), or "" for any other line.
std::string includedName(const std::string& line) {
  std::size_t i = line.find_first_not_of(" \t");
  if (i == std::string::npos || line[i] != '#') return "";
  i = line.find_first_not_of(" \t", i + 1);
  if (i == std::string::npos || line.compare(i, 7, "include") != 0) return "";
  i = line.find_first_not_of(" \t", i + 7);
  if (i == std::string::npos || line[i] != '"') return "";
  const std::size_t end = line.find('"', i + 1);
  return end == std::string::npos ? "" : line.substr(i + 1, end - i - 1);
}

// The project's files each file includes: a quoted include found beside the file, under src/ or
// under tools/. Anything else (a library's header) is not the project's.
Graph fileIncludes(const Files& files) {
  Graph graph;
  for (const auto& [path, text] : files) {
    std::set<std::string>& out = graph[path];
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
      const std::string name = includedName(line);
      if (name.empty()) continue;
      const std::string beside = (fs::path(path).parent_path() / name).lexically_normal().generic_string();
      for (const std::string& candidate : {beside, "src/" + name, "tools/" + name})
        if (files.count(candidate)) {
          out.insert(candidate);
          break;
        }
    }
  }
  return graph;
}

// Folder rules from the doc's `folder-rules` block, one line a folder: "src/race -> src/game".
struct FolderRules {
  Graph allowed;
  std::vector<std::string> errors;
};

FolderRules parseRules(const std::string& doc) {
  FolderRules rules;
  std::istringstream in(doc);
  std::string line;
  bool inBlock = false, seen = false;
  while (std::getline(in, line)) {
    if (!inBlock) {
      inBlock = seen = line.rfind("```folder-rules", 0) == 0;
      if (seen) break;
    }
  }
  while (inBlock && std::getline(in, line)) {
    if (line.rfind("```", 0) == 0) {
      inBlock = false;
      break;
    }
    if (const auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::string folder, arrow, target;
    if (!(words >> folder)) continue;
    if (!(words >> arrow) || arrow != "->") {
      rules.errors.push_back("a rule reads \"folder -> folders\": " + line);
      continue;
    }
    if (rules.allowed.count(folder)) rules.errors.push_back(folder + " has two rules");
    std::set<std::string>& to = rules.allowed[folder];
    while (words >> target) to.insert(target);
  }
  if (!seen) rules.errors.push_back("no ```folder-rules block");
  else if (inBlock) rules.errors.push_back("the ```folder-rules block does not end");
  return rules;
}

// A circle in the graph as its nodes in order, the first one again at the end; empty if none.
std::vector<std::string> findCircle(const Graph& graph) {
  std::map<std::string, int> state;  // 1 on the way being walked, 2 done
  std::vector<std::string> way;
  std::vector<std::string> circle;
  std::function<bool(const std::string&)> walk = [&](const std::string& node) {
    state[node] = 1;
    way.push_back(node);
    if (auto it = graph.find(node); it != graph.end())
      for (const std::string& next : it->second) {
        if (state[next] == 1) {
          circle.assign(std::find(way.begin(), way.end(), next), way.end());
          circle.push_back(next);
          return true;
        }
        if (state[next] == 0 && walk(next)) return true;
      }
    way.pop_back();
    state[node] = 2;
    return false;
  };
  for (const auto& [node, to] : graph)
    if (state[node] == 0 && walk(node)) break;
  return circle;
}

std::string joined(const std::vector<std::string>& nodes) {
  std::string out;
  for (const std::string& n : nodes) out += (out.empty() ? "" : " -> ") + n;
  return out;
}

// Every fault of a tree against the rules, one line each.
std::vector<std::string> faults(const Files& files, const FolderRules& rules) {
  std::vector<std::string> out = rules.errors;
  if (const auto circle = findCircle(rules.allowed); !circle.empty()) out.push_back("the rules allow a circle: " + joined(circle));

  const Graph byFile = fileIncludes(files);
  if (const auto circle = findCircle(byFile); !circle.empty()) out.push_back("files include each other: " + joined(circle));

  Graph byFolder;
  std::set<std::string> unlisted;
  for (const auto& [file, includes] : byFile) {
    const std::string from = folderOf(file);
    if (!rules.allowed.count(from) && unlisted.insert(from).second)
      out.push_back(from + " is not in " + kRulesDoc + ": give it a rule");
    for (const std::string& included : includes) {
      const std::string to = folderOf(included);
      if (to == from) continue;
      byFolder[from].insert(to);
      const auto rule = rules.allowed.find(from);
      if (rule != rules.allowed.end() && !rule->second.count(to))
        out.push_back(file + " includes " + included + ", but " + from + " may not include " + to);
    }
  }
  if (const auto circle = findCircle(byFolder); !circle.empty()) out.push_back("folders include each other: " + joined(circle));
  return out;
}

TEST(IncludeGraph, TheRepositoryKeepsItsFolderRules) {
  const fs::path root = WR_SOURCE_DIR;
  const std::string doc = readText(root / kRulesDoc);
  ASSERT_FALSE(doc.empty()) << "cannot read " << kRulesDoc;
  const FolderRules rules = parseRules(doc);
  const Files files = readSources(root);
  ASSERT_GT(files.size(), 100u) << "the sources were not found under " << root;
  for (const std::string& fault : faults(files, rules)) ADD_FAILURE() << fault;
  // Every rule is for a folder that exists, so the list does not keep folders long gone.
  std::set<std::string> folders;
  for (const auto& [path, text] : files) folders.insert(folderOf(path));
  for (const auto& [folder, to] : rules.allowed) EXPECT_TRUE(folders.count(folder)) << folder << " has a rule but no sources";
}

TEST(IncludeGraph, FindsEachKindOfFault) {
  const std::string rules = "```folder-rules\nsrc/platform ->\nsrc/race -> src/platform  # the game over the engine\n"
                            "src/ads -> src/race src/platform\n```\n";
  struct Case {
    const char* what;
    Files files;
    std::string doc;
    const char* fault;  // a part of the one fault expected; null: none
  } cases[] = {
      {"partners in one folder know each other's headers",
       {{"src/race/a.h", ""}, {"src/race/a.cpp", "#include \"race/a.h\"\n#include \"race/b.h\""},
        {"src/race/b.h", ""}, {"src/race/b.cpp", "#include \"race/b.h\"\n#include \"race/a.h\""},
        {"src/race/c.cpp", "#include \"platform/p.h\"\n#include <vector>\n#include \"gtest/gtest.h\""}, {"src/platform/p.h", ""}},
       rules, nullptr},
      {"headers round in a circle",
       {{"src/race/a.h", "#include \"race/b.h\""}, {"src/race/b.h", "  #  include \"c.h\""}, {"src/race/c.h", "#include \"a.h\""}},
       rules, "files include each other: src/race/a.h -> src/race/b.h -> src/race/c.h -> src/race/a.h"},
      {"an include back up a layer",
       {{"src/race/a.cpp", "#include \"ads/m.h\""}, {"src/ads/m.h", ""}},
       rules, "src/race/a.cpp includes src/ads/m.h, but src/race may not include src/ads"},
      {"the engine including game code",
       {{"src/platform/e.cpp", "#include \"race/a.h\""}, {"src/race/a.h", ""}},
       rules, "src/platform may not include src/race"},
      {"a folder without a rule",
       {{"src/newpart/x.cpp", "#include \"platform/p.h\""}, {"src/platform/p.h", ""}},
       rules, "src/newpart is not in docs/folders.md"},
      {"rules that allow a circle",
       {{"src/race/a.h", ""}},
       "```folder-rules\nsrc/race -> src/ads\nsrc/ads -> src/race\n```\n", "the rules allow a circle"},
      {"no rules at all", {{"src/race/a.h", ""}}, "# Folders\n", "no ```folder-rules block"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<std::string> found = faults(c.files, parseRules(c.doc));
    if (!c.fault) {
      EXPECT_TRUE(found.empty()) << found.front();
      continue;
    }
    ASSERT_FALSE(found.empty());
    EXPECT_NE(found.front().find(c.fault), std::string::npos) << found.front();
  }
}

// Two folders that include each other through files that do not form a file circle: each
// include alone is what the rules forbid for one side, and the folder circle is named.
TEST(IncludeGraph, NamesACircleOfFoldersThatNoFileCircleShows) {
  const Files files = {{"src/race/r.h", ""}, {"src/race/r.cpp", "#include \"race/r.h\"\n#include \"ads/m.h\""},
                       {"src/ads/m.h", ""}, {"src/ads/m.cpp", "#include \"ads/m.h\"\n#include \"race/r.h\""}};
  const std::vector<std::string> found =
      faults(files, parseRules("```folder-rules\nsrc/race -> src/ads\nsrc/ads -> \n```\n"));
  ASSERT_EQ(found.size(), 2u);
  EXPECT_NE(found[0].find("src/ads may not include src/race"), std::string::npos) << found[0];
  EXPECT_NE(found[1].find("folders include each other"), std::string::npos) << found[1];
}

}  // namespace
}  // namespace wr::test
