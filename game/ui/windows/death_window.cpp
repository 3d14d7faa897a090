/*
 * Keeps the pieces of the death screen hidden until something asks for them. InitWindow hides the
 * three choice buttons and binds their presses to the ActUse handlers; a ShowButton method stores
 * an action and reveals its button, and ShowRessWindow reveals the row that holds Return and the
 * free resurrection. A press goes through Take, which empties the slot and runs the action. Open
 * starts three fades under the keys hshCode to hshCode + 2, and Close drops the actions and hides
 * the choices again.
 */
#include "game/ui/windows/death_window.h"

#include "engine/core/transform.h"
#include "game/ui/ui_singleton.h"

namespace tharnvale {

std::span<const TemplateCallback<DeathWindow>> DeathWindow::TemplateCallbacks() {
    // The table is static because the returned span still points into it after the call ends. The
    // three choice buttons are absent here, as InitWindow binds them itself.
    static constexpr TemplateCallback<DeathWindow> rows[] = {
        {"CancelRess", &DeathWindow::CancelRess}};
    return rows;
}

void DeathWindow::Show(engine::UIButton* button, bool shown) {
    if (button) button->gameObject().SetActive(shown);
}

void DeathWindow::Show(engine::SceneObject* object, bool shown) {
    if (object) object->SetActive(shown);
}

void DeathWindow::InitWindow() {
    labelsDeath = {Part<engine::UILabel>("Veil/FirstLabel"),
                   Part<engine::UILabel>("Veil/SecondLabel")};
    widgetAlpha = Part<engine::UIWidget>("Veil");
    Sound = Part<engine::AudioSource>("Sound");
    ressWindow = PartObject("ressWindow");
    RessVar = PartObject("RessVar");
    buttonReturn = Part<engine::UIButton>("RessVar/Return");
    buttonRessurectFree = Part<engine::UIButton>("RessVar/RessurectFree");
    buttonRessurect = Part<engine::UIButton>("ressWindow/Ressurect");
    const struct {
        engine::Ref<engine::UIButton>& button;
        void (DeathWindow::*handler)();
    } wiring[] = {{buttonReturn, &DeathWindow::ActUseReturn},
                  {buttonRessurect, &DeathWindow::ActUseRessurect},
                  {buttonRessurectFree, &DeathWindow::ActUseRessurectFree}};
    // A button missing from the template is skipped. The others start hidden, so that a choice
    // appears once its action has been handed in.
    for (const auto& w : wiring) {
        if (engine::UIButton* button = w.button.get()) {
            Show(button, false);
            button->onClick.Subscribe(engine::Bind(this, w.handler));
        }
    }
    if (UISingleton* ui = UISingleton::Current()) hshCode = ui->NewAnimationKey();
    if (engine::UIWidget* veil = widgetAlpha.get()) veil->SetAlpha(0);
    UIWindow::InitWindow();
}

UIWindow* DeathWindow::Open() {
    Show(ressWindow.get(), false);
    if (UISingleton* ui = UISingleton::Current()) {
        // The tweens outlive this call, so they hold references to the widgets and look them up at
        // each step, skipping one that is gone.
        ui->AnimateAlfa(
            [veil = widgetAlpha](float t) {
                if (engine::UIWidget* w = veil.get()) w->SetAlpha(t);
            },
            kFadeSeconds, hshCode);
        const engine::Ref<engine::UILabel> first =
            labelsDeath.size() > 0 ? labelsDeath[0] : nullptr;
        const engine::Ref<engine::UILabel> second =
            labelsDeath.size() > 1 ? labelsDeath[1] : nullptr;
        ui->AnimateAlfa(
            [first](float t) {
                if (engine::UILabel* l = first.get()) {
                    l->SetAlpha(t);
                    l->SetSpacingX(kFirstLabelSpacing * t);
                }
            },
            kFadeSeconds, hshCode + 1);
        // The second label runs the other way: it fades out while its letters spread. At t = 0.5
        // its alpha is 0.5 and its spacing 35, against 0.5 and 20 for the first label.
        ui->AnimateAlfa(
            [second](float t) {
                if (engine::UILabel* l = second.get()) {
                    l->SetAlpha(1 - t);
                    l->SetSpacingX(kSecondLabelSpacing * t);
                }
            },
            kFadeSeconds, hshCode + 2);
        Show(RessVar.get(), false);
        ui->HideAll();
    } else {
        Show(RessVar.get(), false);
    }
    if (engine::AudioSource* sound = Sound.get()) sound->Play();
    return UIWindow::Open();
}

UIWindow* DeathWindow::Close() {
    Show(RessVar.get(), false);
    Show(ressWindow.get(), false);
    actUseReturn_ = nullptr;
    actUseRessurect_ = nullptr;
    actUseRessurectFree_ = nullptr;
    Show(buttonReturn.get(), false);
    Show(buttonRessurect.get(), false);
    Show(buttonRessurectFree.get(), false);
    if (engine::UIWidget* veil = widgetAlpha.get()) veil->SetAlpha(0);
    return UIWindow::Close();
}

void DeathWindow::ShowButtonReturn(engine::Action<> action) {
    actUseReturn_ = std::move(action);
    // The button sits under RessVar, so it stays out of sight until ShowRessWindow shows that row.
    Show(buttonReturn.get(), true);
}

void DeathWindow::ShowButtonRessurectFree(engine::Action<> action) {
    actUseRessurectFree_ = std::move(action);
    Show(buttonRessurectFree.get(), true);
}

void DeathWindow::ShowButtonRessurect(engine::Action<> action) {
    Show(RessVar.get(), false);
    Show(ressWindow.get(), true);
    actUseRessurect_ = std::move(action);
    Show(buttonRessurect.get(), true);
}

void DeathWindow::ShowRessWindow(bool onlyReturn) {
    if (engine::UIButton* button = buttonReturn.get())
        button->transform().SetLocalPosition(onlyReturn ? doublePos : singlePos);
    Show(RessVar.get(), true);
}

void DeathWindow::Take(engine::Action<>& slot) {
    if (!slot) return;
    // Moving into a local keeps the callable alive while it runs, even if the action closes the
    // window and so clears the slots. The explicit null is needed because a moved-from callable
    // need not test as empty; clearing after the call instead would wipe an action stored during
    // it.
    engine::Action<> action = std::move(slot);
    slot = nullptr;
    action();
}

void DeathWindow::ActUseReturn() {
    Take(actUseReturn_);
}

void DeathWindow::ActUseRessurect() {
    Take(actUseRessurect_);
}

void DeathWindow::ActUseRessurectFree() {
    Take(actUseRessurectFree_);
}

void DeathWindow::CancelRess() {
    Show(ressWindow.get(), false);
    // The return choice the offer covered comes back with the action it kept.
    Show(RessVar.get(), true);
}

}  // namespace tharnvale
