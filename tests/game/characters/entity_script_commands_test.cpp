/*
 * Runs short text scripts through the game runner and checks the exit code together with the
 * captured log. The fixture writes each script to a temporary folder, puts the spawn of Hero in
 * front of it and adds EntityScriptCommands to the engine through the runner's set-up callback.
 * One test plays a script that has to succeed, the other a table of mistakes that each have to end
 * the run with an error naming the cause.
 */
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/log.h"
#include "engine/runner/runner.h"
#include "game/characters/demo/entity_script_commands.h"
#include "game/progression/player_entity.h"
#include "game/test_support/temp_profile.h"

namespace tharnvale::testing {
namespace {

// Runs a script in the character demonstration's scene, with Hero spawned first and taken
// as the player's own character.
class EntityCommandsRun : public ::testing::Test {
protected:
    EntityCommandsRun() {
        options.profileDir = (dir / "profile").string();
        options.startScene = "EntityDemo";
        options.quiet = true;
        PlayerEntity::CurrentCharacter.GUID = "Hero";
    }
    ~EntityCommandsRun() override { PlayerEntity::CurrentCharacter = CharInfo(); }
    int Run(const std::string& script) {
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the runner opens it.
        std::ofstream(dir / "script.txt") << "entity spawn Hero\n" << script;
        options.scriptPath = (dir / "script.txt").string();
        return engine::RunGame(options,
                               [](engine::Engine& e) { e.System<EntityScriptCommands>(); });
    }
    // A folder of its own: two checkouts running their tests at once never share one.
    TempProfile temp;
    // Refers into temp, so temp has to stay declared above it; the constructor body already builds
    // the profile path from dir.
    const std::filesystem::path& dir = temp.path();
    engine::RunOptions options;
    engine::LogCapture log;
};

TEST_F(EntityCommandsRun, DamageAndStatusesReachTheCharacterByIdOrAsThePlayer) {
    // Both names reach one health pool: 100 less 30 by id less 20 as the player leaves 50, and a
    // hit of 0 is accepted without changing it.
    const int code =
        Run("entity act player stat hp 100\n"
            "expect-entity Hero hp 100\n"
            "damage Hero 30\n"
            "damage player 20\n"
            "expect-entity player hp 50\n"
            "damage player 0\n"
            "expect-entity Hero hp 50\n"
            "expect-entity Hero hurt\n"
            "apply-status player 11\n"  // its second effect is the first shown as a status
            "apply-status Hero 11 0\n");
    EXPECT_EQ(code, engine::kExitOk) << ::testing::PrintToString(log.texts());
    EXPECT_TRUE(log.Contains("apply-status player: spell 11 effect 1"));
    EXPECT_TRUE(log.Contains("apply-status Hero: spell 11 effect 0"));
}

struct FailCase {
    const char* script;
    const char* cause;
};

TEST_F(EntityCommandsRun, BadIdsSpellsAndAmountsEndTheRunNamingThem) {
    const FailCase cases[] = {
        {"damage Nobody 5", "damage: no character Nobody"},
        {"damage Hero much", "AMOUNT is a whole number"},
        {"damage Hero -4", "AMOUNT is a whole number"},
        {"apply-status Nobody 5", "apply-status: no character Nobody"},
        {"apply-status Hero 99", "apply-status: no spell 99"},
        {"apply-status Hero 0", "apply-status: spell 0 has no status effect"},
        {"apply-status Hero 5 3", "apply-status: spell 5 has no status effect 3"},
        {"entity act Hero stat luck 10", "entity act Hero stat: bad arguments"},
        {"entity act Hero stat hp 0", "entity act Hero stat: bad arguments"},
        {"entity act Hero stat hp 80\nexpect-entity Hero hurt", "hurt: at its full 80"},
    };
    for (const FailCase& c : cases) {
        SCOPED_TRACE(c.script);
        // The rows share one log, and the two AMOUNT rows expect the same text, so an old message
        // could satisfy a later row.
        log.Clear();
        EXPECT_EQ(Run(std::string(c.script) + "\n"), engine::kExitFailure);
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, c.cause))
            << ::testing::PrintToString(log.texts());
    }
}

}  // namespace
}  // namespace tharnvale::testing
