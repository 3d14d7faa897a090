// Handles to objects made one after another: each reads empty exactly when its own target
// has died, whichever of its neighbours died before it, and stays safe to read after all
// of them are gone.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "engine/core/object.h"

namespace engine {
namespace {

struct Thing : EngineObject {
    int value = 0;
};

TEST(RefTest, EachHandleFollowsItsOwnTargetAmongManyMadeInARow) {
    // More objects than share one allocation of flags, so that neighbours in the same
    // block and across blocks both die around a survivor.
    constexpr int kCount = 300;
    struct Case {
        const char* name;
        std::function<bool(int)> dies;
    };
    const Case cases[] = {
        {"every other", [](int i) { return i % 2 == 0; }},
        {"every third", [](int i) { return i % 3 == 1; }},
        {"the first hundred", [](int i) { return i < 100; }},
        {"only the last", [](int i) { return i == kCount - 1; }},
        {"none", [](int) { return false; }},
        {"all", [](int) { return true; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::unique_ptr<Thing>> things;
        std::vector<Ref<Thing>> refs;
        std::set<const LifeFlag*> flags;
        for (int i = 0; i < kCount; ++i) {
            things.push_back(std::make_unique<Thing>());
            things.back()->value = i;
            refs.emplace_back(things.back().get());
            flags.insert(things.back()->life().get());
        }
        // One flag each: two objects sharing one would die together.
        EXPECT_EQ(flags.size(), static_cast<size_t>(kCount));
        for (int i = 0; i < kCount; ++i)
            if (c.dies(i)) things[i].reset();
        for (int i = 0; i < kCount; ++i) {
            if (c.dies(i)) {
                EXPECT_EQ(refs[i].get(), nullptr) << i;
                EXPECT_FALSE(refs[i]) << i;
            } else {
                ASSERT_EQ(refs[i].get(), things[i].get()) << i;
                EXPECT_TRUE(things[i]->IsAlive()) << i;
                EXPECT_EQ(refs[i]->value, i);
            }
        }
        // The handles outlive every object made with them and still read empty.
        things.clear();
        for (int i = 0; i < kCount; ++i) EXPECT_EQ(refs[i].get(), nullptr) << i;
        // So does a copy made from a handle whose target is long gone.
        const Ref<Thing> copy = refs[kCount / 2];
        refs.clear();
        EXPECT_EQ(copy.get(), nullptr);
    }
}

}  // namespace
}  // namespace engine
