/*
 * Turns clicks into requests to the matchmaking service and draws the state the service reports.
 * The click handlers neither wait for a result nor redraw; the next Refresh reads the service's
 * flags and sets texts, panels and button lock from them. mmActived is the window's own record of
 * whether matchmaking is wanted: Open takes it from the connection and ChangeMM switches it. Since
 * Refresh runs every frame, LockButtons does its work only when the lock really changes.
 */
#include "game/ui/windows/summon_window.h"

#include <string>

#include "engine/core/log.h"
#include "engine/ui/ui_widget.h"
#include "game/online/room_matchmaking.h"
#include "game/progression/player_save_handler.h"
#include "game/ui/hud/game_play_window.h"
#include "game/ui/ui_singleton.h"
#include "game/ui/windows/world_window_operations.h"

namespace tharnvale {

namespace {

IRoomMatchmaking& Room() {
    return IRoomMatchmaking::Current();
}

// The buttons' requests wait while a room operation is under way.
bool Busy(const char* request) {
    // Needed besides the button lock, which follows the service's flag only when Open or Refresh
    // runs: a second click before the next Refresh would still find the buttons unlocked.
    if (!Room().InProcess()) return false;
    engine::Log::Info(std::string("WinWindow: ") + request +
                      " waits: a room operation is under way");
    return true;
}

}  // namespace

std::span<const TemplateCallback<WinWindow>> WinWindow::TemplateCallbacks() {
    static constexpr TemplateCallback<WinWindow> rows[] = {{"SClose", &WinWindow::SClose}};
    return rows;
}

void WinWindow::InitWindow() {
    for (size_t i = 0; i < depthField.size(); ++i)
        depthField[i] = PartObject("depthField/" + std::to_string(i));
    for (size_t i = 0; i < Buttons.size(); ++i) {
        Buttons[i] = Part<engine::UIButton>("Buttons/" + std::to_string(i));
        if (Buttons[i]) {
            buttonColliders[i] = Buttons[i]->GetComponent<engine::UICollider>();
            const engine::UIWidget* drawn = Buttons[i]->tweenTarget();
            // The colour has to be read here, before LockButtons first paints the buttons black,
            // or black would be restored on unlocking.
            unlockedColors_[i] = drawn ? drawn->color() : Buttons[i]->defaultColor();
        }
    }
    mmStatus = Part<engine::UILabel>("mmStatus");
    gmStatus = Part<engine::UILabel>("gmStatus");
    // The order is the wiring: entry i handles "Buttons/i", so 0 places the mark and 4 cancels the
    // invasion. The list must stay as long as Buttons.
    void (WinWindow::*handlers[])() = {&WinWindow::PlaceMark, &WinWindow::Leave,
                                       &WinWindow::ChangeMM, &WinWindow::Invade,
                                       &WinWindow::CancelInvade};
    for (size_t i = 0; i < Buttons.size(); ++i)
        if (engine::UIButton* b = Buttons[i].get()) b->onClick += engine::Bind(this, handlers[i]);
    UIWindow::InitWindow();
}

UIWindow* WinWindow::Open() {
    // Offline, mmActived is false whatever the service says, and the Refresh below shows the
    // disconnected texts.
    const bool online = !PlayerSaveHandler::OFFLINE;
    mmActived = online && Room().Connected();
    if (online) LockButtons(Room().InProcess());
    UIWindow* opened = UIWindow::Open();
    Refresh();
    return opened;
}

void WinWindow::SClose() {
    // The panel was shown exclusively, so the display went down with it.
    if (UISingleton* ui = UISingleton::Current()) ui->ShowWindow<GamePlayWindow>();
    Close();
}

void WinWindow::Refresh() {
    IRoomMatchmaking& room = Room();
    // Goes by mmActived, not by Connected(), so the texts follow the player's switch before the
    // connection itself has been made or dropped.
    if (mmActived) {
        if (mmStatus) mmStatus->SetText("Disable");
        if (gmStatus)
            gmStatus->SetText(room.InProcess()     ? "Connecting"
                              : room.WeAreInGame() ? "In game"
                                                   : "Ready to summon/invade");
        LockButtons(room.InProcess());
        InGame(false);
        return;
    }
    InGame(true);
    if (mmStatus) mmStatus->SetText("Enable");
    if (gmStatus) gmStatus->SetText("Disconnected");
}

void WinWindow::InGame(bool disabled) {
    IRoomMatchmaking& room = Room();
    int shown = -1;
    // -1 matches no panel, so the loop turns them all off. A search is asked for first: if the
    // service reports both a search and a room, panel 2 shows.
    if (!disabled && !room.InProcess()) shown = room.FindPlayers() ? 2 : room.WeAreInGame() ? 0 : 1;
    for (size_t i = 0; i < depthField.size(); ++i)
        if (engine::SceneObject* panel = depthField[i].get())
            panel->SetActive(static_cast<int>(i) == shown);
}

void WinWindow::LockButtons(bool locking) {
    // lockchanged holds the lock now in force, not whether it changed. Calls with false, true,
    // true, false starting from unlocked touch the buttons twice and raise lockChanges_ by 2.
    if (locking == lockchanged) return;
    lockchanged = locking;
    ++lockChanges_;
    for (size_t i = 0; i < Buttons.size(); ++i) {
        if (engine::UICollider* c = buttonColliders[i].get()) c->SetEnabled(!locking);
        if (engine::UIButton* b = Buttons[i].get())
            b->SetDefaultColor(locking ? engine::Color::black() : unlockedColors_[i]);
    }
}

void WinWindow::PlaceMark() {
    if (Busy("PlaceMark")) return;
    Room().CreateRoom(IWorldWindowOperations::Current().PlayerPosition());
}

void WinWindow::Leave() {
    if (Busy("Leave")) return;
    Room().CloseRoom();
}

// The direction comes from the real connection, not from mmActived. If the connection was lost
// while mmActived was still true, a click connects again instead of disconnecting.
void WinWindow::ChangeMM() {
    if (Busy("ChangeMM")) return;
    if (Room().Connected()) {
        mmActived = false;
        Room().Disconnect(nullptr);
    } else {
        mmActived = true;
        Room().ConnectToServer();
    }
}

void WinWindow::Invade() {
    if (Busy("Invade")) return;
    Room().InvadeRandom();
}

void WinWindow::CancelInvade() {
    Room().CancelFindInvade();
}

}  // namespace tharnvale
