#pragma once
// A progress bar the player sets by pointing: pressing on the track, dragging and letting go
// each set the value from where the pointer is along the track (the widget on the slider's
// object, or the foreground), left to right or bottom to top. The thumb, when there is one,
// follows the value. Letting go also raises onDragFinished.

#include <optional>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/ui/ui_event_receiver.h"
#include "engine/ui/ui_progress_bar.h"

namespace engine {

class UISlider : public UIProgressBar, public UIEventReceiver {
public:
    Event<> onDragFinished;

    bool vertical() const { return vertical_; }
    void SetVertical(bool on) { vertical_ = on; }
    UIWidget* track() const;
    SceneObject* thumb() const { return thumb_.get(); }
    void SetThumb(SceneObject* thumb) {
        thumb_ = thumb;
        ShowValue();
    }

    // The value at a screen point; nullopt when the slider has no track or root.
    std::optional<float> ValueAt(const Vector2& screen) const;

    void OnPress(bool pressed) override;
    void OnDrag(Vector2 delta) override;

    void VisitFields(FieldVisitor& v) override;
    void VisitCallbackFields(const Visit& visit) override;

protected:
    void ShowValue() override;

private:
    void SetFromPointer();

    bool vertical_ = false;
    Ref<SceneObject> thumb_;
    std::vector<std::string> onDragFinishedNames_;
};

}  // namespace engine
