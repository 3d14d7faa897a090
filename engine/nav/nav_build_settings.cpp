/*
 * Tests the fields in a fixed order and returns a message for the first that fails. The order
 * matters: both ratio checks divide by cell sizes that earlier lines have already shown to be
 * above zero.
 */
#include "engine/nav/nav_build_settings.h"

#include <cmath>

namespace engine {
namespace {

// Infinity would pass the comparison alone, so finiteness is tested as well.
bool Positive(float v) {
    return std::isfinite(v) && v > 0.0f;
}

}  // namespace

std::string NavBuildSettings::Problem() const {
    if (!Positive(agentRadius)) return "agentRadius must be above 0";
    if (!Positive(agentHeight)) return "agentHeight must be above 0";
    if (!std::isfinite(agentMaxClimb) || agentMaxClimb < 0.0f)
        return "agentMaxClimb must not be negative";
    if (!std::isfinite(agentMaxSlope) || agentMaxSlope < 0.0f || agentMaxSlope >= 90.0f)
        return "agentMaxSlope must be in [0, 90)";
    if (!Positive(cellSize)) return "cellSize must be above 0";
    if (!Positive(cellHeight)) return "cellHeight must be above 0";
    // Recast needs at least three voxels of head room to tell floor from ceiling.
    if (agentHeight / cellHeight < 3.0f) return "agentHeight must span at least 3 cellHeight";
    // Compared in cells, not world units: the default 0.6 / 0.2 is about 3.
    if (agentRadius / cellSize > 250.0f) return "agentRadius is too large for cellSize";
    if (!std::isfinite(minRegionArea) || minRegionArea < 0.0f)
        return "minRegionArea must not be negative";
    if (tileSize < 16 || tileSize > 1024) return "tileSize must be in [16, 1024]";
    return {};
}

}  // namespace engine
