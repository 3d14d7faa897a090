#pragma once
// A picture cut from an atlas, by atlas and sprite name; an empty name draws nothing.
// `fillAmount` shows only that fraction of it (bars, cooldown rings).

#include <string>

#include "engine/ui/ui_widget.h"

namespace engine {

class UISprite : public UIWidget {
public:
    const std::string& atlas() const { return atlas_; }
    void SetAtlas(std::string atlas) { atlas_ = std::move(atlas); }
    const std::string& spriteName() const { return spriteName_; }
    void SetSpriteName(std::string name) { spriteName_ = std::move(name); }
    float fillAmount() const { return fillAmount_; }
    void SetFillAmount(float amount) { fillAmount_ = Mathf::Clamp01(amount); }

    void VisitFields(FieldVisitor& v) override;

private:
    std::string atlas_;
    std::string spriteName_;
    float fillAmount_ = 1.0f;
};

}  // namespace engine
