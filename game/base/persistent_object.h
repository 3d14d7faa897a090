#pragma once
// Marks its object to survive every later scene load: the start scene puts one beside each
// manager that must live for the whole run.

#include "engine/core/component.h"

namespace tharnvale {

class PersistentObject final : public engine::Component {
protected:
    void Awake() override;
};

}  // namespace tharnvale
