#include "game/progression/record_json.h"

#include <array>
#include <charconv>
#include <cmath>

#include "engine/core/text/utf8.h"

namespace tharnvale {
namespace detail {

void AppendText(std::string& out, std::string_view text) {
    if (!engine::IsValidUtf8(text)) {
        AppendText(out, engine::SanitizeUtf8(text));
        return;
    }
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            out += "\\u00";
            out += kHex[byte >> 4];
            out += kHex[byte & 0xf];
        } else {
            out += c;
        }
    }
    out += '"';
}

void AppendInteger(std::string& out, long long value) {
    std::array<char, 24> buffer{};
    const auto written = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    out.append(buffer.data(), written.ptr);
}

void AppendFloat(std::string& out, float value) {
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    std::array<char, 32> buffer{};
    const auto written = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    const std::string_view digits(buffer.data(), static_cast<size_t>(written.ptr - buffer.data()));
    out += digits;
    if (digits.find_first_of(".e") == std::string_view::npos) out += ".0";
}

OrderedJson::const_iterator FindField(const OrderedJson& object, const char* name) {
    return object.find(name);
}

void WrongType(const std::string& path, std::string_view expected) {
    throw RecordError("field '" + path + "': expected " + std::string(expected));
}

}  // namespace detail
}  // namespace tharnvale
