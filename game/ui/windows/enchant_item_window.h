#pragma once
// EnchantItemWindow, the blacksmith's: the inventory and the equipment without consumables
// and materials; one item enchanted per attempt. An attempt runs a timed bar (EnchantModul);
// when it is full one "Metal Piece" is paid and the outcome is decided and stored. Cancel,
// another slot or closing the window during the bar ends the attempt without paying.
//
// States: idle (the button offers "Try to Enchant +N(m Metal Pieces)" or, without pieces,
// reads "You do not have Metal Piece" and is locked) -> bar running ("Cancel") -> waiting
// for the stored outcome ("Prepare Item", locked whatever slot is selected meanwhile) ->
// idle, previewing the item the attempt was made on at its new level. No message tells
// success from failure.

#include <cstdint>
#include <span>
#include <string>

#include "engine/core/action.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/ui_progress_bar.h"
#include "game/ui/windows/item_vendor_window.h"
#include "game/ui/windows/vendor_texts.h"

namespace tharnvale {

// EnchantModul: the bar of one enchant attempt, filled over `timeShow` seconds by a keyed
// tween of the window manager; `resAction` runs when it is full.
class EnchantModul final : public engine::Component {
public:
    int hashCode = 0;
    engine::Ref<engine::UIProgressBar> progressBar;
    engine::Action<> resAction;
    float timeShow = 2.0f;

    void StartProgress();
    void DrawProgress(float progress);
    void CancelEnchant();

    void VisitFields(engine::FieldVisitor& v) override;

protected:
    void Awake() override;
};

class EnchantItemWindow final : public ItemVendorWindow {
public:
    static constexpr UIWindowEnum kWindowEnum = UIWindowEnum::EnchantItemWindow;
    EnchantItemWindow() { WindowEnum = kWindowEnum; }
    static std::span<const TemplateCallback<EnchantItemWindow>> TemplateCallbacks();

    static constexpr const char* kTitle = "Enchant Items";
    static constexpr const char* kCancel = "Cancel";
    static constexpr const char* kPrepare = "Prepare Item";

    int cashedChanting = -1;
    bool chanting = false;
    std::uint32_t consumeId = kMetalPieceId;
    engine::Ref<EnchantModul> enchantProgressModul;

    void InitWindow() override;
    UIWindow* Open() override;
    UIWindow* Close() override;
    void ShowItemPreview(MetaItemSlot& metaItemSlot, bool addictionEnchant) override;
    void UseVendorOnItem(int idList) override;
    void ResetInfo();
    void TryEnchant(int slotIndex);
    void Cancel();
    void Ended();
    void Enchanted(bool chanted);

    // The outcome of a full bar is being stored.
    bool waiting() const { return waiting_; }

private:
    bool waiting_ = false;
    // The item the attempt is made on: its place in the list may change before the outcome.
    std::string chantedUid_;
};

}  // namespace tharnvale
