/*
 * Connects the online room code to the running game: queries read the current character, and
 * commands go on to the entity manager, the fog and the HUD. InstallRoomGameLinks registers the
 * one RoomGameLinks object and the walker for the script command that uses a sign. Lookups of
 * windows, sign templates and the character's body can come up empty, and the methods then do
 * nothing or return an empty result. The walker returns at once with a step whose callbacks are
 * polled until the player has walked, seen the prompt and pressed the key.
 */
#include "game/app/room_game_links.h"

#include <memory>
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"

#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "game/app/world_script_commands.h"
#include "game/characters/entity/entity_manager.h"
#include "game/characters/world_entry/world_entry_ports.h"
#include "game/data/static_info/character_static_info.h"
#include "game/online/network_objects.h"
#include "game/online/room_game_hooks.h"
#include "game/online/room_matchmaking.h"
#include "game/online/room_script_commands.h"
#include "game/progression/player_entity.h"
#include "game/progression/player_entity_operator.h"
#include "game/ui/hud/game_play_window.h"
#include "game/ui/hud/pop_interactive_label.h"
#include "game/ui/popups/banner_popups.h"
#include "game/ui/ui_singleton.h"
#include "game/world/global_fog_master.h"
#include "game/world/mark_summon_interactive.h"

namespace tharnvale {
namespace {

EntityManager& Entities() {
    return Singleton<EntityManager>::Current();
}

class RoomGameLinks final : public IRoomGameHooks {
public:
    std::string MainCharacterGUID() const override {
        const CharInfo& current = PlayerEntity::CurrentCharacter;
        // A default-constructed CharInfo stands for no character, as NewEmptyCharacter leaves it;
        // its GUID is reported as an empty string.
        return current.GUID == CharInfo{}.GUID ? std::string() : current.GUID;
    }
    std::string CurrentCharacterName() const override {
        return PlayerEntity::CurrentCharacter.Name;
    }
    std::optional<CharacterLook> MainCharacterLook() const override {
        const CharInfo& current = PlayerEntity::CurrentCharacter;
        // Without wrapper data there is no look to serialize, so the equipment is not offered
        // alone.
        if (!current.CharacterWrapperData) return std::nullopt;
        return CharacterLook{current.CharacterWrapperData->SerializeData(),
                             PlayerEntityOperator::SerializeFullEquiped()};
    }
    std::optional<engine::Vector3> MainCharacterPosition() const override {
        engine::Transform* body = WorldEntryLinks::Characters().MainCharacterRoot();
        if (!body) return std::nullopt;
        return body->position();
    }
    void SetIsNet(bool value) override { PlayerEntityOperator::IsNet = value; }
    void SetIsJoined(bool value) override { PlayerEntityOperator::IsJoined = value; }
    bool IsNet() const override { return PlayerEntityOperator::IsNet; }

    void PrepareAllSync() override { Entities().PrepareAllSync(); }
    void SetAllSyncWhatWeWantedLocaly() override { Entities().SetAllSyncWhatWeWantedLocaly(); }
    void PrepareAllOffline() override { Entities().PrepareAllOffline(); }
    void DoForOffline() override { Entities().DoForOffline(); }
    void SetStreamComponentForMainCharacter(StreamComponent& stream) override {
        Entities().SetStreamComponentForMainCharacter(&stream);
    }
    bool CanBind(const engine::rooms::RoomObject& object) const override {
        return object.templateName == kAvatarStreamTemplate ||
               object.templateName == kNpcStreamTemplate;
    }
    void Net_ObjectsSyncedCount(int count) override { Entities().Net_ObjectsSyncedCount(count); }
    void Net_ObjectsSyncedAdd(int more) override {
        // Net_ObjectsSyncedCount takes a total, so the addition is made here: with joinCount at 3,
        // more = 2 passes 5.
        Entities().Net_ObjectsSyncedCount(Entities().joinCount() + more);
    }
    bool Net_ObjectsSynced() const override { return Entities().Net_ObjectsSynced(); }

    void PrepareFogs() override { GlobalFogMaster::PrepareFogs(); }
    void HideAllPrompts() override {
        UISingleton* ui = UISingleton::Current();
        if (GamePlayWindow* hud = ui ? ui->GetWindow<GamePlayWindow>() : nullptr)
            hud->OnPopHideAll();
    }
    void ShowStatus(const std::string& text, float seconds) override {
        UISingleton* ui = UISingleton::Current();
        if (StatusInvadePopUp* status = ui ? ui->ShowPopUp<StatusInvadePopUp>() : nullptr)
            status->Show(text, seconds);
    }
    ISummonSign* MakeSign() override {
        engine::Engine* engine = engine::Engine::CurrentOrNull();
        if (!engine || CharacterStaticInfo::MarkPrefabSummon.empty()) return nullptr;
        engine::SceneObject* made =
            engine->scenes().Instantiate(CharacterStaticInfo::MarkPrefabSummon);
        MarkSummonInteractive* sign = made ? made->GetComponent<MarkSummonInteractive>() : nullptr;
        if (!sign) {
            engine::Log::Error("rooms: the sign template " + CharacterStaticInfo::MarkPrefabSummon +
                               " carries no summon sign");
            // The copy has already been made, so it is removed when it has no sign component;
            // otherwise each failed call would leave an object behind.
            if (made) engine::Destroy(made);
            return nullptr;
        }
        // Handed over inactive, so it is up to the caller when the sign appears.
        made->SetActive(false);
        return sign;
    }
};

// --- `room use-sign`: the way a player uses a sign ---

constexpr float kSignArrival = 0.8f;
constexpr float kPromptWaitSeconds = 5.0f;
constexpr const char* kPromptKey = "E";

// Looks for a prompt by its GUID, so another object's prompt does not count. Entries whose label
// is gone give a null pointer and are passed over.
bool PromptUp(const std::string& guid) {
    UISingleton* ui = UISingleton::Current();
    GamePlayWindow* hud = ui ? ui->GetWindow<GamePlayWindow>() : nullptr;
    if (!hud) return false;
    for (const auto& ref : hud->popPreviews())
        if (PopGamePlayInteractiveLabel* p = ref.get(); p && p->GUID == guid) return true;
    return false;
}

engine::ScriptStep WalkToSignAndPress(ISummonSign& sign) {
    auto* mark = dynamic_cast<MarkSummonInteractive*>(&sign.AsComponent());
    if (!mark) return engine::ScriptStep::Fail("room use-sign: that sign is no world object");
    enum class Phase { Walk, Prompt, Release };
    struct Use {
        engine::ScriptStep walk;
        Phase phase = Phase::Walk;
        float promptDeadline = 0;
        std::string guid;
    };
    // Shared because both callbacks outlive this function and must see the same phase and
    // deadline.
    auto use = std::make_shared<Use>();
    use->walk = WalkPlayerTo(mark->transform().position(), kSignArrival);
    // A walk that could not start is returned as the result, with its own error.
    if (!use->walk.error.empty()) return use->walk;
    // Copied now, so the later phases need no access to the sign object, which may be gone by
    // then.
    use->guid = mark->Guid;
    engine::ScriptStep step;
    step.until = [use] {
        switch (use->phase) {
            case Phase::Walk:
                if (!use->walk.until()) return false;
                use->phase = Phase::Prompt;
                // The prompt's time starts on arrival, not with the walk: reaching the sign at 12
                // s sets the deadline to 17 s.
                use->promptDeadline = engine::Time::time() + kPromptWaitSeconds;
                return false;
            case Phase::Prompt:
                if (!PromptUp(use->guid)) return false;
                // The key goes down in one poll and up in the next, so that the press lasts
                // between the two instead of being undone at once.
                engine::Input::Current().SetKey(kPromptKey, true);
                use->phase = Phase::Release;
                return false;
            case Phase::Release:
                engine::Input::Current().SetKey(kPromptKey, false);
                return true;
        }
        return true;
    };
    step.untilFailed = [use]() -> std::string {
        // Walking has the walk's own failure test; the deadline is still 0 in that phase and must
        // not be compared.
        if (use->phase == Phase::Walk) return use->walk.untilFailed();
        if (use->phase == Phase::Prompt && engine::Time::time() > use->promptDeadline)
            return "room use-sign: the sign's prompt " + use->guid + " did not come up";
        return {};
    };
    step.untilRealSeconds = use->walk.untilRealSeconds;
    step.untilFailure = "room use-sign: out of real time";
    return step;
}

}  // namespace

void InstallRoomGameLinks() {
    SetRoomSignWalker(WalkToSignAndPress);
    static RoomGameLinks links;
    IRoomGameHooks::Install(&links);
    engine::Engine* engine = engine::Engine::CurrentOrNull();
    // Without a room server, the matchmaking set elsewhere, if any, is left as it is.
    if (engine && !engine->options().roomServer.empty())
        IRoomMatchmaking::Set(&RoomMatchmakingLive::Instance());
}

}  // namespace tharnvale
