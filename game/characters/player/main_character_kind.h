#pragma once
// Makes the entity manager create the player's character as a MainCharacterEntity. The
// application installs it at start-up; the other kinds stay as they were set.

namespace tharnvale {

void InstallMainCharacterKind();

}  // namespace tharnvale
