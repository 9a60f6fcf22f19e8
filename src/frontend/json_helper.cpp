#include "frontend/json_helper.h"

#include "platform/std_regex.h"

namespace wr {

namespace {

constexpr std::size_t npos = std::string_view::npos;

// What `\s` stands for in the standard library's regular expressions over bytes (the C
// locale's white space).
bool isPatternSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// A key with any of these changes what the pattern means, so only std::regex can say where it
// matches.
bool hasPatternCharacters(const std::string& key) {
  return key.find_first_of("^$\\.*+?()[]{}|") != std::string::npos;
}

std::size_t skipSpace(std::string_view text, std::size_t at) {
  while (at < text.size() && isPatternSpace(text[at])) ++at;
  return at;
}

// The position just after the brace that closes the object whose opening brace stands just
// before `start`; npos when the text ends first. Every brace counts, quoted or not.
std::size_t objectEnd(std::string_view text, std::size_t start) {
  int depth = 1;
  const char* data = text.data();
  const std::size_t size = text.size();
  std::size_t at = start;
  while (depth > 0) {
    if (at >= size) return npos;
    const char c = data[at++];
    if (c == '{') {
      ++depth;
    } else if (c == '}') {
      --depth;
    }
  }
  return at;
}

std::string objectText(std::string_view text, std::size_t start, std::size_t end) {
  return std::string(text.substr(start - 1, end - (start - 1)));
}

}  // namespace

std::size_t JsonHelper::FindAfterByRegex(std::string_view text, const std::string& handle, bool array, std::size_t from) {
  if (from > text.size()) return npos;
  const std::string pattern = "\"" + handle + (array ? R"("\s*:\s*\[\s*\{)" : R"("\s*:\s*\{)");
  try {
    const std::regex re(pattern, std::regex::ECMAScript);
    std::cmatch m;
    if (!std::regex_search(text.data() + from, text.data() + text.size(), m, re)) return npos;
    return from + static_cast<std::size_t>(m.position(0) + m.length(0));
  } catch (const std::regex_error&) {
    // A key that is no valid pattern matches nowhere.
    return npos;
  }
}

std::size_t JsonHelper::FindAfter(std::string_view text, const std::string& handle, bool array, std::size_t from) {
  if (hasPatternCharacters(handle)) return FindAfterByRegex(text, handle, array, from);
  if (from > text.size()) return npos;
  const std::string quoted = "\"" + handle + "\"";
  // Every match starts with the quoted key, so the leftmost match starts at the first quoted
  // key that the rest of the pattern follows.
  for (std::size_t at = text.find(quoted, from); at != npos; at = text.find(quoted, at + 1)) {
    std::size_t p = skipSpace(text, at + quoted.size());
    if (p >= text.size() || text[p] != ':') continue;
    p = skipSpace(text, p + 1);
    if (array) {
      if (p >= text.size() || text[p] != '[') continue;
      p = skipSpace(text, p + 1);
    }
    if (p < text.size() && text[p] == '{') return p + 1;
  }
  return npos;
}

JsonCut<std::string> JsonHelper::GetJsonObject(std::string_view jsonString, const std::string& handle) {
  JsonCut<std::string> out;
  const std::size_t start = FindAfter(jsonString, handle, false, 0);
  if (start == npos) return out;
  const std::size_t end = objectEnd(jsonString, start);
  if (end == npos) {
    out.status = JsonCutStatus::Truncated;
    return out;
  }
  out.status = JsonCutStatus::Found;
  out.value = objectText(jsonString, start, end);
  return out;
}

JsonCut<std::vector<std::string>> JsonHelper::GetJsonObjects(std::string_view jsonString, const std::string& handle) {
  JsonCut<std::vector<std::string>> out;
  std::vector<std::string> objects;
  for (std::size_t start = FindAfter(jsonString, handle, false, 0); start != npos;
       start = FindAfter(jsonString, handle, false, start)) {
    const std::size_t end = objectEnd(jsonString, start);
    if (end == npos) {
      out.status = JsonCutStatus::Truncated;
      return out;
    }
    objects.push_back(objectText(jsonString, start, end));
  }
  if (objects.empty()) return out;
  out.status = JsonCutStatus::Found;
  out.value = std::move(objects);
  return out;
}

JsonCut<std::vector<std::string>> JsonHelper::GetJsonObjectArray(std::string_view jsonString, const std::string& handle) {
  JsonCut<std::vector<std::string>> out;
  std::size_t start = FindAfter(jsonString, handle, true, 0);
  if (start == npos) return out;
  std::vector<std::string> objects;
  for (;;) {
    const std::size_t end = objectEnd(jsonString, start);
    if (end == npos) break;
    objects.push_back(objectText(jsonString, start, end));
    std::size_t at = end;
    while (at < jsonString.size() && jsonString[at] != '{' && jsonString[at] != ']') ++at;
    if (at >= jsonString.size()) break;
    if (jsonString[at] == ']') {
      out.status = JsonCutStatus::Found;
      out.value = std::move(objects);
      return out;
    }
    start = at + 1;
  }
  out.status = JsonCutStatus::Truncated;
  return out;
}

}  // namespace wr
