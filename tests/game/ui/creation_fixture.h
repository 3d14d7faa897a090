/*
 * Lets tests drive the creation window without a real preview or server behind it. The fixture
 * installs small game data and then registers FakeCreation as the current ICreationOperations, so
 * both are in place before Open shows the window. Changes of appearance land in the fake's look,
 * while body rebuilds, face shapes, class, camera, helmet and creation calls leave a line of text
 * in calls, which a test collects with TakeCalls. Answers that come later are under the test's
 * control: the character count waits in pendingCount, and a refusal goes through the main thread
 * queue.
 */
#pragma once
// The creation screen on the game's templates, over a fake preview: a plain appearance
// record whose setters keep the body's rules (eye, eye-shadow and lip colours keep their
// alpha; a head-object colour needs an object), and small game data: four classes, two male
// presets and one female, four face shapes, hairs and head objects of both genders.

#include <memory>
#include <string>
#include <vector>

#include "game/data/static_info/character_static_info.h"
#include "game/data/storages/game_data.h"
#include "game/ui/creation/creation_operations.h"
#include "game/ui/windows/character_creation_window.h"
#include "login_fixture.h"

namespace tharnvale::testing {

class FakeCreation final : public ICreationOperations {
public:
    // Points at the fake's own record, so a pointer obtained earlier also shows later changes.
    // Clearing hasPreview makes it null, as when there is no preview.
    const CharacterWrapperData* Look() const override { return hasPreview ? &look : nullptr; }
    void SetSkinColor(float v) override { look.SkinColor = v; }
    void SetHair(int id) override { look.HrID = id; }
    void SetHrColor(const engine::Color& c) override { look.HrColor = c; }
    void SetFirstSpecial(int id) override { look.FirstSpecial_ID = id; }
    void SetSecondSpecial(int id) override { look.SecondSpecial_ID = id; }
    void SetFirstSpecialColor(const engine::Color& c) override {
        // An id of -1 means no object, and the colour is then dropped, not kept for later, so the
        // object has to be set before its colour.
        if (look.FirstSpecial_ID != -1) look.FirstSpecialColor = c;
    }
    void SetSecondSpecialColor(const engine::Color& c) override {
        if (look.SecondSpecial_ID != -1) look.SecondSpecialColor = c;
    }
    void SetEyeColor(const engine::Color& c) override { KeepAlpha(look.EyeColor, c); }
    void SetEyeColorSaturate(float a) override { look.EyeColor.a = a; }
    void SetEyeShadowColor(const engine::Color& c) override { KeepAlpha(look.EyeShadowColor, c); }
    void SetEyeShadowColorSaturate(float a) override { look.EyeShadowColor.a = a; }
    void SetLipColor(const engine::Color& c) override { KeepAlpha(look.LipColor, c); }
    void SetLipColorSaturate(float a) override { look.LipColor.a = a; }
    void SetBlendShape(int id, float weight) override {
        // An id outside the list changes nothing but is still recorded below. Presets carry four
        // weights, so ids 0 to 3 take effect.
        if (id >= 0 && static_cast<size_t>(id) < look.BlendShapes.size())
            look.BlendShapes[static_cast<size_t>(id)] = weight;
        // The weight is cut to a whole number in the record only: 49.9 for shape 0 gives "shape 0
        // 49", while look keeps 49.9.
        calls.push_back("shape " + std::to_string(id) + " " + std::to_string(int(weight)));
    }
    // Replaces the whole look, alphas included, just as ResetCharacter does; only the recorded
    // word tells a test which of the two was called.
    void RebuildBody(const CharacterWrapperData& l) override {
        look = l;
        calls.push_back("RebuildBody " + l.Name);
    }
    void ResetCharacter(const CharacterWrapperData& l) override {
        look = l;
        calls.push_back("ResetCharacter " + l.Name);
    }
    void ApplyClassIndex(int index) override {
        calls.push_back("ApplyClassIndex " + std::to_string(index));
    }
    void SetCameraDistance(float d) override {
        // Recorded as SetDistance, with the fraction cut off: 2.75 gives "SetDistance 2".
        calls.push_back("SetDistance " + std::to_string(int(d)));
    }
    void ShowHelmet(bool show) override { calls.push_back(show ? "ShowHelmet" : "HideHelmet"); }
    std::vector<MetaHair> Hairs(int gender) const override {
        std::vector<MetaHair> out;
        for (const MetaHair& h : hairs)
            if (h.Gender == gender) out.push_back(h);
        return out;
    }
    std::vector<MetaSpecialObject> SpecialObjects(int slot, int gender) const override {
        std::vector<MetaSpecialObject> out;
        for (const MetaSpecialObject& o : specials)
            if (o.Slot == slot && o.Gender == gender) out.push_back(o);
        return out;
    }
    // The callback is only kept. The count arrives when the test calls pendingCount, and a second
    // request replaces the first.
    void CheckCountOfCharacters(engine::Action<int> count) override { pendingCount = count; }
    void CreateCharacter(const std::string& name,
                         engine::Action<const std::string&> refused) override {
        calls.push_back("CreateCharacter " + name);
        // An empty refusal means no answer at all. Otherwise the reason is copied into the posted
        // task, so the window hears it when the queue runs, not inside this call, and later
        // changes to refusal do not affect it.
        if (!refusal.empty())
            engine::Engine::Current().mainThreadQueue().Post(
                [refused, why = refusal] { refused(why); });
    }

    CharacterWrapperData look;
    bool hasPreview = true;
    std::vector<std::string> calls;
    engine::Action<int> pendingCount;
    std::string refusal;
    std::vector<MetaHair> hairs = {
        {"Hair", 0, "Crop", 0, 31}, {"Hair", 1, "Braid", 1, 32}, {"Hair", 1, "Loose", 2, 33}};
    std::vector<MetaSpecialObject> specials = {{"Head", 0, "Beard", 0, 34, 0},
                                               {"Head", 1, "Circlet", 1, 35, 1},
                                               {"Head", 0, "Patch", 2, 36, 1}};

private:
    // Takes red, green and blue from c and the alpha from held: (1, 0, 0, 0.4) given (0, 1, 0, 1)
    // becomes (0, 1, 0, 0.4). Alpha changes through the Saturate setters or when the whole look is
    // replaced.
    static void KeepAlpha(engine::Color& held, const engine::Color& c) {
        held = engine::Color(c.r, c.g, c.b, held.a);
    }
};

class CreationTest : public LinkedUITest {
protected:
    CreationTest() {
        // Saved before SetCurrent below replaces it, so that the destructor can put it back.
        previousData = GameData::Current();
        GameData data;
        auto balance = std::make_shared<CharacterBalanceStorage>();
        for (const char* name : {"Knight", "Ranger", "Sorcerer", "Duellist"}) {
            ClassInfo c;
            c.NameOfClass = name;
            balance->ClassInfo.push_back(c);
        }
        auto view = std::make_shared<CharacterViewDataStorage>();
        view->Default_Shapes = {{"Jaw", 50}, {"Cheeks", 30}, {"Nose", 40}, {"Brow", 20}};
        view->MaleCharacterPresets = {Preset("Veteran", 0, 0.55f), Preset("Youth", 0, 0.2f)};
        view->FemaleCharacterPresets = {Preset("Wanderer", 1, 0.35f)};
        view->HumanSkinTexture.Assign(2, 1, {engine::Color::white(), engine::Color::black()});
        data.CharacterBalance = balance;
        data.CharacterViewData = view;
        GameData::SetCurrent(data);
        CharacterStaticInfo::Init(nullptr, view, nullptr);
        creation.look = Preset("Veteran", 0, 0.55f);
        // Only the address is registered, so the fake has to be unregistered before it is
        // destroyed.
        ICreationOperations::Set(&creation);
    }
    ~CreationTest() override {
        // Runs while creation still exists, since members are destroyed after this body.
        ICreationOperations::Set(nullptr);
        // The static info gets an empty view storage here, not its earlier one; only GameData is
        // restored.
        CharacterStaticInfo::Init(nullptr, std::make_shared<CharacterViewDataStorage>(), nullptr);
        GameData::SetCurrent(previousData);
    }
    static CharacterWrapperData Preset(const char* name, int gender, float skin) {
        CharacterWrapperData p;
        p.Name = name;
        p.Gender = gender;
        p.SkinColor = skin;
        // The same values in the same order as Default_Shapes above, from Jaw to Brow.
        p.BlendShapes = {50, 30, 40, 20};
        // Never -1, so a preset look accepts a second object colour from the start.
        p.SecondSpecial_ID = gender == 1 ? 1 : 2;
        return p;
    }
    CharacterCreationWindow* Open() {
        // At searches under this window, so a test has to call Open first.
        window = ui->ShowWindow<CharacterCreationWindow>();
        return window;
    }
    template <class C>
    C* At(const std::string& path) const {
        engine::Transform* t = window->transform().Find(path);
        // A path that does not exist gives null, so a test can also check that something is
        // absent.
        return t ? t->gameObject().GetComponent<C>() : nullptr;
    }
    // A press and a release, with the drag steps between them.
    template <class B>
    static void Press(B& button, std::vector<engine::Vector2> drags = {}) {
        button.OnPress(true);
        for (const engine::Vector2& d : drags) button.OnDrag(d);
        button.OnPress(false);
    }
    std::vector<std::string> TakeCalls() {
        std::vector<std::string> out = std::move(creation.calls);
        // A moved-from vector has no guaranteed content; clearing it makes the next call return
        // only what was recorded since this one.
        creation.calls.clear();
        return out;
    }

    GameData previousData;
    FakeCreation creation;
    CharacterCreationWindow* window = nullptr;
};

}  // namespace tharnvale::testing
