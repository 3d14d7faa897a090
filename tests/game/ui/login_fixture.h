/*
 * Connects the windows under test to an application and sign-in services that do no real work.
 * LinkedUITest installs both before the test body runs. The fakes note what a window asks for and
 * post its callbacks to the engine's main-thread queue, so these run once that queue is processed
 * and not inside the call. The application object lives as long as the test program, so its
 * records are reset for each test, while the services are built anew with the fixture.
 */
#pragma once
// The window manager with an application that records the state requests, and sign-in
// services that answer through the main-thread queue (or hold an answer until released).

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "game/ui/windows/lobby_operations.h"
#include "game/ui/windows/login_services.h"
#include "ui_fixture.h"

namespace tharnvale::testing {

class RecordingApplication final : public IApplication {
public:
    void DeferredInvoke(engine::Action<> action) override {
        engine::Engine::Current().mainThreadQueue().Post(std::move(action));
    }
    void AddNextState(GameStates state, bool force) override {
        requests.emplace_back(state, force);
    }
    void RestartCurrentState() override { ++restarts; }

    std::vector<std::pair<GameStates, bool>> requests;
    int restarts = 0;

    // One static object, because SetProvider is given a plain function that has no test object to
    // refer to. It outlives each test, and its records with it.
    static RecordingApplication& Instance() {
        static RecordingApplication application;
        return application;
    }
    static IApplication& Provider() { return Instance(); }
};

// The calls list holds method names in call order, with the argument included for SetOffline and
// SetGuidAsGuest. The public flags choose the answers and are read when the question is asked, so
// a test has to set them beforehand.
class FakeLoginServices final : public ILoginServices {
public:
    void Init(engine::Action<> ready) override {
        Call("Init");
        if (holdInit)
            heldInit = ready;
        else
            Later(ready);
    }
    void Offline() override { Call("Offline"); }
    void StartWithCheckOfReg(engine::Action<> ready) override {
        Call("StartWithCheckOfReg");
        Later(ready);
    }
    void CheckVersion(engine::Action<bool> accepted) override {
        Call("CheckVersion");
        Later([accepted, v = versionAccepted] { accepted(v); });
    }
    void SetOffline(bool offline) override {
        Call(offline ? "SetOffline(true)" : "SetOffline(false)");
    }
    void CheckCountOfCharacters(engine::Action<int> count) override {
        Call("CheckCountOfCharacters");
        Later([count, n = characters] { count(n); });
    }
    void LoadPlayerLocalData() override { Call("LoadPlayerLocalData"); }
    void SetGuidAsGuest(bool ignoreGen) override {
        Call(ignoreGen ? "SetGuidAsGuest(true)" : "SetGuidAsGuest(false)");
    }
    void ConnectFb(engine::Action<bool> connected, engine::Action<bool> authorised,
                   engine::Action<const UserIcon&> picture, engine::Component&) override {
        Call("ConnectFb");
        // Captures copies because the parameters are gone by the time the queue runs this. The
        // three answers arrive in a fixed order within one queued action.
        Later([=] {
            connected(true);
            authorised(true);
            picture(UserIcon{});
        });
    }
    void ConnectGPC(engine::Action<bool> connected, engine::Action<bool> authorised,
                    engine::Component&) override {
        Call("ConnectGPC");
        Later([=] {
            connected(true);
            authorised(true);
        });
    }
    void FBDropConnect(engine::Component&) override { Call("FBDropConnect"); }
    void GPCDropConnect(engine::Component&) override { Call("GPCDropConnect"); }
    void SocialLogout() override { Call("SocialLogout"); }
    void GPCLogout() override { Call("GPCLogout"); }
    // Shares the conflict flag with CheckCurrentGPCLink, so one setting decides the answer for
    // both links.
    void CheckCurrentFBIDLink(engine::Action<bool> wantResolve) override {
        Call("CheckCurrentFBIDLink");
        Later([wantResolve, r = conflict] { wantResolve(r); });
    }
    void CheckCurrentGPCLink(engine::Action<bool> wantResolve) override {
        Call("CheckCurrentGPCLink");
        Later([wantResolve, r = conflict] { wantResolve(r); });
    }
    void SetFBAsCurrent(engine::Action<> ready) override { Call("SetFBAsCurrent"), Later(ready); }
    void SetGPCAsCurrent(engine::Action<> ready) override { Call("SetGPCAsCurrent"), Later(ready); }
    void FBOverWriteFromGuest(engine::Action<> ready) override {
        Call("FBOverWriteFromGuest"), Later(ready);
    }
    void GPCOverWriteFromGuest(engine::Action<> ready) override {
        Call("GPCOverWriteFromGuest"), Later(ready);
    }

    // Answers an Init made while holdInit was set. Clearing heldInit drops the callback, so that
    // Init is answered once; calling this with nothing held would post an empty action.
    void ReleaseInit() {
        engine::Action<> ready = std::move(heldInit);
        heldInit = nullptr;
        Later(ready);
    }

    std::vector<std::string> calls;
    bool versionAccepted = true;
    int characters = 1;
    bool conflict = false;
    bool holdInit = false;
    engine::Action<> heldInit;

private:
    void Call(std::string what) { calls.push_back(std::move(what)); }
    static void Later(engine::Action<> answer) {
        engine::Engine::Current().mainThreadQueue().Post(std::move(answer));
    }
};

// A window manager test whose windows reach these fakes.
class LinkedUITest : public UIManagerTest {
protected:
    LinkedUITest() {
        IApplication::SetProvider(&RecordingApplication::Provider);
        RecordingApplication::Instance().requests.clear();
        RecordingApplication::Instance().restarts = 0;
        ILoginServices::Set(&services);
    }
    // Clears the lobby operations as well, which derived fixtures such as LobbyTest set.
    ~LinkedUITest() override {
        ILoginServices::Set(nullptr);
        ILobbyOperations::Set(nullptr);
    }
    // Returned by reference so that a test can empty the list between steps.
    std::vector<std::pair<GameStates, bool>>& requests() {
        return RecordingApplication::Instance().requests;
    }

    FakeLoginServices services;
};

}  // namespace tharnvale::testing
