#include "engine/core/json_text.h"

#include <cstddef>

namespace engine {
namespace {

using Json = nlohmann::json;

// Offset of the first bracket that opens one level too many, or npos. Brackets inside
// strings do not count.
size_t FirstTooDeep(std::string_view text) {
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxJsonNesting) return i;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return std::string_view::npos;
}

// Walks the text again only to learn where and why it failed: the document parser reports
// some errors (a number out of range) without a place.
class FailureLocator final : public nlohmann::json_sax<Json> {
public:
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return true; }
    bool key(string_t&) override { return true; }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t position, const std::string&,
                     const nlohmann::detail::exception& e) override {
        offset = position;
        why = e.what();
        return false;
    }

    size_t offset = 0;
    std::string why;
};

// The reason without the library's tag and, for syntax errors, without its own place.
std::string Reason(std::string what) {
    if (auto p = what.find("] "); what.starts_with("[json.exception") && p != std::string::npos)
        what = what.substr(p + 2);
    if (what.starts_with("parse error"))
        if (auto p = what.find(": "); p != std::string::npos) what = what.substr(p + 2);
    return what;
}

// Line and column (from 1) of the character at `index`.
std::string Place(std::string_view text, size_t index) {
    if (index > text.size()) index = text.size();
    size_t line = 1, lineStart = 0;
    for (size_t i = 0; i < index; ++i)
        if (text[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    return "line " + std::to_string(line) + ", column " + std::to_string(index - lineStart + 1);
}

}  // namespace

std::optional<Json> ParseJsonText(std::string_view text, std::string_view file,
                                  std::string* error) {
    auto fail = [&](size_t offset, const std::string& why) -> std::optional<Json> {
        if (error)
            *error = std::string(file) + ": malformed JSON at " + Place(text, offset) + ": " + why;
        return std::nullopt;
    };
    if (const size_t deep = FirstTooDeep(text); deep != std::string_view::npos)
        return fail(deep, "nested deeper than " + std::to_string(kMaxJsonNesting) + " levels");
    try {
        return Json::parse(text);
    } catch (const Json::exception& e) {
        FailureLocator locator;
        // The locator's offset counts the characters read, the failing one included.
        if (!Json::sax_parse(text, &locator))
            return fail(locator.offset > 0 ? locator.offset - 1 : 0, Reason(locator.why));
        return fail(0, Reason(e.what()));
    }
}

bool JsonTooDeep(std::string_view text) {
    return FirstTooDeep(text) != std::string_view::npos;
}

std::string DumpJsonText(const nlohmann::json& value, int indent) {
    return value.dump(indent, ' ', false, Json::error_handler_t::replace);
}

}  // namespace engine
