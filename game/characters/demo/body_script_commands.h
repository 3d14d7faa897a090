#pragma once
// Script commands that build and dress bodies and look at the pool, for the headless body
// demonstration (see the README):
//
//   body build NAME male|female [PRESET]   a body from an appearance preset (default 0)
//   body wear NAME ITEM | body unwear NAME SLOT | body weapon NAME ITEM | body unweapon NAME
//   body helmet NAME show|hide | body hair NAME ID | body step NAME | body release NAME
//   check-pool TEMPLATE out N              objects of a template (name or id) in use
//   check-body NAME slot S TEMPLATE|none   what is worn in a wear slot
//   check-body NAME hair|head shown|hidden|none
//
// Each body command writes one log line saying what it did. Bodies live until released or
// until the run ends.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/runner/script.h"

namespace tharnvale {

class SkinComponent;

class BodyScriptCommands : public engine::EngineSystem {
public:
    explicit BodyScriptCommands(engine::Engine& engine);
    ~BodyScriptCommands() override;

private:
    using Args = std::vector<std::string>;
    engine::ScriptStep Body(const Args& a);
    engine::ScriptStep CheckPool(const Args& a);
    engine::ScriptStep CheckBody(const Args& a);
    SkinComponent* Find(const std::string& name);

    engine::Engine& engine_;
    std::map<std::string, std::unique_ptr<SkinComponent>> bodies_;
};

}  // namespace tharnvale
