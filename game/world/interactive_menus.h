#pragma once
// The world objects whose prompt opens a menu: the trader, the trainer, the blacksmith, the
// shrine keeper, the shrine, the travel shrine, a window by its identifier and the single
// arena's keeper. Each kind's prompt action does its own work and then the base's (prompt
// down, Out), except the blacksmith, whose prompt stays up, and a shrine or travel shrine
// while a room operation is under way in a room, which does nothing at all.
//
// Serving characters (trader, trainer, blacksmith): a body that is not the player's makes
// its owner the serving character (none when that is no controllable character); the
// player's body turns the serving character to the player (the trader locks on to the
// body's lock collider, the others look at it), and Out turns it back (the trader drops the
// lock, the others look forward along their navigator).

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/render/light.h"
#include "game/world/interactive_in_game_object.h"
#include "game/world/serving_character.h"

namespace tharnvale {

// A trader, trainer or blacksmith: the serving character and how it turns to the player.
class InteractiveServed : public InteractiveInGameObject {
public:
    ServingCharacter cE;

    void SomeDo(HumanoidWrapper& wrapper) override;
    void Out() override;

protected:
    // The trader locks on; the others look.
    virtual bool LocksOn() const { return false; }
};

class InteractiveTrader : public InteractiveServed {
public:
    std::vector<std::uint32_t> itemsForTradeWeapon;
    std::vector<std::uint32_t> itemsForTradeArmor;
    std::vector<std::uint32_t> itemsForTradeJewel;
    std::vector<std::uint32_t> itemsForTradeConsume;
    std::string traderName;

    void BeginExecuteInteractive() override;
    virtual void BeginExecInteract();
    // One buy button: a fresh instance of each id in order, titled by the button's text.
    static void OpenBuyList(const std::vector<std::uint32_t>& ids, const std::string& title,
                            bool priceSort);

    void VisitFields(engine::FieldVisitor& v) override;

protected:
    bool LocksOn() const override { return true; }
};

class InteractiveTrainer : public InteractiveServed {
public:
    std::string nameWindow = "Learn ???? Spells";
    std::vector<int> spellIdsToLearn;
    std::string trainerName;

    void BeginExecuteInteractive() override;
    void VisitFields(engine::FieldVisitor& v) override;
};

class InteractiveBlackSmith : public InteractiveServed {
public:
    std::string nameWindow = "Blacksmith";

    void BeginExecuteInteractive() override;
    void VisitFields(engine::FieldVisitor& v) override;
};

// The shrine keeper: its light is on while any body stands in the volume.
class InteractiveGateKeeper : public InteractiveInGameObject {
public:
    static constexpr int kNoKey = -199451;
    int key = kNoKey;
    engine::Ref<engine::Light> pointLight;
    std::string nameWindow = "Shrine";

    void SomeDo(HumanoidWrapper& wrapper) override;
    void Out() override;
    void BeginExecuteInteractive() override;
    void VisitFields(engine::FieldVisitor& v) override;
};

// A shrine without a light.
class InteractiveDetermineForwardGK : public InteractiveInGameObject {
public:
    int key = InteractiveGateKeeper::kNoKey;
    std::string nameWindow = "Shrine";

    void BeginExecuteInteractive() override;
    void VisitFields(engine::FieldVisitor& v) override;
};

// The travel shrine: the known teleport points, and a teleport to the one chosen.
class InteractiveNexusGK : public InteractiveInGameObject {
public:
    int key = InteractiveGateKeeper::kNoKey;  // read by nothing
    std::string nameWindow = "Shrine";        // read by nothing

    void BeginExecuteInteractive() override;
    void VisitFields(engine::FieldVisitor& v) override;
};

// A window by its identifier (UIWindowEnum), shown exclusively.
class InteractiveShowUI : public InteractiveInGameObject {
public:
    int windowEnum = 0;

    void BeginExecuteInteractive() override;
    void VisitFields(engine::FieldVisitor& v) override;
};

// The single arena's keeper: one way out, to the hub.
class NPCSingleArena : public InteractiveInGameObject {
public:
    std::string nameWindow = "Servivor";

    void BeginExecuteInteractive() override;
    void VisitFields(engine::FieldVisitor& v) override;
};

}  // namespace tharnvale
