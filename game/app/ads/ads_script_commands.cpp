/*
 * Lets a driver script set how adverts answer, check how often they were requested or shown, and
 * kill the process. Each advert command has a checker that looks at the words alone and returns an
 * error text, empty when they are good. The checker is registered beside the handler, and the
 * handler calls it again before it touches the recording ad service. Settings stay in that
 * service, so a command shapes the loads and videos that come after it.
 */
#include "game/app/ads/ads_script_commands.h"

#include <csignal>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/runner/script.h"
#include "engine/services/recording_ad_service.h"

namespace tharnvale {

using engine::ScriptStep;
using engine::services::AdKind;
using Args = std::vector<std::string>;

namespace {

std::optional<AdKind> KindNamed(const std::string& word) {
    if (word == "interstitial") return AdKind::Interstitial;
    if (word == "rewarded") return AdKind::Rewarded;
    return std::nullopt;
}

// Accepts whole numbers from 0 up: "3" gives 3, while "2.5" becomes 2 when truncated, differs from
// the number read and is refused.
std::optional<int> Count(const std::string& word) {
    const std::optional<float> n = engine::ScriptNumber(word);
    if (!n || *n < 0 || *n != static_cast<float>(static_cast<int>(*n))) return std::nullopt;
    return static_cast<int>(*n);
}

std::string CheckAds(const Args& a) {
    // thread comes first because KindNamed does not know it and would report it as an error.
    if (a[0] == "thread") {
        if (a.size() != 2 || (a[1] != "main" && a[1] != "worker"))
            return "ads thread takes main or worker";
        return {};
    }
    if (!KindNamed(a[0]))
        return "ads: the first word must be interstitial, rewarded or thread, not '" + a[0] + "'";
    const bool end = a[1] == "reward" || a[1] == "closed";
    // These two outcomes describe the end of a video, not a load, so they are refused for
    // interstitials and take no delay.
    if (end) {
        if (a[0] != "rewarded") return "ads: only the rewarded video ends with " + a[1];
        if (a.size() != 2) return "ads rewarded " + a[1] + " takes no delay";
        return {};
    }
    if (a[1] != "loaded" && a[1] != "failed")
        return "ads: the outcome must be loaded, failed, reward or closed, not '" + a[1] + "'";
    if (a.size() == 3) {
        const std::optional<float> delay = engine::ScriptNumber(a[2]);
        if (!delay || *delay < 0) return "ads: the delay '" + a[2] + "' is not seconds >= 0";
    }
    return {};
}

ScriptStep Ads(engine::Engine& engine, const Args& a) {
    // This check is what allows the unguarded dereferences of KindNamed and ScriptNumber below.
    if (const std::string error = CheckAds(a); !error.empty()) return ScriptStep::Fail(error);
    engine::services::AdSettings& settings =
        engine.System<engine::services::RecordingAdService>().settings();
    if (a[0] == "thread") {
        settings.workerThread = a[1] == "worker";
    } else if (a[1] == "reward" || a[1] == "closed") {
        settings.videoPays = a[1] == "reward";
    } else {
        engine::services::AdKindSettings& kind = settings.of(*KindNamed(a[0]));
        kind.loads = a[1] == "loaded";
        // Without a third word the kind keeps its earlier delay: "rewarded loaded 3" followed by
        // "rewarded failed" still answers after 3 seconds.
        if (a.size() == 3) kind.delay = *engine::ScriptNumber(a[2]);
    }
    engine::Log::Info("ads: " + a[0] + " " + a[1] + (a.size() == 3 ? " " + a[2] : ""));
    return {};
}

std::string CheckExpectAds(const Args& a) {
    if (!KindNamed(a[0]))
        return "expect-ads: the first word must be interstitial or rewarded, not '" + a[0] + "'";
    if (a[1] != "requested" && a[1] != "shown")
        return "expect-ads: the second word must be requested or shown, not '" + a[1] + "'";
    if (!Count(a[2])) return "expect-ads: '" + a[2] + "' is not a count";
    return {};
}

ScriptStep ExpectAds(engine::Engine& engine, const Args& a) {
    if (const std::string error = CheckExpectAds(a); !error.empty()) return ScriptStep::Fail(error);
    const auto& ads = engine.System<engine::services::RecordingAdService>();
    const AdKind kind = *KindNamed(a[0]);
    const int seen = a[1] == "requested" ? ads.requested(kind) : ads.shown(kind);
    // The count must match exactly; 3 shown where 2 are expected fails as well.
    if (seen != *Count(a[2]))
        return ScriptStep::Fail("expected " + a[0] + " " + a[1] + " " + a[2] + ", saw " +
                                std::to_string(seen));
    return {};
}

ScriptStep KillSelf(const Args&) {
    // Logged first, because SIGKILL cannot be caught and nothing after the raise runs, neither
    // destructors nor exit handlers.
    engine::Log::Info("kill-self: SIGKILL");
    std::raise(SIGKILL);
    return {};
}

}  // namespace

void RegisterAdsScriptCommands(engine::Engine& engine) {
    engine::ScriptDriver* driver = engine.FindSystem<engine::ScriptDriver>();
    // Without a script driver there is nothing to register with, and the game runs on without
    // these commands.
    if (!driver) return;
    // The checkers read a[0] and a[1], and expect-ads also a[2], with no size test, so the word
    // limits given here must keep covering those indexes. The lambdas hold the engine by
    // reference, so it must outlive the commands.
    driver->Register(
        "ads", 2, 3, [&engine](const Args& a) { return Ads(engine, a); }, CheckAds);
    driver->Register(
        "expect-ads", 3, 3, [&engine](const Args& a) { return ExpectAds(engine, a); },
        CheckExpectAds);
    driver->Register("kill-self", 0, 0, KillSelf);
}

}  // namespace tharnvale
