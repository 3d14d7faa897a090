// The game in a window, through its own executable on a virtual display: the open world and
// the hub from the player's camera, and the player's body in each state of a fight. The
// pictures of the last run stay in build/<preset>/window-shots/ for a person to look at.

#include <gmock/gmock.h>

#include <stb/stb_image.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "build_paths.h"
#include "virtual_display.h"

namespace engine::testing {
namespace {

namespace fs = std::filesystem;

struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;  // rows from the top
    const unsigned char* At(int x, int y) const { return &rgb[(size_t(y) * width + x) * 3]; }
};

std::optional<Picture> Load(const fs::path& file) {
    int w = 0, h = 0, channels = 0;
    unsigned char* pixels = stbi_load(file.c_str(), &w, &h, &channels, 3);
    if (!pixels) return std::nullopt;
    Picture p{w, h, std::vector<unsigned char>(pixels, pixels + size_t(w) * h * 3)};
    stbi_image_free(pixels);
    return p;
}

// The share of the picture that its most common colour covers.
double LargestColourShare(const Picture& p) {
    std::map<int, int> counts;
    int most = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const unsigned char* c = p.At(x, y);
            most = std::max(most, ++counts[(c[0] << 16) | (c[1] << 8) | c[2]]);
        }
    return double(most) / (double(p.width) * p.height);
}

// Shares of a band of rows (from the top, as fractions) that look like sky (blue above the
// rest) and like ground (not sky, not black).
struct Band {
    double sky = 0, ground = 0;
};
Band Look(const Picture& p, double top, double bottom) {
    Band b;
    int n = 0;
    for (int y = int(top * p.height); y < int(bottom * p.height); ++y)
        for (int x = 0; x < p.width; ++x, ++n) {
            const unsigned char* c = p.At(x, y);
            const bool sky = c[2] > 120 && c[2] >= c[1] && c[2] > c[0] + 20;
            b.sky += sky;
            b.ground += !sky && c[0] + c[1] + c[2] > 60;
        }
    b.sky /= n;
    b.ground /= n;
    return b;
}

// The share of pixels of the middle of the picture (where the followed body stands, below
// the place's name) that differ clearly between two pictures.
double MiddleDifference(const Picture& a, const Picture& b) {
    int differ = 0, n = 0;
    for (int y = int(a.height * 0.3); y < int(a.height * 0.95); ++y)
        for (int x = int(a.width * 0.3); x < int(a.width * 0.7); ++x, ++n) {
            const unsigned char *p = a.At(x, y), *q = b.At(x, y);
            differ += std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 40;
        }
    return double(differ) / n;
}

class GameWindow : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        display_ = VirtualDisplay::Start(&why);
        if (!display_) GTEST_SKIP() << why;
        exe_ = fs::path(THARNVALE_BINARY_DIR) / "apps" / "tharnvale" / "tharnvale";
        if (!fs::exists(exe_)) GTEST_SKIP() << exe_ << " is not built";
        shots_ = fs::path(THARNVALE_BINARY_DIR) / "window-shots";
        fs::create_directories(shots_);
    }

    // Runs a scripted game in a 1280 x 720 window from the pictures' folder, each frame 0.02 s
    // of game time however long it takes to draw (the pictures do not depend on the load);
    // its log text. As in this suite (leak_check_options.cpp), the game's leak check is off
    // under the sanitizers: Mesa and SDL's D-Bus link keep allocations that are not ours.
    std::string Run(const std::string& script) {
        const fs::path profile = shots_ / ("profile-" + script);
        fs::remove_all(profile);
        const fs::path log = shots_ / (script + ".log");
        fs::remove(log);
        const std::string command =
            "cd '" + shots_.string() + "' && ASAN_OPTIONS=\"$ASAN_OPTIONS:detect_leaks=0\" '" +
            exe_.string() +
            "' --window-size 1280x720 --frame-time 0.02 --quiet --seed 1 --profile '" +
            profile.string() + "' --log '" + log.string() + "' --script '" + THARNVALE_SOURCE_DIR +
            "/tests/scripts/" + script + ".txt'";
        const int status = std::system(command.c_str());
        std::ifstream in(log);
        std::stringstream text;
        text << in.rdbuf();
        EXPECT_EQ(status, 0) << command << "\n" << text.str();
        return text.str();
    }
    std::optional<Picture> Shot(const std::string& name) {
        auto p = Load(shots_ / name);
        EXPECT_TRUE(p) << name << " was not written";
        return p;
    }

    std::unique_ptr<VirtualDisplay> display_;
    fs::path exe_, shots_;
};

TEST_F(GameWindow, TheOpenWorldAndTheHubShowGroundAndSkyFromThePlayersCamera) {
    Run("window_worlds");
    for (const char* name : {"world-open.png", "world-hub.png"}) {
        auto p = Shot(name);
        if (!p) continue;
        EXPECT_LT(LargestColourShare(*p), 0.7) << name;
        const Band top = Look(*p, 0.0, 0.2), bottom = Look(*p, 0.75, 1.0);
        EXPECT_GT(top.sky, 0.3) << name << ": the sky above";
        EXPECT_GT(bottom.ground, 0.3) << name << ": the ground below";
    }
}

TEST_F(GameWindow, AFightShowsBodiesOfManyPartsAndEachStateDiffersFromStanding) {
    const std::string log = Run("window_fight");
    // Walking and running are seen against standing; each action against the moment before
    // it, from the same place.
    const std::pair<const char*, const char*> states[] = {
        {"walk", "idle"},          {"run", "idle"},           {"attack", "before-attack"},
        {"dodge", "before-dodge"}, {"block", "before-block"}, {"stagger", "before-stagger"},
        {"death", "before-death"}};
    const std::regex parts(
        R"(Screenshot written: (fight-[\w-]+)\.png \(\d+ renderers, (\d+) bodies, fewest parts (\d+)\))");
    int shots = 0;
    for (auto it = std::sregex_iterator(log.begin(), log.end(), parts);
         it != std::sregex_iterator(); ++it, ++shots) {
        EXPECT_GE(std::stoi((*it)[2]), 2) << (*it)[1] << ": the player and the enemy";
        EXPECT_GT(std::stoi((*it)[3]), 1) << (*it)[1] << ": every body is more than one mesh";
    }
    EXPECT_EQ(shots, 13);
    for (const auto& [state, before] : states) {
        auto p = Shot(std::string("fight-") + state + ".png");
        auto q = Shot(std::string("fight-") + before + ".png");
        if (!p || !q) continue;
        EXPECT_GT(MiddleDifference(*q, *p), 0.02) << state << " looks like " << before;
    }
}

}  // namespace
}  // namespace engine::testing
