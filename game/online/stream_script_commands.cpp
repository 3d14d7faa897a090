/*
 * Registers three commands with the script driver, each as a function that runs it and a function
 * that checks its arguments. The running functions dereference ScriptNumber without testing it, so
 * they rely on the check having passed. "stream" acts on the room at once, while the two expect
 * commands return a step with a condition and a time limit. All of them share one StreamRoom
 * through a captured pointer, so the room must outlive the registered commands.
 */
#include "game/online/stream_script_commands.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/runner/script.h"
#include "game/online/network_objects.h"
#include "game/online/stream_component.h"
#include "game/online/stream_room.h"

namespace tharnvale {
namespace {

using Args = std::vector<std::string>;
using engine::ScriptStep;

// Returns an empty text when all are numbers, otherwise names the first that is not. It stops at
// the end of the arguments without complaint, so a missing one has to be caught by a size check or
// the registered argument count.
std::string Numbers(const Args& a, std::size_t from, std::size_t count) {
    for (std::size_t i = from; i < from + count && i < a.size(); ++i)
        if (!engine::ScriptNumber(a[i])) return "'" + a[i] + "' is not a number";
    return {};
}

// An empty text means accepted. Sizes are tested before Numbers runs: "pose 1 2" gets the usage
// text, "pose 1 2 x" gets "'x' is not a number".
std::string CheckStream(const Args& a) {
    if (a[0] == "make")
        return a.size() == 2 && (a[1] == kAvatarStreamTemplate || a[1] == kNpcStreamTemplate)
                   ? ""
                   : "stream make takes syncCube or syncCubeMOB";
    if (a[0] == "pose") return a.size() == 4 ? Numbers(a, 1, 3) : "stream pose takes X Y Z";
    if (a[0] == "rate") return a.size() == 2 ? Numbers(a, 1, 1) : "stream rate takes N";
    return "unknown stream command '" + a[0] + "' (make, pose, rate)";
}

// Takes wantMessage as the mark of an avatar stream. Only streams the room has given an id are
// looked at, so a "pose" straight after "make" can find none yet. With several, the lowest object
// id wins, as the map is ordered.
StreamComponent* OwnAvatar(StreamRoom& room) {
    for (const auto& [id, stream] : room.streams())
        if (stream->IsMine() && stream->wantMessage) return stream;
    return nullptr;
}

ScriptStep Stream(StreamRoom& room, const Args& a) {
    if (a[0] == "make") {
        if (!room.Instantiate(a[1], {}, {}))
            return ScriptStep::Fail("stream make " + a[1] + ": not in a room");
        return {};
    }
    if (a[0] == "rate") {
        room.SetRecordsPerSecond(*engine::ScriptNumber(a[1]));
        char text[32];
        // Prints the rate read back from the room, so clamping shows: "rate 200" logs 60.
        std::snprintf(text, sizeof text, "%g", room.recordsPerSecond());
        engine::Log::Info(std::string("stream: ") + text + " records a second");
        return {};
    }
    StreamComponent* own = OwnAvatar(room);
    if (!own) return ScriptStep::Fail("stream pose: no avatar stream of ours in the room");
    own->SetTransformValues(
        {*engine::ScriptNumber(a[1]), *engine::ScriptNumber(a[2]), *engine::ScriptNumber(a[3])},
        engine::Quaternion::identity());
    return {};
}

// Does no waiting itself; the step carries the condition, its limit in seconds and the text for
// when the limit passes.
ScriptStep Within(double seconds, std::function<bool()> until, std::string failure) {
    ScriptStep step;
    step.until = std::move(until);
    step.untilRealSeconds = seconds;
    step.untilFailure = std::move(failure);
    return step;
}

}  // namespace

void RegisterStreamScriptCommands(engine::Engine& engine) {
    // Comes before the search for the driver, so instances are kept even when there is no driver
    // to register with.
    NetworkObjects::Keep(engine);
    engine::ScriptDriver* driver = engine.FindSystem<engine::ScriptDriver>();
    if (!driver) return;
    StreamRoom* room = &engine.System<StreamRoom>();
    driver->Register(
        "stream", 1, 4, [room](const Args& a) { return Stream(*room, a); }, CheckStream);
    driver->Register(
        "expect-streams", 3, 3,
        [room](const Args& a) {
            const auto count = static_cast<std::size_t>(*engine::ScriptNumber(a[0]));
            // The condition runs after this call has returned, so it holds a copy of the count.
            // The match is exact: with 3 expected, 4 streams keep it waiting.
            return Within(
                *engine::ScriptNumber(a[2]), [room, count] { return room->Count() == count; },
                "expect-streams: " + a[0] + " streams expected within " + a[2] + " s");
        },
        [](const Args& a) {
            if (a[1] != "within") return std::string("expect-streams N within S");
            // The joined text is empty only when both parts are, so a bad N or a bad S is enough
            // to refuse the command.
            return Numbers(a, 0, 1) + Numbers(a, 2, 1);
        });
    driver->Register(
        "expect-stream", 8, 8,
        [room](const Args& a) {
            const engine::Vector3 at{*engine::ScriptNumber(a[2]), *engine::ScriptNumber(a[3]),
                                     *engine::ScriptNumber(a[4])};
            const float radius = *engine::ScriptNumber(a[5]);
            const std::string id = a[0];
            // Position, radius and id are captured by value, since the argument list may be gone
            // when the condition is evaluated.
            return Within(
                *engine::ScriptNumber(a[7]),
                [room, id, at, radius] {
                    for (const auto& [object, stream] : room->streams()) {
                        // With "other", our own streams are skipped; with any other id, every
                        // stream whose guid differs is skipped, and our own may match.
                        if (id == "other" ? stream->IsMine() : stream->guid() != id) continue;
                        const engine::Vector3 p = stream->streamedPosition();
                        const float dx = p.x - at.x, dy = p.y - at.y, dz = p.z - at.z;
                        // The edge counts as near: from (0, 0, 0) to (3, 0, 4) is 5, which passes
                        // with R 5 and fails with 4.9.
                        if (std::sqrt(dx * dx + dy * dy + dz * dz) <= radius) {
                            engine::Log::Info("stream: " + id + " reads its owner's position");
                            return true;
                        }
                    }
                    return false;
                },
                "expect-stream: " + id + " not within " + a[5] + " of the position in " + a[7] +
                    " s");
        },
        [](const Args& a) {
            if (a[1] != "near" || a[6] != "within")
                return std::string("expect-stream ID near X Y Z R within S");
            // Checks X, Y, Z and R as four numbers from index 2, then S at index 7; the words at 1
            // and 6 were compared above.
            return Numbers(a, 2, 4) + Numbers(a, 7, 1);
        });
}

}  // namespace tharnvale
