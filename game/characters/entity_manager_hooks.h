#pragma once
// What the bodies and effects ask of the entity manager, which is built above them. The
// entity manager implements this interface and installs itself when it starts (and removes
// itself when it goes); until then ids count as local and the moving list is empty.

#include <string>

namespace tharnvale {

class SubjectEntity;

class IEntityManagerHooks {
public:
    virtual ~IEntityManagerHooks() = default;
    // True when no character is registered under the id, or when that character's info says
    // it is simulated here (NPCs are, other players' characters are not).
    virtual bool IsLocalCharacter(const std::string& ownerGuid) const = 0;
    // The list of objects moved in each physics step after the characters' own steps.
    virtual void AddSubjectForFixedMove(SubjectEntity& subject) = 0;
    virtual void RemoveSubjectForFixedMove(SubjectEntity& subject) = 0;
};

class EntityManagerHooks {
public:
    // Main thread. Null uninstalls.
    static void Install(IEntityManagerHooks* hooks) { hooks_ = hooks; }
    static IEntityManagerHooks* Current() { return hooks_; }

    static bool IsLocalCharacter(const std::string& ownerGuid) {
        return !hooks_ || hooks_->IsLocalCharacter(ownerGuid);
    }
    static void AddSubjectForFixedMove(SubjectEntity& subject) {
        if (hooks_) hooks_->AddSubjectForFixedMove(subject);
    }
    static void RemoveSubjectForFixedMove(SubjectEntity& subject) {
        if (hooks_) hooks_->RemoveSubjectForFixedMove(subject);
    }

private:
    inline static IEntityManagerHooks* hooks_ = nullptr;
};

}  // namespace tharnvale
