// Floats on the wire: one that 32 bits hold exactly goes as a 32-bit float, any other as
// 64 bits, and every one decodes to exactly the value sent.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/net/message.h"

namespace engine::net {
namespace {

using Json = nlohmann::json;

TEST(MessageFloats, ExactlyWhatWasSentIn32BitsWhenThatHoldsIt) {
    struct Case {
        double value;
        bool fitsIn32;
    };
    const Case cases[] = {
        {0.5, true},
        {-999.5, true},
        {static_cast<double>(0.1f), true},
        {std::numeric_limits<float>::max(), true},
        {std::numeric_limits<float>::denorm_min(), true},
        {0.1, false},
        {1e39, false},
        {1e-50, false},
    };
    const auto sizeWith = [](const Json& value) {
        return Encode(Message{MessageKind::RoomSendStream, 0, {{"records", Json::array({value})}}})
            .size();
    };
    const std::size_t base = sizeWith(0);  // a one-byte int
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const std::string bytes =
            Encode(Message{MessageKind::RoomSendStream, 0, {{"records", Json::array({c.value})}}});
        EXPECT_EQ(bytes.size(), base + (c.fitsIn32 ? 4 : 8));
        std::string error;
        const std::optional<Message> back = Decode(bytes, &error);
        ASSERT_TRUE(back) << error;
        EXPECT_EQ(back->Field("records")[0].get<double>(), c.value);
    }
}

}  // namespace
}  // namespace engine::net
