/*
 * Turns the compiler's type name into dotted text by demangling it and then replacing each scope
 * mark.
 */
#include "game/base/type_name.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <string_view>

namespace tharnvale {

std::string QualifiedTypeName(const std::type_info& type) {
    int status = 0;
    const std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
    // raw only points into demangled or the type's own name, so it must not outlive them.
    const std::string_view raw = (status == 0 && demangled) ? demangled.get() : type.name();
    std::string name;
    name.reserve(raw.size());
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw.compare(i, 2, "::") == 0) {
            name += '.';
            ++i;
        } else {
            name += raw[i];
        }
    }
    return name;
}

}  // namespace tharnvale
