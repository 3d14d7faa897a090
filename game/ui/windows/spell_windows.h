#pragma once
// The trainer's two windows, each a list of spell buttons (SpellsButton, made from the entry
// template "SpellsButton" and pooled) beside the selected spell's description.
//
// SpellVendorWindow, the spell shop: the spells the trainer offers (SetSpells) that the
// character has not learned, in offer order. The buy button reads "Buy for <price>" once a
// spell is selected and "Not selected Spell" (not pressable) until then. Buying asks first;
// the gold is tested when the button is pressed and again when the purchase is accepted, and
// gold and the learned spell are stored as one change. SpellsAdded redraws it.
//
// AttuneSpellsWindow: every learned spell, those in one of the six attunement places marked,
// and the places themselves. A learned spell that is not attuned offers the place buttons (a
// place takes it whatever it held); an attuned one offers removal, which empties the first
// place holding it. SpellsAttuned redraws it.
//
// Both stay subscribed to their event for their whole life, so a change while they are closed
// redraws them too. A redraw clears the selection. Spare buttons leave the grid, lose their
// action and are hidden. A spell id without a definition is left out of a list, logged once
// by id.

#include <array>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/ui/ui_grid.h"
#include "engine/ui/ui_label.h"
#include "engine/ui/ui_panel.h"
#include "engine/ui/ui_scroll_view.h"
#include "engine/ui/ui_sprite.h"
#include "game/data/model/meta_spell.h"
#include "game/ui/ui_window.h"
#include "game/ui/widgets/plus_minus_buttons.h"
#include "game/ui/widgets/pooled_entries.h"
#include "game/ui/widgets/simple_text_button.h"
#include "game/ui/widgets/spells_button.h"

namespace tharnvale {

// What both spell windows share: the list, its scrolling area and the description.
class SpellListWindow : public UIWindow {
public:
    static constexpr engine::Vector3 kGridPosition{90, 360, 0};
    static constexpr float kSpringStrength = 30.0f;

    std::array<engine::Ref<InfoModul>, 2> infoModuls;
    std::string prefabSpellButton = "SpellsButton";
    engine::Ref<engine::UILabel> selectedSpellDescription;
    engine::Ref<engine::UISprite> selectedSpellIcon;
    engine::Ref<engine::UILabel> selectedSpellName;
    engine::Ref<engine::UIGrid> spellGrid;
    engine::Ref<engine::UIPanel> uIPanel;
    engine::Ref<engine::UIScrollView> uIScrollView;
    bool wantFixPanel = false;

    void InitWindow() override;
    // The buttons in use, in list order.
    const PooledEntries<SpellsButton>& avaliableSpellButtons() const { return buttons_; }
    // The spell's definition; null (logged once by id) for an id that has none.
    std::shared_ptr<const MetaSpell> Spell(int id);

protected:
    void Update() override;
    // Lists the spells, each button selecting through `select`; ids without a definition
    // are left out. Returns the ids listed.
    std::vector<int> Redraw(const std::vector<int>& ids, const engine::Action<int>& select);
    // Description and stat columns of the spell (the action button is the subclass's).
    void Describe(const MetaSpell& spell);
    void ClearDescription();

private:
    PooledEntries<SpellsButton> buttons_;
    std::set<int> reportedMissing_;
};

class SpellVendorWindow final : public SpellListWindow {
public:
    static constexpr UIWindowEnum kWindowEnum = UIWindowEnum::SpellVendorWindow;
    SpellVendorWindow() { WindowEnum = kWindowEnum; }
    static std::span<const TemplateCallback<SpellVendorWindow>> TemplateCallbacks();

    static constexpr const char* kNotSelected = "Not selected Spell";

    engine::Ref<SimpleTextButton> textButtonGet;
    std::vector<int> wantToLearnSpells;

    void InitWindow() override;
    UIWindow* Open() override;
    void SetSpells(std::vector<int> ids);
    void RedrawFull();
    void ShowSpellInfo(int metaSpellId);
    void ClearInfo();
    // The buy button: asks, or says the gold is short.
    void WantAdd(int metaSpellId);
    // The purchase accepted: the gold is tested again, since it may have changed meanwhile.
    void Buy(int metaSpellId, int price);
    void SClose() { Close(); }

protected:
    void OnDestroy() override;
};

class AttuneSpellsWindow final : public SpellListWindow {
public:
    static constexpr UIWindowEnum kWindowEnum = UIWindowEnum::AttuneSpellsWindow;
    AttuneSpellsWindow() { WindowEnum = kWindowEnum; }
    static std::span<const TemplateCallback<AttuneSpellsWindow>> TemplateCallbacks();

    static constexpr int kPlaces = 6;

    std::vector<engine::Ref<SpellsButton>> attunedSpells;
    engine::Ref<SimpleTextButton> buttonRemoveSpellFromAttuned;
    int lastSpellId = -1;
    std::vector<engine::Ref<SimpleTextButton>> setOnSlotsButtons;
    engine::Ref<engine::UIWidget> setOnSlotsWidget;

    void InitWindow() override;
    UIWindow* Open() override;
    void RedrawFull();
    void ClearInfo();
    void ShowSpellInfoAvaliable(int metaSpellId);
    void ShowSpellInfoAttuned(int metaSpellId);
    void SetOnSlot(int place);
    void RemoveSpellFromAttuned(int metaSpellId);
    void SClose() { Close(); }

protected:
    void OnDestroy() override;

private:
    void ShowRemove(bool on);
    void ShowPlaces(bool on);
};

}  // namespace tharnvale
