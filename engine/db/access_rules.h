#pragma once
// Who may read and write what, as data the game supplies; every back end checks the same
// rules, the embedded one and a shared server alike.
//
//   { "links": { "FB": "FB/$id" },
//     "rules": [ { "path": "AccountsData/$acc", "read": ["own:$acc"], "write": ["own:$acc"] },
//                { "path": "vr", "read": ["anyone"], "write": ["nobody"] } ] }
//
// A rule's path is keys and "$name" wildcards, each matching one key. An operation at a
// path is decided by the deepest rule whose path matches the operation's path or one of its
// ancestors and that names the operation ("read" or "write"); no such rule refuses. A
// write is checked at its own path and again at every leaf of the value it writes, so a
// write above a stricter rule cannot slip past it. A condition list holds when one of its
// entries does; an entry is atoms joined by " && ":
//   anyone | nobody | signedIn          (signedIn: the session proved some identity)
//   own:$v                              $v is one of the session's accounts
//   proven:NAME:$v                      the session proved identity NAME with id $v
//   exists:T | existed:T | absent:T     the node at template T exists after the write (or,
//                                       for a read, now) | existed before | was absent
//   value:own                           the value written is the text of an own account
// A template is a path whose "$name" keys are replaced by the rule's captures; "$account"
// stands for any of the session's accounts. The session's accounts are those it proved
// with their secrets, and the account named at each "links" path of an identity it proved
// (the "$id" there is the proven id).

#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/db/tree_path.h"
#include "engine/db/tree_write.h"

namespace engine::db {

// What one session has proven.
struct SessionIdentity {
    std::set<std::string> accounts;                        // claimed with their secrets
    std::set<std::pair<std::string, std::string>> proven;  // (identity name, id)
    bool signedIn() const { return !accounts.empty() || !proven.empty(); }
};

// The tree as it was before the operation, as the rules see it.
class TreeView {
public:
    virtual ~TreeView() = default;
    virtual bool Exists(const Path& path) const = 0;
    // The leaf's value as text; nullopt when absent or not a leaf.
    virtual std::optional<std::string> LeafText(const Path& path) const = 0;
};

class AccessRules {
public:
    // Nullopt with *error naming the rule and the fault.
    static std::optional<AccessRules> Parse(const nlohmann::json& document, std::string* error);

    std::set<std::string> OwnAccounts(const SessionIdentity& who, const TreeView& tree) const;

    bool CanRead(const SessionIdentity& who, const TreeView& tree, const Path& path) const;
    // `update` is the whole atomic update the write belongs to.
    bool CanWrite(const SessionIdentity& who, const TreeView& tree, const TreeWrite& write,
                  const std::vector<TreeWrite>& update) const;

    // The identity names the rules know (the keys of "links").
    bool KnowsIdentity(const std::string& name) const { return links_.count(name) > 0; }

private:
    struct Segment {
        std::string text;
        bool variable = false;
    };
    using Template = std::vector<Segment>;
    struct Atom {
        enum Kind { Anyone, Nobody, SignedIn, Own, Proven, Exists, Existed, Absent, ValueOwn };
        Kind kind = Nobody;
        std::string name;  // identity name for Proven, variable for Own/Proven
        Template target;   // for Exists/Existed/Absent
    };
    using Conjunction = std::vector<Atom>;
    struct Rule {
        Template pattern;
        std::optional<std::vector<Conjunction>> read, write;
    };
    using Captures = std::map<std::string, std::string>;
    struct Context;

    static std::optional<Template> ParseTemplate(const std::string& text);
    static std::optional<Atom> ParseAtom(const std::string& text);
    const Rule* Deepest(const Path& path, bool write, Captures* captures) const;
    bool Holds(const std::vector<Conjunction>& alternatives, const Context& context) const;
    bool Holds(const Atom& atom, const Context& context) const;
    bool Decide(const Path& path, bool write, const Context& base) const;

    std::map<std::string, Template> links_;
    std::vector<Rule> rules_;
};

}  // namespace engine::db
