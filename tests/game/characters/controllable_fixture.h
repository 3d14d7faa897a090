#pragma once
// Controllable characters made through the entity manager on the floor of the entity
// fixture, with round stats, and a fighter that takes the player's fall damage (a third of
// its maximum HP per second of fall) so landings can be seen in its HP.

#include <memory>
#include <string>
#include <vector>

#include "game/characters/controllable/controllable_character.h"
#include "game/characters/movement/movement_component.h"
#include "game/data/model/meta_item.h"
#include "tests/game/characters/entity_fixture.h"

namespace tharnvale::testing {

class Duellist : public ControllableCharacter {
public:
    std::vector<double> falls;
    std::vector<float> rollForwards;
    using ControllableCharacter::ExecuteRoll;
    void ExecuteRoll(float forward, float side) override {
        rollForwards.push_back(forward);
        ControllableCharacter::ExecuteRoll(forward, side);
    }
    void FallDamage(double val) override {
        falls.push_back(val);
        GettedDamage("falling", static_cast<int>(StatComponent.Hp().Max() * val / 3), 0,
                     engine::Vector3::zero());
    }
};

class ControllableTest : public EntityTest {
protected:
    void SetUp() override {
        EntityTest::SetUp();
        CharacterStaticInfo::RollStaminaCost = 20;
        CharacterStaticInfo::WallBreakTime = 0.5f;
        CharacterStaticInfo::Medium_Time_Falling = 0.25f;
        CharacterStaticInfo::After_Land_Time = 0.7f;
        CharacterStaticInfo::After_Hard_Land_Time = 2.2f;
        CharacterStaticInfo::ResTime = 1.0f;
    }

    // A human standing at `position`, facing +z, with 100 of each stat.
    Duellist& Spawn(const std::string& id, engine::Vector3 position = {}) {
        auto record = std::make_shared<CharacterWrapperData>(*CharacterStaticInfo::GetPreset(0, 0));
        Duellist* c = manager->CreateControlledEntities<Duellist>(id, record);
        EXPECT_NE(c, nullptr);
        c->InfoComponent.GUID = id;
        for (BaseTickElement& e : c->StatComponent.BaseTickElements) {
            e.ChangeMaxValue(100);
            e.SetCurrent(100);
        }
        if (c->MovementComponent) c->MovementComponent->ForceSetPosition(position);
        // One frame: the body settles and the physics step's length is known.
        Frames(1);
        return *c;
    }
    // Gives the character a raised shield that absorbs `share` of a blocked hit's damage and
    // sets `stability` against its stagger value.
    static void RaiseShield(Duellist& c, float share, int stability) {
        auto shield = std::make_shared<MetaItemObject>(9000);
        shield->ExcliseveAdditiveStats = share;
        shield->ExcliseveAdditiveStatsValue = stability;
        ItemContainer item;
        item.MetaItem = shield;
        c.InfoComponent.ShieldInfo = item;
        c.InfoComponent.ShieldBlock = true;
    }
    // A point a unit in front of (or behind) the character, at chest height.
    static engine::Vector3 Before(const Duellist& c, float distance = 1.0f) {
        const engine::Transform* root = c.BodyRoot();
        return root->position() + root->forward() * distance + engine::Vector3(0, 1.2f, 0);
    }
    // Frames (one physics step each) until events unlock, at most `limit`.
    int FramesWhileLocked(const Duellist& c, int limit = 500) {
        int n = 0;
        while (c.InfoComponent.CurrentlyEventsLocked && n < limit) {
            Frames(1);
            ++n;
        }
        return n;
    }
};

}  // namespace tharnvale::testing
