// signin.json holds the stand-in identities' secrets: it is made for the player alone,
// replaced whole when it changes, and a file nested far too deep is refused untouched.

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/services/sign_in_services.h"

namespace engine::services {
namespace {

namespace fs = std::filesystem;

// Every call to Social() builds a new Engine on the test's own directory, so a second call acts as
// a restart that finds the file the first one left.
class SignInFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the six X's in place, so it needs this writable
        // string rather than a temporary.
        std::string pattern = (fs::temp_directory_path() / "tharnvale-signin-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        Log::SetStderr(false);
    }
    void TearDown() override {
        Log::SetStderr(true);
        fs::remove_all(dir);
    }
    const SignInIdentity Social() {
        EngineOptions options;
        options.profileDir = dir.string();
        Engine engine(options);
        return engine.System<SignInServices>().social();
    }
    std::string Bytes() {
        std::ifstream in(file(), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    fs::path file() const { return dir / SignInServices::kFileName; }
    fs::path dir;
};

TEST_F(SignInFileTest, AFreshFileIsThePlayersAloneAndAPartialOneIsCompletedWhole) {
    // The umask is pinned because a tester's own tight one, such as 077, would narrow the file
    // anyway and hide a wrong creation mode.
    const mode_t before = ::umask(022);
    const SignInIdentity first = Social();
    ::umask(before);
    struct stat st{};
    ASSERT_EQ(::stat(file().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(Social().secret, first.secret) << "read back, not made again";

    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // mode is widened. It has a userId but no secret, which forces a rewrite.
    std::ofstream(file(), std::ios::trunc) << R"({"social": {"userId": "u-1"}})";
    ::chmod(file().c_str(), 0644);
    const SignInIdentity completed = Social();
    EXPECT_EQ(completed.userId, "u-1");
    EXPECT_EQ(completed.secret.size(), 64u);
    ASSERT_EQ(::stat(file().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "narrowed when rewritten";
    int entries = 0;
    // Counts names containing ".tmp" anywhere, whatever precedes or follows it.
    for (const auto& entry : fs::directory_iterator(dir))
        entries += entry.path().filename().string().find(".tmp") == std::string::npos ? 0 : 1;
    EXPECT_EQ(entries, 0) << "no temporary left beside it";
}

TEST_F(SignInFileTest, AFileNestedFarTooDeepIsRefusedAndKeptAsItWas) {
    // The brackets balance, giving 100,000 bytes of well-formed JSON 50,000 levels deep, enough to
    // exhaust the stack of a parser that recurses per level.
    const std::string deep = std::string(50000, '[') + std::string(50000, ']');
    std::ofstream(file(), std::ios::binary) << deep;
    EXPECT_EQ(Social().outcome, SignInOutcome::Error);
    EXPECT_EQ(Bytes(), deep);
}

}  // namespace
}  // namespace engine::services
