/*
 * Answers advert calls from a queue of timed entries. Load and Show only add to due_; AfterUpdate
 * takes out the entries whose time has come, updates the loaded flags and the journal, and passes
 * them to Deliver, which calls the listeners. A counter per advert kind ties a load answer to its
 * request, so a stale one is dropped when it falls due. Only the listener list has a mutex; the
 * flags, counters, queue and journal rely on their callers not overlapping.
 */
#include "engine/services/recording_ad_service.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"

namespace engine::services {

std::string_view AdKindName(AdKind kind) {
    return kind == AdKind::Interstitial ? "interstitial" : "rewarded";
}

std::string_view AdNotificationName(AdNotification notification) {
    switch (notification) {
        case AdNotification::Loaded:
            return "Loaded";
        case AdNotification::FailedToLoad:
            return "FailedToLoad";
        case AdNotification::Opening:
            return "Opening";
        case AdNotification::Started:
            return "Started";
        case AdNotification::Rewarded:
            return "Rewarded";
        case AdNotification::Closed:
            return "Closed";
        case AdNotification::LeftApplication:
            return "LeftApplication";
    }
    return "?";
}

namespace {

// The counters start at 0 and only go up, so -1 matches no request. It marks the notifications of
// a show, which a later Load must not void.
constexpr int kAnyGeneration = -1;

// Reads one kind's section into `out`; the name of the first bad field, or empty.
std::string ReadKind(const nlohmann::json& section, const std::string& name, AdKindSettings& out,
                     bool* videoPays) {
    if (!section.is_object()) return name;
    if (section.contains("load")) {
        const nlohmann::json& load = section["load"];
        if (!load.is_string() || (load != "loaded" && load != "failed")) return name + ".load";
        out.loads = load == "loaded";
    }
    if (section.contains("delay")) {
        const nlohmann::json& delay = section["delay"];
        // Zero and 3600 pass, -0.1 and 3601 do not. The negated comparison would also refuse a
        // NaN.
        if (!delay.is_number() || !(delay.get<double>() >= 0) || delay.get<double>() > 3600)
            return name + ".delay";
        out.delay = delay.get<float>();
    }
    if (section.contains("end")) {
        const nlohmann::json& end = section["end"];
        if (!videoPays || !end.is_string() || (end != "reward" && end != "closed"))
            return name + ".end";
        *videoPays = end == "reward";
    }
    return {};
}

}  // namespace

// All or nothing: the first bad field ends the reading and what was read before it is dropped.
// With a valid interstitial section and a rewarded delay of -1, the error names rewarded.delay and
// the interstitial defaults come back too.
AdSettings ReadAdSettings(const std::string& text, const std::string& fileName,
                          std::string* error) {
    AdSettings settings;
    const nlohmann::json document = nlohmann::json::parse(text, nullptr, false);
    std::string bad;
    if (document.is_discarded() || !document.is_object()) {
        bad = "(the file does not parse as a JSON object)";
    } else {
        if (bad.empty() && document.contains("interstitial"))
            bad =
                ReadKind(document["interstitial"], "interstitial", settings.interstitial, nullptr);
        if (bad.empty() && document.contains("rewarded"))
            bad =
                ReadKind(document["rewarded"], "rewarded", settings.rewarded, &settings.videoPays);
        if (bad.empty() && document.contains("thread")) {
            const nlohmann::json& thread = document["thread"];
            if (!thread.is_string() || (thread != "main" && thread != "worker"))
                bad = "thread";
            else
                settings.workerThread = thread == "worker";
        }
    }
    if (bad.empty()) return settings;
    if (error)
        *error =
            "Ad stand-in: " + fileName + ": field " + bad + " is not valid; the defaults apply";
    return AdSettings{};
}

RecordingAdService::RecordingAdService(Engine& engine) : engine_(engine) {
    const std::string profile = engine.options().profileDir;
    if (profile.empty()) return;
    const std::filesystem::path file = std::filesystem::path(profile) / kFileName;
    if (!std::filesystem::exists(file)) return;
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    settings_ = ReadAdSettings(text.str(), file.string(), &error);
    if (!error.empty()) Log::Error(error);
}

RecordingAdService::~RecordingAdService() = default;

void RecordingAdService::Note(std::string call) {
    Log::Debug("[stand-in] AdService." + call);
    journal_.push_back(std::move(call));
}

// A multimap keeps entries of equal time in the order they were added, so the notifications of one
// show, all queued with delay 0, stay in sequence.
void RecordingAdService::Later(float delay, Due due) {
    due_.emplace(engine_.time().unscaledTime + delay, due);
}

void RecordingAdService::Initialize(const std::string&) {
    ++initialized_;
    Note("Initialize");
}

void RecordingAdService::NewInterstitial(const std::string&) {
    const size_t i = Index(AdKind::Interstitial);
    loaded_[i] = false;
    // Voids a load answer still in the queue, which would otherwise mark the new object as loaded.
    ++generation_[i];
    std::lock_guard lock(listenersMutex_);
    std::erase_if(listeners_, [](const Subscription& s) { return s.kind == AdKind::Interstitial; });
}

void RecordingAdService::Load(AdKind kind, const std::string&) {
    const size_t i = Index(kind);
    ++counts_[i].requested;
    // One advert object per kind: a new request replaces one still loading.
    ++generation_[i];
    Note("Load(" + std::string(AdKindName(kind)) + ")");
    // The answer is settled here, from the settings at the time of the request; changing them
    // afterwards affects later Load calls only.
    const AdKindSettings& s = settings_.of(kind);
    Later(s.delay,
          {kind, s.loads ? AdNotification::Loaded : AdNotification::FailedToLoad, generation_[i]});
}

bool RecordingAdService::IsLoaded(AdKind kind) const {
    return loaded_[Index(kind)];
}

void RecordingAdService::Discard(AdKind kind) {
    loaded_[Index(kind)] = false;
}

void RecordingAdService::Show(AdKind kind) {
    const size_t i = Index(kind);
    if (!loaded_[i]) {
        Note("Show(" + std::string(AdKindName(kind)) + "): nothing is loaded");
        return;
    }
    // Cleared at once rather than when Opening is delivered, so a second Show straight after finds
    // nothing loaded.
    loaded_[i] = false;
    ++counts_[i].shown;
    Note("Show(" + std::string(AdKindName(kind)) + ")");
    for (AdNotification n : {AdNotification::Opening, AdNotification::Started})
        Later(0, {kind, n, kAnyGeneration});
    if (kind == AdKind::Rewarded && settings_.videoPays)
        Later(0, {kind, AdNotification::Rewarded, kAnyGeneration});
    Later(0, {kind, AdNotification::Closed, kAnyGeneration});
}

int RecordingAdService::Subscribe(AdKind kind, Listener listener) {
    std::lock_guard lock(listenersMutex_);
    const int id = nextId_++;
    listeners_.push_back({id, kind, std::move(listener)});
    return id;
}

void RecordingAdService::Unsubscribe(int id) {
    std::lock_guard lock(listenersMutex_);
    std::erase_if(listeners_, [id](const Subscription& s) { return s.id == id; });
}

void RecordingAdService::AfterUpdate() {
    const double now = engine_.time().unscaledTime;
    // Due entries are gathered first and delivered after the loop. What a listener adds through
    // Load or Show waits for a later AfterUpdate, even with a delay of 0.
    std::vector<Due> batch;
    while (!due_.empty() && due_.begin()->first <= now) {
        const Due due = due_.begin()->second;
        due_.erase(due_.begin());
        const size_t i = Index(due.kind);
        // Two Loads in a row from a fresh start carry generations 1 and 2. When the first falls
        // due the counter is 2, so it sets no flag and is neither journaled nor delivered.
        if (due.generation != kAnyGeneration && due.generation != generation_[i]) continue;
        if (due.notification == AdNotification::Loaded) loaded_[i] = true;
        journal_.push_back(std::string(AdKindName(due.kind)) + " " +
                           std::string(AdNotificationName(due.notification)));
        Log::Info("AdService: " + journal_.back());
        batch.push_back(due);
    }
    if (batch.empty()) return;
    if (!settings_.workerThread) {
        Deliver(batch);
        return;
    }
    // As a real service would: from a thread of its own. The frame waits for it, so the
    // order of what the listeners post stays the same from run to run.
    std::thread worker([this, &batch] { Deliver(batch); });
    // The worker holds batch by reference, so it must end before this function returns. A listener
    // that waits for the thread calling AfterUpdate would hang here.
    worker.join();
}

void RecordingAdService::Deliver(const std::vector<Due>& due) {
    for (const Due& d : due) {
        // Copied under the lock and called outside it: the mutex is not recursive, and a listener
        // may call Subscribe or Unsubscribe. One removed during the calls can still get the
        // current notification, but not the next.
        std::vector<Listener> listeners;
        {
            std::lock_guard lock(listenersMutex_);
            for (const Subscription& s : listeners_)
                if (s.kind == d.kind) listeners.push_back(s.listener);
        }
        for (const Listener& listener : listeners) listener(d.notification);
    }
}

}  // namespace engine::services
