/*
 * Forwards the progress interface to static player operations and holds no state of its own, so
 * what one caller sets is seen by others that use PlayerEntityOperator directly. Requests that
 * answer through a callback have it wrapped, so that the answer is put on the application's queue
 * instead of running inside the request.
 */
#include "game/app/player_progress_link.h"

#include "game/base/application.h"
#include "game/progression/player_entity.h"
#include "game/progression/player_entity_operator.h"
#include "game/progression/player_save_handler.h"

namespace tharnvale {

namespace {

using Op = PlayerEntityOperator;

void Post(engine::Action<> action) {
    IApplication::Current().DeferredInvoke(std::move(action));
}

// The completion as the states expect it: never within the call that asked.
engine::Action<> Later(engine::Action<> done) {
    // Posts at the moment the operation completes, not when it is asked for. An empty action is
    // dropped here rather than queued, and done is copied into the queue, so the wrapper keeps its
    // own.
    return [done = std::move(done)] {
        if (done) Post(done);
    };
}

}  // namespace

void PlayerOperatorProgressLink::Install() {
    // Static because SetProgress receives a pointer, which must stay valid after Install returns.
    static PlayerOperatorProgressLink link;
    WorldEntryLinks::SetProgress(&link);
}

int PlayerOperatorProgressLink::activeScene() const {
    return Op::activeScene;
}
void PlayerOperatorProgressLink::SetActiveScene(int world) {
    Op::activeScene = world;
}
int PlayerOperatorProgressLink::lstCheckPoint() const {
    return Op::lstCheckPoint;
}
bool PlayerOperatorProgressLink::IsNet() const {
    return Op::IsNet;
}
bool PlayerOperatorProgressLink::FirstPlay() const {
    return Op::FirstPlay;
}
void PlayerOperatorProgressLink::SetFirstPlay(bool value) {
    Op::FirstPlay = value;
}
float PlayerOperatorProgressLink::CurrentHealthPercent() const {
    return static_cast<float>(Op::CurrentHealthPercent);
}

void PlayerOperatorProgressLink::SendPosition(const engine::Vector3& position) {
    Op::SendPosition(position);
}
void PlayerOperatorProgressLink::SendHealth(int percent) {
    Op::SendHealth(percent);
}
void PlayerOperatorProgressLink::SetLstChkPoint(int key) {
    Op::SetLstChkPoint(key);
}
void PlayerOperatorProgressLink::CheckSendKcps(int key) {
    Op::CheckSendKcps(key);
}

std::optional<CharacterWrapperData> PlayerOperatorProgressLink::GetCurrentCharacterWrapper() const {
    return Op::GetCurrentCharacterWrapper();
}

void PlayerOperatorProgressLink::GetStatusDead(engine::Action<int> answer) {
    // Later takes only actions without arguments, so the status is captured by value here and
    // carried through the queue with the answer.
    Op::GetStatusDead([answer = std::move(answer)](int status) {
        if (answer) Post([answer, status] { answer(status); });
    });
}

void PlayerOperatorProgressLink::ResetCharInfo() {
    Op::ResetCharInfo();
}
void PlayerOperatorProgressLink::NewEmptyCharacter() {
    // The whole record is replaced, so nothing of the previous character remains in it.
    PlayerEntity::CurrentCharacter = CharInfo{};
}
void PlayerOperatorProgressLink::UploadCharList(engine::Action<> loaded) {
    PlayerSaveHandler::UploadCharList(Later(std::move(loaded)));
}
void PlayerOperatorProgressLink::SelectCharacterByIndex(int index) {
    Op::SelectCharacterByIndex(index);
}
void PlayerOperatorProgressLink::Clear() {
    Op::Clear();
}
void PlayerOperatorProgressLink::UploadFull(engine::Action<> loaded) {
    Op::UploadFull(Later(std::move(loaded)));
}
void PlayerOperatorProgressLink::REBUILDCharacter() {
    Op::REBUILDCharacter();
}

}  // namespace tharnvale
