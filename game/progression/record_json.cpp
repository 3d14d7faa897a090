#include "game/progression/record_json.h"

#include <array>
#include <charconv>
#include <cmath>

namespace tharnvale {

double ShortestDecimal(float value) {
    if (!std::isfinite(value)) return static_cast<double>(value);
    std::array<char, 32> buffer{};
    const auto written = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    double wide = static_cast<double>(value);
    std::from_chars(buffer.data(), written.ptr, wide);
    return wide;
}

std::string DumpCompact(const OrderedJson& json) {
    return json.dump(-1, ' ', false, OrderedJson::error_handler_t::replace);
}

namespace detail {

OrderedJson::const_iterator FindField(const OrderedJson& object, const char* name) {
    return object.find(name);
}

void WrongType(const std::string& path, std::string_view expected) {
    throw RecordError("field '" + path + "': expected " + std::string(expected));
}

}  // namespace detail
}  // namespace tharnvale
