/*
 * Answers the world entry's calls on characters and progress without any real registry or storage
 * behind them. WorldEntryLinks hands out the linked implementation, or a default object when the
 * link is null, and looks the link up again on each call. The character side keeps one scene
 * object that Make creates or moves and ClearCharacters destroys. The progress side keeps a few
 * plain values and sends its answers through the application's queue, so callers meet the same
 * ordering as the interface promises.
 */
#include "game/characters/world_entry/world_entry_stand_ins.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/text/number_text.h"
#include "game/base/application.h"
#include "game/progression/player_entity.h"

namespace tharnvale {

using engine::Log;

namespace {

// The shared prefix lets these calls be picked out of the log; they are written at debug level.
void Note(const std::string& call) {
    Log::Debug("[stand-in] " + call);
}

std::string Text(const engine::Vector3& v) {
    return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) +
           ")";
}

// Built on the first call that finds no link and kept until the program ends, so its values
// survive a link being set and later reset to null.
StandInWorldCharacters& DefaultCharacters() {
    static StandInWorldCharacters characters;
    return characters;
}

StandInPlayerProgress& DefaultProgress() {
    static StandInPlayerProgress progress;
    return progress;
}

// Plain pointers that own nothing: whoever sets a link must reset it to null before destroying the
// object, or the next lookup returns a dangling reference.
IWorldCharacters* charactersLink = nullptr;
IPlayerProgress* progressLink = nullptr;

}  // namespace

IWorldCharacters& WorldEntryLinks::Characters() {
    return charactersLink ? *charactersLink : DefaultCharacters();
}
IPlayerProgress& WorldEntryLinks::Progress() {
    return progressLink ? *progressLink : DefaultProgress();
}
void WorldEntryLinks::SetCharacters(IWorldCharacters* characters) {
    charactersLink = characters;
}
void WorldEntryLinks::SetProgress(IPlayerProgress* progress) {
    progressLink = progress;
}

// Registry.

void StandInWorldCharacters::ClearCharacters() {
    Note("EntityManager.ClearCharacters");
    // The reference may be empty when nothing was built yet, so a second clear in a row destroys
    // nothing. Dropping the reference afterwards makes the next Make create a new object.
    if (engine::SceneObject* character = character_.get()) engine::Destroy(character);
    character_ = nullptr;
}

void StandInWorldCharacters::SetNpcAssets(std::shared_ptr<const NPCB> layout,
                                          std::shared_ptr<const NPCConstructor> constructor) {
    Note(std::string("EntityManager NPCLayout ") + (layout ? "set" : "missing") +
         ", NPCConstructor " + (constructor ? "set" : "missing"));
}

// The guid only names a newly created object. While one exists, a call with another guid moves and
// returns that same object, so the preview and the main character share it until ClearCharacters.
engine::Transform* StandInWorldCharacters::Make(const std::string& guid,
                                                const engine::Vector3& position) {
    if (!character_) {
        engine::SceneObject& object = engine::Engine::Current().CreateObject("Player " + guid);
        character_ = &object;
    }
    character_->transform().SetPosition(position);
    return &character_->transform();
}

engine::Transform* StandInWorldCharacters::EnterMainCharacter(const std::string& guid,
                                                              const CharacterWrapperData&,
                                                              const engine::Vector3& position,
                                                              const engine::Vector3& euler) {
    Note("EntityManager MainCharacterEntity " + guid + " at " + Text(position));
    engine::Transform* root = Make(guid, position);
    // Only the main character is turned here; a preview keeps whatever rotation the shared object
    // already has.
    root->SetEulerAngles(euler);
    return root;
}

engine::Transform* StandInWorldCharacters::BuildPreviewCharacter(const std::string& guid,
                                                                 const CharacterWrapperData& look,
                                                                 const engine::Vector3& position) {
    Note("EntityManager preview CharacterEntity " + guid + " gender " +
         std::to_string(look.Gender));
    return Make(guid, position);
}

void StandInWorldCharacters::SetEntitiesTracking(int sceneBuild) {
    Note("EntityManager.SetEntitiesTracking(" + std::to_string(sceneBuild) + ")");
}

engine::Transform* StandInWorldCharacters::MainCharacterRoot() {
    return character_ ? &character_->transform() : nullptr;
}

void StandInWorldCharacters::ExecuteRessurection(bool immediate) {
    Note(std::string("MainCharacterEntity.ExecuteRessurection(") + (immediate ? "true" : "false") +
         ")");
}

void StandInWorldCharacters::DeadBy(int deadStatus) {
    Note("MainCharacterEntity.DeadBy(" + std::to_string(deadStatus) + ")");
}

void StandInWorldCharacters::SetHealthPercent(float percent) {
    Note("MainCharacterEntity HP " + std::to_string(percent) + "%");
}

// Progress.

void StandInPlayerProgress::SetActiveScene(int world) {
    Note("PlayerEntityOperator.activeScene = " + std::to_string(world));
    activeScene_ = world;
}

void StandInPlayerProgress::SendPosition(const engine::Vector3& position) {
    Note("PlayerEntityOperator.SendPosition" + Text(position));
}

void StandInPlayerProgress::SendHealth(int percent) {
    // The whole percent is kept and read back through CurrentHealthPercent as a float: sending 75
    // makes it return 75.0. SetHealthPercent on the character side does not touch it.
    Note("PlayerEntityOperator.SendHealth(" + std::to_string(percent) + ")");
    healthPercent_ = percent;
}

void StandInPlayerProgress::SetLstChkPoint(int key) {
    Note("PlayerEntityOperator.SetLstChkPoint(" + std::to_string(key) + ")");
    lstCheckPoint_ = key;
}

void StandInPlayerProgress::CheckSendKcps(int key) {
    Note("PlayerEntityOperator.CheckSendKcps(" + std::to_string(key) + ")");
    knownCheckPoints_.insert(key);
}

std::optional<CharacterWrapperData> StandInPlayerProgress::GetCurrentCharacterWrapper() const {
    // Holds a default record, never an empty optional, so a caller's branch for a missing
    // character is not taken here.
    return CharacterWrapperData{};
}

void StandInPlayerProgress::GetStatusDead(engine::Action<int> answer) {
    Note("PlayerEntityOperator.GetStatusDead");
    // Reports -1, alive, through the queue because callers rely on the answer not arriving within
    // the call. The action is captured by value since the lambda runs after this function has
    // returned.
    IApplication::Current().DeferredInvoke([answer] { answer(-1); });
}

void StandInPlayerProgress::ResetCharInfo() {
    Note("PlayerEntityOperator.ResetCharInfo");
    PlayerEntity::CurrentCharacter = CharInfo{};
}

void StandInPlayerProgress::NewEmptyCharacter() {
    Note("PlayerEntity.CurrentCharacter = new");
    PlayerEntity::CurrentCharacter = CharInfo{};
}

void StandInPlayerProgress::UploadCharList(engine::Action<> loaded) {
    Note("PlayerSaveHandler.UploadCharList");
    // Nothing is loaded; the callback is still queued, as a state waiting for it would otherwise
    // never go on.
    IApplication::Current().DeferredInvoke(std::move(loaded));
}

void StandInPlayerProgress::SelectCharacterByIndex(int index) {
    Note("PlayerEntityOperator.SelectCharacterByIndex(" + std::to_string(index) + ")");
}

void StandInPlayerProgress::Clear() {
    Note("PlayerEntityOperator.Clear");
}

void StandInPlayerProgress::UploadFull(engine::Action<> loaded) {
    Note("PlayerEntityOperator.UploadFull");
    IApplication::Current().DeferredInvoke(std::move(loaded));
}

void StandInPlayerProgress::REBUILDCharacter() {
    Note("PlayerEntityOperator.REBUILDCharacter");
}

}  // namespace tharnvale
