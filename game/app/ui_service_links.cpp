/*
 * Connects the interfaces that the windows and the heads-up display call to the managers that do
 * the work. Each class implements one interface, mostly by forwarding, and keeps no data of its
 * own: managers, windows and the player's character are looked up at the time of the call, so a
 * change of scene needs no rebinding. Where a window or character can be absent, the call does
 * nothing or returns an empty answer. InstallUIServiceLinks registers one instance per interface
 * and has to run before calls through those links can arrive here.
 */
#include "game/app/ui_service_links.h"

#include <algorithm>
#include <mutex>

#include "engine/core/log.h"
#include "game/ai/npc_health_labels.h"
#include "game/app/app_helper.h"
#include "game/app/states/state_services.h"
#include "game/base/application.h"
#include "game/camera_input/camera_processor.h"
#include "game/characters/entity/entity_manager.h"
#include "game/characters/net/remote_player_hud.h"
#include "game/characters/player/player_hud_link.h"
#include "game/characters/world_entry/world_entry.h"
#include "game/characters/world_entry/world_entry_ports.h"
#include "game/data/pool/entity_objects_system.h"
#include "game/online/realtime_db_processor.h"
#include "game/online/user_authorization.h"
#include "game/progression/player_entity.h"
#include "game/progression/player_entity_operator.h"
#include "game/progression/player_save_handler.h"
#include "game/ui/hud/game_play_window.h"
#include "game/ui/hud/hud_player.h"
#include "game/ui/hud/player_stats_link.h"
#include "game/ui/popups/banner_popups.h"
#include "game/ui/popups/message_popups.h"
#include "game/ui/ui_singleton.h"
#include "game/ui/windows/lobby_operations.h"
#include "game/ui/windows/login_services.h"
#include "game/ui/windows/settings_operations.h"

namespace tharnvale {

namespace {

using engine::Log;

RealtimeDbProcessor& Db() {
    return Singleton<RealtimeDbProcessor>::Current();
}

// Queues the action with the application instead of running it in the caller's context.
void Post(engine::Action<> action) {
    IApplication::Current().DeferredInvoke(std::move(action));
}

using Op = PlayerEntityOperator;

// The player's character in the current scene's entity manager; null when there is none.
CharacterEntity* PlayerCharacter() {
    return Singleton<EntityManager>::Current().GetCharacterEntity(Op::MainCharacterGUID());
}

// The count, answered on the main thread; the list comes with it, so the lobby that follows
// shows exactly the characters counted.
void CountCharacters(engine::Action<int> count) {
    // The names are counted inside the upload's answer, when the list has arrived, and just the
    // number is carried into the queued action: three names give count(3). The callback is
    // captured by copy because it has to outlive this call, which may return before the upload
    // answers.
    PlayerSaveHandler::UploadCharList([count] {
        Op::Texts names, guids;
        Op::GetNameGUIDOfCharacters(names, guids);
        Post([count, n = static_cast<int>(names.size())] { count(n); });
    });
}

// Login calls go to three places: the realtime database processor for start-up and registration,
// the save handler for the character list, and UserAuthorization for guest and social accounts.
// Callbacks are moved straight through, so the thread and moment of an answer are the callee's,
// except for the character count, which CountCharacters queues.
class GameLoginServices final : public ILoginServices {
public:
    void Init(engine::Action<> ready) override { Db().Init(std::move(ready)); }
    void Offline() override { Db().Offline(); }
    void StartWithCheckOfReg(engine::Action<> ready) override {
        Db().StartWithCheckOfReg(std::move(ready));
    }
    void CheckVersion(engine::Action<bool> accepted) override {
        Singleton<AppHelper>::Current().CheckVersion(std::move(accepted));
    }
    // Sets the save handler's static flag and nothing else; Offline above switches the database
    // processor. Neither call does the other's work, so a caller that wants both must make both.
    void SetOffline(bool offline) override { PlayerSaveHandler::OFFLINE = offline; }
    void CheckCountOfCharacters(engine::Action<int> count) override {
        CountCharacters(std::move(count));
    }
    void LoadPlayerLocalData() override { PlayerEntity::LoadPlayerLocalData(); }

    void SetGuidAsGuest(bool ignoreGen) override { UserAuthorization::SetGuidAsGuest(ignoreGen); }
    std::optional<std::string> TakeSignInRefusal() override { return Db().TakeRefusal(); }
    void ConnectFb(engine::Action<bool> connected, engine::Action<bool> authorised,
                   engine::Action<const UserIcon&> picture, engine::Component& host) override {
        UserAuthorization::ConnectFb(std::move(connected), std::move(authorised),
                                     std::move(picture), host);
    }
    void ConnectGPC(engine::Action<bool> connected, engine::Action<bool> authorised,
                    engine::Component& host) override {
        UserAuthorization::ConnectGPC(std::move(connected), std::move(authorised), host);
    }
    void FBDropConnect(engine::Component& host) override { UserAuthorization::FBDropConnect(host); }
    void GPCDropConnect(engine::Component& host) override {
        UserAuthorization::GPCDropConnect(host);
    }
    void SocialLogout() override { UserAuthorization::SocialLogout(); }
    void GPCLogout() override { UserAuthorization::GPCLogout(); }
    void CheckCurrentFBIDLink(engine::Action<bool> wantResolve) override {
        UserAuthorization::CheckCurrentFBIDLink(std::move(wantResolve));
    }
    void CheckCurrentGPCLink(engine::Action<bool> wantResolve) override {
        UserAuthorization::CheckCurrentGPCLink(std::move(wantResolve));
    }
    void SetFBAsCurrent(engine::Action<> ready) override {
        UserAuthorization::SetFBAsCurrent(std::move(ready));
    }
    void SetGPCAsCurrent(engine::Action<> ready) override {
        UserAuthorization::SetGPCAsCurrent(std::move(ready));
    }
    void FBOverWriteFromGuest(engine::Action<> ready) override {
        UserAuthorization::FBOverWriteFromGuest(std::move(ready));
    }
    void GPCOverWriteFromGuest(engine::Action<> ready) override {
        UserAuthorization::GPCOverWriteFromGuest(std::move(ready));
    }
};

// Serves the lobby from two sources. PlayerEntityOperator's static fields hold the working values,
// such as the selected character, active scene, checkpoint and progress, while PlayerSaveHandler
// answers questions about a stored character through callbacks. The setters here write the working
// values.
class GameLobbyOperations final : public ILobbyOperations {
public:
    // More than a read: it can change the selected character. With characters A and B listed and B
    // selected, nothing changes; if the selected GUID is no longer in the list, for instance after
    // a deletion, A becomes the selection before the list is returned.
    std::vector<LobbyCharacter> GetNameGUIDOfCharacters() override {
        Op::Texts names, guids;
        Op::GetNameGUIDOfCharacters(names, guids);
        std::vector<LobbyCharacter> list;
        // Names and GUIDs come as parallel lists joined by index; stopping at the shorter one
        // keeps the access in range if their lengths differ.
        for (size_t i = 0; i < names.size() && i < guids.size(); ++i)
            list.push_back({names[i], guids[i]});
        // The lobby state selects the first character once the list is shown.
        const std::string& current = Op::MainCharacterGUID();
        const bool listed = std::any_of(list.begin(), list.end(),
                                        [&](const LobbyCharacter& c) { return c.guid == current; });
        // An empty list leaves the selection untouched, as front() on an empty vector is
        // undefined.
        if (!listed && !list.empty()) SelectCharacterByGuid(list.front().guid);
        return list;
    }
    std::string GetCurrentCharacterName() override { return Op::GetNameOfCharacter(-1); }
    std::string MainCharacterGUID() override { return Op::MainCharacterGUID(); }
    void SelectCharacterByGuid(const std::string& guid) override {
        Op::SelectCharacterByGuid(guid);
        Log::Info("Lobby: selected '" + Op::GetNameOfCharacter(-1) + "'");
    }
    void GetPosition(engine::Action<int, const std::string&> answer) override {
        Op::GetPosition(std::move(answer));
    }
    void SetActiveScene(int scene) override {
        // The scene number is kept in two places, the operator and the player's progress; change
        // both together or they will disagree.
        Op::activeScene = scene;
        WorldEntryLinks::Progress().SetActiveScene(scene);
    }
    void GetLastCheckPoint(const std::string& guid, engine::Action<int> answer) override {
        PlayerSaveHandler::GetLastCheckPoint(guid, std::move(answer));
    }
    // Not the mirror of GetLastCheckPoint: that one asks the save handler about a given GUID,
    // while this writes the operator's field and sends nothing to the save handler. SetProgress
    // and CheckProgress are split in the same way.
    void SetLastCheckPoint(int key) override { Op::lstCheckPoint = key; }
    void CheckProgress(const std::string& guid, engine::Action<int> answer) override {
        PlayerSaveHandler::CheckProgress(guid, std::move(answer));
    }
    void SetProgress(int progress) override { Op::Progress = progress; }
    // Where the world state that follows places the character.
    void InsertPosition(const std::string& position) override {
        // Goes to the world entry of the real entity manager, the same object whose death status
        // ReviveOrApplyDeath reads, so the position must be inserted before the world state uses
        // it.
        states::World().InsertPosition(position);
    }
    void DeleteCharacter(const std::string& guid, engine::Action<> done) override {
        PlayerSaveHandler::DeleteCharacter(guid, std::move(done));
    }
    void CheckCountOfCharacters(engine::Action<int> count) override {
        CountCharacters(std::move(count));
    }
    // The rig is enabled again by the Invade step of the hub and world states.
    void DisableCamera() override { Singleton<CameraProccesor>::Current().Disable(); }
};

// The player's records and operations as the heads-up display reads them.
class GameHudPlayer final : public IHudPlayer {
public:
    // Returns a copy, so the display can walk the result while the character's own set of spells
    // changes.
    std::vector<int> AttunedSpells() override {
        const auto& spells = Op::CurrentCharacter().AttunedSpells;
        return {spells.begin(), spells.end()};
    }
    std::optional<HudIcon> SpellIcon(int spellId) override {
        const auto spell = Singleton<EntityObjectsSystem>::Current().GetMetaSpell(spellId);
        // An id without a spell record gives no icon instead of a failure, so callers must handle
        // the empty result.
        if (!spell) return std::nullopt;
        return HudIcon{spell->IconAtlas, spell->IconName};
    }
    void ExecuteSpell(int spellId) override { Op::ExecuteSpell(spellId); }
    int CWSlot() override { return Op::CurrentCharacter().CWSlot; }
    std::optional<HudIcon> CurrentWeaponIcon() override {
        const ItemContainer* weapon = Singleton<PlayerEntity>::Current().GetCurrentEquipedWeapon();
        // Two cases give no icon: no weapon is equipped, or the container has no item record to
        // take the atlas and name from.
        if (!weapon || !weapon->MetaItem) return std::nullopt;
        return HudIcon{weapon->MetaItem->IconAtlas, weapon->MetaItem->IconName};
    }
    int Level() override { return Op::CharacterCalcr().Characteristics.Level; }
    float percentExp() override { return Op::percentExp; }
    int FreePoints() override { return Op::CurrentCharacter().FreePoints; }
    bool CanBlockShield() override { return Op::CanBlockShield(); }
    int CheckConsume(unsigned itemId) override { return Op::CheckConsume(itemId); }
    void PayConsumeItem(unsigned itemId, int count) override {
        Op::PayConsumeItem(itemId, count, true);
    }
    // Without a character there is nothing to heal: treated as locked.
    bool CurrentlyEventsLocked() override {
        const CharacterEntity* character = PlayerCharacter();
        // The null test comes first, so the character is asked about its lock only when it exists.
        return !character || character->ChangePositionAndEventsLocked();
    }
    void ExecuteHealing() override {
        // The character is looked up anew, so one that has gone since CurrentlyEventsLocked was
        // asked makes this a no-op.
        if (CharacterEntity* character = PlayerCharacter()) character->ExecuteHealing();
    }
    // The events are returned by reference, so the display subscribes to the operator's own
    // events; a copy would not receive what the operator raises.
    engine::Event<>& InventoryChanged() override { return Op::InventoryChanged; }
    engine::Event<>& SpellsAttuned() override { return Op::SpellsAttuned; }
    engine::Event<>& CurrentWeaponChanged() override { return Op::CurrentWeaponChanged; }
    engine::Event<int>& GoldChangedVal() override { return Op::GoldChangedVal; }
    engine::Event<>& LevelChanged() override { return Op::LevelChanged; }
    engine::Event<>& ExpChanged() override { return Op::ExpChanged; }
    // Unlike the events above, which belong to the operator itself, this one is a member of the
    // object that CharacterCalcr returns.
    engine::Event<>& StatsUpdated() override { return Op::CharacterCalcr().StatsUpdated; }
};

// What the bars and the status panel read: the player's character as the entity manager holds
// it at each call, so they follow it from one scene's character to the next.
class GamePlayerStats final : public IPlayerCharacterStats {
public:
    BaseTickElement* TickElement(int index) override {
        CharacterEntity* character = PlayerCharacter();
        // The range is checked while the index is still signed: -1 cast to size_t would become the
        // largest value and read far outside the array. Valid indexes run from 0 to
        // kTickElementCount - 1.
        if (!character || index < 0 || index >= kTickElementCount) return nullptr;
        // Points into the character itself, so it must not be kept beyond the character's life;
        // ask again at each use.
        return &character->StatComponent.BaseTickElements[static_cast<size_t>(index)];
    }
    StatusComponent* Statuses() override {
        CharacterEntity* character = PlayerCharacter();
        // The same lifetime rule as for TickElement: the pointer is good only while this character
        // exists.
        return character ? &character->StatusComponent : nullptr;
    }
};

// What the player's character shows: damage over the labels of the heads-up display, when
// it has been built, and the one-line warning.
class GamePlayerCharacterHud final : public IPlayerCharacterHud {
public:
    void ShowDamage(const std::string& guid, int damage) override {
        if (GamePlayWindow* hud = Hud()) hud->ShowDamage(guid, damage);
    }
    void ShowDamage(const std::string& guid, const std::string& text) override {
        if (GamePlayWindow* hud = Hud()) hud->ShowDamage(guid, text);
    }
    void ShowWarning(const std::string& text) override {
        // Logged before the window manager is looked up, so the warning leaves a trace even when
        // no pop-up can be shown.
        Log::Info("player: warning \"" + text + "\"");
        if (UISingleton* ui = UISingleton::Current())
            if (MiniWarningPopUp* warning = ui->ShowPopUp<MiniWarningPopUp>()) warning->Show(text);
    }

private:
    // Looked up at each call instead of being stored, so a display built later is picked up
    // without registering again.
    static GamePlayWindow* Hud() {
        UISingleton* ui = UISingleton::Current();
        return ui ? ui->GetWindow<GamePlayWindow>() : nullptr;
    }
};

// The NPC brains' labels and boss bar on the heads-up display, when it has been built; each
// label follows the health of the character it names.
class GameNpcHealthLabels final : public NpcHealthLabels {
public:
    void OnCharacterJoined(engine::Transform* anchor, const std::string& name,
                           const std::string& guid, bool boss, bool side) override {
        GamePlayWindow* hud = Hud();
        // Without a display the join is dropped, and nothing here repeats it once the display is
        // built.
        if (!hud) return;
        // The label gets a pointer to the character's own health element, which is how it follows
        // later changes. If the entity manager has no character for the GUID, the label is still
        // requested, with a null health pointer. The pointer is into the character, so it is valid
        // no longer than the character is.
        CharacterEntity* character = Singleton<EntityManager>::Current().GetCharacterEntity(guid);
        hud->OnCharacterJoined(anchor, name, guid,
                               character ? &character->StatComponent.Hp() : nullptr, boss, side);
    }
    void OnCharacterDisconnected(const std::string& guid) override {
        if (GamePlayWindow* hud = Hud()) hud->OnCharacterDisconnected(guid);
    }
    void PingMark(bool on) override {
        if (GamePlayWindow* hud = Hud()) hud->PingMark(on);
    }

private:
    static GamePlayWindow* Hud() {
        UISingleton* ui = UISingleton::Current();
        return ui ? ui->GetWindow<GamePlayWindow>() : nullptr;
    }
};

// Other players' characters: the arrival toast and their labels on the heads-up display.
class GameRemotePlayerHud final : public IRemotePlayerHud {
public:
    void ShowStatus(const std::string& text, float seconds) override {
        // As with warnings, the text is logged first and so survives a missing window manager or
        // pop-up.
        Log::Info("rooms: status \"" + text + "\"");
        if (UISingleton* ui = UISingleton::Current())
            if (StatusInvadePopUp* toast = ui->ShowPopUp<StatusInvadePopUp>())
                toast->Show(text, seconds);
    }
    void OnCharacterJoined(engine::Transform* body, const std::string& name,
                           const std::string& guid, BaseTickElement* hp, bool boss,
                           bool side) override {
        // Here the caller supplies the health element, which is passed on as it is, null included;
        // GameNpcHealthLabels has to find it by GUID instead.
        if (GamePlayWindow* hud = Hud()) hud->OnCharacterJoined(body, name, guid, hp, boss, side);
    }
    void OnCharacterDisconnected(const std::string& guid) override {
        if (GamePlayWindow* hud = Hud()) hud->OnCharacterDisconnected(guid);
    }

private:
    static GamePlayWindow* Hud() {
        UISingleton* ui = UISingleton::Current();
        return ui ? ui->GetWindow<GamePlayWindow>() : nullptr;
    }
};

// Leads to the same AppHelper call that ShowLoginScreen makes, so settings are applied in one way
// from both places.
class GameSettingsApplication final : public ISettingsApplication {
public:
    void ApplyApplicationSettings() override { AppHelper::ApplyApplicationSettings(); }
};

}  // namespace

void InstallUIServiceLinks() {
    // Function-local statics are built on the first call and last until the program ends, so the
    // addresses registered below stay valid through every scene change. Automatic objects would
    // leave the links dangling on return. A second call registers the same instances again, which
    // is harmless because they hold no data.
    static GameLoginServices login;
    static GameLobbyOperations lobby;
    static GameHudPlayer hud;
    static GamePlayerStats stats;
    static GamePlayerCharacterHud characterHud;
    static GameNpcHealthLabels npcLabels;
    static GameSettingsApplication settings;
    static GameRemotePlayerHud remotePlayers;
    ILoginServices::Set(&login);
    ILobbyOperations::Set(&lobby);
    IHudPlayer::Set(&hud);
    PlayerStatsLink::Set(&stats);
    PlayerCharacterHud::Set(&characterHud);
    NpcHealthLabels::SetCurrent(&npcLabels);
    ISettingsApplication::Set(&settings);
    RemotePlayerHud::Set(&remotePlayers);
}

}  // namespace tharnvale
