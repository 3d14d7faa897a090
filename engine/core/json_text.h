#pragma once
// JSON text from outside the program (asset files, fuzzed input) into a document. Every
// failure is one error of one form, "<file>: malformed JSON at line L, column C: <why>",
// whatever its kind: bad syntax, a number beyond the range of a double (1e400), or nesting
// deeper than kMaxJsonNesting levels of arrays and objects. The limit is far beyond any
// real content and keeps the recursive readers and builders behind it off the stack's end.
// Nothing throws to the caller.

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

inline constexpr int kMaxJsonNesting = 512;

std::optional<nlohmann::json> ParseJsonText(std::string_view text, std::string_view file,
                                            std::string* error);

// Whether the text opens more than kMaxJsonNesting arrays and objects at once (brackets in
// strings do not count): for readers that parse with another document type.
bool JsonTooDeep(std::string_view text);

// A document as JSON text (indented by `indent` spaces, one line when negative) that never
// throws: bytes of a string that are not UTF-8, which a stored or received value may hold,
// become U+FFFD. For log lines and files alike.
std::string DumpJsonText(const nlohmann::json& value, int indent = -1);

}  // namespace engine
