#pragma once
// Names of the 32 object layers. The engine names the usual few; the game names its own
// at start-up before any scene that uses them is loaded.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

class LayerNames {
public:
    LayerNames();
    // -1 when no layer has that name.
    int NameToLayer(std::string_view name) const;
    const std::string& LayerToName(int layer) const;
    bool SetName(int layer, std::string name);
    // Mask of the named layers; unknown names are skipped.
    uint32_t GetMask(std::initializer_list<std::string_view> names) const;

private:
    std::array<std::string, 32> names_;
};

}  // namespace engine
