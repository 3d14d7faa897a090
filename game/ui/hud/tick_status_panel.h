#pragma once
// The player's timed statuses as icons: buffs in one row, debuffs in a row under it, one
// icon per spell and polarity. A lone status shows a fill that grows as it ages; several
// statuses of one spell and polarity show their count instead. Icons are pooled, never
// destroyed: the pool grows to the most icons ever shown at once.

#include <set>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/ui/ui_grid.h"
#include "engine/ui/ui_label.h"
#include "engine/ui/ui_sprite.h"
#include "game/characters/stats/tick_status.h"

namespace tharnvale {

class StatusComponent;

// One icon.
class TickStatusView final : public engine::Component {
public:
    int M_TD = 0;
    engine::Ref<engine::UISprite> icon;
    engine::Ref<engine::UISprite> filling;
    engine::Ref<engine::UILabel> stackL;
    int stack = 0;
    bool queueInactive = false;
    engine::Color debuffColor{1.0f, 0.5f, 0.5f, 1.0f};

    bool buff() const { return thisisbuff; }
    // Colours the icon: white for a buff, debuffColor for a debuff.
    void SetBuff(bool isBuff);
    // Only a lone status shows its age.
    void SetFill(float f);
    void DrawStack(int s);
    void SetIcon(const std::string& atlas, const std::string& name);

    void VisitFields(engine::FieldVisitor& v) override;

private:
    bool thisisbuff = false;
};

class TickStatusPanel final : public engine::Component {
public:
    static constexpr const char* kIconTemplate = "TickStatusView";
    static constexpr float kRowStep = 50.0f;
    static constexpr int kIconsPerRow = 8;

    engine::Ref<engine::SceneObject> Pool;
    engine::Ref<engine::UIGrid> buffStack;
    engine::Ref<engine::UIGrid> debuffStack;

    // Starts and stops showing the player character's statuses.
    void Init();
    void Drop();
    // Pools every shown icon.
    void Clear();

    void Shift();
    void Redraw(const std::vector<TickStatus>& statuses);

    const std::vector<engine::Ref<TickStatusView>>& shown() const { return tsV; }
    size_t pooled() const { return poolTsV.size(); }
    bool watching() const { return cw != nullptr; }

    void VisitFields(engine::FieldVisitor& v) override;

protected:
    void OnDestroy() override { Drop(); }

private:
    TickStatusView* GetByM_TD(const TickStatus& status);
    TickStatusView* TakeIcon(bool isBuff);
    void ToPool(TickStatusView& view);
    void PlaceDebuffRow();

    std::vector<engine::Ref<TickStatusView>> tsV;
    std::vector<engine::Ref<TickStatusView>> poolTsV;
    StatusComponent* cw = nullptr;
    std::set<int> undefinedSpells_;  // logged once each
};

}  // namespace tharnvale
