#pragma once
// The ad service without a network: it records and logs every call and every notification,
// and answers as its settings say. Set per profile in "<profile>/ads.json":
//
//   { "interstitial": { "load": "loaded", "delay": 0.5 },
//     "rewarded":     { "load": "loaded", "delay": 0.5, "end": "reward" },
//     "thread": "main" }
//
// load: "loaded" or "failed", after delay seconds of game time; end: how a shown video
// ends, "reward" (it pays, then closes) or "closed" (closed early, no reward); thread:
// where the notifications are delivered, "main" or "worker" (a thread of its own). Every
// field may be left out; by default both kinds load in 0.5 s and the video pays. A file
// that does not parse, or a field of the wrong kind, is one error naming the file and the
// field, and the defaults apply. Scripts change the settings while the game runs (Set).
//
// Calls are logged "[stand-in] AdService.Load(rewarded)"; notifications "AdService:
// rewarded Loaded" when they are delivered.

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/services/ad_service.h"

namespace engine::services {

struct AdKindSettings {
    bool loads = true;
    float delay = 0.5f;
};

struct AdSettings {
    AdKindSettings interstitial;
    AdKindSettings rewarded;
    bool videoPays = true;
    bool workerThread = false;

    AdKindSettings& of(AdKind kind) {
        return kind == AdKind::Interstitial ? interstitial : rewarded;
    }
    const AdKindSettings& of(AdKind kind) const {
        return kind == AdKind::Interstitial ? interstitial : rewarded;
    }
};

// The settings a file's text gives; on an error, the defaults and the error's text.
AdSettings ReadAdSettings(const std::string& text, const std::string& fileName, std::string* error);

class RecordingAdService final : public EngineSystem, public IAdService {
public:
    static constexpr const char* kFileName = "ads.json";

    explicit RecordingAdService(Engine& engine);
    ~RecordingAdService() override;

    void Initialize(const std::string& appId) override;
    void NewInterstitial(const std::string& adUnitId) override;
    void Load(AdKind kind, const std::string& adUnitId) override;
    bool IsLoaded(AdKind kind) const override;
    void Discard(AdKind kind) override;
    void Show(AdKind kind) override;
    int Subscribe(AdKind kind, Listener listener) override;
    void Unsubscribe(int id) override;

    AdSettings& settings() { return settings_; }
    // Requests made and adverts shown of that kind since the start.
    int requested(AdKind kind) const { return counts_[Index(kind)].requested; }
    int shown(AdKind kind) const { return counts_[Index(kind)].shown; }
    int initialized() const { return initialized_; }
    // Every call and delivered notification, in order ("Load(rewarded)", "rewarded Loaded").
    const std::vector<std::string>& journal() const { return journal_; }

    void AfterUpdate() override;

private:
    struct Due {
        AdKind kind;
        AdNotification notification;
        // Loaded / failed answers belong to one request; a newer object or request voids them.
        int generation;
    };
    struct Counts {
        int requested = 0;
        int shown = 0;
    };
    static size_t Index(AdKind kind) { return kind == AdKind::Interstitial ? 0 : 1; }
    void Note(std::string call);
    void Later(float delay, Due due);
    void Deliver(const std::vector<Due>& due);

    Engine& engine_;
    AdSettings settings_;
    Counts counts_[2];
    bool loaded_[2] = {false, false};
    int generation_[2] = {0, 0};
    int initialized_ = 0;
    std::multimap<double, Due> due_;
    std::vector<std::string> journal_;
    struct Subscription {
        int id;
        AdKind kind;
        Listener listener;
    };
    mutable std::mutex listenersMutex_;
    std::vector<Subscription> listeners_;
    int nextId_ = 1;
};

}  // namespace engine::services
