/*
 * Covers the screen with a picture and takes the input while it is up. Awake builds the panel, the
 * picture and the collider and leaves the panel and collider off; ShowSplash turns them on and
 * HideCurrent turns them off again. ShowIntro runs a coroutine that shows two pictures in turn,
 * with intro_ as the handle by which a restart or a hide can stop it.
 */
#include "game/ui/windows/splash_screen.h"

#include "engine/audio/audio_source.h"
#include "engine/core/component_registry.h"
#include "engine/core/engine.h"
#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/ui/ui_root.h"
#include "engine/ui/ui_texture_sizes.h"
#include "game/app/sound/audio_manager.h"
#include "game/ui/ui_object_configurator.h"

namespace tharnvale {

void SplashScreen::Awake() {
    engine::Engine& engine = gameObject().engine();
    const int layer = engine.layers().NameToLayer("UI");
    // A negative number means that no layer has this name; the objects then keep the layer they
    // have.
    if (layer >= 0) gameObject().SetLayer(layer);
    UIObjectConfigurator::ConfigureUIRoot(*gameObject().GetOrAddComponent<engine::UIRoot>());
    engine::SceneObject& shown = engine.CreateObject("SplashPicture");
    shown.transform().SetParent(&transform(), false);
    if (layer >= 0) shown.SetLayer(layer);
    _showSprite = shown.AddComponent<engine::UITexture>();
    _splashViewer = gameObject().GetOrAddComponent<engine::UIPanel>();
    _splashViewer->SetDepth(kDepth);
    _splashViewer->SetEnabled(false);
    transform().SetPosition({0.0f, 999.0f, 0.0f});
    screenLocker = gameObject().GetOrAddComponent<engine::UICollider>();
    screenLocker->SetSize({1920.0f, 3000.0f});
    screenLocker->SetEnabled(false);
}

void SplashScreen::ShowSplash(const std::string& name) {
    const std::string texture = "SplashScreens/" + name;
    // Checked before anything is touched, so an unknown name leaves the screen as it was, with an
    // earlier picture still up.
    if (!gameObject().engine().System<engine::UITextureSizes>().Find(texture)) {
        engine::Log::Error("SplashScreen: the game has no picture '" + texture + "'");
        return;
    }
    if (engine::UIPanel* panel = _splashViewer.get()) panel->SetEnabled(true);
    if (engine::UITexture* picture = _showSprite.get()) {
        picture->SetTexture(texture);
        picture->MakePixelPerfect();
    }
    if (engine::UICollider* locker = screenLocker.get()) locker->SetEnabled(true);
}

void SplashScreen::HideCurrent() {
    // Without this stop, a hidden intro would go on and bring up its second picture.
    if (intro_.IsRunning()) StopRoutine(intro_);
    intro_ = {};
    if (engine::UICollider* locker = screenLocker.get()) locker->SetEnabled(false);
    if (engine::UITexture* picture = _showSprite.get()) picture->SetTexture({});
    if (engine::UIPanel* panel = _splashViewer.get()) panel->SetEnabled(false);
}

bool SplashScreen::blocking() const {
    const engine::UICollider* locker = screenLocker.get();
    // Asks the collider itself, so the answer is false before Awake has made it and after it is
    // gone.
    return locker && locker->takesHits();
}

void SplashScreen::ShowIntro() {
    // Only one intro may run, or two would change the same picture and tint.
    if (intro_.IsRunning()) StopRoutine(intro_);
    intro_ = StartRoutine(Intro());
}

engine::Routine SplashScreen::Intro() {
    float t = kIntroFirstSeconds;
    ShowSplash("QuorvexUI");
    engine::AudioSource* source = gameObject().AddComponent<engine::AudioSource>();
    Singleton<AudioManager>::Current().PlaySound(*source, "quorvex");
    engine::Color tint = engine::Color::white();
    while (t > 0.0f) {
        // Mid-grey at the start, white at the end.
        tint = engine::Color::Lerp(engine::Color::white(), engine::Color::black(),
                                   t / kIntroFirstSeconds * 0.5f);
        if (engine::UITexture* picture = _showSprite.get()) picture->SetColor(tint);
        // Counts down by frame time, so the length in seconds does not depend on the frame rate.
        t -= engine::Time::deltaTime();
        co_await engine::NextFrame();
    }
    ShowSplash("IlmoUI");
    t = kIntroSecondSeconds;
    while (t > 0.0f) {
        t -= engine::Time::deltaTime();
        co_await engine::NextFrame();
    }
    // Cleared first so that HideCurrent finds no running routine and does not stop this one from
    // inside itself.
    intro_ = {};
    HideCurrent();
}

ENGINE_COMPONENT(SplashScreen);

}  // namespace tharnvale
