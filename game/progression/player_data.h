#pragma once
// The settings record: frame rate, quality, screen preset, camera speeds, volumes and the
// sign-in choices, kept as JSON under "LocalDataPlayerTharnvale", online and offline alike.

namespace tharnvale {

struct PlayerData {
    int BlendWeight = 2;  // bones per vertex of skinned meshes
    int CountMaxFps = 60;
    int PostProccesing = 1;  // detail level, applied as level-of-detail bias of at least 0.7
    int QualityLevel = 0;    // stored and loaded; nothing reads it
    int Resolution = 2;      // screen-size preset 0..3; below 3 also halves textures
    float XCameraRotationSpeed = 0.5f;
    float YCameraRotationSpeed = 0.5f;
    bool AutoLockCamera = true;
    bool ViewedTUPP = false;  // the terms of use were accepted
    bool AutoLatestIntering = false;
    int RememberLatestIntering = 2;  // 0 offline, 1 guest, 2 social network, 3 game services
    float sfxVolume = 1.0f;
    float musicVolume = 1.0f;
    float ambientVolume = 0.75f;
    float interfaceVolume = 0.75f;

    bool operator==(const PlayerData&) const = default;

    template <class Self, class F>
    static void Fields(Self& self, F&& field) {
        field("BlendWeight", self.BlendWeight);
        field("CountMaxFps", self.CountMaxFps);
        field("PostProccesing", self.PostProccesing);
        field("QualityLevel", self.QualityLevel);
        field("Resolution", self.Resolution);
        field("XCameraRotationSpeed", self.XCameraRotationSpeed);
        field("YCameraRotationSpeed", self.YCameraRotationSpeed);
        field("AutoLockCamera", self.AutoLockCamera);
        field("ViewedTUPP", self.ViewedTUPP);
        field("AutoLatestIntering", self.AutoLatestIntering);
        field("RememberLatestIntering", self.RememberLatestIntering);
        field("sfxVolume", self.sfxVolume);
        field("musicVolume", self.musicVolume);
        field("ambientVolume", self.ambientVolume);
        field("interfaceVolume", self.interfaceVolume);
    }
};

}  // namespace tharnvale
