/*
 * Keeps layer names in an array indexed by layer, where an empty string marks an unnamed layer;
 * masks are built by looking each name up in it.
 */
#include "engine/core/layers.h"

namespace engine {

LayerNames::LayerNames() {
    names_[0] = "Default";
    names_[1] = "TransparentFX";
    names_[2] = "Ignore Raycast";
    names_[4] = "Water";
    names_[5] = "UI";
}

int LayerNames::NameToLayer(std::string_view name) const {
    // Without this, an empty name would match the first unnamed slot, 3 by default.
    if (name.empty()) return -1;
    for (int i = 0; i < 32; ++i)
        if (names_[i] == name) return i;
    return -1;
}

const std::string& LayerNames::LayerToName(int layer) const {
    // Static because a reference to it is returned.
    static const std::string none;
    return layer >= 0 && layer < 32 ? names_[layer] : none;
}

bool LayerNames::SetName(int layer, std::string name) {
    if (layer < 0 || layer > 31) return false;
    names_[layer] = std::move(name);
    return true;
}

uint32_t LayerNames::GetMask(std::initializer_list<std::string_view> names) const {
    uint32_t mask = 0;
    for (auto n : names)
        if (int l = NameToLayer(n); l >= 0) mask |= 1u << l;
    return mask;
}

}  // namespace engine
