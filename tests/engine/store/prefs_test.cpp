/*
 * Checks the preference store through its public interface within one process: values and keys
 * come back byte for byte, types stay apart, deletes persist, and unusable files or locations are
 * refused with a clear message. Tests work on a profile path inside the fixture's temporary
 * directory, mostly through handles from OpenStore. Persistence is checked by dropping the handle,
 * opening the same profile again and repeating the reads. The refusal tests call Prefs::Open
 * directly, because they need its error text or what it logs.
 */
#include "engine/store/prefs.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "store_test_support.h"
#include "temp_dir.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using testing::OpenStore;
using testing::ReadFileBytes;
using testing::SameBytes;
using testing::TempDir;
using testing::WriteFileBytes;

// Varied bytes, so a value cut short, shifted or spliced from another never compares
// equal by accident.
std::string PatternBytes(std::size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    // The generator's sequence is fixed by the C++ standard, so equal sizes and seeds give equal
    // bytes. A test can therefore build the expected value again instead of keeping it.
    std::mt19937 random(seed);
    for (char& c : bytes) c = static_cast<char>(random() & 0xff);
    return bytes;
}

// GoogleTest builds a new fixture for each test, so no store carries over to the next. Handles are
// locals of the test body and close before temp_ is destroyed.
class PrefsTest : public ::testing::Test {
protected:
    // Only names the path; creating the directory is left to the open or to the test.
    fs::path profile() const { return temp_.path() / "profile"; }

    TempDir temp_;
};

TEST_F(PrefsTest, StringsRoundTripByteForByteAndSurviveReopening) {
    std::string everyByte;
    // The counter is an int because a char could not reach 256 to end the loop.
    for (int b = 0; b < 256; ++b) everyByte += static_cast<char>(b);
    // Literals with embedded NULs need the s suffix, which keeps their length: "a\0b\0\0c"s has 6
    // bytes, while a plain literal would be cut to "a".
    const struct {
        const char* key;
        std::string value;
    } cases[] = {
        {"empty", ""},
        {"ascii", "windowed 1920x1080"},
        {"utf8", "Grüße, 世界, 🐉"},
        {"embedded nul", "a\0b\0\0c"s},
        {"every byte value", everyByte},
        {"invalid utf8", "\xff\xfe\xc0\x80"},
        {"one megabyte", PatternBytes(1 << 20, 1)},
    };

    auto prefs = OpenStore(profile());
    ASSERT_TRUE(prefs);
    for (const auto& c : cases) EXPECT_TRUE(prefs->SetString(c.key, c.value)) << c.key;
    // A default string_view has a null data pointer; it must store an empty string, not
    // SQL NULL or nothing.
    EXPECT_TRUE(prefs->SetString("null view", std::string_view()));

    // The first pass reads through the handle that wrote, then reopens; the second reads through
    // the new handle, which can only know what was stored.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "same handle" : "after reopening");
        for (const auto& c : cases) {
            EXPECT_TRUE(prefs->HasKey(c.key)) << c.key;
            // The non-empty default tells a stored empty string from a missing key, which would
            // give "default".
            EXPECT_TRUE(SameBytes(prefs->GetString(c.key, "default"), c.value)) << c.key;
        }
        EXPECT_TRUE(prefs->HasKey("null view"));
        EXPECT_EQ(prefs->GetString("null view", "default"), "");
        ASSERT_TRUE(prefs->Save());
        // The old handle is closed first; assignment alone would open the new one while the old
        // was still alive.
        prefs.reset();
        prefs = OpenStore(profile());
        ASSERT_TRUE(prefs);
    }
}

TEST_F(PrefsTest, IntsRoundTripAcrossTheWholeRangeAndSurviveReopening) {
    // Both ends of the range and their neighbours, the values around zero, and 65536, which a
    // 16-bit store would turn into 0.
    const int values[] = {INT_MIN, INT_MIN + 1, -1, 0, 1, 65536, INT_MAX - 1, INT_MAX};
    auto keyFor = [](int v) { return "int " + std::to_string(v); };

    auto prefs = OpenStore(profile());
    ASSERT_TRUE(prefs);
    for (int v : values) EXPECT_TRUE(prefs->SetInt(keyFor(v), v)) << v;
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "same handle" : "after reopening");
        // The default differs from every stored value, so returning it is visible.
        for (int v : values) EXPECT_EQ(prefs->GetInt(keyFor(v), 12345), v);
        prefs.reset();
        prefs = OpenStore(profile());
        ASSERT_TRUE(prefs);
    }
}

TEST_F(PrefsTest, MissingKeysGiveTheCallersDefault) {
    auto prefs = OpenStore(profile());
    ASSERT_TRUE(prefs);
    EXPECT_FALSE(prefs->HasKey("absent"));
    // Without an explicit default, a missing key reads as an empty string or 0, so callers need
    // HasKey to tell it from a stored one.
    EXPECT_EQ(prefs->GetString("absent"), "");
    EXPECT_EQ(prefs->GetString("absent", "fallback"), "fallback");
    EXPECT_EQ(prefs->GetInt("absent"), 0);
    EXPECT_EQ(prefs->GetInt("absent", -7), -7);
}

TEST_F(PrefsTest, ASetReplacesTheWholeValueAndItsType) {
    auto prefs = OpenStore(profile());
    ASSERT_TRUE(prefs);

    // From 100000 bytes down to 5, so any tail left from the longer value would show.
    ASSERT_TRUE(prefs->SetString("k", PatternBytes(100000, 2)));
    ASSERT_TRUE(prefs->SetString("k", "short"));
    EXPECT_EQ(prefs->GetString("k"), "short");

    ASSERT_TRUE(prefs->SetInt("k", 5));
    EXPECT_TRUE(prefs->HasKey("k"));
    EXPECT_EQ(prefs->GetInt("k", -1), 5);
    // The key exists but holds an int, so a string read gives the caller's default, just as for a
    // missing key.
    EXPECT_EQ(prefs->GetString("k", "not a string"), "not a string");

    ASSERT_TRUE(prefs->SetString("k", "text"));
    EXPECT_EQ(prefs->GetString("k"), "text");
    EXPECT_EQ(prefs->GetInt("k", -1), -1);

    // No conversion in either direction, even when the text reads as a number.
    ASSERT_TRUE(prefs->SetString("numeric text", "42"));
    EXPECT_EQ(prefs->GetInt("numeric text", -1), -1);

    // The key last held text, so the reopened store must give back both the new value and its new
    // type.
    ASSERT_TRUE(prefs->SetInt("k", 6));
    prefs.reset();
    prefs = OpenStore(profile());
    ASSERT_TRUE(prefs);
    EXPECT_EQ(prefs->GetInt("k", -1), 6);
    EXPECT_EQ(prefs->GetString("k", "not a string"), "not a string");
}

TEST_F(PrefsTest, DeletingRemovesExactlyWhatWasAskedAndPersists) {
    auto prefs = OpenStore(profile());
    ASSERT_TRUE(prefs);
    ASSERT_TRUE(prefs->SetString("a", "1"));
    ASSERT_TRUE(prefs->SetInt("b", 2));
    ASSERT_TRUE(prefs->SetString("c", "3"));

    // Capturing starts after the sets, so the empty log checked below speaks for the two deletes
    // alone.
    LogCapture log;
    prefs->DeleteKey("b");
    prefs->DeleteKey("never there");
    EXPECT_TRUE(log.lines().empty()) << "deleting a missing key is not an error";
    EXPECT_TRUE(prefs->HasKey("a"));
    EXPECT_FALSE(prefs->HasKey("b"));
    EXPECT_EQ(prefs->GetInt("b", -1), -1);
    EXPECT_TRUE(prefs->HasKey("c"));

    prefs.reset();
    prefs = OpenStore(profile());
    ASSERT_TRUE(prefs);
    EXPECT_FALSE(prefs->HasKey("b"));
    EXPECT_EQ(prefs->GetString("a"), "1");

    prefs->DeleteAll();
    EXPECT_FALSE(prefs->HasKey("a"));
    EXPECT_FALSE(prefs->HasKey("c"));
    // Written after the wipe and read after reopening, so an empty store at the end cannot pass
    // for a correct one.
    ASSERT_TRUE(prefs->SetInt("after", 1)) << "the store stays usable";

    prefs.reset();
    prefs = OpenStore(profile());
    ASSERT_TRUE(prefs);
    EXPECT_FALSE(prefs->HasKey("a"));
    EXPECT_FALSE(prefs->HasKey("c"));
    EXPECT_EQ(prefs->GetInt("after"), 1);
}

TEST_F(PrefsTest, KeysAreArbitraryBytesAndNeverSql) {
    // Several keys differ only by case, by a NUL or by what follows it, and one is empty. Each
    // value carries its key's index, so merged keys show up: if "a" and "A" were one key, index 5
    // would read "value 6".
    const std::vector<std::string> keys = {
        "x'); DROP TABLE prefs;--",
        "\" OR 1=1 --",
        "it's",
        "%_*?[]",
        "",
        "a",
        "A",
        "a\0b"s,
        "a\0"s,
        "Ключ 🔑",
        std::string(1000, 'k'),
    };

    auto prefs = OpenStore(profile());
    ASSERT_TRUE(prefs);
    for (std::size_t i = 0; i < keys.size(); ++i)
        ASSERT_TRUE(prefs->SetString(keys[i], "value " + std::to_string(i))) << i;

    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "same handle" : "after reopening");
        for (std::size_t i = 0; i < keys.size(); ++i) {
            EXPECT_TRUE(prefs->HasKey(keys[i])) << i;
            EXPECT_EQ(prefs->GetString(keys[i]), "value " + std::to_string(i)) << i;
        }
        // The first key begins with x and another is made of wildcard characters; neither may
        // match by prefix or pattern.
        EXPECT_FALSE(prefs->HasKey("x"));
        prefs.reset();
        prefs = OpenStore(profile());
        ASSERT_TRUE(prefs);
    }

    // Of the three keys that begin with a lowercase "a", only the exact one may go.
    prefs->DeleteKey("a\0b"s);
    EXPECT_FALSE(prefs->HasKey("a\0b"s));
    EXPECT_TRUE(prefs->HasKey("a")) << "a key is not cut at a NUL byte";
    EXPECT_TRUE(prefs->HasKey("a\0"s));
}

TEST_F(PrefsTest, TwoHandlesOnOneFileSeeEachOthersWrites) {
    // Both handles stay open for the whole test, so each read must notice the other's commits
    // without reopening.
    auto first = OpenStore(profile());
    auto second = OpenStore(profile());
    ASSERT_TRUE(first && second);

    ASSERT_TRUE(first->SetString("shared", "from first"));
    EXPECT_EQ(second->GetString("shared"), "from first");
    // Each handle has read the key by now; a read left open would pin an old snapshot.
    ASSERT_TRUE(second->SetString("shared", "from second"));
    EXPECT_EQ(first->GetString("shared"), "from second");
    EXPECT_EQ(second->GetString("shared"), "from second");

    ASSERT_TRUE(first->SetInt("level", 3));
    EXPECT_EQ(second->GetInt("level"), 3);
    second->DeleteKey("level");
    EXPECT_FALSE(first->HasKey("level"));

    second->DeleteAll();
    EXPECT_FALSE(first->HasKey("shared"));
    // A large value must also reach the other handle whole, not just short ones.
    ASSERT_TRUE(first->SetString("large", PatternBytes(1 << 20, 3)));
    EXPECT_TRUE(SameBytes(second->GetString("large"), PatternBytes(1 << 20, 3)));
}

TEST_F(PrefsTest, OpenCreatesTheProfileDirectoryAndItsParents) {
    // None of the three levels exists yet, so the open has to create the whole chain.
    const fs::path nested = temp_.path() / "a" / "b" / "profile";
    auto prefs = OpenStore(nested);
    ASSERT_TRUE(prefs);
    EXPECT_EQ(prefs->file(), nested / Prefs::kFileName);
    EXPECT_TRUE(fs::is_regular_file(prefs->file()));
}

// A file that is not this store must be refused with the path in the message and left
// exactly as it was: it may be the player's only copy of something.
TEST_F(PrefsTest, AFileThatIsNotAStoreIsRefusedAndLeftUntouched) {
    const fs::path file = profile() / Prefs::kFileName;
    const struct {
        const char* name;
        // Held as a function so that the file is made inside the loop, after the directory has
        // been emptied for that case.
        std::function<void()> make;
        const char* reason;
    } cases[] = {
        {"16 junk bytes", [&] { WriteFileBytes(file, PatternBytes(16, 4)); }, "not a database"},
        {"one page of junk", [&] { WriteFileBytes(file, PatternBytes(4096, 5)); },
         "not a database"},
        {"100 KiB of junk", [&] { WriteFileBytes(file, PatternBytes(100 << 10, 6)); },
         "not a database"},
        {"a JSON settings file", [&] { WriteFileBytes(file, "{\"volume\": 0.8}\n"); },
         "not a database"},
        {"a store from a newer build",
         [&] {
             // The temporary handle is gone at the end of this statement, so the store is closed
             // before its bytes are read. A failed ASSERT here leaves only the lambda, not the
             // test.
             ASSERT_TRUE(OpenStore(profile()));
             // user_version is the big-endian word at offset 60 of the header.
             std::string bytes = ReadFileBytes(file);
             ASSERT_GE(bytes.size(), 64u);
             // Byte 63 is the lowest of the four at 60 to 63; with the other three zero, the word
             // reads as 2, the number expected in the message.
             bytes[63] = 2;
             WriteFileBytes(file, bytes);
         },
         "unknown store format 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the previous case's file along with any journal files beside it, which SQLite
        // could otherwise apply to the new one.
        fs::remove_all(profile());
        fs::create_directories(profile());
        c.make();
        const std::string before = ReadFileBytes(file);

        std::string error;
        // With an out-parameter, the message must name the file, give the reason and stay on one
        // line.
        EXPECT_FALSE(Prefs::Open(profile(), &error));
        EXPECT_NE(error.find(file.string()), std::string::npos) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;

        LogCapture log;
        Log::SetStderr(false);
        EXPECT_FALSE(Prefs::Open(profile()));
        Log::SetStderr(true);
        EXPECT_TRUE(log.Contains(LogLevel::Error, file.string()))
            << "without an error out-parameter the reason goes to the log";

        // Compared after both attempts, so neither way of opening may have changed a byte.
        EXPECT_TRUE(SameBytes(ReadFileBytes(file), before));
    }
}

TEST_F(PrefsTest, AnUnusableProfileLocationGivesAClearError) {
    const fs::path aFile = temp_.path() / "plain file";
    WriteFileBytes(aFile, "x");
    const fs::path storeIsDirectory = temp_.path() / "store is a directory";
    // Puts a directory where the store file belongs, so the profile itself is usable but the file
    // cannot be opened.
    fs::create_directories(storeIsDirectory / Prefs::kFileName);

    const struct {
        const char* name;
        fs::path profile;
        std::string mentions;
    } cases[] = {
        {"profile is a regular file", aFile, aFile.string()},
        {"profile inside a regular file", aFile / "profile", aFile.string()},
        {"store file is a directory", storeIsDirectory,
         (storeIsDirectory / Prefs::kFileName).string()},
        {"no profile given", fs::path(), "no profile directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(Prefs::Open(c.profile, &error));
        // For the profile inside a regular file, naming either that file or the full path passes,
        // since the first is a prefix of the second.
        EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
    }
    // Two of the cases ran into this file; it must not have been replaced by a directory or a
    // store.
    EXPECT_EQ(ReadFileBytes(aFile), "x");
}

}  // namespace
}  // namespace engine
