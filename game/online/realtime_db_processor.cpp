#include "game/online/realtime_db_processor.h"

#include "engine/core/component_registry.h"
#include "game/base/application.h"
#include "game/online/embedded_realtime_database.h"

namespace tharnvale {

RealtimeDbProcessor::RealtimeDbProcessor()
    : database_(std::make_unique<EmbeddedRealtimeDatabase>()) {}

void RealtimeDbProcessor::Awake() {
    // Its answers arrive on worker threads, which reach it only through the cached instance.
    Singleton<RealtimeDbProcessor>::Current();
}

void RealtimeDbProcessor::SetDatabase(std::unique_ptr<IRealtimeDatabase> database) {
    database_ = std::move(database);
}

void RealtimeDbProcessor::CheckVersion(engine::Action<int> version) {
    database_->ReadVersion([version](const VersionRead& read) {
        IApplication& app = IApplication::Current();
        if (read.failed) {
            app.DeferredInvoke(
                [] { IApplication::Current().AddNextState(GameStates::DisconnectState, false); });
            return;
        }
        app.DeferredInvoke([version, v = read.version] { version(v); });
    });
}

ENGINE_COMPONENT(RealtimeDbProcessor);

}  // namespace tharnvale
