#pragma once
// What the player's character's death and resurrection ask of the rest of the game: the
// death window with its three one-shot choices and the heads-up display, the rewarded
// video that pays for a free resurrection, the saves of the death status, position and
// health, the death penalty, the room, and the move to the last check point.
//
// PlayerDeathServices serves until the application sets its own (unit tests, a field
// without windows): the saves, the room and the check point go to the player operations,
// the room service and the world entry; the windows are only logged ("[stand-in] ..."),
// no video is offered, and one asked for anyway reports "not paid" through the
// application's queue.
//
// Main thread only. Every action handed in runs on the main thread, never within the call
// that hands it in.

#include <optional>

#include "engine/core/action.h"
#include "engine/core/math.h"
#include "game/characters/world_entry/world_entry.h"

namespace tharnvale {

class IPlayerDeathServices {
public:
    virtual ~IPlayerDeathServices() = default;

    // ---- Windows ----
    // The death window, exclusively: every other window closes and its fades replay.
    virtual void ShowDeathWindow() = 0;
    virtual bool DeathWindowOpen() const = 0;
    virtual void CloseDeathWindow() = 0;
    // Each stores its action for one press of its button (replacing any) and shows it.
    virtual void ShowButtonReturn(engine::Action<> action) = 0;
    virtual void ShowButtonRessurect(engine::Action<> action) = 0;
    virtual void ShowButtonRessurectFree(engine::Action<> action) = 0;
    // The choice row: the return button beside the free resurrection (true) or alone.
    virtual void ShowRessWindow(bool withFree) = 0;
    // The heads-up display, exclusively.
    virtual void ShowGamePlay() = 0;

    // ---- The rewarded video ----
    virtual bool VideoAdsBuilded() const = 0;
    // `paid` hears once whether the video paid out.
    virtual void ShowADSVideo(engine::Action<bool> paid) = 0;

    // ---- Saves, room and check point ----
    // -1 alive, 0 killed, 1 fell; `stored` runs once the status is stored.
    virtual void SendDead(int status, engine::Action<> stored) = 0;
    virtual void SendPosition(const engine::Vector3& position) = 0;
    virtual void SendHealth(int percent) = 0;
    virtual void DeathPenalty() = 0;
    // In a room of the online game.
    virtual bool IsNet() const = 0;
    virtual void Disconnect(engine::Action<> disconnected) = 0;
    // Moved and saved at the last check point; the state to request after that.
    virtual std::optional<WorldEntry::Destination> ResetMainCheckPointAfterDead() = 0;
};

class PlayerDeathServices : public IPlayerDeathServices {
public:
    static IPlayerDeathServices& Current();
    static void Set(IPlayerDeathServices* services) { current_ = services; }

    void ShowDeathWindow() override;
    bool DeathWindowOpen() const override { return open_; }
    void CloseDeathWindow() override;
    void ShowButtonReturn(engine::Action<> action) override;
    void ShowButtonRessurect(engine::Action<> action) override;
    void ShowButtonRessurectFree(engine::Action<> action) override;
    void ShowRessWindow(bool withFree) override;
    void ShowGamePlay() override;
    bool VideoAdsBuilded() const override { return false; }
    void ShowADSVideo(engine::Action<bool> paid) override;

    void SendDead(int status, engine::Action<> stored) override;
    void SendPosition(const engine::Vector3& position) override;
    void SendHealth(int percent) override;
    void DeathPenalty() override;
    bool IsNet() const override;
    void Disconnect(engine::Action<> disconnected) override;
    std::optional<WorldEntry::Destination> ResetMainCheckPointAfterDead() override;

private:
    static inline IPlayerDeathServices* current_ = nullptr;
    bool open_ = false;
};

}  // namespace tharnvale
