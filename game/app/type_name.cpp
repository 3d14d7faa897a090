/*
 * Demangles a type's runtime name and joins its parts with dots, so tharnvale::NexusState becomes
 * tharnvale.NexusState; if demangling fails, the raw name is used.
 */
#include "game/app/type_name.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace tharnvale {

std::string QualifiedTypeName(const std::type_info& type) {
    int status = 0;
    // The demangler allocates with malloc, so the buffer must be released with free.
    const std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
    std::string name = (status == 0 && demangled) ? demangled.get() : type.name();
    for (size_t at = name.find("::"); at != std::string::npos; at = name.find("::", at + 1))
        name.replace(at, 2, ".");
    return name;
}

}  // namespace tharnvale
