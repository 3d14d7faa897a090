#pragma once
// A back end that passes every call a store must answer to another, for tests that watch or
// bend one call (count reads, slow them, cut the feed) and leave the rest as the store has
// them. The calls a store may leave out (UpdateEach, lanes, change paths, listening, tickets,
// feed losses) keep the interface's own answers unless a test passes them on itself.

#include <memory>
#include <utility>
#include <vector>

#include "engine/db/tree_backend.h"

namespace engine::db {

class ForwardingTreeBackend : public ITreeBackend {
public:
    explicit ForwardingTreeBackend(std::shared_ptr<ITreeBackend> inner)
        : inner_(std::move(inner)) {}

    SessionId OpenSession() override { return inner_->OpenSession(); }
    void CloseSession(SessionId s) override { inner_->CloseSession(s); }
    DbStatus Prove(SessionId s, const Credential& c) override { return inner_->Prove(s, c); }
    ReadResult Get(SessionId s, const Path& p) override { return inner_->Get(s, p); }
    DbStatus Update(SessionId s, const std::vector<TreeWrite>& w) override {
        return inner_->Update(s, w);
    }
    ReadResult Transaction(SessionId s, const Path& p, const TransactionFunction& f) override {
        return inner_->Transaction(s, p, f);
    }
    std::uint64_t ChangeCount() override { return inner_->ChangeCount(); }

protected:
    std::shared_ptr<ITreeBackend> inner_;
};

}  // namespace engine::db
