// The closed-form overlap of spheres, capsules and boxes against Bullet's own contact test:
// every pair of kinds, each shape turned several ways, set just inside and just outside the
// distance at which Bullet finds them touching along several directions.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <string>

#include <btBulletCollisionCommon.h>

#include "engine/physics/bullet/shape_overlap.h"

namespace engine::physics_detail {
namespace {

enum class Kind { Sphere, Capsule, Box };

std::unique_ptr<btCollisionShape> Make(Kind kind) {
    switch (kind) {
        case Kind::Sphere:
            return std::make_unique<btSphereShape>(0.4f);
        case Kind::Capsule:
            return std::make_unique<btCapsuleShapeZ>(0.3f, 1.4f);
        case Kind::Box: {
            auto box = std::make_unique<btBoxShape>(btVector3(0.9f, 0.25f, 0.5f));
            box->setMargin(0);  // as the box collider builds it
            return box;
        }
    }
    return nullptr;
}

const char* Name(Kind kind) {
    return kind == Kind::Sphere ? "sphere" : kind == Kind::Capsule ? "capsule" : "box";
}

// Bullet's answer: any contact point at or below zero distance.
class Oracle {
public:
    Oracle() : dispatcher_(&config_), world_(&dispatcher_, &broadphase_, &config_) {}

    bool Touch(btCollisionObject& a, btCollisionObject& b) {
        struct Points : btCollisionWorld::ContactResultCallback {
            btScalar addSingleResult(btManifoldPoint& p, const btCollisionObjectWrapper*, int, int,
                                     const btCollisionObjectWrapper*, int, int) override {
                if (p.getDistance() <= 0) touching = true;
                return 0;
            }
            bool touching = false;
        } points;
        world_.contactPairTest(&a, &b, points);
        return points.touching;
    }

private:
    btDefaultCollisionConfiguration config_;
    btCollisionDispatcher dispatcher_;
    btDbvtBroadphase broadphase_;
    btCollisionWorld world_;
};

btQuaternion Turn(int which) {
    switch (which) {
        case 0:
            return btQuaternion::getIdentity();
        case 1:
            return btQuaternion(btVector3(0, 1, 0), SIMD_HALF_PI / 2);  // an edge ahead
        default:
            return btQuaternion(btVector3(0.3f, 0.8f, 0.5f).normalized(), 0.9f);
    }
}

TEST(ShapeOverlap, AgreesWithBulletJustInsideAndJustOutsideTheTouchingDistance) {
    const Kind kinds[] = {Kind::Sphere, Kind::Capsule, Kind::Box};
    const btVector3 directions[] = {btVector3(1, 0, 0), btVector3(0, 1, 0),
                                    btVector3(1, 1, 1).normalized(),
                                    btVector3(0.2f, -0.4f, 1).normalized()};
    constexpr btScalar kSlack = 0.01f;
    Oracle oracle;
    for (const Kind ka : kinds) {
        for (const Kind kb : kinds) {
            const std::unique_ptr<btCollisionShape> sa = Make(ka);
            const std::unique_ptr<btCollisionShape> sb = Make(kb);
            btCollisionObject a, b;
            a.setCollisionShape(sa.get());
            b.setCollisionShape(sb.get());
            for (int ta = 0; ta < 3; ++ta) {
                for (int tb = 0; tb < 3; ++tb) {
                    for (const btVector3& d : directions) {
                        const std::string what =
                            std::string(Name(ka)) + " turned " + std::to_string(ta) + " with " +
                            Name(kb) + " turned " + std::to_string(tb) + " along (" +
                            std::to_string(d.x()) + ", " + std::to_string(d.y()) + ", " +
                            std::to_string(d.z()) + ")";
                        const btVector3 origin(1, -2, 3);
                        a.setWorldTransform(btTransform(Turn(ta), origin));
                        auto place = [&](btScalar t) {
                            b.setWorldTransform(btTransform(Turn(tb), origin + d * t));
                        };
                        // Overlapping at the same centre, apart far off: halve the gap
                        // between to find where Bullet's contact begins.
                        btScalar in = 0, out = 5;
                        place(out);
                        ASSERT_FALSE(oracle.Touch(a, b)) << what;
                        for (int i = 0; i < 30; ++i) {
                            const btScalar mid = (in + out) / 2;
                            place(mid);
                            (oracle.Touch(a, b) ? in : out) = mid;
                        }
                        for (const bool inside : {true, false}) {
                            place(inside ? in - kSlack : out + kSlack);
                            ASSERT_EQ(oracle.Touch(a, b), inside) << what;
                            const std::optional<bool> ours = ShapesOverlap(a, b);
                            ASSERT_TRUE(ours.has_value()) << what;
                            EXPECT_EQ(*ours, inside) << what << (inside ? ", inside" : ", outside");
                            EXPECT_EQ(ShapesOverlap(b, a), ours) << what << ", swapped";
                        }
                    }
                }
            }
        }
    }
}

// The pair test and the distance function take the segment into the box's frame each their
// own way; near the surface and far off, turned every way, they must give the same answer.
TEST(ShapeOverlap, SegmentAgainstBoxAgreesWithTheSegmentBoxDistance) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    const auto turn = [&] {
        return btQuaternion(btVector3(unit(rng), unit(rng), unit(rng) + 2.0f).normalized(),
                            3.0f * unit(rng));
    };
    btBoxShape box(btVector3(0.9f, 0.25f, 0.5f));
    box.setMargin(0);
    btCapsuleShape capsule(0.3f, 1.2f);
    btSphereShape sphere(0.35f);
    struct Row {
        const char* name;
        btConvexInternalShape* swept;
        btScalar halfSegment;
        btScalar radius;
    };
    const Row rows[] = {{"capsule", &capsule, 0.6f, 0.3f}, {"sphere", &sphere, 0, 0.35f}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        btCollisionObject b, s;
        b.setCollisionShape(&box);
        s.setCollisionShape(row.swept);
        int overlapping = 0;
        for (int i = 0; i < 4000; ++i) {
            // Far out (tens of metres) to test the rounding at the surface as well.
            const btVector3 origin = btVector3(unit(rng), unit(rng), unit(rng)) * 40.0f;
            const btTransform pose(turn(), origin);
            const btTransform at(turn(),
                                 origin + btVector3(unit(rng), unit(rng), unit(rng)) * 1.6f);
            b.setWorldTransform(pose);
            s.setWorldTransform(at);
            const btVector3 up = at.getBasis().getColumn(1) * row.halfSegment;
            const btScalar d2 = SegmentBoxDistance2(at.getOrigin() - up, at.getOrigin() + up, pose,
                                                    box.getHalfExtentsWithoutMargin());
            const bool expected = d2 <= row.radius * row.radius;
            overlapping += expected;
            ASSERT_EQ(ShapesOverlap(s, b), std::optional<bool>(expected)) << "draw " << i;
            ASSERT_EQ(ShapesOverlap(b, s), std::optional<bool>(expected)) << "draw " << i;
        }
        // Both answers come up often enough to tell.
        EXPECT_GT(overlapping, 400);
        EXPECT_LT(overlapping, 3600);
    }
}

// Spheres and capsules, upright and turned, near the origin and thousands of metres out, set
// about their touching distance apart, a hair either side of it or well clear: the closed form
// always says what the segment distance says, however clear their bounds are of each other.
TEST(ShapeOverlap, SegmentPairsAgreeWithTheSegmentDistance) {
    std::mt19937 rng(29);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::uniform_real_distribution<float> share(0.0f, 1.0f);
    struct Row {
        const char* name;
        float far;
        float tilt;          // off upright: 0 upright, below 0 any way at all
        float halfA, halfB;  // half the segments' lengths: 0 for a sphere
    };
    const Row rows[] = {
        {"spheres", 40, 0, 0, 0},
        {"upright capsule and sphere", 40, 0, 0.6f, 0},
        {"upright capsules far out", 3000, 0, 0.6f, 0.9f},
        {"nearly upright capsules far out", 3000, 2e-3f, 0.6f, 0.9f},
        {"turned capsules", 40, -1, 0.6f, 0.4f},
        {"turned capsule and sphere far out", 3000, -1, 0.7f, 0},
    };
    const float gaps[] = {-0.3f, -1e-3f, -1e-5f, 0, 1e-5f, 1e-4f, 3e-4f, 1e-3f, 0.05f, 0.5f};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        int overlapping = 0, draws = 0;
        for (int draw = 0; draw < 4000; ++draw) {
            const auto direction = [&] {
                return row.tilt < 0
                           ? btVector3(unit(rng), unit(rng), unit(rng) + 0.1f).normalized()
                           : btVector3(row.tilt * unit(rng), 1, row.tilt * unit(rng)).normalized();
            };
            ShapeForm a, b;
            a.kind = b.kind = ShapeForm::Kind::Swept;
            a.radius = 0.3f + 0.2f * share(rng);
            b.radius = 0.1f + 0.3f * share(rng);
            const btVector3 center = btVector3(unit(rng), unit(rng), unit(rng)) * row.far;
            const btVector3 alongA = direction() * row.halfA;
            a.p0 = center - alongA;
            a.p1 = center + alongA;
            // From a point of the first, across to a point of the second at about the
            // touching distance.
            const btVector3 across =
                btVector3(unit(rng), row.tilt < 0 ? unit(rng) : 0.3f * unit(rng), unit(rng) + 0.1f)
                    .normalized();
            const float reach = a.radius + b.radius;
            const btVector3 alongB = direction() * row.halfB;
            const btVector3 at = center + alongA * unit(rng) +
                                 across * (reach + gaps[draw % std::size(gaps)]) -
                                 alongB * unit(rng);
            b.p0 = at - alongB;
            b.p1 = at + alongB;
            const bool expected = SegmentSegmentDistance2(a.p0, a.p1, b.p0, b.p1) <= reach * reach;
            overlapping += expected;
            ++draws;
            ASSERT_EQ(FormsOverlap(a, b), std::optional<bool>(expected)) << "draw " << draw;
            ASSERT_EQ(FormsOverlap(b, a), std::optional<bool>(expected)) << "draw " << draw;
        }
        // Both answers come up often enough to tell.
        EXPECT_GT(overlapping, draws / 10);
        EXPECT_GT(draws - overlapping, draws / 20);
    }
}

TEST(ShapeOverlap, LeavesOtherShapesToTheGeneralTest) {
    btSphereShape sphere(0.5f);
    btBoxShape rounded(btVector3(1, 1, 1));  // Bullet's default margin rounds its corners
    btConvexHullShape hull;
    hull.addPoint(btVector3(0, 0, 0));
    hull.addPoint(btVector3(1, 0, 0));
    hull.addPoint(btVector3(0, 1, 0));
    hull.addPoint(btVector3(0, 0, 1));
    btBoxShape sharp(btVector3(1, 1, 1));
    sharp.setMargin(0);
    struct Case {
        btCollisionShape* a;
        btCollisionShape* b;
        bool known;
    };
    const Case cases[] = {
        {&sphere, &hull, false},
        {&rounded, &sharp, false},
        {&sphere, &rounded, true},  // the margin is part of the sphere's reach
    };
    for (const Case& k : cases) {
        btCollisionObject a, b;
        a.setCollisionShape(k.a);
        b.setCollisionShape(k.b);
        EXPECT_EQ(ShapesOverlap(a, b).has_value(), k.known);
    }
}

// A box that says it surely holds a bounds box must be one the closed form finds every segment
// of those bounds in, at any reach. Drawn turned every way, near the origin and thousands of
// metres out, with a corner of the bounds well inside, a hair inside, on or a hair out of a
// face, or well out of it.
TEST(ShapeOverlap, BoxSurelyHoldingBoundsFindsEverySegmentInThemInside) {
    std::mt19937 rng(17);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::uniform_real_distribution<float> share(0.0f, 1.0f);
    btBoxShape shape(btVector3(1, 1, 1));
    shape.setMargin(0);
    btCollisionObject object;
    object.setCollisionShape(&shape);
    struct Row {
        const char* name;
        float far;    // how far out the box is
        float depth;  // how far inside a face the nearest corner lies, in metres
        bool sure;    // whether every corner lies so deep that the answer must be yes
    };
    const Row rows[] = {
        {"deep inside", 40, 0.05f, true},
        {"deep inside far out", 3000, 0.05f, true},
        {"a centimetre in", 40, 0.01f, true},
        {"a hair inside", 40, 1e-6f, false},
        {"a hair inside far out", 3000, 1e-4f, false},
        {"on the face", 40, 0, false},
        {"a hair out", 3000, -1e-4f, false},
        {"well out", 40, -0.3f, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        int held = 0;
        for (int draw = 0; draw < 3000; ++draw) {
            const btVector3 half(1 + 4 * share(rng), 1 + 4 * share(rng), 1 + 4 * share(rng));
            shape.setImplicitShapeDimensions(half);
            const btQuaternion turn(btVector3(unit(rng), unit(rng), unit(rng) + 1.5f).normalized(),
                                    3 * unit(rng));
            const btTransform pose(turn, btVector3(unit(rng), unit(rng), unit(rng)) * row.far);
            object.setWorldTransform(pose);
            ShapeForm box;
            FormOf(object, box);
            // A point `depth` inside one face, the rest of it anywhere within the box; the
            // bounds reach out from it by up to 20 cm, away from that face.
            const int axis = draw % 3;
            const float side = draw % 2 ? 1.0f : -1.0f;
            btVector3 local(unit(rng) * half.x(), unit(rng) * half.y(), unit(rng) * half.z());
            local[axis] = side * (half[axis] - row.depth);
            const btVector3 corner = pose(local);
            btVector3 toward(0.2f * share(rng), 0.2f * share(rng), 0.2f * share(rng));
            for (int i = 0; i < 3; ++i)
                if (pose.getBasis().getColumn(axis)[i] * side > 0) toward[i] = -toward[i];
            btVector3 lo = corner, hi = corner;
            lo.setMin(corner + toward);
            hi.setMax(corner + toward);
            // Each corner of the bounds in the box's frame, in double.
            double deepest = 1e9;
            std::array<btVector3, 8> corners;
            for (int c = 0; c < 8; ++c) {
                corners[c] = btVector3(c & 1 ? hi.x() : lo.x(), c & 2 ? hi.y() : lo.y(),
                                       c & 4 ? hi.z() : lo.z());
                for (int i = 0; i < 3; ++i) {
                    double along = 0;
                    for (int k = 0; k < 3; ++k)
                        along += double(pose.getBasis()[k][i]) *
                                 (double(corners[c][k]) - double(pose.getOrigin()[k]));
                    deepest = std::min(deepest, double(half[i]) - std::abs(along));
                }
            }
            const bool says = HoldsSegmentsSurely(box, lo, hi);
            held += says;
            if (row.sure && deepest >= 0.005) {
                ASSERT_TRUE(says) << "draw " << draw;
            }
            // On a face or out of it (the corner's place is rounded too, far out).
            if (deepest <= 0) {
                ASSERT_FALSE(says) << "draw " << draw;
            }
            if (!says) continue;
            // Every segment between two corners, a point among them.
            for (int c = 0; c < 8; ++c)
                for (int d = c; d < 8; ++d) {
                    ShapeForm segment;
                    segment.kind = ShapeForm::Kind::Swept;
                    segment.p0 = corners[c];
                    segment.p1 = corners[d];
                    ASSERT_EQ(FormsOverlap(segment, box), std::optional<bool>(true))
                        << "draw " << draw << " corners " << c << ", " << d;
                }
        }
        if (row.sure) {
            EXPECT_GT(held, 2000);
        }
        if (row.depth < -0.01f) {
            EXPECT_EQ(held, 0);
        }
    }
}

TEST(ShapeOverlap, BoxSurelyHoldingBoundsSaysNoToWhatItCannotTell) {
    btBoxShape shape(btVector3(2, 2, 2));
    shape.setMargin(0);
    btCollisionObject object;
    object.setCollisionShape(&shape);
    ShapeForm box;
    FormOf(object, box);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    ASSERT_TRUE(HoldsSegmentsSurely(box, btVector3(-1, -1, -1), btVector3(1, 1, 1)));
    struct Case {
        const char* name;
        btVector3 lo, hi;
    };
    const Case cases[] = {
        {"a NaN corner", btVector3(-1, nan, -1), btVector3(1, 1, 1)},
        {"a NaN far corner", btVector3(-1, -1, -1), btVector3(1, 1, nan)},
        {"an endless corner", btVector3(-1, -1, -inf), btVector3(1, 1, 1)},
        {"out on one side", btVector3(-1, -1, -1), btVector3(2.5f, 1, 1)},
    };
    for (const Case& c : cases) EXPECT_FALSE(HoldsSegmentsSurely(box, c.lo, c.hi)) << c.name;
    // A NaN in the box's own pose or size says no too.
    btTransform broken = btTransform::getIdentity();
    broken.getOrigin().setX(nan);
    object.setWorldTransform(broken);
    FormOf(object, box);
    EXPECT_FALSE(HoldsSegmentsSurely(box, btVector3(-1, -1, -1), btVector3(1, 1, 1)));
    object.setWorldTransform(btTransform::getIdentity());
    shape.setImplicitShapeDimensions(btVector3(2, inf, 2));
    FormOf(object, box);
    EXPECT_FALSE(HoldsSegmentsSurely(box, btVector3(-1, -1, -1), btVector3(1, 1, 1)));
    // Anything but a box never holds.
    btSphereShape sphere(5);
    object.setCollisionShape(&sphere);
    FormOf(object, box);
    EXPECT_FALSE(HoldsSegmentsSurely(box, btVector3(-1, -1, -1), btVector3(1, 1, 1)));
}

// A small box held inside a large one (a hit box within an aggro volume) overlaps it, in
// either order of the two, up to a millimetre from the large one's faces; set a centimetre
// beyond any face, or off a corner a centimetre further than it reaches, at any turn of
// either, it does not. The corners are where the boxes' own faces and edges must tell: the
// large box's faces alone do not part them. Drawn at random with a fixed seed.
TEST(ShapeOverlap, BoxesHeldInsideOverlapAndBoxesJustBeyondAFaceOrACornerDoNot) {
    std::mt19937 random(20261220);
    std::uniform_real_distribution<float> unit(-1, 1);
    auto turn = [&] {
        const btVector3 axis(unit(random), unit(random), unit(random) + 1.5f);
        return btQuaternion(axis.normalized(), unit(random) * SIMD_PI);
    };
    auto sign = [&] { return unit(random) < 0 ? -1.0f : 1.0f; };
    const btVector3 bigHalf(6, 1.5f, 4);
    enum Place { kHeld, kBeyondAFace, kOffACorner, kPlaces };
    std::array<int, kPlaces> counts{};
    for (int n = 0; n < 3000; ++n) {
        const btVector3 smallHalf(0.05f + 0.4f * std::abs(unit(random)),
                                  0.05f + 0.4f * std::abs(unit(random)),
                                  0.05f + 0.4f * std::abs(unit(random)));
        const btTransform big(turn(), btVector3(unit(random), unit(random), unit(random)) * 20);
        const btMatrix3x3 turned(turn());
        // The small box's reach along each of the big one's axes.
        btVector3 reach;
        for (int i = 0; i < 3; ++i) {
            const btVector3 axis = big.getBasis().getColumn(i);
            reach[i] = 0;
            for (int j = 0; j < 3; ++j)
                reach[i] += smallHalf[j] * std::abs(axis.dot(turned.getColumn(j)));
        }
        const Place place = static_cast<Place>(n % kPlaces);
        btVector3 local;
        switch (place) {
            case kHeld:
                for (int i = 0; i < 3; ++i)
                    local[i] = unit(random) * std::max(0.0f, bigHalf[i] - reach[i] - 0.001f);
                break;
            case kBeyondAFace: {
                // Anywhere along the other two axes.
                const int face = n / kPlaces % 3;
                for (int i = 0; i < 3; ++i) local[i] = unit(random) * (bigHalf[i] + reach[i] + 1);
                local[face] = sign() * (bigHalf[face] + reach[face] + 0.01f);
                break;
            }
            default: {
                // Out along the corner's diagonal, further than any point of the small box
                // lies from its centre: the corner is the nearest the large box comes.
                const btVector3 corner(sign() * bigHalf[0], sign() * bigHalf[1],
                                       sign() * bigHalf[2]);
                const btVector3 out(corner[0] > 0 ? 1 : -1, corner[1] > 0 ? 1 : -1,
                                    corner[2] > 0 ? 1 : -1);
                local = corner + out.normalized() * (smallHalf.length() + 0.01f);
                break;
            }
        }
        const btTransform small(turned, big * local);
        const bool overlap = place == kHeld;
        SCOPED_TRACE(::testing::Message() << "case " << n);
        EXPECT_EQ(BoxesOverlap(big, bigHalf, small, smallHalf), overlap);
        EXPECT_EQ(BoxesOverlap(small, smallHalf, big, bigHalf), overlap);
        ++counts[place];
    }
    for (const int count : counts) EXPECT_EQ(count, 1000);
}

}  // namespace
}  // namespace engine::physics_detail
