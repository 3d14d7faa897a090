#include "game/online/online_script_commands.h"

#include <chrono>
#include <future>
#include <thread>

#include "engine/core/text/guid.h"
#include "engine/runner/script.h"
#include "game/base/application.h"
#include "game/online/realtime_db_processor.h"
#include "game/online/room_game_hooks.h"
#include "game/online/room_matchmaking.h"
#include "game/online/room_script_commands.h"
#include "game/online/user_authorization.h"

namespace tharnvale {
namespace {

using Args = std::vector<std::string>;

// Headless frames take microseconds while the database answers on its own thread in
// milliseconds; once a script has used the database, each frame lasts at least this long in
// real time, so that "wait 4" gives the answers time to arrive.
constexpr auto kPacedFrame = std::chrono::milliseconds(2);

class DbScriptPacer final : public engine::EngineSystem {
public:
    explicit DbScriptPacer(engine::Engine&) {}
    void FrameEnd() override {
        if (enabled) std::this_thread::sleep_for(kPacedFrame);
    }
    bool enabled = false;
};

RealtimeDbProcessor& Db() {
    return Singleton<RealtimeDbProcessor>::Current();
}

void Registered() {
    Db().Init([] {
        Db().StartWithCheckOfReg(
            [] { engine::Log::Info("db: signed in " + UserAuthorization::CurrentGUID); });
    });
}

// The sign-ins need a host for their routines: the database client's own object.
engine::ScriptStep SignIn(const Args& a) {
    if (a[1] == "guest") {
        UserAuthorization::SetGuidAsGuest(false);
        Registered();
    } else if (a[1] == "social") {
        UserAuthorization::ConnectFb(
            [](bool) {},
            [](bool ok) {
                if (!ok) return engine::Log::Error("db: social sign-in failed");
                Db().Init([] {
                    UserAuthorization::CheckCurrentFBIDLink([](bool resolve) {
                        if (resolve)
                            UserAuthorization::SetFBAsCurrent([] { Registered(); });
                        else
                            Registered();
                    });
                });
            },
            [](const UserIcon&) { engine::Log::Info("db: profile picture received"); }, Db());
    } else if (a[1] == "services") {
        UserAuthorization::ConnectGPC(
            [](bool ok) {
                if (!ok) engine::Log::Error("db: game-services sign-in failed");
            },
            [](bool) {
                Db().Init([] {
                    UserAuthorization::CheckCurrentGPCLink([](bool resolve) {
                        if (resolve)
                            UserAuthorization::SetGPCAsCurrent([] { Registered(); });
                        else
                            Registered();
                    });
                });
            },
            Db());
    } else {
        return engine::ScriptStep::Fail("db sign-in takes guest, social or services, not '" + a[1] +
                                        "'");
    }
    return {};
}

// "main" is the character played here, under its own id, so that its room ticket can be had.
engine::ScriptStep Create(const Args& a) {
    const bool played = a[1] == "main";
    const std::string name = played ? IRoomGameHooks::Current().CurrentCharacterName() : a[1];
    const std::string guid =
        played ? IRoomGameHooks::Current().MainCharacterGUID() : engine::Guid::NewGuid().ToString();
    if (name.empty() || guid.empty())
        return engine::ScriptStep::Fail("db create main: no character is played here");
    // The played character keeps its own look and gear, which the other players of a room
    // build it from; another is a bare record.
    std::string look = "0_0_0";
    std::vector<std::string> equiped(13, "-1");
    if (played)
        if (auto own = IRoomGameHooks::Current().MainCharacterLook()) {
            look = own->appearance;
            equiped = own->equiped;
        }
    Db().CreateCharacter(guid, name, look, equiped, {}, {1, 1, 1, 1, 1, 1, 1, 1}, 1, {}, [name] {
        IApplication::Post([name] { engine::Log::Info("db: created " + name); });
    });
    return {};
}

engine::ScriptStep Characters(const Args&) {
    Db().UploadCharList([](const AccountCharacterList& list) {
        std::string names;
        for (const std::string& n : list.names) names += (names.empty() ? "" : ", ") + n;
        engine::Log::Info("db: " + std::to_string(list.names.size()) + " characters: " + names);
    });
    return {};
}

engine::ScriptStep Check(const Args& a) {
    std::promise<std::string> answer;
    Db().ReadPath(a[1], [&answer](const engine::db::DbStatus& s, const engine::db::Snapshot& node) {
        if (s.error == engine::db::DbError::Denied) return answer.set_value("denied");
        if (!s.ok()) return answer.set_value("error " + s.ToString());
        answer.set_value(node.exists() ? node.ValueText() : "absent");
    });
    // The read's answer comes on the database worker, which needs nothing of this thread.
    const std::string got = answer.get_future().get();
    if (got != a[2])
        return engine::ScriptStep::Fail("db check " + a[1] + ": is " + got + ", expected " + a[2]);
    engine::Log::Info("db: " + a[1] + " = " + got);
    return {};
}

}  // namespace

void RegisterOnlineScriptCommands(engine::Engine& engine) {
    engine::ScriptDriver* driver = engine.FindSystem<engine::ScriptDriver>();
    if (!driver) return;
    DbScriptPacer* pacer = &engine.System<DbScriptPacer>();
    driver->Register("db", 1, 2, [pacer](const Args& a) -> engine::ScriptStep {
        pacer->enabled = true;
        if (a[0] == "sign-in" && a.size() == 2) return SignIn(a);
        if (a[0] == "create" && a.size() == 2) return Create(a);
        if (a[0] == "characters" && a.size() == 1) return Characters(a);
        return engine::ScriptStep::Fail("unknown db command '" + a[0] + "'");
    });
    driver->Register("db-check", 2, 2, [](const Args& a) {
        Args shifted{"check", a[0], a[1]};
        return Check(shifted);
    });
    RegisterRoomScriptCommands(engine);
    // The room service's flags while its stand-in answers.
    driver->Register("room-flags", 2, 2, [](const Args& a) -> engine::ScriptStep {
        if (a[1] != "true" && a[1] != "false")
            return engine::ScriptStep::Fail("room-flags " + a[0] + " takes true or false");
        if (!RoomMatchmakingStandIn::Instance().SetFlag(a[0], a[1] == "true"))
            return engine::ScriptStep::Fail("room-flags: no flag '" + a[0] +
                                            "' (Connected, inProcces, WeAreInGame, FindPlayers)");
        return {};
    });
}

}  // namespace tharnvale
