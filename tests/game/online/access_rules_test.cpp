// The game's access rules as a table: who, what, where, and the answer.
#include <gtest/gtest.h>

#include "engine/core/secure_random.h"
#include "engine/db/sqlite_tree_backend.h"
#include "game/online/online_database.h"
#include "game/test_support/temp_profile.h"

namespace tharnvale {
namespace {

using engine::db::DbError;
using engine::db::Path;
using engine::db::TreeWrite;
using nlohmann::json;

constexpr const char* kMe = "11111111-1111-4111-8111-111111111111";
constexpr const char* kYou = "22222222-2222-4222-8222-222222222222";
constexpr const char* kMyChar = "aaaaaaaa-aaaa-4aaa-8aaa-aaaaaaaaaaaa";
constexpr const char* kYourChar = "bbbbbbbb-bbbb-4bbb-8bbb-bbbbbbbbbbbb";

// The parse result is dereferenced unchecked, so the text must be a well-formed path. The empty
// text is one too: a row below uses it to read the root.
Path P(const std::string& text) {
    return *engine::db::ParsePath(text);
}

// Four sessions share one fresh database: two accounts with a character each, one that proved
// nothing, and one that proved only an FB id. Setup has to finish before the table runs, because
// the answers depend on who owns what by then.
TEST(GameAccessRules, ASessionReachesOnlyWhatItProved) {
    testing::TempProfile dir;
    std::string error;
    auto store = OpenGameDatabase(dir.path() / "db.sqlite3", &error);
    ASSERT_TRUE(store) << error;
    const std::string mySecret = engine::SecureRandomHex(32),
                      yourSecret = engine::SecureRandomHex(32);
    const std::string fbSecret = engine::SecureRandomHex(32);
    const auto me = store->OpenSession(), you = store->OpenSession(), anon = store->OpenSession(),
               fb = store->OpenSession();
    // The first proof of an id nobody has claimed is accepted and ties the id to its secret. That
    // is why the same account with another secret is a BadCredential afterwards, and why anon is
    // still without any identity in the table.
    ASSERT_TRUE(store->Prove(me, {"account", kMe, mySecret}).ok());
    ASSERT_TRUE(store->Prove(you, {"account", kYou, yourSecret}).ok());
    ASSERT_TRUE(store->Prove(fb, {"FB", "fbuser", fbSecret}).ok());
    EXPECT_EQ(store->Prove(anon, {"account", kMe, yourSecret}).error, DbError::BadCredential);
    // Each account with one character.
    const std::string a = std::string("AccountsData/");
    // The entry in the account's list and the character's node go in one update, so the node is
    // written together with the entry that makes it this account's own.
    ASSERT_TRUE(store
                    ->Update(me, {{P(a + kMe + "/Protected/" + kMyChar), "Ann"},
                                  {P(std::string("Ch/") + kMyChar),
                                   json{{"Level", "1"}, {"CharacterWrapperData", "look"}}}})
                    .ok());
    ASSERT_TRUE(store
                    ->Update(you, {{P(a + kYou + "/Protected/" + kYourChar), "Bo"},
                                   {P(std::string("Ch/") + kYourChar),
                                    json{{"Level", "2"}, {"CWSlot", "10"}}}})
                    .ok());
    // Proving an account says nothing about an FB id, so this session may not point one at itself.
    ASSERT_TRUE(store->Update(me, {{P("FB/fbuser"), kMe}}).error == DbError::Denied);

    struct Case {
        const char* who;
        const char* op;  // "read", "write", "remove"
        std::string path;
        bool allowed;
    };
    const std::string mine = std::string("Ch/") + kMyChar, yours = std::string("Ch/") + kYourChar;
    // Rows run in order against the same store and see what earlier rows wrote: after the write to
    // the own Level it holds "v" instead of "1". Removing the own character stands last because
    // the rows before it need that character.
    const Case cases[] = {
        {"anon", "read", "vr", true},
        {"me", "write", "vr", false},
        {"me", "read", a + kMe, true},
        {"me", "read", a + kYou, false},
        {"me", "write", a + kYou + "/AbAcc", false},
        {"anon", "read", a + kMe, false},
        {"me", "write", a + kMe + "/AbAcc", true},
        {"me", "read", mine + "/Level", true},
        {"me", "write", mine + "/Level", true},
        {"me", "read", yours + "/Level", false},
        {"me", "read", yours, false},
        {"me", "read", yours + "/CWSlot", true},
        {"me", "read", yours + "/CharacterWrapperData", true},
        {"anon", "read", yours + "/CWSlot", false},
        {"me", "write", yours + "/Level", false},
        {"me", "remove", yours, false},
        // Listing another's character as one's own does not make it one's own.
        {"me", "write", a + kMe + "/Protected/" + kYourChar, false},
        {"me", "write", "Ch/_ReservedSlot/x", false},
        {"me", "read", "Ch", false},
        {"me", "read", "", false},
        {"me", "read", "FB/fbuser", false},
        {"fb", "read", "FB/fbuser", true},
        {"fb", "read", "FB/other", false},
        {"fb", "write", "FB/fbuser", false},  // it owns no account to point at yet
        {"me", "write", "GPC/x", false},
        {"me", "remove", mine, true},
    };
    const std::map<std::string, engine::db::SessionId> sessions{
        {"me", me}, {"you", you}, {"anon", anon}, {"fb", fb}};
    // A session name missing from the map makes at() throw, so a mistyped row cannot slip through.
    for (const Case& c : cases) {
        const auto session = sessions.at(c.who);
        const std::string op = c.op;
        DbError got;
        // An op other than "read" becomes an update, and only "write" carries a value. "remove"
        // sends a null, which deletes the node at that path.
        if (op == "read")
            got = store->Get(session, P(c.path)).status.error;
        else
            got = store->Update(session, {{P(c.path), op == "write" ? json("v") : json()}}).error;
        // A row fixes only whether the request went through. Any error counts as a refusal, and
        // its name is printed so that a wrong kind of failure can be told from a denial.
        EXPECT_EQ(got == DbError::None, c.allowed)
            << c.who << " " << c.op << " " << c.path << " -> " << engine::db::DbErrorName(got);
    }
}

}  // namespace
}  // namespace tharnvale
