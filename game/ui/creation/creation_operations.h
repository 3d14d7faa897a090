#pragma once
// What the creation screen asks of the preview character, the player operations, the save
// facade and the camera. The game's own answers these through the entity manager and the
// player operations (the default); tests set a fake. The appearance setters are the preview
// body's and do what it does: colours of the eyes, eye shadow and lips keep their stored
// alpha (the saturation), hair and head-object colours store all four channels, a colour for
// a head-object slot without an object changes nothing.

#include <string>
#include <vector>

#include "engine/core/action.h"
#include "engine/core/math.h"
#include "game/data/model/appearance_records.h"
#include "game/data/model/character_wrapper_data.h"

namespace tharnvale {

class ICreationOperations {
public:
    virtual ~ICreationOperations() = default;

    // The preview's appearance record; null while no preview stands in the scene.
    virtual const CharacterWrapperData* Look() const = 0;

    virtual void SetSkinColor(float position) = 0;
    virtual void SetHair(int hairId) = 0;
    virtual void SetHrColor(const engine::Color& color) = 0;
    virtual void SetFirstSpecial(int id) = 0;
    virtual void SetSecondSpecial(int id) = 0;
    virtual void SetFirstSpecialColor(const engine::Color& color) = 0;
    virtual void SetSecondSpecialColor(const engine::Color& color) = 0;
    virtual void SetEyeColor(const engine::Color& color) = 0;
    virtual void SetEyeColorSaturate(float alpha) = 0;
    virtual void SetEyeShadowColor(const engine::Color& color) = 0;
    virtual void SetEyeShadowColorSaturate(float alpha) = 0;
    virtual void SetLipColor(const engine::Color& color) = 0;
    virtual void SetLipColorSaturate(float alpha) = 0;
    virtual void SetBlendShape(int shapeId, float weight) = 0;

    // The body takes the record and rebuilds itself (a new gender's model); the camera
    // previews the new body.
    virtual void RebuildBody(const CharacterWrapperData& look) = 0;
    // The preview character takes the record (a preset of its gender).
    virtual void ResetCharacter(const CharacterWrapperData& look) = 0;
    // Takes the previous class's preview items off and puts this class's on.
    virtual void ApplyClassIndex(int classIndex) = 0;
    virtual void SetCameraDistance(float distance) = 0;
    virtual void ShowHelmet(bool show) = 0;

    // The hair styles and head objects on offer, in storage order.
    virtual std::vector<MetaHair> Hairs(int gender) const = 0;
    virtual std::vector<MetaSpecialObject> SpecialObjects(int slot, int gender) const = 0;

    // The account's number of characters, answered later on the main thread.
    virtual void CheckCountOfCharacters(engine::Action<int> count) = 0;
    // Stores the new character made from the preview under that name; once it is stored
    // the lobby state is requested. When it is not made, `refused` hears why, later on the
    // main thread.
    virtual void CreateCharacter(const std::string& name,
                                 engine::Action<const std::string&> refused) = 0;

    // The one set, or the game's own.
    static ICreationOperations& Current();
    static void Set(ICreationOperations* operations) { current_ = operations; }

private:
    static inline ICreationOperations* current_ = nullptr;
};

}  // namespace tharnvale
