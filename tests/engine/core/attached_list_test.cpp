// The list systems keep of attached components: attach order through detaching, attaching
// again and closing the holes; items destroyed while attached; a new item at a destroyed
// one's address.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/attached_list.h"
#include "engine/core/engine.h"

namespace engine::testing {
namespace {

std::string Names(const AttachedList<SceneObject>& list) {
    std::string out;
    list.ForEach([&](SceneObject& o) { out += o.name(); });
    return out;
}

TEST(AttachedList, KeepsAttachOrderThroughDetachingAttachingAgainAndTidying) {
    Engine engine;
    std::vector<SceneObject*> o;
    for (const char* name : {"a", "b", "c", "d", "e"}) o.push_back(&engine.CreateObject(name));
    AttachedList<SceneObject> list;
    for (SceneObject* x : o) list.Attach(*x);
    list.Attach(*o[1]);  // twice: still once
    EXPECT_EQ(Names(list), "abcde");
    list.Detach(*o[1]);
    list.Detach(*o[1]);  // not attached: nothing
    list.Detach(*o[3]);
    EXPECT_EQ(Names(list), "ace");
    list.Attach(*o[1]);
    EXPECT_EQ(Names(list), "aceb");
    list.Tidy();  // two holes in six: closed
    EXPECT_EQ(Names(list), "aceb");
    list.Detach(*o[2]);
    list.Tidy();
    list.Attach(*o[3]);
    EXPECT_EQ(Names(list), "aebd");
    for (SceneObject* x : o) list.Detach(*x);
    list.Tidy();
    EXPECT_EQ(Names(list), "");
    list.Attach(*o[4]);
    EXPECT_EQ(Names(list), "e");
}

TEST(AttachedList, PassesOverDestroyedItemsAndTakesANewOneAtTheSameAddress) {
    Engine engine;
    AttachedList<SceneObject> list;
    SceneObject& a = engine.CreateObject("a");
    SceneObject& b = engine.CreateObject("b");
    list.Attach(a);
    list.Attach(b);
    engine.DestroyImmediate(&a);
    engine.Frame(0.02f);  // memory released
    EXPECT_EQ(Names(list), "b");
    // Whatever is made next, perhaps where the destroyed one lay, attaches afresh.
    for (int i = 0; i < 8; ++i) {
        SceneObject& n = engine.CreateObject("n");
        list.Attach(n);
    }
    EXPECT_EQ(Names(list), "bnnnnnnnn");
    list.Detach(b);
    list.Tidy();
    EXPECT_EQ(Names(list), "nnnnnnnn");
}

// Pooled effects come and go by the hundred: after tidies that keep the detached entries
// and ones that drop them, every item attaches again once, at the end, and detaches cleanly.
TEST(AttachedList, ManyItemsComingBackAfterTidiesAttachOnceInOrder) {
    Engine engine;
    std::vector<SceneObject*> o;
    for (int i = 0; i < 200; ++i) o.push_back(&engine.CreateObject(std::string(1, 'a' + i % 26)));
    AttachedList<SceneObject> list;
    std::string expected;
    for (int round = 0; round < 3; ++round) {
        for (SceneObject* x : o) list.Attach(*x);
        // The first 150 leave (tidied with most entries marked) and come back.
        for (size_t i = 0; i < 150; ++i) list.Detach(*o[i]);
        list.Detach(*o[0]);  // twice: nothing more
        list.Tidy();
        for (size_t i = 0; i < 150; ++i) list.Attach(*o[i]);
        for (SceneObject* x : o) list.Attach(*x);  // all attached already
        expected.clear();
        for (size_t i = 150; i < 200; ++i) expected += o[i]->name();
        for (size_t i = 0; i < 150; ++i) expected += o[i]->name();
        EXPECT_EQ(Names(list), expected) << "round " << round;
        for (SceneObject* x : o) list.Detach(*x);
        list.Tidy();
        EXPECT_EQ(Names(list), "") << "round " << round;
    }
}

}  // namespace
}  // namespace engine::testing
