#pragma once
// Components that write every hook they receive into a shared journal.

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/fields.h"

namespace engine::testing {

inline std::vector<std::string>& Journal() {
    static std::vector<std::string> journal;
    return journal;
}

class Recorder : public Component {
public:
    std::string label = "r";
    int order = 0;
    int ExecutionOrder() const override { return order; }
    void VisitFields(FieldVisitor& v) override { v("label", label); }

protected:
    void Note(const char* hook) { Journal().push_back(label + "." + hook); }
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override { Note("Update"); }
    void FixedUpdate() override { Note("FixedUpdate"); }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
};

// Runs arbitrary code from its hooks, for tests that change the world from inside a phase.
class Hooked : public Component {
public:
    std::function<void(Hooked&)> onUpdate;
    std::function<void(Hooked&)> onFixedUpdate;

protected:
    void Update() override {
        if (onUpdate) onUpdate(*this);
    }
    void FixedUpdate() override {
        if (onFixedUpdate) onFixedUpdate(*this);
    }
};

}  // namespace engine::testing
