#include "platform/asset_file.h"

#include <SDL2/SDL.h>

#include <vector>

namespace wr {

bool readFileThroughSdl(const std::string& path, std::string& bytes, std::string& error, std::uintmax_t maxBytes) {
  SDL_RWops* file = SDL_RWFromFile(path.c_str(), "rb");
  if (!file) {
    error = "cannot open file";
    return false;
  }
  const Sint64 size = SDL_RWsize(file);
  if (size < 0 || static_cast<std::uintmax_t>(size) > maxBytes) {
    SDL_RWclose(file);
    error = size < 0 ? "cannot tell the file's size" : "larger than " + std::to_string(maxBytes) + " bytes";
    return false;
  }
  bytes.assign(static_cast<std::size_t>(size), '\0');
  std::size_t got = 0;
  while (got < bytes.size()) {
    const std::size_t n = SDL_RWread(file, bytes.data() + got, 1, bytes.size() - got);
    if (n == 0) break;
    got += n;
  }
  SDL_RWclose(file);
  bytes.resize(got);
  return true;
}

bool readAssetFile(const std::filesystem::path& assetDir, const std::filesystem::path& contentRoot,
                   const std::string& relative, std::string& text, std::string& error, std::uintmax_t maxBytes) {
  namespace fs = std::filesystem;
  const fs::path rel(relative);
  if (relative.empty() || rel.is_absolute() || rel.has_root_name()) {
    error = "not a path inside the asset folder";
    return false;
  }
#if defined(__ANDROID__)
  // The assets are inside the package, where only SDL's file functions reach (a relative path
  // is looked up among the package's assets) and nothing can be linked: the names alone must
  // stay inside the folder.
  const fs::path file = (assetDir / rel).lexically_normal();
  const fs::path fromRoot = file.lexically_relative(contentRoot.lexically_normal());
  if (fromRoot.empty() || *fromRoot.begin() == "..") {
    error = "outside the asset folder";
    return false;
  }
#else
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
#endif
  return readFileThroughSdl(file.string(), text, error, maxBytes);
}

namespace {

using nlohmann::json;

// Builds the tree as the parser reads it, refusing the first value nested past kMaxJsonDepth, so
// a deep text never becomes a deep tree (walking or printing one would overflow the stack). The
// library's own callback parser could do the depth check, but it scans the parent container after
// every value it closes, which makes a file of many objects quadratic to read.
class BoundedTreeBuilder {
 public:
  explicit BoundedTreeBuilder(json& root) : root_(root) {}

  bool null() { return put(nullptr) != nullptr; }
  bool boolean(bool v) { return put(v) != nullptr; }
  bool number_integer(json::number_integer_t v) { return put(v) != nullptr; }
  bool number_unsigned(json::number_unsigned_t v) { return put(v) != nullptr; }
  bool number_float(json::number_float_t v, const json::string_t&) { return put(v) != nullptr; }
  bool string(json::string_t& v) { return put(std::move(v)) != nullptr; }
  bool binary(json::binary_t& v) { return put(json::binary(std::move(v))) != nullptr; }
  bool start_object(std::size_t) { return open(json::object()); }
  bool key(json::string_t& k) {
    key_ = std::move(k);
    return true;
  }
  bool end_object() { return close(); }
  bool start_array(std::size_t) { return open(json::array()); }
  bool end_array() { return close(); }
  bool parse_error(std::size_t, const std::string&, const json::exception& e) {
    error = std::string("not valid JSON: ") + e.what();
    return false;
  }

  std::string error;

 private:
  // Containers only ever grow at their end, and an open container's own slot is never moved: its
  // parent takes no further value until it closes.
  json* put(json value) {
    if (open_.empty()) {
      root_ = std::move(value);
      return &root_;
    }
    json& parent = *open_.back();
    if (parent.is_array()) {
      parent.push_back(std::move(value));
      return &parent.back();
    }
    json& slot = parent[key_];  // a repeated key keeps its last value, as the library's own parser does
    slot = std::move(value);
    return &slot;
  }
  bool open(json container) {
    if (open_.size() >= static_cast<std::size_t>(kMaxJsonDepth)) {
      error = "nested deeper than " + std::to_string(kMaxJsonDepth) + " levels";
      return false;
    }
    open_.push_back(put(std::move(container)));
    return true;
  }
  bool close() {
    open_.pop_back();
    return true;
  }

  json& root_;
  std::vector<json*> open_;
  json::string_t key_;
};

}  // namespace

bool parseContentJson(const std::string& text, nlohmann::json& out, std::string& error) {
  json tree;
  BoundedTreeBuilder builder(tree);
  bool parsed = false;
  try {
    parsed = json::sax_parse(text, &builder);
  } catch (const json::exception& e) {  // the parser reports through parse_error; this is a backstop
    builder.error = std::string("not valid JSON: ") + e.what();
  }
  if (!parsed) {
    error = builder.error.empty() ? "not valid JSON" : builder.error;
    return false;
  }
  out = std::move(tree);
  return true;
}

}  // namespace wr
