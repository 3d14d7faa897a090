/*
 * Places colliders around a standing camera rig and follows them from the candidate list to the
 * lock and back to its loss. A physics step reports colliders in the wedge to the targets handler,
 * TryTargetLock picks from the handler's list, and later steps drop a lock whose target has gone
 * or stayed hidden too long. A new candidate therefore needs a step before a lock is tried.
 * OnLockTarget writes each change to a shared list of names, with "none" for a lost lock.
 */
#include <algorithm>

#include "camera_fixture.h"
#include "game/camera_input/input_wrapper.h"

namespace tharnvale::testing {
namespace {

using engine::Vector3;

// The rig stands at (0, 1.65, 0) looking along +z (the body 3.5 ahead of it); positions
// below are given from the rig.
class LockOn : public CameraFixture {
protected:
    LockOn() {
        Follow();
        camera->OnLockTarget +=
            [this](engine::SceneObject* t) { locks.push_back(t ? t->name() : "none"); };
        Steps(1);
        // Discards whatever the setup announced, so a test's list starts with its own events.
        locks.clear();
    }
    static Vector3 FromRig(Vector3 v) { return v + Vector3(0, 1.65f, 0); }
    bool Listed(const engine::SceneObject& o) {
        // The list is held in a local so that both iterators come from the same container; the
        // match is by address, not by name.
        const auto c = camera->possibleTargetsHandler().candidates();
        return std::find(c.begin(), c.end(), &o) != c.end();
    }
    std::vector<std::string> locks;
};

TEST_F(LockOn, TheWedgeListsTheLockCollidersInsideIt) {
    struct Case {
        const char* name;
        Vector3 at;
        int layer;
        bool listed;
    };
    // Two cases bracket the far face: depth 18 is listed and depth 22 is not. The last two stand
    // straight ahead at depth 12, where nothing but the layer keeps them out.
    const Case cases[] = {
        {"Ahead", {0, 0, 10}, CameraProccesor::kLockColliderLayer, true},
        {"FarCorner", {10, 5, 18}, CameraProccesor::kLockColliderLayer, true},
        {"Behind", {0, 0, -2}, CameraProccesor::kLockColliderLayer, false},
        {"BeyondTheFarFace", {0, 0, 22}, CameraProccesor::kLockColliderLayer, false},
        {"OffToTheSide", {16, 0, 10}, CameraProccesor::kLockColliderLayer, false},
        {"Below", {0, -4, 10}, CameraProccesor::kLockColliderLayer, false},
        {"OtherLayer", {0, 0, 12}, 0, false},
        {"LevelLayer", {0, 0, 12}, 17, false},
    };
    std::vector<engine::SceneObject*> made;
    for (const Case& c : cases) made.push_back(&Candidate(c.name, FromRig(c.at), c.layer));
    Steps(2);
    for (size_t i = 0; i < made.size(); ++i)
        EXPECT_EQ(Listed(*made[i]), cases[i].listed) << cases[i].name;
}

TEST_F(LockOn, TheGateNeedsOneVisibleCandidateButTheNearestIsChosen) {
    engine::SceneObject& hidden = Candidate("Hidden", FromRig({0, 0, 6}));
    Wall(FromRig({0, 0, 5}), {1, 1, 0.2f}, 17);
    // Seen from the rig, the line to this one crosses the wall's depth of 5 at x = 4 x 5 / 12,
    // about 1.67, well clear of the wall centred on x = 0.
    engine::SceneObject& visible = Candidate("Visible", FromRig({4, 0, 12}));
    Steps(1);
    ASSERT_TRUE(Listed(hidden) && Listed(visible));
    camera->TryTargetLock();
    // Hidden is 6 away and Visible about 12.6. Visibility of one candidate opens the gate but
    // plays no part in which one is picked.
    EXPECT_EQ(locks, (std::vector<std::string>{"Hidden"}));
    EXPECT_EQ(camera->stateName(), "CameraLockState");
    Steps(1);  // a fresh handler holds no allowance: the hidden target drops at once
    EXPECT_EQ(locks.back(), "none");
    EXPECT_EQ(camera->stateName(), "CameraFreeState");
    EXPECT_FALSE(camera->targetLocked());
}

TEST_F(LockOn, OnlyHiddenCandidatesGiveNoLockAndNoEvent) {
    Candidate("Hidden", FromRig({0, 0, 6}));
    // Layer 19 blocks sight here just as layer 17 does in the tests around it.
    Wall(FromRig({0, 0, 5}), {1, 1, 0.2f}, 19);
    Steps(1);
    camera->TryTargetLock();
    EXPECT_TRUE(locks.empty());
    EXPECT_FALSE(camera->targetLocked());
}

TEST_F(LockOn, AHiddenTargetStaysLockedForFiveSecondsOfSteps) {
    engine::SceneObject& target = Candidate("Target", FromRig({0, 0, 8}));
    Steps(1);
    camera->TryTargetLock();
    Steps(1);  // in sight: the allowance is filled
    ASSERT_TRUE(camera->targetLocked());
    Wall(FromRig({0, 0, 6}), {1, 1, 0.2f}, 17);
    int hiddenSteps = 0;
    // The limit turns a lock that never drops into a wrong count instead of an endless loop.
    while (camera->targetLocked() && hiddenSteps < 400) {
        Steps(1);
        ++hiddenSteps;
    }
    // Five seconds at 0.02 s a step are 250 steps, and the lock goes on the step after them.
    EXPECT_EQ(hiddenSteps, 251);
    EXPECT_EQ(camera->lockTarget(), nullptr);
    EXPECT_TRUE(Listed(target)) << "still a candidate, only no longer locked";
}

TEST_F(LockOn, TheToggleUnlocksWhateverTheCandidates) {
    Candidate("Target", FromRig({0, 0, 8}));
    Steps(1);
    InputWrapper& input = Singleton<InputWrapper>::Current();
    // Binds the camera as the game's lock callback, so the toggle is tested through the hub rather
    // than by a direct call.
    input.LockTarget = engine::Bind(camera, &CameraProccesor::TryTargetLock);
    input.ELockTarget();
    EXPECT_TRUE(camera->targetLocked());
    EXPECT_EQ(camera->lockTarget()->name(), "Target");
    // The target is still listed and in sight, so a second request has to release the lock and not
    // choose again.
    input.ELockTarget();
    EXPECT_FALSE(camera->targetLocked());
    EXPECT_EQ(locks, (std::vector<std::string>{"Target", "none"}));
}

TEST_F(LockOn, AnEntryTwiceIsListedTwiceAndOneExitStrikesOne) {
    // At depth 40 physics reports no entry of its own, so the counts below come from the calls
    // made by hand.
    engine::SceneObject& o = Candidate("Twice", FromRig({0, 0, 40}));  // outside the wedge
    auto* collider = o.GetComponent<engine::SphereCollider>();
    PossibleTargetsHandler& handler = camera->possibleTargetsHandler();
    handler.OnEnter(*collider);
    handler.OnEnter(*collider);
    EXPECT_EQ(handler.GetCountPossibleTarget(), 2);
    handler.OnExit(*collider);
    EXPECT_EQ(handler.GetCountPossibleTarget(), 1);
    handler.RemovePotetialTarget(&o);
    EXPECT_EQ(handler.GetCountPossibleTarget(), 0);
    handler.RemovePotetialTarget(&o);  // not listed: nothing happens
    o.SetActive(false);
    handler.OnEnter(*collider);
    EXPECT_EQ(handler.GetCountPossibleTarget(), 0) << "inactive on entry: never listed";
}

TEST_F(LockOn, ACandidateThatLeavesTheWorldWithoutAnExitIsStruckAndItsLockDropped) {
    struct Case {
        const char* name;
        void (*leave)(engine::Engine&, engine::SceneObject&);
    };
    const Case cases[] = {
        {"pooled", [](engine::Engine&, engine::SceneObject& o) { o.SetActive(false); }},
        {"switched off",
         [](engine::Engine&, engine::SceneObject& o) {
             o.GetComponent<engine::SphereCollider>()->SetEnabled(false);
         }},
        {"destroyed", [](engine::Engine& e, engine::SceneObject& o) { e.DestroyImmediate(&o); }},
    };
    for (const Case& c : cases) {
        engine::SceneObject& target = Candidate(c.name, FromRig({0, 0, 8}));
        Steps(1);
        camera->TryTargetLock();
        ASSERT_TRUE(camera->targetLocked()) << c.name;
        // Drops the event of the lock itself, leaving just the "none" that the loss must add.
        locks.clear();
        c.leave(engine, target);
        Steps(1);
        EXPECT_EQ(camera->possibleTargetsHandler().GetCountPossibleTarget(), 0) << c.name;
        EXPECT_FALSE(camera->targetLocked()) << c.name;
        EXPECT_EQ(locks, (std::vector<std::string>{"none"})) << c.name;
        // The third case has already destroyed its object, so the reference is dead there. The
        // other two still exist and must go before the next case places its target on the same
        // spot.
        if (c.leave != cases[2].leave) engine.DestroyImmediate(&target);
        Steps(1);
    }
}

TEST_F(LockOn, ALockedTargetStruckFromTheListIsDroppedAtTheNextStep) {
    engine::SceneObject& target = Candidate("Target", FromRig({0, 0, 8}));
    Steps(1);
    camera->TryTargetLock();
    camera->RemovePotetialTarget(&target);
    // Striking a target from the list does not touch the lock; the next step finds the locked
    // target unlisted and lets go.
    EXPECT_TRUE(camera->targetLocked());
    Steps(1);
    EXPECT_FALSE(camera->targetLocked());
    EXPECT_EQ(camera->stateName(), "CameraFreeState");
}

TEST_F(LockOn, ANewFollowTargetEmptiesTheListAndEndsTheLock) {
    Candidate("Target", FromRig({0, 0, 8}));
    Steps(1);
    camera->TryTargetLock();
    ASSERT_TRUE(camera->targetLocked());
    camera->SetTargetForFollow(&body->transform(), true);
    // No step follows the call, so both the list and the lock must be cleared inside it.
    EXPECT_FALSE(camera->targetLocked());
    EXPECT_EQ(camera->possibleTargetsHandler().GetCountPossibleTarget(), 0);
    EXPECT_EQ(locks.back(), "none");
}

}  // namespace
}  // namespace tharnvale::testing
