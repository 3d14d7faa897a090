/*
 * Lets the player spread free points over characteristics as a preview and hands the result to the
 * character only on confirmation. Open prepares the pairs and calls Refresh, which reads the
 * character and lays the pending points on top. From then on each click on a pair arrives in
 * StatChanged as a small signed change, while outside changes arrive in Refresh as a full rebuild.
 * Both end in the same drawing methods, which read the two copies of the characteristics and
 * freePoints, so these must be up to date before anything is drawn. ApplyLevelTrade sends the
 * cleared copy and the remaining points.
 */
#include "game/ui/windows/stats_popup.h"

#include <string>

#include "engine/core/text/number_text.h"
#include "game/characters/stats/status_component.h"
#include "game/data/index_vocabulary.h"
#include "game/data/static_info/character_static_info.h"
#include "game/progression/player_entity.h"
#include "game/progression/player_entity_operator.h"
#include "game/ui/hud/player_stats_link.h"

namespace tharnvale {

namespace {

using Op = PlayerEntityOperator;

std::string Number(long long n) {
    return engine::NumberText::FormatInt(n);
}

// Looks a characteristic's value up in its parameter table. A table number that is negative or
// past the end gives 0, so a bar then gets only its additive part as maximum. The negative check
// has to come before the cast, which would turn -1 into a huge index.
int ResultOf(int table, int value) {
    const auto& tables = CharacterStaticInfo::CharacterParameters;
    if (table < 0 || static_cast<size_t>(table) >= tables.size()) return 0;
    return tables[static_cast<size_t>(table)].ResultAt(value);
}

}  // namespace

// The table is static because the returned span only points at it; a local array would be gone by
// the time the caller reads the rows.
std::span<const TemplateCallback<StatsPopUp>> StatsPopUp::TemplateCallbacks() {
    static constexpr TemplateCallback<StatsPopUp> rows[] = {{"SClose", &StatsPopUp::SClose}};
    return rows;
}

void StatsPopUp::InitWindow() {
    // Fills a list from numbered template parts, such as "uilabelRates/0" to "uilabelRates/4". A
    // part that is null keeps its place in the list, because positions carry meaning: they are
    // matched with characteristics, rates and bars elsewhere. That is why loops over these lists
    // test each entry.
    const auto list = [this]<class C>(std::vector<engine::Ref<C>>& into, const char* group,
                                      int count) {
        into.clear();
        for (int i = 0; i < count; ++i)
            into.emplace_back(Part<C>(std::string(group) + "/" + std::to_string(i)));
    };
    list(plusMinusButtons, "plusMinusButtons", kCharacteristics);
    list(uilabelCharacteristics, "uilabelCharacteristics", kCharacteristics);
    list(uilabelRates, "uilabelRates", kRates);
    list(tickElemSliders, "tickElemSliders", kBars);
    applyButton = Part<SimpleTextButton>("applyButton");
    uiLevelLabel = Part<engine::UILabel>("uiLevelLabel");
    uiNickNameLabel = Part<engine::UILabel>("uiNickNameLabel");
    freePointsLabel = Part<engine::UILabel>("freePointsLabel");
    expFieldLabel = Part<engine::UILabel>("expFieldLabel");
    for (auto& pair : plusMinusButtons)
        if (pair) pair->Initialize();
    if (applyButton) applyButton->Pressed += engine::Bind(this, &StatsPopUp::ApplyPressed);
    UIWindow::InitWindow();
}

// A closed window only stores the flag; the Refresh in the next Open brings it to the buttons
// through ShowPairs.
void StatsPopUp::SetInGame(bool inGame) {
    ingame = inGame;
    if (isOpen()) ShowPairs();
}

UIWindow* StatsPopUp::Open() {
    // A second Open while the window is up must not run the rest, which would set the pending
    // count back to zero under the player's hands.
    if (isOpen()) return this;
    PlaySound("popup");
    allCountVal = 0;
    freePoints = Op::CurrentCharacter().FreePoints;
    DrawFreePoints();
    // Each pair is told its position in the list. This comes before Refresh, which sums the pairs'
    // counts and adds them to the characteristics.
    for (size_t i = 0; i < plusMinusButtons.size(); ++i)
        if (PlusMinusButtons* pair = plusMinusButtons[i].get()) pair->Prepare(static_cast<int>(i));
    UIWindow* opened = UIWindow::Open();
    Refresh();
    if (engine::UILabel* label = expFieldLabel.get()) label->SetText(Op::getCExp);
    return opened;
}

UIWindow* StatsPopUp::Close() {
    // Drops the pending points in both places that count them, the total and the pairs. The two
    // copies of the characteristics keep their old content, which does no harm because the next
    // Open rebuilds them in Refresh.
    allCountVal = 0;
    for (auto& pair : plusMinusButtons)
        if (pair) pair->ClearMinus();
    return UIWindow::Close();
}

void StatsPopUp::SClose() {
    Close();
}

void StatsPopUp::AddListeners() {
    Op::CharacterCalcr().StatsUpdated.Subscribe(engine::Bind(this, &StatsPopUp::Refresh));
    // Remembers which component was subscribed to, as the current one can be another or none by
    // the time RemoveListeners runs. The window does not own it.
    statuses_ = PlayerStatsLink::Statuses();
    if (statuses_) statuses_->TickStatusShift.Subscribe(engine::Bind(this, &StatsPopUp::Refresh));
    for (auto& pair : plusMinusButtons)
        if (pair) pair->Changed.Subscribe(engine::Bind(this, &StatsPopUp::StatChanged));
    for (auto& bar : tickElemSliders)
        if (bar) bar->Subscribe();
}

// Mirrors AddListeners: each Unsubscribe names the same object and method as its Subscribe, so a
// listener added there needs its counterpart here. The statuses pointer is compared with the
// current one before it is used.
void StatsPopUp::RemoveListeners() {
    Op::CharacterCalcr().StatsUpdated.Unsubscribe(engine::Bind(this, &StatsPopUp::Refresh));
    // A character that has gone took its statuses and their event with it.
    if (statuses_ && statuses_ == PlayerStatsLink::Statuses())
        statuses_->TickStatusShift.Unsubscribe(engine::Bind(this, &StatsPopUp::Refresh));
    statuses_ = nullptr;
    for (auto& pair : plusMinusButtons)
        if (pair) pair->Changed.Unsubscribe(engine::Bind(this, &StatsPopUp::StatChanged));
    for (auto& bar : tickElemSliders)
        if (bar) bar->UnSubscribe();
}

int StatsPopUp::Pending() const {
    int pending = 0;
    for (const auto& pair : plusMinusButtons)
        if (pair) pending += pair->countOfPluses();
    return pending;
}

// Recomputes everything from the character instead of adjusting the old numbers, so it can run at
// any time and repeatedly. With 5 free points on the character and pairs holding 2 and 1, pending
// is 3 and freePoints becomes 2. If the character then has only 2 points, 3 exceeds 2, the pairs
// are cleared and freePoints is 2 with nothing pending.
void StatsPopUp::Refresh() {
    clearedCharCharacteristics = Op::GetClearedCharacteristics();
    charCharacteristics = Op::GetCharacteristics();
    const int own = Op::CurrentCharacter().FreePoints;
    int pending = Pending();
    if (pending > own) {
        // Spent elsewhere meanwhile: what the window held can no longer be paid.
        for (auto& pair : plusMinusButtons)
            if (pair) pair->ClearMinus();
        pending = 0;
    }
    for (const auto& pair : plusMinusButtons) {
        if (!pair || pair->countOfPluses() == 0) continue;
        // Both copies were just read without the pending points, so each pair's count goes on
        // exactly once. Adding to only one would make the labels and the values sent by
        // ApplyLevelTrade disagree.
        clearedCharCharacteristics.AddParams(pair->indexStat(), pair->countOfPluses());
        charCharacteristics.AddParams(pair->indexStat(), pair->countOfPluses());
    }
    allCountVal = pending;
    freePoints = own - pending;
    if (engine::UILabel* label = uiNickNameLabel.get()) label->SetText(Op::CurrentCharacter().Name);
    if (engine::UILabel* label = expFieldLabel.get()) label->SetText(Op::getCExp);
    if (SimpleTextButton* apply = applyButton.get()) {
        // Also brings the button back from the "Applying characteristics ..." state that
        // ApplyLevelTrade leaves it in.
        apply->SetEnable(allCountVal > 0);
        apply->SetText("Confirm");
        apply->CantPress(false);
    }
    ShowPairs();
    DrawFreePoints();
    DrawParams();
}

void StatsPopUp::ShowPairs() {
    const bool canSpend = freePoints > 0 && !ingame;
    for (auto& p : plusMinusButtons) {
        PlusMinusButtons* pair = p.get();
        if (!pair) continue;
        if (canSpend)
            pair->CanFull();
        else
            pair->CantPlus();
        // Comes after CanFull or CantPlus so that this setting of the minus is the last one: a
        // pair without pending points has nothing to give back, even while its plus is on.
        if (pair->countOfPluses() == 0 && pair->minusButton) pair->minusButton->SetEnable(false);
    }
}

void StatsPopUp::DrawFreePoints() {
    if (engine::UILabel* label = freePointsLabel.get()) label->SetText(Number(freePoints));
}

void StatsPopUp::DrawParams() {
    if (engine::UILabel* label = uiLevelLabel.get())
        label->SetText(Number(clearedCharCharacteristics.Level));
    for (size_t i = 0; i < uilabelCharacteristics.size(); ++i)
        if (engine::UILabel* label = uilabelCharacteristics[i].get()) {
            const auto& raw = charCharacteristics.characterParameters;
            label->SetText(Number(i < raw.size() ? raw[i] : 0));
        }
    const CharacterCalculator& calc = Op::CharacterCalcr();
    const auto p = [&](int i) { return charCharacteristics.GetParameterValue(i); };
    // Table result plus the calculator's additive part, in the order of tickElemSliders; stamina
    // has no additive part. The values come from charCharacteristics, so pending points already
    // move the maxima.
    const int maxima[kBars] = {
        ResultOf(Characteristic::Health, p(Characteristic::Health)) + calc.additiveHp,
        ResultOf(Characteristic::Magic, p(Characteristic::Mana)) + calc.additiveMp,
        ResultOf(Characteristic::Stamina, p(Characteristic::Stamina))};
    for (size_t i = 0; i < tickElemSliders.size() && i < kBars; ++i)
        if (TickValueSliderWithMaxMinText* bar = tickElemSliders[i].get()) {
            bar->SetMax(maxima[i]);
            // Draws the value the bar last received again, now against the new maximum.
            bar->ReDraw(bar->recievedValue());
        }
    std::array<int, 2> attack{};
    const CharInfo& character = Op::CurrentCharacter();
    const int hand = character.CWSlot;
    // Three things can be missing: the current slot may be no weapon slot, the slot may be empty,
    // or the item may have no definition. Each leads to the base attack rate below. IsWeapon is
    // asked before the slot number is used as an index.
    const std::optional<ItemContainer>* weapon =
        EquipSlot::IsWeapon(hand) ? &character.Equiped[static_cast<size_t>(hand)] : nullptr;
    if (weapon && *weapon && (*weapon)->MetaItem) {
        const MetaItemObject& def = *(*weapon)->MetaItem;
        attack =
            calc.CalculateAttackRateFromWeapon(charCharacteristics, def.GetStats((*weapon)->State),
                                               def.EnchantType != EnchantType::MagicWeapon);
    } else {
        attack = CharacterCalculator::GetBaseAttackRate(charCharacteristics);
    }
    const StatusComponent* statuses = PlayerStatsLink::Statuses();
    // Order of uilabelRates. Without a status component the plain values are shown. Balance takes
    // the calculator's value and swaps its own Balance characteristic for the one in the preview:
    // with a value of 30, an own Balance of 10 and 12 in the cleared copy, the label shows 30 + 12
    // - 10 = 32.
    const int rates[kRates] = {
        statuses ? statuses->CollectPAR(attack[0]) : attack[0],
        statuses ? statuses->CollectMAR(attack[1]) : attack[1],
        statuses ? statuses->CollectPD(calc.GetPD()) : calc.GetPD(),
        statuses ? statuses->CollectMD(calc.GetMD()) : calc.GetMD(),
        calc.GetBalanceValue() +
            clearedCharCharacteristics.GetParameterValue(Characteristic::Balance) -
            calc.Characteristics.GetParameterValue(Characteristic::Balance)};
    for (size_t i = 0; i < uilabelRates.size() && i < kRates; ++i)
        if (engine::UILabel* label = uilabelRates[i].get()) label->SetText(Number(rates[i]));
}

// Takes the change, not the new count: val 1 with 3 free points leaves 2 free and one more
// pending, and val -1 reverses it. The sum of freePoints and allCountVal stays the same. The
// numbers are changed before the drawing calls, so spending the last point turns every plus off at
// once.
void StatsPopUp::StatChanged(int index, int val) {
    allCountVal += val;
    freePoints -= val;
    clearedCharCharacteristics.AddParams(index, val);
    charCharacteristics.AddParams(index, val);
    if (SimpleTextButton* apply = applyButton.get()) {
        apply->SetEnable(allCountVal > 0);
        apply->SetText("Confirm");
        apply->CantPress(false);
    }
    DrawParams();
    ShowPairs();
    DrawFreePoints();
}

void StatsPopUp::ApplyLevelTrade() {
    if (allCountVal <= 0) return;
    if (SimpleTextButton* apply = applyButton.get()) {
        apply->SetText("Applying characteristics ...");
        apply->CantPress(true);
    }
    // The pairs are emptied before SetNewStats because the cleared copy already contains their
    // points. If a Refresh ran during that call with the pairs still full, it would add the same
    // points again.
    for (auto& pair : plusMinusButtons)
        if (pair) pair->ClearMinus();
    allCountVal = 0;
    Op::SetNewStats(clearedCharCharacteristics, freePoints);
    // Takes the character's own count after the call instead of trusting the window's.
    freePoints = Op::CurrentCharacter().FreePoints;
    DrawFreePoints();
    ShowPairs();
}

void StatsPopUp::LateUpdate() {
    for (auto& bar : tickElemSliders)
        if (bar) bar->LUpdate();
}

}  // namespace tharnvale
