// Other players' characters in a room and a joining guest's count of what it still waits for.
//
// The remote build is a chain of stored-record answers, each arriving through the
// application's queue in a later frame than the one before. Every step first checks that the
// character it builds is still the one registered under its id (the player may have left,
// the registry may have been cleared) and does nothing otherwise: a departed player's
// character is never brought back by a late answer. Nothing here writes a stored value.

#include <memory>
#include <string>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "game/base/application.h"
#include "game/characters/entity/entity_manager.h"
#include "game/characters/net/net_character_entity.h"
#include "game/data/index_vocabulary.h"
#include "game/data/static_info/character_static_info.h"
#include "game/online/player_save_online.h"
#include "game/online/stream_component.h"
#include "game/progression/operator_records.h"
#include "game/progression/player_entity.h"
#include "game/progression/player_save_handler.h"

namespace tharnvale {

using engine::Log;

namespace {

// Parked far from play until the stream carries the real place.
const engine::Vector3 kParkedPosition{0, 999, 9999};
// Wear slots a remote character shows (the shield among them).
constexpr int kLastShownWearSlot = 6;

// One remote character's build, shared by the steps of its chain.
struct RemoteBuild {
    engine::Ref<EntityManager> manager;
    std::string id;
    engine::Ref<StreamComponent> stream;
    std::weak_ptr<const bool> life;
    CharInfo equipment;
    int n = 2;

    // The character this build made, if it is still the one registered under its id.
    NetCharacterEntity* Character() const {
        EntityManager* m = manager.get();
        if (!m || life.expired()) return nullptr;
        return dynamic_cast<NetCharacterEntity*>(m->GetCharacterEntity(id));
    }
};

void Abandon(RemoteBuild& build, std::string_view step, int& inProgress) {
    Log::Info("remote build " + build.id + ": gone before " + std::string(step) +
              "; nothing more is done");
    if (inProgress > 0) --inProgress;
}

CharacterWrapperData LookOrDefault(const std::string& id, const std::string& text) {
    if (std::optional<CharacterWrapperData> look = operator_detail::ReadAppearance(id, text))
        return *look;
    Log::Warning("remote build " + id + ": the appearance does not parse; a default look");
    return CharacterStaticInfo::GetPreset(0, 0).value_or(CharacterWrapperData{});
}

// Another player's record lives in the database the room's players share, whatever this
// player's own character is played from; with no database client (a run without one, unit
// tests) the facade answers from this device's store. Either answer reaches the build on the
// main thread, in a later frame.
template <class... A>
engine::Action<A...> OnMainThread(engine::Action<A...> res) {
    return [res = std::move(res)](A... values) {
        IApplication::Post([res, ... copies = std::decay_t<A>(values)] { res(copies...); });
    };
}

void ReadLook(const std::string& id,
              engine::Action<const std::string&, const PlayerSaveHandler::Texts&,
                             const PlayerSaveHandler::Texts&>
                  res) {
    if (IPlayerSaveOnline* db = IPlayerSaveOnline::Current())
        return db->GetCharacterData(id, OnMainThread(std::move(res)));
    PlayerSaveHandler::GetCharacterData(id, std::move(res));
}

void ReadName(const std::string& id, engine::Action<const std::string&> res) {
    if (IPlayerSaveOnline* db = IPlayerSaveOnline::Current())
        return db->GetCharacterName(id, OnMainThread(std::move(res)));
    PlayerSaveHandler::GetCharacterName(id, std::move(res));
}

void ReadWeaponSlot(const std::string& id, engine::Action<int> res) {
    if (IPlayerSaveOnline* db = IPlayerSaveOnline::Current())
        return db->GetCWESlot(id, OnMainThread(std::move(res)));
    PlayerSaveHandler::GetCWESlot(id, std::move(res));
}

}  // namespace

void EntityManager::SetStreamComponentForMainCharacter(StreamComponent* stream) {
    if (CharacterEntity* main = GetCharacterEntity(PlayerEntity::MainCharacterGUID()))
        main->Net_SetStreamComponent(stream);
}

void EntityManager::Net_ObjectsSyncedCount(int length) {
    net_averageCountOfSync = length;
}

void EntityManager::Net_BeReadyOne() {
    Log::Info("one ready");
    --net_averageCountOfSync;
}

void EntityManager::OnConnectedCharacter(const std::string& entityGuid, StreamComponent* stream) {
    if (entityGuid.empty() || entityGuid == PlayerEntity::MainCharacterGUID()) {
        Log::Warning("remote build: refused for the id '" + entityGuid +
                     "', which is this player's own");
        return;
    }
    auto build = std::make_shared<RemoteBuild>();
    build->manager = this;
    build->id = entityGuid;
    build->stream = stream;
    ++buildsInProgress_;
    Log::Info("remote build " + entityGuid + ": asking for the stored record");

    // Each step re-finds the manager: the answer may come after the scene changed.
    struct Steps {
        static void Next(const std::shared_ptr<RemoteBuild>& build) {
            --build->n;
            EntityManager* manager = build->manager.get();
            if (!manager) return;
            NetCharacterEntity* character = build->Character();
            if (!character) return Abandon(*build, "its next step", manager->buildsInProgress_);
            if (build->n == 1) {
                ReadName(build->id, [build](const std::string& name) {
                    NetCharacterEntity* c = build->Character();
                    EntityManager* m = build->manager.get();
                    if (!c) {
                        if (m) Abandon(*build, "its name", m->buildsInProgress_);
                        return;
                    }
                    c->InfoComponent.NickNameCharacter = name;
                    Log::Info("remote build " + build->id + ": name " + name);
                    Next(build);
                });
            } else if (build->n == 0) {
                Gear(build, *character);
            }
        }

        static void Gear(const std::shared_ptr<RemoteBuild>& build, NetCharacterEntity& c) {
            for (int slot = 0; slot <= kLastShownWearSlot; ++slot)
                if (const auto& item = build->equipment.Equiped[static_cast<size_t>(slot)])
                    c.EquipWear(item->MetaID(), 0);
            c.SetShieldInfo(build->equipment.Equiped[EquipSlot::Shield]);
            ReadWeaponSlot(build->id, [build](int slot) {
                NetCharacterEntity* ch = build->Character();
                EntityManager* m = build->manager.get();
                if (!ch) {
                    if (m) Abandon(*build, "its weapon", m->buildsInProgress_);
                    return;
                }
                if (EquipSlot::IsValid(slot))
                    if (const auto& weapon = build->equipment.Equiped[static_cast<size_t>(slot)])
                        ch->SetWeapon(weapon->MetaID(), weapon->State, false);
                ch->ExecuteRessurection(true);
                Log::Info("remote build " + build->id + ": built, weapon slot " +
                          std::to_string(slot));
                if (m->buildsInProgress_ > 0) --m->buildsInProgress_;
                m->Net_BeReadyOne();
            });
            // Asked without waiting for the weapon: side, defence and the arrival text.
            c.CallSetSide();
        }
    };

    ReadLook(entityGuid, [build](const std::string& look, const PlayerSaveHandler::Texts& items,
                                 const PlayerSaveHandler::Texts& slots) {
        EntityManager* manager = build->manager.get();
        if (!manager) return;
        if (!build->stream) return Abandon(*build, "its record", manager->buildsInProgress_);
        auto record = std::make_shared<CharacterWrapperData>(LookOrDefault(build->id, look));
        NetCharacterEntity* c =
            manager->CreateControlledEntities<NetCharacterEntity>(build->id, record);
        if (!c) {
            if (manager->buildsInProgress_ > 0) --manager->buildsInProgress_;
            return;
        }
        c->InfoComponent.GUID = build->id;
        build->life = c->lifeToken();
        if (c->MovementComponent) c->MovementComponent->ForceSetPosition(kParkedPosition);
        c->Net_SetStreamComponent(build->stream.get());
        c->PrepareNet(build->id);
        operator_detail::PlaceEquipment(build->id, build->equipment, items, slots);
        Steps::Next(build);
    });
}

void EntityManager::OnDisconnectedCharacter(const std::string& entityGuid) {
    if (!ENTITY_EXIST(entityGuid)) return;
    PlayerSaveHandler::UnsubcribeChangeStat(entityGuid);
    Log::Info("remote player " + entityGuid + ": left; removed");
    RemoveControlledEntity(entityGuid);
}

}  // namespace tharnvale
