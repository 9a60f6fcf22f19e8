#pragma once
// Cuts JSON objects out of a larger JSON text by key, without parsing the text: a pattern finds
// the key, a brace counter finds the end of its object. The results are the objects' texts,
// byte for byte as they stand in the source (spacing kept), for a record reader to read.
//
// The patterns, with the key placed in them unchanged:
//   object:  "KEY"\s*:\s*\{          array:  "KEY"\s*:\s*\[\s*\{
// The brace counter counts every brace, also those inside quoted strings: a "}" in a value ends
// the object early and a "{" makes it run on. Texts are UTF-8; braces, brackets and white space
// are single bytes there, so counting bytes cuts the same objects as counting characters.
#include <string>
#include <string_view>
#include <vector>

namespace wr {

enum class JsonCutStatus {
  Found,
  Absent,     // the key does not occur in the form the function looks for
  Truncated,  // the text ends inside an object or before the array's closing bracket
};

// A result of a cut: `value` holds something only when `status` is Found, never a part.
template <class T> struct JsonCut {
  JsonCutStatus status = JsonCutStatus::Absent;
  T value{};
  bool found() const { return status == JsonCutStatus::Found; }
  bool absent() const { return status == JsonCutStatus::Absent; }
  bool truncated() const { return status == JsonCutStatus::Truncated; }
};

class JsonHelper {
 public:
  // The first object stored under `handle`.
  static JsonCut<std::string> GetJsonObject(std::string_view jsonString, const std::string& handle);
  // Every object stored under `handle`, in the order of their keys in the text. Matches are
  // looked for over the whole text, so a key inside an object already cut gives a further,
  // nested result after it.
  static JsonCut<std::vector<std::string>> GetJsonObjects(std::string_view jsonString, const std::string& handle);
  // The objects of the first array stored under `handle` that opens with an object, in array
  // order. Between elements anything but "{" and "]" is skipped.
  static JsonCut<std::vector<std::string>> GetJsonObjectArray(std::string_view jsonString, const std::string& handle);

  // Where a pattern matches first at or after `from`: the position just after the match (just
  // after its opening brace), or npos. `array` picks the array pattern. A key free of pattern
  // characters (the game's own keys) is matched by a direct scan that the standard library's
  // regular expression of the same pattern must agree with; any other key goes through
  // std::regex itself.
  static std::size_t FindAfter(std::string_view text, const std::string& handle, bool array, std::size_t from);
  // The same search done by std::regex alone: the reference the direct scan is held to.
  static std::size_t FindAfterByRegex(std::string_view text, const std::string& handle, bool array, std::size_t from);
};

}  // namespace wr
