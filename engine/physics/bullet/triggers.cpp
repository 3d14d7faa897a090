#include "engine/physics/bullet/triggers.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <optional>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>

#include "engine/physics/bullet/hull_overlap.h"
#include "engine/physics/bullet/key_sort.h"
#include "engine/physics/bullet/pair_index.h"
#include "engine/physics/bullet/shape_overlap.h"
#include "engine/physics/bullet/still_tree.h"
#include "engine/physics/bullet/world.h"
#include "engine/physics/collider.h"

namespace engine::physics_detail {

namespace {

// The contact points of one trigger pair, when no closed form could tell: any point at or
// inside the surfaces makes the pair.
struct PairContact : btCollisionWorld::ContactResultCallback {
    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper*, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        if (point.getDistance() <= 0) touching = true;
        return 0;
    }
    bool touching = false;
};

// Whether the box `outer` holds all of the axis-aligned box lo..hi. Anything inside that
// box then lies inside the box collider, so the pair overlaps without a narrowphase test: a
// large volume round a crowd holds nearly everything it meets, and this spares each of those
// a distance search.
bool Holds(const btCollisionObject& outer, const btVector3& lo, const btVector3& hi) {
    const btCollisionShape* shape = outer.getCollisionShape();
    if (!shape || shape->getShapeType() != BOX_SHAPE_PROXYTYPE) return false;
    const btVector3 half = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
    const btTransform& pose = outer.getWorldTransform();
    const btMatrix3x3& basis = pose.getBasis();
    const btVector3 center = (lo + hi) * btScalar(0.5);
    const btVector3 extent = (hi - lo) * btScalar(0.5);
    // In the box's own axes: the box's centre offset and how far the box reaches along each.
    const btVector3 offset = (center - pose.getOrigin()) * basis;
    for (int i = 0; i < 3; ++i) {
        const btVector3 axis = basis.getColumn(i);
        const btScalar reach = btFabs(axis.x()) * extent.x() + btFabs(axis.y()) * extent.y() +
                               btFabs(axis.z()) * extent.z();
        if (btFabs(offset[i]) + reach > half[i]) return false;
    }
    return true;
}

// Whether either convex collider's box lies inside the other, when that other is a box.
bool OneHoldsTheOther(const btCollisionObject& a, const btVector3& aLo, const btVector3& aHi,
                      const btCollisionObject& b) {
    const btCollisionShape* sa = a.getCollisionShape();
    const btCollisionShape* sb = b.getCollisionShape();
    if (!sa || !sb || !sa->isConvex() || !sb->isConvex()) return false;
    // The shape's own bounds, not the broadphase's padded ones: a body standing on the floor
    // reaches just down to the bottom of a volume set on that floor.
    btVector3 bLo, bHi;
    sb->getAabb(b.getWorldTransform(), bLo, bHi);
    return Holds(a, bLo, bHi) || Holds(b, aLo, aHi);
}

// Whether two convex shapes overlap, margins included. A trigger only needs the yes or no,
// not the contact a collision pass works out (for a sphere in a hull that is a penetration
// search each step): spheres, capsules and boxes answer in closed form, a box holding the
// other answers at once, and otherwise the distance between the shapes' cores against their
// margins tells. Empty when the test cannot tell and the full contact test must.
std::optional<bool> ConvexOverlap(const btCollisionObject& a, const btCollisionObject& b) {
    const btCollisionShape* sa = a.getCollisionShape();
    const btCollisionShape* sb = b.getCollisionShape();
    if (!sa || !sb || !sa->isConvex() || !sb->isConvex()) return std::nullopt;
    if (const std::optional<bool> known = ShapesOverlap(a, b)) return known;
    if (const std::optional<bool> hull = HullSphereOverlap(a, b)) return hull;
    btVector3 aLo, aHi;
    sa->getAabb(a.getWorldTransform(), aLo, aHi);
    if (OneHoldsTheOther(a, aLo, aHi, b)) return true;
    const auto* ca = static_cast<const btConvexShape*>(sa);
    const auto* cb = static_cast<const btConvexShape*>(sb);
    btVector3 guess = b.getWorldTransform().getOrigin() - a.getWorldTransform().getOrigin();
    if (guess.length2() < SIMD_EPSILON) guess = btVector3(1, 0, 0);
    btGjkEpaSolver2::sResults r;
    if (btGjkEpaSolver2::Distance(ca, a.getWorldTransform(), cb, b.getWorldTransform(), guess, r))
        return r.distance <= ca->getMargin() + cb->getMargin();
    if (r.status == btGjkEpaSolver2::sResults::Penetrating) return true;
    return std::nullopt;
}

bool Present(const Ref<Collider>& c) {
    return c && World::InWorld(*c);
}

// Sends one report to every enabled component of `side`'s object. Stops as soon as either
// collider has left the world, since a collider that leaves does so silently.
void Tell(const Ref<Collider>& side, const Ref<Collider>& other, bool enter,
          std::vector<Ref<Component>>& listeners) {
    listeners.clear();
    for (const auto& c : side->gameObject().components()) listeners.emplace_back(c.get());
    for (const Ref<Component>& listener : listeners) {
        if (!Present(side) || !Present(other)) return;
        if (!listener || !listener->isActiveAndEnabled()) continue;
        if (enter)
            listener->OnTriggerEnter(*other);
        else
            listener->OnTriggerExit(*other);
    }
}

// Leaf pairs of two trees whose boxes meet, found in one descent of both (Bullet's own pair
// pass does the same): far cheaper than asking the second tree once per leaf of the first.
struct LeafPairs : btDbvt::ICollide {
    explicit LeafPairs(std::vector<TriggerTracker::Candidate>& out) : out(out) {}
    void Process(const btDbvtNode* a, const btDbvtNode* b) override {
        out.push_back({LeafObject(a), LeafObject(b)});
    }
    std::vector<TriggerTracker::Candidate>& out;
};

// The box round all of `boxes` (at least one).
LaneBox BoundsOf(const std::vector<LaneBox>& boxes) {
#if defined(__SSE2__)
    __m128 lo = _mm_load_ps(boxes.front().lo.data());
    __m128 hi = _mm_load_ps(boxes.front().hi.data());
    for (const LaneBox& box : boxes) {
        lo = _mm_min_ps(lo, _mm_load_ps(box.lo.data()));
        hi = _mm_max_ps(hi, _mm_load_ps(box.hi.data()));
    }
    LaneBox bounds;
    _mm_store_ps(bounds.lo.data(), lo);
    _mm_store_ps(bounds.hi.data(), hi);
    return bounds;
#else
    LaneBox bounds = boxes.front();
    for (const LaneBox& box : boxes)
        for (size_t i = 0; i < 3; ++i) {
            bounds.lo[i] = std::min(bounds.lo[i], box.lo[i]);
            bounds.hi[i] = std::max(bounds.hi[i], box.hi[i]);
        }
    return bounds;
#endif
}

// Whether two boxes meet or touch, as Bullet's trees test their nodes.
bool Meets(const LaneBox& x, const LaneBox& y) {
    return x.lo[0] <= y.hi[0] && x.hi[0] >= y.lo[0] && x.lo[1] <= y.hi[1] && x.hi[1] >= y.lo[1] &&
           x.lo[2] <= y.hi[2] && x.hi[2] >= y.lo[2];
}

}  // namespace

void TriggerTracker::ReadLeaf(const btCollisionObject& object, Leaf& out) {
    out.object = &object;
    out.collider = ColliderOf(&object);
    out.owner = out.collider ? &out.collider->gameObject() : nullptr;
    out.id = out.collider ? out.collider->GetInstanceID() : 0;
    out.trigger = out.collider && out.collider->isTrigger();
    FormOf(object, out.form);
}

namespace {

// Room for `count` in `list`, at least doubled when it grows, so that a list asked for a
// little more each time is not made afresh each time.
template <class T>
void Room(std::vector<T>& list, size_t count) {
    if (list.capacity() < count) list.reserve(std::max(count, 2 * list.capacity()));
}

}  // namespace

void TriggerTracker::Reserve(int tree, size_t leaves) {
    if (tree < 0 || tree >= LayeredBroadphase::kTrees) return;
    still_[static_cast<size_t>(tree)].Reserve(leaves);
    // A tree larger than this is never gathered leaf by leaf.
    leaves = std::min(leaves, static_cast<size_t>(kFlatLeaves));
    FlatTree& flat = flat_[static_cast<size_t>(tree)];
    Room(flat.boxes, leaves);
    Room(flat.leaves, leaves);
    Room(leaves_, leaves);
    // The gathering walk's stack, used by place (GatherNested), within its room.
    if (walk_.capacity() < leaves + 2) walk_.reserve(leaves + 2);
}

TriggerTracker::FlatTree* TriggerTracker::LeavesOf(LayeredBroadphase& broadphase, int tree) {
    static_assert(LayeredBroadphase::kTrees <= 64);
    static_assert(std::is_same_v<btScalar, float>);
    const uint64_t bit = uint64_t{1} << tree;
    FlatTree& flat = flat_[static_cast<size_t>(tree)];
    if (!(gathered_ & bit)) {
        gathered_ |= bit;
        flat.segmentsKnown = false;
        leaves_.clear();
        const btDbvtBroadphase& b = *broadphase.tree(tree);
        flat.nested = b.m_sets[0].m_leaves + b.m_sets[1].m_leaves <= kFlatLeaves &&
                      GatherNested(b.m_sets[0], leaves_, walk_) &&
                      GatherNested(b.m_sets[1], leaves_, walk_);
        // Written in place over last step's records: making each afresh costs more than
        // filling it.
        const size_t n = flat.nested ? leaves_.size() : 0;
        flat.boxes.resize(n);
        flat.leaves.resize(n);
        for (size_t i = 0; i < n; ++i) {
            const btDbvtNode* leaf = leaves_[i];
            const btVector3& lo = leaf->volume.Mins();
            const btVector3& hi = leaf->volume.Maxs();
            flat.boxes[i] = {{lo.x(), lo.y(), lo.z(), 0}, {hi.x(), hi.y(), hi.z(), 0}};
            ReadLeaf(*LeafObject(leaf), flat.leaves[i]);
        }
    }
    return flat.nested ? &flat : nullptr;
}

bool TriggerTracker::HoldsAllSwept(const Leaf& box, const LaneBox& bounds, FlatTree& tree) {
    if (!box.trigger || box.form.kind != ShapeForm::Kind::Box) return false;
    if (!tree.segmentsKnown) {
        tree.segmentsKnown = true;
        tree.segmentsFit = false;
        bool finite = true;
        for (const Leaf& leaf : tree.leaves) {
            if (leaf.form.kind != ShapeForm::Kind::Swept) continue;
            const btVector3& p0 = leaf.form.p0;
            const btVector3& p1 = leaf.form.p1;
            // A NaN would drop out of the least and greatest: it must spoil the bounds.
            finite = finite && std::isfinite(p0.x() + p0.y() + p0.z() + p1.x() + p1.y() + p1.z());
            if (!tree.segmentsFit) {
                tree.segmentsLo = tree.segmentsHi = p0;
                tree.segmentsFit = true;
            }
            tree.segmentsLo.setMin(p0);
            tree.segmentsLo.setMin(p1);
            tree.segmentsHi.setMax(p0);
            tree.segmentsHi.setMax(p1);
        }
        tree.segmentsFit = tree.segmentsFit && finite;
    }
    if (!tree.segmentsFit) return false;
    // A box that holds them has bounds that do (a stale box only loses the shortcut): most
    // boxes are turned down by this cheap test.
    const btVector3& lo = tree.segmentsLo;
    const btVector3& hi = tree.segmentsHi;
    if (!(bounds.lo[0] <= lo.x() && bounds.lo[1] <= lo.y() && bounds.lo[2] <= lo.z() &&
          hi.x() <= bounds.hi[0] && hi.y() <= bounds.hi[1] && hi.z() <= bounds.hi[2]))
        return false;
    return HoldsSegmentsSurely(box.form, lo, hi);
}

void TriggerTracker::CollideTrees(LayeredBroadphase& broadphase, int ta, int tb) {
    btDbvtBroadphase& a = *broadphase.tree(ta);
    btDbvtBroadphase& b = *broadphase.tree(tb);
    // Small trees that meet mostly meet everywhere (the volumes round a crowd): testing
    // every leaf pair in a tight loop is then far cheaper than the descent, and finds the
    // same pairs as long as each tree's boxes nest.
    FlatTree* la = LeavesOf(broadphase, ta);
    FlatTree* lb = la ? LeavesOf(broadphase, tb) : nullptr;
    if (la && lb && la->boxes.size() * lb->boxes.size() <= kFlatPairs) {
        // Plain pointers: the vectors' own would be read again after every store of a pair.
        const size_t nb = lb->boxes.size();
        if (met_.size() < nb) met_.resize(nb);
        LeafPair* const met = met_.data();
        const FlatTree::Box* const boxes = lb->boxes.data();
        const Leaf* const objects = lb->leaves.data();
        for (size_t i = 0; i < la->boxes.size(); ++i) {
            const FlatTree::Box& x = la->boxes[i];
            const Leaf* const ox = &la->leaves[i];
            const size_t first = ta == tb ? i + 1 : 0;
            // Without a branch per pair: whether a pair meets is a coin toss the predictor
            // cannot learn, so every pair is written and only those that meet are kept.
            size_t kept = 0;
#if defined(__SSE2__)
            // The boxes are finite (they nest), so "not apart on any axis" is "meets".
            const __m128 xlo = _mm_load_ps(x.lo.data());
            const __m128 xhi = _mm_load_ps(x.hi.data());
            for (size_t j = first; j < nb; ++j) {
                const __m128 apart = _mm_or_ps(_mm_cmplt_ps(_mm_load_ps(boxes[j].hi.data()), xlo),
                                               _mm_cmplt_ps(xhi, _mm_load_ps(boxes[j].lo.data())));
                met[kept] = {ox, &objects[j]};
                kept += _mm_movemask_ps(apart) == 0;
            }
#else
            for (size_t j = first; j < nb; ++j) {
                const FlatTree::Box& y = boxes[j];
                met[kept] = {ox, &objects[j]};
                kept += (x.lo[0] <= y.hi[0]) & (x.hi[0] >= y.lo[0]) & (x.lo[1] <= y.hi[1]) &
                        (x.hi[1] >= y.lo[1]) & (x.lo[2] <= y.hi[2]) & (x.hi[2] >= y.lo[2]);
            }
#endif
            // The pairs still have to meet: a shape outside its broadphase box (one just
            // made, say) pairs only once the boxes say so.
            std::vector<LeafPair>& into =
                kept > 0 && HoldsAllSwept(*ox, x, *lb) ? heldCandidates_ : leafCandidates_;
            into.insert(into.end(), met, met + kept);
        }
        return;
    }
    // A small tree against a large one that keeps still (the level's colliders): what the
    // small one meets of it lies within the small one's bounds, so one walk of the large
    // tree with those finds the few leaves worth testing box by box.
    if (la && ta != tb && still_[static_cast<size_t>(tb)].Ready(b)) {
        if (la->boxes.empty()) return;
        still_[static_cast<size_t>(tb)].LeavesMeeting(BoundsOf(la->boxes), near_);
        if (la->boxes.size() * near_.size() <= kFlatPairs) {
            for (const btDbvtNode* node : near_) {
                const btVector3& lo = node->volume.Mins();
                const btVector3& hi = node->volume.Maxs();
                const FlatTree::Box y{{lo.x(), lo.y(), lo.z(), 0}, {hi.x(), hi.y(), hi.z(), 0}};
                const btCollisionObject* object = LeafObject(node);
                for (size_t i = 0; i < la->boxes.size(); ++i)
                    if (Meets(la->boxes[i], y)) leafObjects_.push_back({&la->leaves[i], object});
            }
            return;
        }
    }
    // The walks keep their stack in the tree (the same walk as collideTT's, in the same
    // order), so a step asks the heap for none: collideTT makes its own at every call.
    LeafPairs pairs(candidates_);
    if (&a == &b) {
        for (btDbvt& set : a.m_sets)
            if (set.m_root) set.collideTTpersistentStack(set.m_root, set.m_root, pairs);
        if (a.m_sets[0].m_root && a.m_sets[1].m_root)
            a.m_sets[0].collideTTpersistentStack(a.m_sets[0].m_root, a.m_sets[1].m_root, pairs);
        return;
    }
    for (btDbvt& x : a.m_sets)
        for (const btDbvt& y : b.m_sets)
            if (x.m_root && y.m_root) x.collideTTpersistentStack(x.m_root, y.m_root, pairs);
}

namespace {

// Whether the trigger `a` and the collider `b` overlap.
bool Overlapping(World& world, const btCollisionObject& a, const btCollisionObject& b) {
    if (!a.getCollisionShape() || !b.getCollisionShape()) return false;
    if (const std::optional<bool> overlap = ConvexOverlap(a, b)) return *overlap;
    PairContact contact;
    world.bullet().contactPairTest(const_cast<btCollisionObject*>(&a),
                                   const_cast<btCollisionObject*>(&b), contact);
    return contact.touching;
}

}  // namespace

void TriggerTracker::FindPairs(World& world, std::vector<Pair>& out) {
    out.clear();
    candidates_.clear();
    leafCandidates_.clear();
    heldCandidates_.clear();
    leafObjects_.clear();
    gathered_ = 0;
    LayeredBroadphase& broadphase = world.broadphase();
    const uint64_t occupied = broadphase.occupied();
    // Each tree of triggers against every tree its layer meets; two trees of triggers meet
    // once, from the lower one.
    for (uint64_t triggers = occupied & LayeredBroadphase::kTriggerTrees; triggers;
         triggers &= triggers - 1) {
        const int t = std::countr_zero(triggers);
        uint64_t others = occupied & world.TreesMeeting(t / 2, true);
        others &= ~(LayeredBroadphase::kTriggerTrees & ((uint64_t{1} << t) - 1));
        for (; others; others &= others - 1) CollideTrees(broadphase, t, std::countr_zero(others));
    }
    for (const LeafPair& pair : leafCandidates_) Test(world, *pair.a, *pair.b, out);
    for (const LeafPair& pair : heldCandidates_) {
        // The box trigger first, as Test puts it; its closed form says yes at any reach not
        // below zero.
        const Leaf& box = *pair.a;
        const Leaf& other = *pair.b;
        if (other.form.kind == ShapeForm::Kind::Swept && other.form.radius + box.form.radius >= 0)
            Add(box, other, out);
        else
            Test(world, box, other, out);
    }
    for (const LeafAndObject& pair : leafObjects_) {
        ReadLeaf(*pair.b, scratchB_);
        Test(world, *pair.a, scratchB_, out);
    }
    for (const Candidate& pair : candidates_) {
        ReadLeaf(*pair.a, scratchA_);
        ReadLeaf(*pair.b, scratchB_);
        Test(world, scratchA_, scratchB_, out);
    }
}

void TriggerTracker::Test(World& world, const Leaf& a, const Leaf& b, std::vector<Pair>& out) {
    if (!MayPair(a, b)) return;
    // The trigger first: it is the one a closed form is sure to know.
    const Leaf& first = a.trigger ? a : b;
    const Leaf& second = a.trigger ? b : a;
    // What the closed forms know of the shapes, Overlapping would work out the same way.
    const std::optional<bool> known = FormsOverlap(first.form, second.form);
    if (known ? *known : Overlapping(world, *first.object, *second.object)) Push(a, b, out);
}

void TriggerTracker::SortPairs(std::vector<Pair>& pairs) {
    // Each pair sorts as one integer key beside its place, far cheaper to move than the pair
    // itself: its ids less the step's smallest, packed side by side in as few bits as their
    // spread needs, so that the radix sort makes as few passes as it can.
    if (pairs.empty()) return;
    int64_t lowMin = pairs.front().lowId, lowMax = lowMin;
    int64_t highMin = pairs.front().highId, highMax = highMin;
    for (const Pair& p : pairs) {
        lowMin = std::min(lowMin, p.lowId);
        lowMax = std::max(lowMax, p.lowId);
        highMin = std::min(highMin, p.highId);
        highMax = std::max(highMax, p.highId);
    }
    const auto spread = [](int64_t lo, int64_t hi) {
        return static_cast<uint64_t>(hi) - static_cast<uint64_t>(lo);
    };
    const int highBits = std::bit_width(spread(highMin, highMax));
    const int keyBits = std::bit_width(spread(lowMin, lowMax)) + highBits;
    if (keyBits > 64 || pairs.size() > UINT32_MAX) {
        std::sort(pairs.begin(), pairs.end());
        return;
    }
    // A step's exits or enters are some of the pairs: with room for as many as the pair lists
    // have, made when those grew, a step with more of them than any before asks for none.
    const size_t room = std::max(pairs_.capacity(), found_.capacity());
    Room(keys_, room);
    Room(keyScratch_, room);
    Room(sorted_, room);
    keys_.clear();
    for (size_t i = 0; i < pairs.size(); ++i) {
        const uint64_t low = spread(lowMin, pairs[i].lowId);
        const uint64_t high = spread(highMin, pairs[i].highId);
        // A shift by the whole width is undefined: with one low id the key is the high one.
        keys_.push_back({(highBits < 64 ? low << highBits : 0) | high, static_cast<uint32_t>(i)});
    }
    SortByKey(keys_, keyScratch_, std::max(keyBits, 1));
    sorted_.clear();
    for (const auto& key : keys_) sorted_.push_back(pairs[key.second]);
    pairs.swap(sorted_);
}

void TriggerTracker::Step(World& world) {
    world.Sync();
    // Nothing runs the broadphase's own pair pass, which is what rebalances its tree as
    // things move: reinsert a few leaves each step as that pass would, so the trees the
    // triggers walk stay shallow however long the level has been moving.
    world.broadphase().OptimizeIncremental();
    FindPairs(world, found_);
    DropForgotten();
    if (!Compare()) return;

    // Handlers may disable or destroy colliders as the reports go out: hold them weakly and
    // check before each one.
    reports_.clear();
    for (const Pair& p : exits_) reports_.push_back({p.low, p.high, false});
    for (const Pair& p : enters_) reports_.push_back({p.low, p.high, true});
    for (const Report& r : reports_) {
        if (!Present(r.low) || !Present(r.high)) continue;
        Tell(r.low, r.high, r.enter, listeners_);
        if (!Present(r.low) || !Present(r.high)) continue;
        Tell(r.high, r.low, r.enter, listeners_);
    }
    // Let go of the colliders now rather than at the next report.
    reports_.clear();
    listeners_.clear();
}

bool TriggerTracker::Compare() {
    // Most pairs last from one step to the next, and a step finds them in much the order the
    // last change did, which is the order they are kept in: each found pair is first matched
    // with the one after the last matched, and looked up by hash only when that is not it.
    if (++stamp_ == 0) {
        seen_.clear();
        stamp_ = 1;
    }
    seen_.resize(pairs_.size(), 0);
    exits_.clear();
    enters_.clear();
    size_t kept = 0;
    size_t next = 0;
    bool repeats = false;
    for (const Pair& p : found_) {
        uint32_t at;
        if (next < pairs_.size() && pairs_[next] == p) {
            at = static_cast<uint32_t>(next);
        } else {
            if (!indexed_) {
                index_.Build(pairs_);
                indexed_ = true;
            }
            at = index_.Find(pairs_, p.lowId, p.highId);
            if (at == PairIndex::kNone) {
                enters_.push_back(p);
                continue;
            }
        }
        next = at + size_t{1};
        if (seen_[at] == stamp_) {
            repeats = true;
        } else {
            seen_[at] = stamp_;
            ++kept;
        }
    }
    if (kept == pairs_.size() && enters_.empty()) return false;
    for (size_t i = 0; i < pairs_.size(); ++i)
        if (seen_[i] != stamp_) exits_.push_back(pairs_[i]);
    SortPairs(exits_);
    const size_t found = enters_.size();
    SortPairs(enters_);
    enters_.erase(std::unique(enters_.begin(), enters_.end()), enters_.end());
    repeats = repeats || enters_.size() < found;
    indexed_ = false;
    if (!repeats) {
        // Kept in the order found, for the next step to find them so again.
        pairs_.swap(found_);
        return true;
    }
    // A pair found twice must be kept once: the ones that stay close up where they are, and
    // the new ones follow.
    size_t stay = 0;
    for (size_t i = 0; i < pairs_.size(); ++i)
        if (seen_[i] == stamp_) pairs_[stay++] = pairs_[i];
    pairs_.resize(stay);
    pairs_.insert(pairs_.end(), enters_.begin(), enters_.end());
    return true;
}

void TriggerTracker::Forget(const Collider& c) {
    // By id, not by address: the collider may be gone, and its room taken by another, by
    // the time its pairs go.
    forgotten_.push_back(c.GetInstanceID());
    // A world that is not stepped must not pile them up.
    if (forgotten_.size() >= kMaxForgotten) DropForgotten();
}

bool TriggerTracker::Among(const std::vector<int64_t>& sortedIds, const Pair& p) {
    return std::binary_search(sortedIds.begin(), sortedIds.end(), p.lowId) ||
           std::binary_search(sortedIds.begin(), sortedIds.end(), p.highId);
}

void TriggerTracker::DropForgotten() {
    if (forgotten_.empty()) return;
    std::sort(forgotten_.begin(), forgotten_.end());
    // Ids outside the span of the forgotten ones are not among them.
    const int64_t first = forgotten_.front();
    const int64_t last = forgotten_.back();
    const auto within = [&](int64_t id) { return first <= id && id <= last; };
    const size_t dropped = std::erase_if(pairs_, [&](const Pair& p) {
        return (within(p.lowId) || within(p.highId)) && Among(forgotten_, p);
    });
    forgotten_.clear();
    // The pairs left keep their order, but not their places.
    if (dropped > 0) indexed_ = false;
}

size_t TriggerTracker::pairCount() const {
    if (forgotten_.empty()) return pairs_.size();
    std::vector<int64_t> ids = forgotten_;
    std::sort(ids.begin(), ids.end());
    return static_cast<size_t>(
        std::count_if(pairs_.begin(), pairs_.end(), [&](const Pair& p) { return !Among(ids, p); }));
}

}  // namespace engine::physics_detail
