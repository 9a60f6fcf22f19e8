// Cutting objects out of a JSON text by key: what is cut, where it ends (braces count wherever
// they stand), what is absent and what is an error.
#include "frontend/json_helper.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace wr {
namespace {

// Each row of kCases becomes one parameterised test: Fn picks which JsonHelper cutter gets the
// row's text and key, and the status and the cut texts are compared with what the row expects. The
// comparison is character by character, inner white space included, so a result that is merely
// equal as JSON fails. A second test needs no table: it runs two searches, FindAfter and
// FindAfterByRegex, side by side from every offset of several awkward texts and requires equal
// results. The tests share no changing state and may run in any order.
enum class Fn { Object, Objects, Array };

// The handle is the key without its quotes, and it is matched as a pattern. A row that expects
// Absent or Truncated must leave the expected list empty, because the list is compared whatever
// the status is.
struct CutCase {
  const char* what;
  Fn fn;
  std::string text;
  std::string handle;
  JsonCutStatus status;
  std::vector<std::string> expected;  // the texts cut, when found
};

constexpr auto Found = JsonCutStatus::Found;
constexpr auto Absent = JsonCutStatus::Absent;
constexpr auto Truncated = JsonCutStatus::Truncated;

// Braces are counted without regard to quotes. For {"a": "x}y"} the count is 1 after the opening
// brace and 0 at the brace inside the string, so the cut is {"a": "x} and the rest is dropped.
// Rows are numbered by position in the test names, so a row put in the middle renames those after
// it.
const CutCase kCases[] = {
    {"two elements keep the spacing of the source", Fn::Array,
     "{\"AdGroup\": [ {\"Ads\": {\"k\": \"v\"}} ,\n  {\n   \"Ads\" : {  }\n  } ]}", "AdGroup", Found,
     {"{\"Ads\": {\"k\": \"v\"}}", "{\n   \"Ads\" : {  }\n  }"}},
    {"line breaks and tabs around the colon, the bracket and the brace", Fn::Array,
     "{\"AdGroup\"\n\t:\t\n[\n\t\r {\"a\":1},{\"b\":2}\n]}", "AdGroup", Found, {"{\"a\":1}", "{\"b\":2}"}},
    {"white space around the colon of an object", Fn::Object, "{\"Ads\"\t\n :\r\n\t{\"a\": 1}}", "Ads", Found,
     {"{\"a\": 1}"}},
    {"an array opening with a number is absent", Fn::Array, "{\"AdGroup\": [1, {\"a\":1}]}", "AdGroup", Absent, {}},
    {"an array opening with a text is absent", Fn::Array, "{\"AdGroup\": [\"x\", {\"a\":1}]}", "AdGroup", Absent, {}},
    {"an empty array is absent", Fn::Array, "{\"AdGroup\": []}", "AdGroup", Absent, {}},
    {"a key with a text value is absent", Fn::Object, "{\"Ads\": \"{not an object}\"}", "Ads", Absent, {}},
    {"a key with a number value is absent", Fn::Objects, "{\"Ads\": 12}", "Ads", Absent, {}},
    {"a key with an object value is no array", Fn::Array, "{\"AdGroup\": {\"a\": [{}]}}", "AdGroup", Absent, {}},
    {"a key that does not occur is absent", Fn::Objects, "{\"Other\": {}}", "Ads", Absent, {}},
    {"keys are case-sensitive", Fn::Object, "{\"ads\": {\"a\": 1}}", "Ads", Absent, {}},
    {"the key must stand in quotes of its own", Fn::Object, "{\"MoreAds\": {\"a\": 1}}", "Ads", Absent, {}},
    {"nested objects stay whole in the element", Fn::Array,
     "{\"AdGroup\": [{\"Ads\": {\"in\": {\"deep\": {\"x\": []}}}}, {}]}", "AdGroup", Found,
     {"{\"Ads\": {\"in\": {\"deep\": {\"x\": []}}}}", "{}"}},
    {"a closing brace in a quoted string ends the object early", Fn::Object, "{\"Ads\": {\"a\": \"x}y\"}}", "Ads",
     Found, {"{\"a\": \"x}"}},
    {"an opening brace in a quoted string makes the cut run on", Fn::Object,
     "{\"Ads\": {\"a\": \"x{y\"}, \"b\": 1}", "Ads", Found, {"{\"a\": \"x{y\"}, \"b\": 1}"}},
    {"the key at two depths gives both objects, outer first", Fn::Objects,
     "{\"Ads\": {\"x\": {\"Ads\": {\"y\": 1}}}, \"z\": 0}", "Ads", Found,
     {"{\"x\": {\"Ads\": {\"y\": 1}}}", "{\"y\": 1}"}},
    {"one object under the key, of several keys", Fn::Object, "{\"Ads\": {\"a\": 1}, \"Ads\": {\"b\": 2}}", "Ads",
     Found, {"{\"a\": 1}"}},
    {"successive keys in text order", Fn::Objects, "[{\"Ads\": {\"a\": 1}}, {\"Ads\":{}}]", "Ads", Found,
     {"{\"a\": 1}", "{}"}},
    {"an empty object keeps its inner spacing", Fn::Object, "{\"Ads\": { \n\t }}", "Ads", Found, {"{ \n\t }"}},
    {"the first array that opens with an object is used", Fn::Array,
     "{\"AdGroup\": \"no\", \"AdGroup\": [{\"a\":1}], \"AdGroup\": [{\"b\":2}]}", "AdGroup", Found, {"{\"a\":1}"}},
    {"anything between elements is skipped", Fn::Array, "{\"AdGroup\": [{\"a\":1} x, ; 7 \"s\" {\"b\":2}]}",
     "AdGroup", Found, {"{\"a\":1}", "{\"b\":2}"}},
    {"an object that never closes is an error", Fn::Object, "{\"Ads\": {\"a\": {\"b\": 1}", "Ads", Truncated, {}},
    {"a text ending at the opening brace is an error", Fn::Object, "{\"Ads\": {", "Ads", Truncated, {}},
    {"a later object cut short is an error, with no partial result", Fn::Objects,
     "{\"Ads\": {\"a\": 1}, \"b\": {\"Ads\": {\"c\": {}", "Ads", Truncated, {}},
    {"an array without its closing bracket is an error", Fn::Array, "{\"AdGroup\": [{\"a\":1}, {\"b\":2}", "AdGroup",
     Truncated, {}},
    {"an element cut short is an error", Fn::Array, "{\"AdGroup\": [{\"a\":1}, {\"b\":2", "AdGroup", Truncated, {}},
    {"a first element cut short is an error", Fn::Array, "{\"AdGroup\": [{\"a\":{}", "AdGroup", Truncated, {}},
    {"a key with pattern characters is a pattern", Fn::Object, "{\"Adxs\": {\"a\": 1}}", "Ad.s", Found,
     {"{\"a\": 1}"}},
    {"a key that is no valid pattern matches nothing", Fn::Objects, "{\"(\": {\"a\": 1}}", "(", Absent, {}},
};

class JsonCutTable : public ::testing::TestWithParam<CutCase> {};

TEST_P(JsonCutTable, CutsWhatThePatternAndTheBraceCounterSay) {
  const CutCase& c = GetParam();
  // Set by the cases below and by nothing else; a new Fn value needs a case of its own that sets
  // it, as the switch has no default.
  JsonCutStatus status;
  std::vector<std::string> got;
  switch (c.fn) {
    case Fn::Object: {
      const auto r = JsonHelper::GetJsonObject(c.text, c.handle);
      status = r.status;
      // This cutter returns one string, not a list. Adding it only when found makes an absent
      // object compare as an empty list and not as a list holding one empty text.
      if (r.found()) got.push_back(r.value);
      // The list above leaves out a value that was not found, so a leftover partial text would
      // show up only here.
      EXPECT_TRUE(r.found() || r.value.empty()) << "no partial result";
      break;
    }
    case Fn::Objects: {
      const auto r = JsonHelper::GetJsonObjects(c.text, c.handle);
      status = r.status;
      got = r.value;
      EXPECT_TRUE(r.found() || r.value.empty()) << "no partial result";
      break;
    }
    case Fn::Array: {
      const auto r = JsonHelper::GetJsonObjectArray(c.text, c.handle);
      status = r.status;
      got = r.value;
      EXPECT_TRUE(r.found() || r.value.empty()) << "no partial result";
      break;
    }
  }
  // The row's description goes into the message because the test's name carries just its index.
  // Both checks are non-fatal, so a wrong status does not hide a wrong cut.
  EXPECT_EQ(status, c.status) << c.what;
  EXPECT_EQ(got, c.expected) << c.what;
}

// The names are built from the index because GoogleTest accepts only letters, digits and
// underscores there, and the descriptions contain spaces.
INSTANTIATE_TEST_SUITE_P(Edges, JsonCutTable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<CutCase>& info) { return "case" + std::to_string(info.index); });

// The direct scan stands in for std::regex on the game's keys: it must find the same match
// from every starting point, near misses and every kind of white space included.
TEST(JsonHelperPatterns, TheDirectScanFindsWhatTheRegularExpressionFinds) {
  // The near misses put a letter or a second colon between key and value, or break off after the
  // key, the colon or the bracket.
  const std::string texts[] = {
      "{\"Ads\": {}, \"Ads\"\v:\f{\"x\": \"Ads\"}, \"Ads\" :\r[ {}], \"Ads\"x:{}, \"Ads\"::{ }",
      "\"Ads\":[\t\n{}] \"Ads\": [ 1, {}] \"Ads\"\n:\n[\n\n{\"Ads\":{\"Ads\" : { } }}]",
      "\"AdGroup\" : [ \"Ads\", {\"AdGroup\":[{}]}] \"AdGroup\"\"AdGroup\":[{",
      "\"Ads\"", "\"Ads\":", "\"Ads\": [", "Ads\": {", "\"\": {} \"\":[{}]", "",
  };
  for (const std::string& text : texts) {
    // AdGroup occurs in just one of the texts, so the two searches must also agree on finding
    // nothing.
    for (const std::string handle : {"Ads", "AdGroup", ""}) {
      for (const bool array : {false, true}) {
        // The offset runs to one past the end of the text: for "Ads" with its quotes, five
        // characters, it goes from 0 to 6. Both searches must therefore accept a start at the end
        // and beyond it.
        for (std::size_t from = 0; from <= text.size() + 1; ++from) {
          EXPECT_EQ(JsonHelper::FindAfter(text, handle, array, from),
                    JsonHelper::FindAfterByRegex(text, handle, array, from))
              << "text " << text << " key " << handle << (array ? " array" : " object") << " from " << from;
        }
      }
    }
  }
}

}  // namespace
}  // namespace wr
