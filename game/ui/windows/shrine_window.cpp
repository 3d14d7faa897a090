/*
 * Offers two choices at a shrine, resting there or a teleport elsewhere, and both work on the key
 * held in currentKEY. SetCurrentKey therefore has to run before a choice is made. Rest acts on the
 * press itself, while the other choice goes from InvadeInToAbyss through a question to
 * BeginInvadeAbyss and ends in TP. Each path asks Ready just before it acts, and a refusal changes
 * nothing.
 */
#include "game/ui/windows/shrine_window.h"

#include <string>

#include "engine/core/log.h"
#include "game/online/room_matchmaking.h"
#include "game/ui/popups/accept_window.h"
#include "game/ui/ui_singleton.h"
#include "game/ui/windows/world_window_operations.h"

namespace tharnvale {

std::span<const TemplateCallback<ArenaRegistrationWindow>>
ArenaRegistrationWindow::TemplateCallbacks() {
    static constexpr TemplateCallback<ArenaRegistrationWindow> rows[] = {
        {"SClose", &ArenaRegistrationWindow::SClose}};
    return rows;
}

void ArenaRegistrationWindow::InitWindow() {
    Actions[0] = Part<SimpleTextButton>("Actions/0");
    Actions[1] = Part<SimpleTextButton>("Actions/1");
    // Both handlers ignore the number their button passes, so the value 1 selects nothing.
    for (const auto& button : Actions)
        if (button) button->SetCallbackValue(1);
    if (SimpleTextButton* invade = Actions[1].get())
        invade->Pressed += engine::Bind(this, &ArenaRegistrationWindow::InvadeInToAbyss);
    // Rest returns a bool that the press has no use for, so a lambda wraps the call and drops the
    // result.
    if (SimpleTextButton* rest = Actions[0].get())
        rest->Pressed += [self = engine::Ref<ArenaRegistrationWindow>(this)](int value) {
            if (ArenaRegistrationWindow* window = self.get()) window->Rest(value);
        };
    for (const auto& button : Actions)
        if (button) button->CantPress(false);
    UIWindow::InitWindow();
}

UIWindow* ArenaRegistrationWindow::Open() {
    PlaySound("popup");
    return UIWindow::Open();
}

bool ArenaRegistrationWindow::Ready(const char* choice) const {
    switch (IWorldWindowOperations::Current().PlayerState()) {
        case PlayerReadiness::Ready:
            return true;
        case PlayerReadiness::NoCharacter:
            engine::Log::Warning(std::string("Shrine: ") + choice +
                                 " refused: there is no player's character");
            return false;
        case PlayerReadiness::Dead:
            engine::Log::Info(std::string("Shrine: ") + choice + " refused: the character is dead");
            return false;
        case PlayerReadiness::Falling:
            engine::Log::Info(std::string("Shrine: ") + choice +
                              " refused: the character is falling");
            return false;
    }
    // Reached only by a state outside the four cases, which counts as a refusal.
    return false;
}

void ArenaRegistrationWindow::SetCurrentKey(int key) {
    currentKEY = key;
    engine::Log::Info("ArenaRegistrationWindow.currentKEY = " + std::to_string(key));
}

bool ArenaRegistrationWindow::Rest(int) {
    if (!Ready("rest")) return false;
    engine::Log::Info("ArenaRegistrationWindow.Rest at " + std::to_string(currentKEY));
    IWorldWindowOperations::Current().Teleport(currentKEY);
    return true;
}

void ArenaRegistrationWindow::InvadeInToAbyss(int) {
    UISingleton* ui = UISingleton::Current();
    AcceptWindow* accept = ui ? ui->ShowPopUp<AcceptWindow>() : nullptr;
    if (!accept) return;
    // The answer may come after this window is gone, so the callback holds a Ref and tests it
    // instead of using a bare pointer.
    engine::Ref<ArenaRegistrationWindow> self(this);
    accept->Show(
        kAbyssQuestion,
        [self](bool answer) {
            if (ArenaRegistrationWindow* window = self.get()) window->BeginInvadeAbyss(answer);
        },
        "Ready");
}

void ArenaRegistrationWindow::BeginInvadeAbyss(bool answer) {
    if (!answer) return;
    // Tested after the answer, not before the question, because the character may die or start
    // falling while the question is up.
    if (!Ready("the abyss")) return;
    IWorldWindowOperations& ops = IWorldWindowOperations::Current();
    ops.RaiseDodge();
    Close();
    // Outside a room there is nothing to leave, so TP runs at once; inside one it waits for the
    // disconnect callback.
    if (!ops.InRoom()) return TP();
    engine::Ref<ArenaRegistrationWindow> self(this);
    IRoomMatchmaking::Current().Disconnect([self] {
        if (ArenaRegistrationWindow* window = self.get()) window->TP();
    });
}

void ArenaRegistrationWindow::TP() {
    IWorldWindowOperations& ops = IWorldWindowOperations::Current();
    ops.PlayOneShot("tpp");
    ops.Teleport(kAbyssKey);
    // The teleport went to kAbyssKey, but the check point is this shrine: with currentKEY 12 the
    // character goes to -1 and 12 is recorded.
    if (ops.HasTeleportPoint(currentKEY))
        ops.RecordCheckPoint(currentKEY);
    else
        engine::Log::Warning("Shrine: key " + std::to_string(currentKEY) +
                             " names no teleport point; it is not recorded as a check point");
}

}  // namespace tharnvale
