#include "platform/asset_file.h"

#include <fstream>

namespace wr {

bool readAssetFile(const std::filesystem::path& assetDir, const std::filesystem::path& contentRoot,
                   const std::string& relative, std::string& text, std::string& error, std::uintmax_t maxBytes) {
  namespace fs = std::filesystem;
  const fs::path rel(relative);
  if (relative.empty() || rel.is_absolute() || rel.has_root_name()) {
    error = "not a path inside the asset folder";
    return false;
  }
  std::error_code ec;
  const fs::path root = fs::canonical(contentRoot, ec);
  if (ec) {
    error = "the asset folder " + contentRoot.string() + " cannot be read";
    return false;
  }
  const fs::path file = fs::canonical(assetDir / rel, ec);
  if (ec) {
    error = "cannot open file";
    return false;
  }
  // Inside the folder: the folder's parts are a prefix of the file's.
  auto f = file.begin();
  for (auto r = root.begin(); r != root.end(); ++r, ++f) {
    if (f == file.end() || *f != *r) {
      error = "outside the asset folder";
      return false;
    }
  }
  if (!fs::is_regular_file(file, ec)) {
    error = "not a regular file";
    return false;
  }
  const std::uintmax_t size = fs::file_size(file, ec);
  if (ec || size > maxBytes) {
    error = "larger than " + std::to_string(maxBytes) + " bytes";
    return false;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = "cannot open file";
    return false;
  }
  text.assign(static_cast<std::size_t>(size), '\0');
  in.read(text.data(), static_cast<std::streamsize>(size));
  text.resize(static_cast<std::size_t>(in.gcount()));
  return true;
}

bool parseContentJson(const std::string& text, nlohmann::json& out, std::string& error) {
  using nlohmann::json;
  bool tooDeep = false;
  // The callback sees each value's depth as the parser reaches it; stopping there keeps a deep
  // text from ever becoming a deep tree (walking or printing one would overflow the stack).
  const json::parser_callback_t limit = [&tooDeep](int depth, json::parse_event_t, json&) {
    if (depth > kMaxJsonDepth) tooDeep = true;
    return !tooDeep;
  };
  try {
    out = json::parse(text, limit);
  } catch (const json::exception& e) {
    error = std::string("not valid JSON: ") + e.what();
    return false;
  }
  if (tooDeep) {
    out = nullptr;
    error = "nested deeper than " + std::to_string(kMaxJsonDepth) + " levels";
    return false;
  }
  return true;
}

}  // namespace wr
