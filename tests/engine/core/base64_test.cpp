#include "engine/core/text/base64.h"

#include <gtest/gtest.h>

#include <string>

namespace engine {
namespace {

TEST(Base64, EncodesAndDecodesTheStandardVectors) {
    struct Case {
        std::string_view bytes;
        std::string_view text;
    };
    const Case cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {"\xfb\xff", "+/8="},
        {std::string_view("\0\0\0", 3), "AAAA"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Base64Encode(c.bytes), c.text);
        EXPECT_EQ(Base64Decode(c.text), std::string(c.bytes));
    }
}

TEST(Base64, EveryByteValueSurvivesAtEveryPaddingLength) {
    std::string bytes;
    for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
    for (std::size_t length = bytes.size() - 3; length <= bytes.size(); ++length) {
        const std::string_view slice(bytes.data(), length);
        EXPECT_EQ(Base64Decode(Base64Encode(slice)), std::string(slice)) << length;
    }
}

TEST(Base64, DecodeRejectsAnythingButCanonicalText) {
    const std::string_view bad[] = {
        "Zg",      // padding missing
        "Zg=",     // length not a multiple of four
        "Zm9v\n",  // whitespace is not skipped
        "Zm 9v",
        "Zg==Zg==",  // padding inside
        "Z===",     "====",    "Zm=v",
        "Zh==",  // unused bits set: would decode like "Zg=="
        "Zm9=",  // likewise for "Zm8="
        "Zm-v",  // the URL-safe alphabet is another format
        "Zm_v",     "Zm9\x80",
    };
    for (const auto text : bad) EXPECT_EQ(Base64Decode(text), std::nullopt) << text;
}

}  // namespace
}  // namespace engine
