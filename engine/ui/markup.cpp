/*
 * Recognises bracketed markup inside label text and removes it. MarkupTagLength judges a single
 * position and answers with a length, 0 meaning ordinary text; StripMarkup walks the string with
 * it, jumping over each tag and copying everything else. Neither pairs opening with closing tags,
 * so an unmatched "[/b]" is removed too.
 */
#include "engine/ui/markup.h"

#include <array>

namespace engine {
namespace {

bool IsHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool AllHex(std::string_view s) {
    for (char c : s)
        if (!IsHex(c)) return false;
    return true;
}

constexpr std::array<std::string_view, 15> kStyleTags = {
    "[b]", "[/b]", "[i]",   "[/i]",   "[u]",   "[/u]",   "[s]",   "[/s]",
    "[c]", "[/c]", "[sub]", "[/sub]", "[sup]", "[/sup]", "[/url]"};

}  // namespace

std::size_t MarkupTagLength(std::string_view text, std::size_t at) {
    if (at >= text.size() || text[at] != '[') return 0;
    const std::string_view rest = text.substr(at);
    const std::size_t close = rest.find(']');
    if (close == std::string_view::npos) return 0;
    const std::string_view tag = rest.substr(0, close + 1);
    const std::string_view inner = tag.substr(1, tag.size() - 2);
    if (inner == "-") return tag.size();
    // Length alone separates the colour forms: "[80]" and "[ff8800]" are tags, while "[123]" is
    // text. A word made of hex letters, such as "[be]", therefore counts as a tag.
    if ((inner.size() == 2 || inner.size() == 6 || inner.size() == 8) && AllHex(inner))
        return tag.size();
    for (std::string_view style : kStyleTags)
        if (tag == style) return tag.size();
    if (inner.starts_with("url=")) return tag.size();
    return 0;
}

std::string StripMarkup(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (std::size_t n = MarkupTagLength(text, i)) {
            i += n;
            continue;
        }
        // Only one character is copied, so a tag right behind a stray bracket is still found:
        // "[[b]" gives "[".
        out += text[i++];
    }
    return out;
}

}  // namespace engine
