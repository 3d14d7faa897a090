/*
 * Fills two windows that list spells as pooled buttons and show the details of the one selected.
 * The base class finds the common parts, and its Redraw binds each button to a select handler that
 * receives the spell id. The shop filters its offer by the learned spells and buys through a
 * question; the other window puts spells into numbered places or takes them out. Neither keeps a
 * copy of the character: each redraw reads CurrentCharacter again, so a change shows once the
 * matching PlayerEntityOperator event calls RedrawFull. The parts are found in InitWindow, which
 * has to come before any drawing.
 */
#include "game/ui/windows/spell_windows.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/text/number_text.h"
#include "engine/core/transform.h"
#include "game/data/pool/entity_objects_system.h"
#include "game/progression/player_entity_operator.h"
#include "game/ui/popups/accept_window.h"
#include "game/ui/popups/message_popups.h"
#include "game/ui/ui_singleton.h"
#include "game/ui/windows/vendor_texts.h"

namespace tharnvale {

namespace {

using Op = PlayerEntityOperator;

std::string Int(long long v) {
    return engine::NumberText::FormatInt(v);
}

bool Contains(const std::vector<int>& ids, int id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// Without a UI or a popup the text is dropped silently, so callers can return straight after it.
void Warn(const std::string& text) {
    UISingleton* ui = UISingleton::Current();
    if (WarningPopUp* warning = ui ? ui->ShowPopUp<WarningPopUp>() : nullptr) warning->Show(text);
}

}  // namespace

// ---- Shared list ----

void SpellListWindow::InitWindow() {
    for (size_t i = 0; i < infoModuls.size(); ++i)
        infoModuls[i] = Part<InfoModul>("infoModuls/" + std::to_string(i));
    selectedSpellDescription = Part<engine::UILabel>("selectedSpellDescription");
    selectedSpellIcon = Part<engine::UISprite>("selectedSpellIcon");
    selectedSpellName = Part<engine::UILabel>("selectedSpellName");
    uIScrollView = Part<engine::UIScrollView>("uIScrollView");
    // The scroll view and the panel are two components of the same object, hence the same path
    // twice.
    uIPanel = Part<engine::UIPanel>("uIScrollView");
    spellGrid = Part<engine::UIGrid>("uIScrollView/spellGrid");
    if (spellGrid) spellGrid->transform().SetLocalPosition(kGridPosition);
    UIWindow::InitWindow();
}

void SpellListWindow::Update() {
    // The scrolling panel was switched off for one frame after a redraw, so that the grid's
    // new layout is what it clips.
    if (!wantFixPanel) return;
    wantFixPanel = false;
    if (uIPanel) uIPanel->SetEnabled(true);
}

std::shared_ptr<const MetaSpell> SpellListWindow::Spell(int id) {
    std::shared_ptr<const MetaSpell> spell =
        Singleton<EntityObjectsSystem>::Current().GetMetaSpell(id);
    // The id enters the set only when its lookup fails, and insert reports true only the first
    // time, so an unknown id redrawn ten times logs one error.
    if (!spell && reportedMissing_.insert(id).second)
        engine::Log::Error(std::string(WindowName(WindowEnum)) + ": no spell " + Int(id) +
                           " is defined; it is left out");
    return spell;
}

std::vector<int> SpellListWindow::Redraw(const std::vector<int>& ids,
                                         const engine::Action<int>& select) {
    // These two lists grow together, so one index serves both: ids 4, 9, 5 with 9 undefined give
    // listed 4, 5, and button 1 gets spell 5.
    std::vector<int> listed;
    std::vector<std::shared_ptr<const MetaSpell>> spells;
    for (int id : ids)
        if (auto spell = Spell(id)) {
            listed.push_back(id);
            spells.push_back(std::move(spell));
        }
    // Spare buttons leave without their action, so that none can be pressed unseen.
    for (size_t i = listed.size(); i < buttons_.size(); ++i)
        if (SpellsButton* b = buttons_.at(i)) b->Pressed.Clear();
    // A template without a grid still gets its buttons, placed directly under the window.
    engine::Transform& grid = spellGrid ? spellGrid->transform() : transform();
    buttons_.Resize(listed.size(), grid, transform(), prefabSpellButton,
                    WindowName(WindowEnum).data(), [](SpellsButton&) {});
    for (size_t i = 0; i < buttons_.size(); ++i) {
        SpellsButton* b = buttons_.at(i);
        if (!b) continue;
        // A pooled button may still carry the action of the previous redraw; adding without
        // clearing would run the selection twice for one press.
        b->Pressed.Clear();
        b->Pressed += select;
        b->SetCallbackValue(listed[i]);
        b->SetSprite(spells[i]->IconName, spells[i]->IconAtlas);
        b->CantPress(false);
        b->SetScrollView(uIScrollView.get());
    }
    if (spellGrid) spellGrid->Reposition();
    // Off until Update sees wantFixPanel and switches it on again.
    if (uIPanel) uIPanel->SetEnabled(false);
    wantFixPanel = true;
    if (uIScrollView) uIScrollView->SpringTo(kGridPosition, kSpringStrength);
    // Cuts the ids to the buttons that exist, so a caller can pair listed[i] with button i.
    listed.resize(buttons_.size());
    return listed;
}

// Each part is optional, and a template that lacks one simply shows less. Column 0 takes the kind
// of the spell and column 1 its cost.
void SpellListWindow::Describe(const MetaSpell& spell) {
    if (selectedSpellName) selectedSpellName->SetText(spell.Name);
    if (selectedSpellIcon) {
        selectedSpellIcon->SetAtlas(spell.IconAtlas);
        selectedSpellIcon->SetSpriteName(spell.IconName);
    }
    if (selectedSpellDescription) selectedSpellDescription->SetText(spell.Description);
    if (infoModuls[0]) infoModuls[0]->SetsInfo(SpellKindColumn(spell));
    if (infoModuls[1]) infoModuls[1]->SetsInfo(SpellCostColumn(spell));
}

void SpellListWindow::ClearDescription() {
    for (const auto& column : infoModuls)
        if (column)
            for (const auto& label : column->optionalLabel)
                if (label) label->SetText("");
    if (selectedSpellName) selectedSpellName->SetText("");
    if (selectedSpellDescription) selectedSpellDescription->SetText("");
    if (selectedSpellIcon) selectedSpellIcon->SetSpriteName("");
}

// ---- Spell shop ----

std::span<const TemplateCallback<SpellVendorWindow>> SpellVendorWindow::TemplateCallbacks() {
    static constexpr TemplateCallback<SpellVendorWindow> rows[] = {
        {"SClose", &SpellVendorWindow::SClose}};
    return rows;
}

void SpellVendorWindow::InitWindow() {
    textButtonGet = Part<SimpleTextButton>("textButtonGet");
    // The button passes the spell id that ShowSpellInfo stored in it, so WantAdd needs no separate
    // record of the selection.
    if (textButtonGet) textButtonGet->Pressed += engine::Bind(this, &SpellVendorWindow::WantAdd);
    Op::SpellsAdded += engine::Bind(this, &SpellVendorWindow::RedrawFull);
    SpellListWindow::InitWindow();
    // Comes after the base call, which finds the labels that this clears.
    ClearInfo();
}

void SpellVendorWindow::OnDestroy() {
    // The event is static and outlives the window. The same object and method are bound again so
    // that the entry added in InitWindow is the one removed.
    Op::SpellsAdded -= engine::Bind(this, &SpellVendorWindow::RedrawFull);
}

UIWindow* SpellVendorWindow::Open() {
    // Makes the next Update enable the panel, in whatever state an earlier redraw left it.
    wantFixPanel = true;
    PlaySound("popup");
    return UIWindow::Open();
}

void SpellVendorWindow::SetSpells(std::vector<int> ids) {
    wantToLearnSpells = std::move(ids);
    std::string list;
    // The separator goes before every id but the first, so 3 and 8 are logged as "3 8".
    for (int id : wantToLearnSpells) list += (list.empty() ? "" : " ") + Int(id);
    engine::Log::Info("SpellVendorWindow.SetSpells(" + list + ")");
    RedrawFull();
}

// Also runs on SpellsAdded, so a spell just bought drops out of the offer. With 3, 8, 11 offered
// and 8 learned, the list shows 3 and 11 in that order. An empty offer leaves an empty list and a
// locked buy button.
void SpellVendorWindow::RedrawFull() {
    ClearInfo();
    const std::vector<int>& learned = Op::CurrentCharacter().CharacterSpells;
    std::vector<int> offer;
    for (int id : wantToLearnSpells)
        if (!Contains(learned, id)) offer.push_back(id);
    Redraw(offer, engine::Bind(this, &SpellVendorWindow::ShowSpellInfo));
    // Nothing listed here is learned yet, so the mark that the attunement list uses stays off.
    for (size_t i = 0; i < avaliableSpellButtons().size(); ++i)
        if (SpellsButton* b = avaliableSpellButtons().at(i)) b->SetSimilar(false);
}

void SpellVendorWindow::ShowSpellInfo(int metaSpellId) {
    const auto spell = Spell(metaSpellId);
    // An id without a definition also locks the buy button, so the previous spell cannot be bought
    // by mistake.
    if (!spell) return ClearInfo();
    if (SimpleTextButton* get = textButtonGet.get()) {
        get->CantPress(false);
        get->SetCallbackValue(metaSpellId);
        get->SetText(BuyButtonText(spell->SpellPrice));
    }
    Describe(*spell);
}

void SpellVendorWindow::ClearInfo() {
    ClearDescription();
    if (SimpleTextButton* get = textButtonGet.get()) {
        get->SetText(kNotSelected);
        get->CantPress(true);
    }
}

void SpellVendorWindow::WantAdd(int metaSpellId) {
    const auto spell = Spell(metaSpellId);
    if (!spell) return;
    // The price is read once and travels through the question into Buy, so the player pays the
    // amount that was shown.
    const int cost = spell->SpellPrice;
    if (!Op::CurrentCharacter().CanPay(cost)) return Warn(kNotEnoughGold);
    UISingleton* ui = UISingleton::Current();
    AcceptWindow* accept = ui ? ui->ShowPopUp<AcceptWindow>() : nullptr;
    if (!accept) return;
    // The question can outlast this window, so the callback checks the Ref before it buys.
    engine::Ref<SpellVendorWindow> self(this);
    accept->Show(
        BuyQuestion(spell->Name, cost),
        [self, metaSpellId, cost](bool yes) {
            if (SpellVendorWindow* window = self.get(); window && yes)
                window->Buy(metaSpellId, cost);
        },
        "Buy");
}

void SpellVendorWindow::Buy(int metaSpellId, int price) {
    if (!Op::CurrentCharacter().CanPay(price)) return Warn(kNotEnoughGold);
    // A refused purchase raises no event, and the list and selection stay as they are.
    if (!Op::BuySpell(metaSpellId, price)) return;
    engine::Log::Info("SpellVendorWindow: learned spell " + Int(metaSpellId) + " for " +
                      Int(price) + " gold");
    // Reaches RedrawFull through the subscription, which is why the list is not redrawn here
    // directly.
    Op::SpellsAdded.Raise();
}

// ---- Attunement ----

std::span<const TemplateCallback<AttuneSpellsWindow>> AttuneSpellsWindow::TemplateCallbacks() {
    static constexpr TemplateCallback<AttuneSpellsWindow> rows[] = {
        {"SClose", &AttuneSpellsWindow::SClose}};
    return rows;
}

namespace {

// The buttons numbered 0, 1, ... under `path`, as many as the template has.
template <class B>
std::vector<engine::Ref<B>> Numbered(const engine::Transform& window, const std::string& path) {
    std::vector<engine::Ref<B>> out;
    const engine::Transform* holder = window.Find(path);
    if (!holder) return out;
    // Stops at the first missing number or child without a B: children 0, 1 and 3 give two
    // entries. An index in the result therefore equals the child's number.
    for (int i = 0;; ++i) {
        const engine::Transform* t = holder->Find(std::to_string(i));
        B* b = t ? t->gameObject().GetComponent<B>() : nullptr;
        if (!b) break;
        out.emplace_back(b);
    }
    return out;
}

}  // namespace

void AttuneSpellsWindow::InitWindow() {
    attunedSpells = Numbered<SpellsButton>(transform(), "attunedSpells");
    setOnSlotsWidget = Part<engine::UIWidget>("setOnSlotsWidget");
    setOnSlotsButtons =
        Numbered<SimpleTextButton>(transform(), "setOnSlotsWidget/setOnSlotsButtons");
    buttonRemoveSpellFromAttuned = Part<SimpleTextButton>("buttonRemoveSpellFromAttuned");
    const char* name = WindowName(WindowEnum).data();
    // A wrong count is only logged. The loops below go by the real sizes, so a template with fewer
    // buttons still works for the places it has.
    if (attunedSpells.size() != kPlaces || setOnSlotsButtons.size() != kPlaces)
        engine::Log::Error(std::string(name) + ": the template '" + name + "' has " +
                           Int(static_cast<long long>(attunedSpells.size())) +
                           " place buttons and " +
                           Int(static_cast<long long>(setOnSlotsButtons.size())) +
                           " place choices, not " + Int(kPlaces));
    Op::SpellsAttuned += engine::Bind(this, &AttuneSpellsWindow::RedrawFull);
    if (SimpleTextButton* remove = buttonRemoveSpellFromAttuned.get())
        remove->Pressed += engine::Bind(this, &AttuneSpellsWindow::RemoveSpellFromAttuned);
    for (size_t i = 0; i < setOnSlotsButtons.size(); ++i)
        if (SimpleTextButton* b = setOnSlotsButtons[i].get()) {
            // The button's index is the place number that SetOnSlot hands on to AttuneSpell.
            b->SetCallbackValue(static_cast<int>(i));
            b->Pressed += engine::Bind(this, &AttuneSpellsWindow::SetOnSlot);
        }
    for (const auto& place : attunedSpells)
        if (SpellsButton* b = place.get()) {
            b->Pressed += engine::Bind(this, &AttuneSpellsWindow::ShowSpellInfoAttuned);
            // Locked until RedrawFull finds a spell for the place, since a button without one has
            // no id to pass.
            b->CantPress(true);
        }
    SpellListWindow::InitWindow();
    ClearInfo();
}

void AttuneSpellsWindow::OnDestroy() {
    Op::SpellsAttuned -= engine::Bind(this, &AttuneSpellsWindow::RedrawFull);
}

UIWindow* AttuneSpellsWindow::Open() {
    // Redrawn on every opening, which also clears the selection left from the last time.
    RedrawFull();
    PlaySound("popup");
    return UIWindow::Open();
}

void AttuneSpellsWindow::ShowRemove(bool on) {
    if (SimpleTextButton* remove = buttonRemoveSpellFromAttuned.get()) remove->SetEnable(on);
}

void AttuneSpellsWindow::ShowPlaces(bool on) {
    if (setOnSlotsWidget) setOnSlotsWidget->gameObject().SetActive(on);
}

// Hides both removal and the place choices, because with no spell selected neither has anything to
// act on.
void AttuneSpellsWindow::ClearInfo() {
    ClearDescription();
    if (SimpleTextButton* remove = buttonRemoveSpellFromAttuned.get()) remove->CantPress(true);
    ShowRemove(false);
    ShowPlaces(false);
}

void AttuneSpellsWindow::RedrawFull() {
    ClearInfo();
    const CharInfo& character = Op::CurrentCharacter();
    // Copied into a vector because Contains takes one; the copy also serves the marking of the
    // list below.
    const std::vector<int> places(character.AttunedSpells.begin(), character.AttunedSpells.end());
    for (size_t i = 0; i < attunedSpells.size(); ++i) {
        SpellsButton* b = attunedSpells[i].get();
        if (!b) continue;
        // Blanked and locked first, so that both early exits below leave a clean empty place
        // instead of the previous spell.
        b->SetSprite("");
        b->CantPress(true);
        // -1 means an empty place, and a button beyond the stored places counts as empty too.
        // Places 12, -1, 7 fill buttons 0 and 2 and leave button 1 blank.
        const int id = i < places.size() ? places[i] : -1;
        if (id == -1) continue;
        const auto spell = Spell(id);
        if (!spell) continue;
        b->SetSprite(spell->IconName, spell->IconAtlas);
        b->SetCallbackValue(id);
        b->CantPress(false);
    }
    const std::vector<int> listed = Redraw(
        character.CharacterSpells, engine::Bind(this, &AttuneSpellsWindow::ShowSpellInfoAvaliable));
    // Goes by the returned ids, not CharacterSpells, whose indexes shift when an undefined spell
    // is left out.
    for (size_t i = 0; i < listed.size(); ++i)
        if (SpellsButton* b = avaliableSpellButtons().at(i))
            b->SetSimilar(Contains(places, listed[i]));
}

// Handles a press in the list of learned spells and decides which action to offer. An attuned
// spell is passed on to ShowSpellInfoAttuned, which offers removal; another one opens the place
// choices.
void AttuneSpellsWindow::ShowSpellInfoAvaliable(int metaSpellId) {
    const auto spell = Spell(metaSpellId);
    if (!spell) return;
    if (SimpleTextButton* remove = buttonRemoveSpellFromAttuned.get()) {
        remove->CantPress(false);
        remove->SetCallbackValue(metaSpellId);
    }
    Describe(*spell);
    // The place buttons pass only their place number, so SetOnSlot takes the spell from here.
    lastSpellId = metaSpellId;
    const auto& places = Op::CurrentCharacter().AttunedSpells;
    if (std::find(places.begin(), places.end(), metaSpellId) != places.end())
        return ShowSpellInfoAttuned(metaSpellId);
    ShowRemove(false);
    ShowPlaces(true);
}

// Serves the place buttons directly and attuned spells pressed in the list. It leaves lastSpellId
// alone, as removal gets its id from the button's callback value.
void AttuneSpellsWindow::ShowSpellInfoAttuned(int metaSpellId) {
    const auto spell = Spell(metaSpellId);
    if (!spell) return;
    if (SimpleTextButton* remove = buttonRemoveSpellFromAttuned.get()) {
        remove->CantPress(false);
        remove->SetCallbackValue(metaSpellId);
    }
    Describe(*spell);
    ShowPlaces(false);
    ShowRemove(true);
}

void AttuneSpellsWindow::SetOnSlot(int place) {
    // Still -1 until a spell has been picked from the list, so there is nothing to place.
    if (lastSpellId < 0) return;
    engine::Log::Info("AttuneSpellsWindow: spell " + Int(lastSpellId) + " into place " +
                      Int(place));
    Op::AttuneSpell(place, lastSpellId);
}

void AttuneSpellsWindow::RemoveSpellFromAttuned(int metaSpellId) {
    const auto& places = Op::CurrentCharacter().AttunedSpells;
    // Finds the first place only: with 5, 7, 7 stored, removing 7 empties place 1 and leaves place
    // 2. An id found nowhere changes nothing.
    const auto it = std::find(places.begin(), places.end(), metaSpellId);
    if (it != places.end()) {
        const int place = static_cast<int>(it - places.begin());
        engine::Log::Info("AttuneSpellsWindow: spell " + Int(metaSpellId) + " out of place " +
                          Int(place));
        Op::AttuneSpell(place, -1);
    }
    // Selects the spell again after any redraw has cleared the selection. It reads the places
    // anew, so the place choices come up, or removal once more if another place still holds the
    // spell.
    ShowSpellInfoAvaliable(metaSpellId);
}

}  // namespace tharnvale
