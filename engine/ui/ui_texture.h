#pragma once
// A whole picture by texture name (splash screens, previews), tinted by the widget colour.

#include <string>

#include "engine/ui/ui_widget.h"

namespace engine {

class UITexture : public UIWidget {
public:
    const std::string& texture() const { return texture_; }
    void SetTexture(std::string name) { texture_ = std::move(name); }

    // Sizes the widget to the texture's pixels; false (and a warning naming the widget and
    // the texture) when the size is unknown, and the size stays as it was.
    bool MakePixelPerfect();

    void VisitFields(FieldVisitor& v) override;

private:
    std::string texture_;
};

}  // namespace engine
