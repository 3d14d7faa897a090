#pragma once
// Readable names of C++ types, for object names and messages.

#include <string>
#include <typeinfo>

namespace tharnvale {

// The namespace-qualified name with "." between the parts, as the scene tools and logs show
// type names: tharnvale::AppHelper reads "tharnvale.AppHelper". Falls back to the compiler's
// raw name when it cannot be demangled.
std::string QualifiedTypeName(const std::type_info& type);

template <class T>
std::string QualifiedTypeName() {
    return QualifiedTypeName(typeid(T));
}

}  // namespace tharnvale
