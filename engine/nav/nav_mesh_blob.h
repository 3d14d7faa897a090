#pragma once
// A built navigation mesh as bytes: the tile layout and each tile's Detour data. This is
// what the build produces, what the cache stores and what the live mesh is made from.

#include <vector>

namespace engine {

struct NavMeshTileData {
    int x = 0;  // tile column (along x) and row (along z)
    int y = 0;
    std::vector<unsigned char> data;
};

struct NavMeshBlob {
    float origin[3] = {0, 0, 0};
    float tileWidth = 0;
    float tileHeight = 0;
    int maxTiles = 1;
    int maxPolys = 1;
    std::vector<NavMeshTileData> tiles;
};

}  // namespace engine
