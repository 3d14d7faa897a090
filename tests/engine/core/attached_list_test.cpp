// The list systems keep of attached components: attach order through detaching, attaching
// again and closing the holes; items destroyed while attached; a new item at a destroyed
// one's address. Each case runs for items found by the list's index (scene objects) and for
// items that keep their own place in it.

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/attached_list.h"
#include "engine/core/engine.h"

namespace engine::testing {
namespace {

class Slotted : public Component {
public:
    AttachedSlot attachedSlot;
};
static_assert(KeepsAttachedSlot<Slotted> && !KeepsAttachedSlot<SceneObject>);

template <class T>
T& Make(Engine& engine, const std::string& name) {
    SceneObject& o = engine.CreateObject(name);
    if constexpr (std::is_same_v<T, SceneObject>)
        return o;
    else
        return *o.AddComponent<T>();
}
SceneObject& ObjectOf(SceneObject& o) {
    return o;
}
SceneObject& ObjectOf(Component& c) {
    return c.gameObject();
}

template <class T>
std::string Names(const AttachedList<T>& list) {
    std::string out;
    list.ForEach([&](T& o) { out += o.name(); });
    return out;
}

template <class T>
class AttachedList : public ::testing::Test {};
using Items = ::testing::Types<SceneObject, Slotted>;
TYPED_TEST_SUITE(AttachedList, Items);

TYPED_TEST(AttachedList, KeepsAttachOrderThroughDetachingAttachingAgainAndTidying) {
    Engine engine;
    std::vector<TypeParam*> o;
    for (const char* name : {"a", "b", "c", "d", "e"}) o.push_back(&Make<TypeParam>(engine, name));
    engine::AttachedList<TypeParam> list;
    for (TypeParam* x : o) list.Attach(*x);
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
    for (TypeParam* x : o) list.Detach(*x);
    list.Tidy();
    EXPECT_EQ(Names(list), "");
    list.Attach(*o[4]);
    EXPECT_EQ(Names(list), "e");
}

TYPED_TEST(AttachedList, PassesOverDestroyedItemsAndTakesANewOneAtTheSameAddress) {
    Engine engine;
    engine::AttachedList<TypeParam> list;
    TypeParam& a = Make<TypeParam>(engine, "a");
    TypeParam& b = Make<TypeParam>(engine, "b");
    list.Attach(a);
    list.Attach(b);
    engine.DestroyImmediate(&ObjectOf(a));
    engine.Frame(0.02f);  // memory released
    EXPECT_EQ(Names(list), "b");
    // Whatever is made next, perhaps where the destroyed one lay, attaches afresh.
    for (int i = 0; i < 8; ++i) {
        TypeParam& n = Make<TypeParam>(engine, "n");
        list.Attach(n);
    }
    EXPECT_EQ(Names(list), "bnnnnnnnn");
    list.Detach(b);
    list.Tidy();
    EXPECT_EQ(Names(list), "nnnnnnnn");
}

// Pooled effects come and go by the hundred: after tidies that keep the detached entries
// and ones that drop them, every item attaches again once, at the end, and detaches cleanly.
TYPED_TEST(AttachedList, ManyItemsComingBackAfterTidiesAttachOnceInOrder) {
    Engine engine;
    std::vector<TypeParam*> o;
    for (int i = 0; i < 200; ++i)
        o.push_back(&Make<TypeParam>(engine, std::string(1, static_cast<char>('a' + i % 26))));
    engine::AttachedList<TypeParam> list;
    std::string expected;
    for (int round = 0; round < 3; ++round) {
        for (TypeParam* x : o) list.Attach(*x);
        // The first 150 leave (tidied with most entries marked) and come back.
        for (size_t i = 0; i < 150; ++i) list.Detach(*o[i]);
        list.Detach(*o[0]);  // twice: nothing more
        list.Tidy();
        for (size_t i = 0; i < 150; ++i) list.Attach(*o[i]);
        for (TypeParam* x : o) list.Attach(*x);  // all attached already
        expected.clear();
        for (size_t i = 150; i < 200; ++i) expected += o[i]->name();
        for (size_t i = 0; i < 150; ++i) expected += o[i]->name();
        EXPECT_EQ(Names(list), expected) << "round " << round;
        for (TypeParam* x : o) list.Detach(*x);
        list.Tidy();
        EXPECT_EQ(Names(list), "") << "round " << round;
    }
}

}  // namespace
}  // namespace engine::testing
