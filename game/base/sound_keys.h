#pragma once
// The sound keys the program itself plays (clip names of the audio data asset). Keys carried
// by editor data (attack steps, effects, bodies, ambience zones, buttons, surface tags) are
// values of the assets instead. The content check makes sure each of these is a clip.

#include <array>
#include <string_view>

namespace tharnvale::SoundKeys {

inline constexpr std::string_view Brave = "Brave";  // music from start-up and in the lobby
inline constexpr std::string_view BossFight = "bf1";
inline constexpr std::string_view Teleport = "tpp";
inline constexpr std::string_view Popup = "popup";
inline constexpr std::string_view ColourClick = "Click_Sound_3";
inline constexpr std::string_view Splash = "quorvex";
inline constexpr std::string_view Eating = "EatingSound";
// A footstep is "Tile_" followed by 1 or 2.
inline constexpr std::string_view FootstepPrefix = "Tile_";
inline constexpr std::string_view Footstep1 = "Tile_1";
inline constexpr std::string_view Footstep2 = "Tile_2";

inline constexpr std::array<std::string_view, 9> Fixed = {
    Brave, BossFight, Teleport, Popup, ColourClick, Splash, Eating, Footstep1, Footstep2};

}  // namespace tharnvale::SoundKeys
