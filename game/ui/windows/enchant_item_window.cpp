/*
 * Turns a press on the preview button into one paid enchant attempt. TryEnchant remembers the item
 * and starts the EnchantModul bar, which calls Ended through resAction when it is full. Ended pays
 * and hands the item to the operator, and Enchanted rebuilds the list when the outcome is back.
 * The flag chanting covers the running bar and waiting_ covers the storing. The item is followed
 * by its UID, as its place in the list can change between these steps.
 */
#include "game/ui/windows/enchant_item_window.h"

#include "engine/core/component_registry.h"
#include "engine/core/fields.h"
#include "engine/core/log.h"
#include "game/progression/player_entity_operator.h"
#include "game/ui/ui_singleton.h"

namespace tharnvale {

namespace {

using Op = PlayerEntityOperator;

// The character's instance with that UID, in the inventory or the equipment.
std::optional<ItemContainer> HeldItem(const std::string& uid) {
    const CharInfo& character = Op::CurrentCharacter();
    for (const ItemContainer& item : character.Inventory)
        if (item.UID == uid) return item;
    for (const std::optional<ItemContainer>& slot : character.Equiped)
        if (slot && slot->UID == uid) return slot;
    return std::nullopt;
}

}  // namespace

// ---- Bar ----

void EnchantModul::Awake() {
    if (UISingleton* ui = UISingleton::Current()) hashCode = ui->NewAnimationKey();
}

void EnchantModul::StartProgress() {
    UISingleton* ui = UISingleton::Current();
    // With no window manager there is no tween: the bar jumps to full and resAction runs inside
    // this call.
    if (!ui) return DrawProgress(1.0f);
    ui->StopAnimationAlpha(hashCode);
    ui->AnimateAlfa(
        [self = engine::Ref<EnchantModul>(this)](float progress) {
            if (EnchantModul* modul = self.get()) modul->DrawProgress(progress);
        },
        timeShow, hashCode);
}

void EnchantModul::DrawProgress(float progress) {
    if (progressBar) progressBar->Set(progress);
    // Just the exact value 1 counts as full, so a step at 0.99 does not finish the attempt. The
    // action is copied first, so that a handler replacing resAction does not destroy the callable
    // that is running.
    if (progress == 1.0f && resAction) {
        const engine::Action<> done = resAction;
        done();
    }
}

void EnchantModul::CancelEnchant() {
    if (UISingleton* ui = UISingleton::Current()) ui->StopAnimationAlpha(hashCode);
    if (progressBar) progressBar->Set(0.0f);
}

void EnchantModul::VisitFields(engine::FieldVisitor& v) {
    v("progressBar", progressBar);
    v("timeShow", timeShow);
}

ENGINE_COMPONENT(EnchantModul);

// ---- Window ----

std::span<const TemplateCallback<EnchantItemWindow>> EnchantItemWindow::TemplateCallbacks() {
    static constexpr TemplateCallback<EnchantItemWindow> rows[] = {
        {"SClose", &EnchantItemWindow::SClose}};
    return rows;
}

void EnchantItemWindow::InitWindow() {
    enchantProgressModul = Part<EnchantModul>("widgetShowInfo/enchantProgressModul");
    if (EnchantModul* modul = enchantProgressModul.get())
        modul->resAction = engine::Bind(this, &EnchantItemWindow::Ended);
    ItemVendorWindow::InitWindow();
}

void EnchantItemWindow::ResetInfo() {
    SetItemContainers(EnchantableItems(Op::CurrentCharacter()), kTitle, /*priceSort=*/false,
                      /*canAcrhSort=*/true);
}

UIWindow* EnchantItemWindow::Open() {
    ResetInfo();
    return ItemVendorWindow::Open();
}

UIWindow* EnchantItemWindow::Close() {
    // waiting_ is left as it is: an outcome being stored still arrives through Enchanted, and a
    // window reopened before that must keep its button locked.
    chanting = false;
    if (enchantProgressModul) enchantProgressModul->CancelEnchant();
    return ItemVendorWindow::Close();
}

void EnchantItemWindow::ShowItemPreview(MetaItemSlot& slot, bool) {
    SimpleTextButton* action = previewButton.get();
    if (waiting_) {
        // The outcome of the last bar is still being stored: no second attempt can start, and
        // the one pending keeps the item it was made on.
        ItemVendorWindow::ShowItemPreview(slot, true);
        if (action) {
            action->SetText(kPrepare);
            action->CantPress(true);
        }
        return;
    }
    chanting = false;
    if (enchantProgressModul) enchantProgressModul->CancelEnchant();
    const int pieces = Op::CheckConsume(consumeId);
    const int state = slot.ItemContainer ? slot.ItemContainer->State : 0;
    if (action) {
        action->SetText(EnchantButtonText(state, pieces));
        action->CantPress(pieces <= 0);
    }
    ItemVendorWindow::ShowItemPreview(slot, true);
}

void EnchantItemWindow::UseVendorOnItem(int idList) {
    if (waiting_) return;
    // The same button starts and cancels an attempt, so the flag decides what a press means.
    if (chanting)
        Cancel();
    else
        TryEnchant(idList);
    ItemVendorWindow::UseVendorOnItem(idList);
}

void EnchantItemWindow::TryEnchant(int slotIndex) {
    const ItemContainer* item = ItemAt(slotIndex);
    if (!item) return;
    // The attempt is recorded before the bar starts, because StartProgress can reach Ended at
    // once, and Ended ignores a full bar while chanting is false.
    chanting = true;
    cashedChanting = slotIndex;
    chantedUid_ = item->UID;
    if (SimpleTextButton* action = previewButton.get()) action->SetText(kCancel);
    if (enchantProgressModul) enchantProgressModul->StartProgress();
}

void EnchantItemWindow::Cancel() {
    // Lowering the flag is enough to prevent the payment, since Ended returns at once without it.
    chanting = false;
    DrawSelectedItem(cashedChanting);
}

void EnchantItemWindow::Ended() {
    if (!chanting) return;
    // The bar is full: from here the attempt waits for its stored outcome.
    chanting = false;
    if (SimpleTextButton* action = previewButton.get()) {
        action->SetText(kPrepare);
        action->CantPress(true);
    }
    const std::optional<ItemContainer> item = HeldItem(chantedUid_);
    if (!item) {
        engine::Log::Warning("EnchantItemWindow: item " + chantedUid_ +
                             " is no longer held; nothing is paid");
        ResetInfo();
        return;
    }
    // Raised before the payment and the request: should either redraw the preview, the button must
    // be found locked, and an outcome delivered at once must be able to lower the flag for good.
    waiting_ = true;
    Op::PayConsumeItem(consumeId, 1, true);
    engine::Log::Info("EnchantItemWindow: enchanting " + chantedUid_ + " from +" +
                      std::to_string(item->State));
    Op::TryEnchant(*item, engine::Bind(this, &EnchantItemWindow::Enchanted));
}

void EnchantItemWindow::Enchanted(bool) {
    chanting = false;
    // Lowered before the list is rebuilt, so that a preview drawn from here on takes the normal
    // path and unlocks the button if pieces remain.
    waiting_ = false;
    ResetInfo();
    const std::vector<ItemContainer>& items = shownItems();
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].UID == chantedUid_) {
            // The item may have moved: one enchanted at place 5 and now listed at 3 is selected at
            // 3.
            cashedChanting = static_cast<int>(i);
            DrawSelectedItem(cashedChanting);
            break;
        }
    ShowSortedInventory(static_cast<int>(currentItemArchType));
    if (const std::optional<ItemContainer> item = HeldItem(chantedUid_))
        engine::Log::Info("EnchantItemWindow: " + chantedUid_ + " is now +" +
                          std::to_string(item->State));
}

}  // namespace tharnvale
