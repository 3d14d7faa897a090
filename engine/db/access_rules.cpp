/*
 * Turns a JSON rule document into templates and condition atoms, then decides reads and writes
 * against them. Parsing runs once and yields either a complete rule set or an error. Each question
 * after that follows one path: the session's own accounts are worked out from the tree, the
 * deepest matching rule is picked along with the keys its wildcards caught, and its conditions are
 * evaluated with those captures. A write takes this path once for its own place and, when its
 * value is an object, once more per leaf. Nothing is cached between questions, so the const
 * methods work only from the parsed rules and their arguments.
 */
#include "engine/db/access_rules.h"

#include <functional>

namespace engine::db {
namespace {

// Kept without the "$", because ParseTemplate strips it from the names it stores.
constexpr std::string_view kAccountVariable = "account";

// Keeps empty parts, so "a//b" gives "a", "", "b" and an empty text gives one empty part. The
// result therefore has at least one element.
std::vector<std::string> Split(const std::string& text, const std::string& separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = text.find(separator, start);
        parts.push_back(
            text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) return parts;
        start = at + separator.size();
    }
}

// Whether the node at `path` exists once `update` is applied over `tree`. Paths of one
// update never overlap (the back ends refuse that), so the write at or above the path, if
// any, decides alone.
bool ExistsAfter(const Path& path, const TreeView& tree, const std::vector<TreeWrite>& update) {
    for (const TreeWrite& write : update) {
        // The write is at or above the path, so the answer lies inside the written value. For path
        // a/b/c and a write at a of {"b":{"c":1}}, the walk starts at index 1, steps through "b"
        // and "c", and ends at 1, which exists.
        if (IsPrefixOf(write.path, path)) {
            const nlohmann::json* node = &write.value;
            for (std::size_t i = write.path.size(); i < path.size(); ++i) {
                if (!node->is_object()) return false;
                auto it = node->find(path[i]);
                if (it == node->end()) return false;
                node = &*it;
            }
            // Null and the empty object both count as no node.
            return !node->is_null() && !(node->is_object() && node->empty());
        }
        // A write below the path brings its ancestors into being: writing 1 at a/b/c makes a/b
        // exist.
        if (IsPrefixOf(path, write.path) && !write.value.is_null() &&
            !(write.value.is_object() && write.value.empty()))
            return true;
    }
    return tree.Exists(path);
}

// Anything but an object is a leaf, arrays included. Called at x with {"a":1,"b":{"c":2}}, it
// visits x/a and x/b/c. The visitor has no way to stop the walk.
void ForEachLeaf(const Path& at, const nlohmann::json& value,
                 const std::function<void(const Path&, const nlohmann::json&)>& visit) {
    if (!value.is_object()) {
        visit(at, value);
        return;
    }
    for (auto it = value.begin(); it != value.end(); ++it) {
        Path child = at;
        child.push_back(it.key());
        ForEachLeaf(child, it.value(), visit);
    }
}

}  // namespace

// What one decision is evaluated against. All but the captures is held by reference or pointer, so
// a Context must not outlive the call that built it. For a read, both write and update are null.
struct AccessRules::Context {
    const SessionIdentity& who;
    const TreeView& tree;
    const std::set<std::string>& own;
    const TreeWrite* write = nullptr;  // the leaf or node being written
    const std::vector<TreeWrite>* update = nullptr;
    Captures captures;
};

// An empty text is the root: a template with no segments, which as a rule pattern matches every
// path at depth zero. A lone "$" or an invalid literal key refuses the whole template.
std::optional<AccessRules::Template> AccessRules::ParseTemplate(const std::string& text) {
    Template result;
    if (text.empty()) return result;
    for (const std::string& key : Split(text, "/")) {
        if (!key.empty() && key[0] == '$') {
            if (key.size() == 1) return std::nullopt;
            result.push_back({key.substr(1), true});
        } else {
            if (!IsValidKey(key)) return std::nullopt;
            result.push_back({key, false});
        }
    }
    return result;
}

std::optional<AccessRules::Atom> AccessRules::ParseAtom(const std::string& text) {
    Atom atom;
    auto variable = [](const std::string& word) -> std::optional<std::string> {
        if (word.size() < 2 || word[0] != '$') return std::nullopt;
        return word.substr(1);
    };
    if (text == "anyone")
        atom.kind = Atom::Anyone;
    else if (text == "nobody")
        atom.kind = Atom::Nobody;
    else if (text == "signedIn")
        atom.kind = Atom::SignedIn;
    else if (text == "value:own")
        atom.kind = Atom::ValueOwn;
    else if (text.rfind("own:", 0) == 0) {
        // The variable is stored without its "$": "own:$acc" leaves "acc" in name.
        atom.kind = Atom::Own;
        auto v = variable(text.substr(4));
        if (!v) return std::nullopt;
        atom.name = *v;
    } else if (text.rfind("proven:", 0) == 0) {
        // The identity name and the variable go into target as two segments, not into name.
        // "proven:FB:$id" becomes the literal "FB" and the variable "id", and Holds reads them
        // back by those positions.
        atom.kind = Atom::Proven;
        const std::vector<std::string> parts = Split(text.substr(7), ":");
        if (parts.size() != 2 || parts[0].empty()) return std::nullopt;
        auto v = variable(parts[1]);
        if (!v) return std::nullopt;
        atom.target = {{parts[0], false}, {*v, true}};
    } else {
        // Only the first colon separates the kind from its template; the rest goes to
        // ParseTemplate as it is.
        const std::size_t colon = text.find(':');
        if (colon == std::string::npos) return std::nullopt;
        const std::string kind = text.substr(0, colon);
        if (kind == "exists")
            atom.kind = Atom::Exists;
        else if (kind == "existed")
            atom.kind = Atom::Existed;
        else if (kind == "absent")
            atom.kind = Atom::Absent;
        else
            return std::nullopt;
        auto target = ParseTemplate(text.substr(colon + 1));
        // An empty template would name the root, which these conditions do not accept.
        if (!target || target->empty()) return std::nullopt;
        atom.target = std::move(*target);
    }
    return atom;
}

std::optional<AccessRules> AccessRules::Parse(const nlohmann::json& document, std::string* error) {
    auto fail = [&](const std::string& why) -> std::optional<AccessRules> {
        if (error) *error = "access rules: " + why;
        return std::nullopt;
    };
    if (!document.is_object() || !document.contains("rules") || !document["rules"].is_array())
        return fail("expected an object with a \"rules\" array");
    AccessRules rules;
    if (document.contains("links")) {
        if (!document["links"].is_object()) return fail("\"links\" must be an object");
        for (auto it = document["links"].begin(); it != document["links"].end(); ++it) {
            auto target = it->is_string() ? ParseTemplate(it->get<std::string>()) : std::nullopt;
            if (!target || target->empty()) return fail("link \"" + it.key() + "\" is not a path");
            rules.links_[it.key()] = std::move(*target);
        }
    }
    std::size_t index = 0;
    for (const nlohmann::json& entry : document["rules"]) {
        // Rules are counted from zero in error messages.
        const std::string where = "rule " + std::to_string(index++);
        if (!entry.is_object() || !entry.contains("path") || !entry["path"].is_string())
            return fail(where + " has no \"path\" text");
        Rule rule;
        auto pattern = ParseTemplate(entry["path"].get<std::string>());
        if (!pattern)
            return fail(where + ": bad path \"" + entry["path"].get<std::string>() + "\"");
        rule.pattern = std::move(*pattern);
        for (const char* op : {"read", "write"}) {
            // A missing list and an empty one differ. Missing leaves the optional unset, so
            // Deepest passes over this rule for that operation; an empty list is set but has no
            // alternative that could hold, so it refuses.
            if (!entry.contains(op)) continue;
            if (!entry[op].is_array()) return fail(where + ": \"" + op + "\" must be a list");
            std::vector<Conjunction> alternatives;
            for (const nlohmann::json& text : entry[op]) {
                if (!text.is_string()) return fail(where + ": a condition is not text");
                Conjunction conjunction;
                // The separator includes its spaces: "signedIn&&own:$acc" stays one word and is
                // reported as an unknown condition.
                for (const std::string& word : Split(text.get<std::string>(), " && ")) {
                    auto atom = ParseAtom(word);
                    if (!atom) return fail(where + ": unknown condition \"" + word + "\"");
                    conjunction.push_back(std::move(*atom));
                }
                alternatives.push_back(std::move(conjunction));
            }
            (std::string_view(op) == "read" ? rule.read : rule.write) = std::move(alternatives);
        }
        rules.rules_.push_back(std::move(rule));
    }
    return rules;
}

// Looks links up in the tree as it stood before the operation, so a link written by an update does
// not count while that same update is checked. Accounts found this way are not followed any
// further.
std::set<std::string> AccessRules::OwnAccounts(const SessionIdentity& who,
                                               const TreeView& tree) const {
    std::set<std::string> own = who.accounts;
    for (const auto& [name, id] : who.proven) {
        auto link = links_.find(name);
        if (link == links_.end()) continue;
        Path path;
        // Every variable in a link takes the proven id, whatever its name. With the link "FB/$id"
        // and the proven pair (FB, 42), the path read is FB/42 and its text is the account.
        for (const Segment& s : link->second) path.push_back(s.variable ? id : s.text);
        // An account may later stand as a path key through "$account", so text that is no valid
        // key is dropped.
        if (auto account = tree.LeafText(path); account && IsValidKey(*account))
            own.insert(*account);
    }
    return own;
}

// Compares only the pattern's own length, so a rule also covers everything below its path. The
// pattern AccountsData/$acc matches AccountsData/u1/name and captures acc = u1. The captures are
// written only when a rule is accepted, so they belong to the rule returned.
const AccessRules::Rule* AccessRules::Deepest(const Path& path, bool write,
                                              Captures* captures) const {
    const Rule* best = nullptr;
    for (const Rule& rule : rules_) {
        if (rule.pattern.size() > path.size()) continue;
        // Skipped before depths are compared: a deeper rule that lists only "read" does not hide a
        // shallower one that lists "write".
        if (!(write ? rule.write : rule.read)) continue;
        // At equal depth the rule that comes first in the document wins.
        if (best && rule.pattern.size() <= best->pattern.size()) continue;
        Captures found;
        bool matches = true;
        for (std::size_t i = 0; i < rule.pattern.size() && matches; ++i) {
            if (rule.pattern[i].variable)
                found[rule.pattern[i].text] = path[i];
            else
                matches = rule.pattern[i].text == path[i];
        }
        if (!matches) continue;
        best = &rule;
        *captures = std::move(found);
    }
    return best;
}

bool AccessRules::Holds(const std::vector<Conjunction>& alternatives,
                        const Context& context) const {
    for (const Conjunction& conjunction : alternatives) {
        bool all = true;
        for (const Atom& atom : conjunction)
            if (!Holds(atom, context)) {
                all = false;
                break;
            }
        if (all) return true;
    }
    return false;
}

bool AccessRules::Holds(const Atom& atom, const Context& context) const {
    auto capture = [&](const std::string& name) -> const std::string* {
        auto it = context.captures.find(name);
        return it == context.captures.end() ? nullptr : &it->second;
    };
    // Every path the template names: one per own account when it uses "$account".
    auto expand = [&](const Template& t) {
        // Starts from one empty path, which each segment extends.
        std::vector<Path> paths(1);
        for (const Segment& s : t) {
            if (!s.variable) {
                for (Path& p : paths) p.push_back(s.text);
            } else if (s.text == kAccountVariable && !capture(s.text)) {
                // Every path so far is repeated for each own account, so two accounts turn one
                // path into two, and a second "$account" makes four. A capture named "account" in
                // the rule's pattern takes precedence over this.
                std::vector<Path> grown;
                for (const Path& p : paths)
                    for (const std::string& account : context.own) {
                        grown.push_back(p);
                        grown.back().push_back(account);
                    }
                paths = std::move(grown);
            } else if (const std::string* value = capture(s.text)) {
                for (Path& p : paths) p.push_back(*value);
            } else {
                return std::vector<Path>{};
            }
        }
        return paths;
    };
    switch (atom.kind) {
        case Atom::Anyone:
            return true;
        case Atom::Nobody:
            return false;
        case Atom::SignedIn:
            return context.who.signedIn();
        case Atom::Own: {
            // Only captures are consulted here; "$account" has its special meaning in templates
            // alone.
            const std::string* value = capture(atom.name);
            return value && context.own.count(*value) > 0;
        }
        case Atom::Proven: {
            const std::string* value = capture(atom.target[1].text);
            return value && context.who.proven.count({atom.target[0].text, *value}) > 0;
        }
        case Atom::ValueOwn:
            // False for a read and for any value that is not text, so a rule asking for this
            // refuses an object written at its own path.
            return context.write && context.write->value.is_string() &&
                   context.own.count(context.write->value.get<std::string>()) > 0;
        case Atom::Exists:
        case Atom::Existed:
        case Atom::Absent: {
            const std::vector<Path> paths = expand(atom.target);
            bool any = false;
            for (const Path& p : paths) {
                // Only "exists" looks at the result of the update. The other two kinds, and every
                // check made for a read, ask the tree as it was.
                const bool after = atom.kind == Atom::Exists && context.update;
                any =
                    after ? ExistsAfter(p, context.tree, *context.update) : context.tree.Exists(p);
                if (any) break;
            }
            // One existing path is enough for the first two kinds, while "absent" needs every
            // named path to be missing.
            return atom.kind == Atom::Absent ? !any : any;
        }
    }
    return false;
}

bool AccessRules::Decide(const Path& path, bool write, const Context& base) const {
    // Captures start empty for each decision, since every leaf may be governed by a different rule
    // with other wildcards.
    Context context{base.who, base.tree, base.own, base.write, base.update, {}};
    const Rule* rule = Deepest(path, write, &context.captures);
    if (!rule) return false;
    // The dereference relies on Deepest returning only rules whose list for this operation is set.
    return Holds(write ? *rule->write : *rule->read, context);
}

bool AccessRules::CanRead(const SessionIdentity& who, const TreeView& tree,
                          const Path& path) const {
    const std::set<std::string> own = OwnAccounts(who, tree);
    return Decide(path, false, Context{who, tree, own, nullptr, nullptr, {}});
}

bool AccessRules::CanWrite(const SessionIdentity& who, const TreeView& tree, const TreeWrite& write,
                           const std::vector<TreeWrite>& update) const {
    const std::set<std::string> own = OwnAccounts(who, tree);
    if (!Decide(write.path, true, Context{who, tree, own, &write, &update, {}})) return false;
    // Such a value is its own single leaf, already decided above.
    if (!write.value.is_object()) return true;
    bool allowed = true;
    ForEachLeaf(write.path, write.value, [&](const Path& leaf, const nlohmann::json& value) {
        // The walk cannot be cut short, so after the first refusal the remaining leaves are passed
        // over.
        if (!allowed) return;
        // Conditions on the value see this leaf's value rather than the whole object, while
        // "exists" still sees the complete update.
        const TreeWrite leafWrite{leaf, value};
        allowed = Decide(leaf, true, Context{who, tree, own, &leafWrite, &update, {}});
    });
    return allowed;
}

}  // namespace engine::db
