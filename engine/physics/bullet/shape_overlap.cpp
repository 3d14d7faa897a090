#include "engine/physics/bullet/shape_overlap.h"

#include <algorithm>
#include <array>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine::physics_detail {

namespace {

btScalar Clamp01(btScalar v) {
    return std::clamp(v, btScalar(0), btScalar(1));
}

}  // namespace

btScalar SegmentSegmentDistance2(const btVector3& p0, const btVector3& p1, const btVector3& q0,
                                 const btVector3& q1) {
    const btVector3 d1 = p1 - p0;
    const btVector3 d2 = q1 - q0;
    const btVector3 r = p0 - q0;
    const btScalar a = d1.length2();
    const btScalar e = d2.length2();
    const btScalar f = d2.dot(r);
    constexpr btScalar kPoint = SIMD_EPSILON;
    btScalar s = 0;
    btScalar t = 0;
    if (a <= kPoint && e <= kPoint) return r.length2();
    if (a <= kPoint) {
        t = Clamp01(f / e);
    } else {
        const btScalar c = d1.dot(r);
        if (e <= kPoint) {
            s = Clamp01(-c / a);
        } else {
            const btScalar b = d1.dot(d2);
            const btScalar denom = a * e - b * b;
            // Parallel segments: any point of the first will do, the clamps below fix it.
            s = denom > 0 ? Clamp01((b * f - c * e) / denom) : 0;
            t = (b * s + f) / e;
            if (t < 0) {
                t = 0;
                s = Clamp01(-c / a);
            } else if (t > 1) {
                t = 1;
                s = Clamp01((b - c) / a);
            }
        }
    }
    return ((p0 + d1 * s) - (q0 + d2 * t)).length2();
}

namespace {

// The squared distance from segment a..a+d to the box of half extents `half` round the
// origin, both in the box's own frame.
btScalar SegmentBoxDistance2InFrame(const btVector3& a, const btVector3& d, const btVector3& half) {
    // The squared distance is a sum over the axes of how far each coordinate lies outside
    // its slab, squared: convex along the segment, and quadratic between the points where a
    // coordinate crosses a face's plane. The least of each piece's own minimum is the answer.
    //
    // Both ends inside, so all of it (the box is convex): the usual answer for a body in a
    // volume round it, and worth sparing the pieces below.
    const btVector3 e = a + d;
    if (btFabs(a.x()) <= half.x() && btFabs(a.y()) <= half.y() && btFabs(a.z()) <= half.z() &&
        btFabs(e.x()) <= half.x() && btFabs(e.y()) <= half.y() && btFabs(e.z()) <= half.z())
        return 0;
    std::array<btScalar, 8> cuts{};
    int n = 0;
    cuts[n++] = 0;
    for (int i = 0; i < 3; ++i) {
        if (d[i] == 0) continue;
        for (const btScalar face : {-half[i], half[i]}) {
            const btScalar t = (face - a[i]) / d[i];
            if (t > 0 && t < 1) cuts[n++] = t;
        }
    }
    cuts[n++] = 1;
    std::sort(cuts.begin(), cuts.begin() + n);
    btScalar best = SIMD_INFINITY;
    for (int k = 0; k + 1 < n; ++k) {
        const btScalar lo = cuts[k];
        const btScalar hi = cuts[k + 1];
        const btScalar mid = (lo + hi) / 2;
        // q(t) = A t^2 + B t + C over the axes outside their slab on this piece.
        btScalar qa = 0, qb = 0, qc = 0;
        for (int i = 0; i < 3; ++i) {
            const btScalar x = a[i] + d[i] * mid;
            btScalar offset;
            if (x > half[i])
                offset = a[i] - half[i];
            else if (x < -half[i])
                offset = a[i] + half[i];
            else
                continue;
            qa += d[i] * d[i];
            qb += 2 * d[i] * offset;
            qc += offset * offset;
        }
        const btScalar t = qa > 0 ? std::clamp(-qb / (2 * qa), lo, hi) : lo;
        best = std::min(best, std::max(btScalar(0), (qa * t + qb) * t + qc));
        if (best == 0) break;
    }
    return best;
}

// Whether segment p0..p1 comes within `reach` of the box. A body beside a volume's box, in
// the box's bounds but out of the box (a turned box's bounds are far larger), mostly lies
// wholly beyond one face: that alone tells, without the piecewise distance.
#if defined(__SSE2__)
// x, y and z in the first three lanes and 0 in the last, which a vector does not always set.
__m128 Lanes(const btVector3& v) {
    const __m128 xyz = _mm_castsi128_ps(_mm_set_epi32(0, -1, -1, -1));
    return _mm_and_ps(_mm_loadu_ps(&v.x()), xyz);
}

// pose.invXform(p) with the axes side by side: each lane sums its three products in the order
// Bullet's transpose-times-vector does, so the bits are the same.
__m128 InFrame(const btTransform& pose, const btVector3& p) {
    const btMatrix3x3& basis = pose.getBasis();
    const __m128 v = _mm_sub_ps(Lanes(p), Lanes(pose.getOrigin()));
    const __m128 x = _mm_shuffle_ps(v, v, _MM_SHUFFLE(0, 0, 0, 0));
    const __m128 y = _mm_shuffle_ps(v, v, _MM_SHUFFLE(1, 1, 1, 1));
    const __m128 z = _mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 2, 2, 2));
    return _mm_add_ps(_mm_add_ps(_mm_mul_ps(Lanes(basis[0]), x), _mm_mul_ps(Lanes(basis[1]), y)),
                      _mm_mul_ps(Lanes(basis[2]), z));
}

btVector3 ToVector(__m128 v) {
    alignas(16) float f[4];
    _mm_store_ps(f, v);
    return {f[0], f[1], f[2]};
}
#endif

bool SegmentBoxWithin(const btVector3& p0, const btVector3& p1, const btTransform& pose,
                      const btVector3& half, btScalar reach) {
#if defined(__SSE2__)
    // The trigger pass asks this of every body in every volume's bounds: both ends into the
    // box's frame and the slab test at once, lane by lane as below.
    const __m128 a = InFrame(pose, p0);
    const __m128 e = InFrame(pose, p1);
    const __m128 limit = _mm_add_ps(Lanes(half), _mm_set1_ps(reach));
    const __m128 below = _mm_xor_ps(limit, _mm_set1_ps(-0.0f));
    const __m128 beyond = _mm_or_ps(_mm_and_ps(_mm_cmpgt_ps(a, limit), _mm_cmpgt_ps(e, limit)),
                                    _mm_and_ps(_mm_cmplt_ps(a, below), _mm_cmplt_ps(e, below)));
    if (_mm_movemask_ps(beyond) & 7) return false;
    // Both ends inside, as the distance below finds first: the usual answer for a body in a
    // volume round it.
    const __m128 d = _mm_sub_ps(e, a);
    const __m128 end = _mm_add_ps(a, d);
    const __m128 sign = _mm_set1_ps(-0.0f);
    const __m128 box = Lanes(half);
    const __m128 inside = _mm_and_ps(_mm_cmple_ps(_mm_andnot_ps(sign, a), box),
                                     _mm_cmple_ps(_mm_andnot_ps(sign, end), box));
    if ((_mm_movemask_ps(inside) & 7) == 7) return btScalar(0) <= reach * reach;
    return SegmentBoxDistance2InFrame(ToVector(a), ToVector(d), half) <= reach * reach;
#else
    const btVector3 a = pose.invXform(p0);
    const btVector3 e = pose.invXform(p1);
    for (int i = 0; i < 3; ++i) {
        const btScalar limit = half[i] + reach;
        if ((a[i] > limit && e[i] > limit) || (a[i] < -limit && e[i] < -limit)) return false;
    }
    return SegmentBoxDistance2InFrame(a, e - a, half) <= reach * reach;
#endif
}

}  // namespace

btScalar SegmentBoxDistance2(const btVector3& p0, const btVector3& p1, const btTransform& pose,
                             const btVector3& half) {
    const btVector3 a = pose.invXform(p0);
    return SegmentBoxDistance2InFrame(a, pose.invXform(p1) - a, half);
}

bool BoxesOverlap(const btTransform& a, const btVector3& halfA, const btTransform& b,
                  const btVector3& halfB) {
    // Separating axes: the three faces of each box and the nine edge pairs. A small
    // allowance keeps near-parallel edges from making a separating axis out of noise.
    constexpr btScalar kParallel = btScalar(1e-6);
    const btMatrix3x3& basisA = a.getBasis();
    const btMatrix3x3& basisB = b.getBasis();
    btScalar r[3][3];
    btScalar absR[3][3];
    // Unrolled, so the axes' indices below are constants.
#pragma GCC unroll 3
    for (int i = 0; i < 3; ++i)
#pragma GCC unroll 3
        for (int j = 0; j < 3; ++j) {
            r[i][j] = basisA.getColumn(i).dot(basisB.getColumn(j));
            absR[i][j] = btFabs(r[i][j]) + kParallel;
        }
    const btVector3 offset = b.getOrigin() - a.getOrigin();
    btScalar t[3];
    for (int i = 0; i < 3; ++i) t[i] = offset.dot(basisA.getColumn(i));
    // A box well inside the other (a hit box within an aggro volume) meets it on every axis
    // with room to spare, the rounding of these sums included: the rest need not be asked.
    // "Well" leaves a hundred-thousandth of the holding box's size for that rounding.
    constexpr btScalar kWellInside = btScalar(1 - 1e-5);
    bool bInsideA = true;
    for (int i = 0; i < 3; ++i) {
        const btScalar rb = halfB[0] * absR[i][0] + halfB[1] * absR[i][1] + halfB[2] * absR[i][2];
        if (btFabs(t[i]) > halfA[i] + rb) return false;
        bInsideA = bInsideA && btFabs(t[i]) + rb <= halfA[i] * kWellInside;
    }
    if (bInsideA) return true;
    bool aInsideB = true;
    for (int j = 0; j < 3; ++j) {
        const btScalar ra = halfA[0] * absR[0][j] + halfA[1] * absR[1][j] + halfA[2] * absR[2][j];
        const btScalar along = btFabs(t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j]);
        if (along > ra + halfB[j]) return false;
        aInsideB = aInsideB && along + ra <= halfB[j] * kWellInside;
    }
    if (aInsideB) return true;
#pragma GCC unroll 3
    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3;
        const int i2 = (i + 2) % 3;
#pragma GCC unroll 3
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3;
            const int j2 = (j + 2) % 3;
            const btScalar ra = halfA[i1] * absR[i2][j] + halfA[i2] * absR[i1][j];
            const btScalar rb = halfB[j1] * absR[i][j2] + halfB[j2] * absR[i][j1];
            if (btFabs(t[i2] * r[i1][j] - t[i1] * r[i2][j]) > ra + rb) return false;
        }
    }
    return true;
}

void FormOf(const btCollisionObject& object, ShapeForm& out) {
    out.kind = ShapeForm::Kind::Other;
    const btCollisionShape* shape = object.getCollisionShape();
    if (!shape) return;
    const btTransform& pose = object.getWorldTransform();
    switch (shape->getShapeType()) {
        case SPHERE_SHAPE_PROXYTYPE:
            out.kind = ShapeForm::Kind::Swept;
            out.p0 = pose.getOrigin();
            out.p1 = pose.getOrigin();
            out.radius = static_cast<const btSphereShape&>(*shape).getRadius();
            return;
        case CAPSULE_SHAPE_PROXYTYPE: {
            const auto& capsule = static_cast<const btCapsuleShape&>(*shape);
            const btVector3 half =
                pose.getBasis().getColumn(capsule.getUpAxis()) * capsule.getHalfHeight();
            out.kind = ShapeForm::Kind::Swept;
            out.p0 = pose.getOrigin() - half;
            out.p1 = pose.getOrigin() + half;
            out.radius = capsule.getRadius();
            return;
        }
        case BOX_SHAPE_PROXYTYPE: {
            const auto& box = static_cast<const btBoxShape&>(*shape);
            out.kind = ShapeForm::Kind::Box;
            out.pose = &pose;
            out.half = box.getHalfExtentsWithoutMargin();
            out.radius = box.getMargin();
            return;
        }
        default:
            return;
    }
}

bool HoldsSegmentsSurely(const ShapeForm& box, const btVector3& lo, const btVector3& hi) {
    if (box.kind != ShapeForm::Kind::Box) return false;
    const btMatrix3x3& basis = box.pose->getBasis();
    // From the box's centre first: far out, the corners' own sum would round by more than
    // the allowance below.
    const btVector3 fromLo = lo - box.pose->getOrigin();
    const btVector3 fromHi = hi - box.pose->getOrigin();
    const btVector3 offset = (fromLo + fromHi) * btScalar(0.5);
    const btVector3 extent = (fromHi - fromLo) * btScalar(0.5);
    const btVector3 far = offset.absolute() + extent;
    // Along each of the box's axes: how far any end can lie from the box's centre, and a
    // bound on the numbers that go into it. SegmentBoxWithin finds an end inside by its
    // coordinate in the box's frame, a sum of three products no larger than the bound: its
    // rounding, and this test's, stay within about ten units in the last place of the bound,
    // and the allowance is over a hundred.
#if defined(__SSE2__)
    // Each lane one of the box's axes, as InFrame sums them.
    const __m128 sign = _mm_set1_ps(-0.0f);
    __m128 along = _mm_setzero_ps(), spread = _mm_setzero_ps(), bound = _mm_setzero_ps();
    for (int k = 0; k < 3; ++k) {
        const __m128 row = Lanes(basis[k]);
        const __m128 size = _mm_andnot_ps(sign, row);
        along = _mm_add_ps(along, _mm_mul_ps(row, _mm_set1_ps(offset[k])));
        spread = _mm_add_ps(spread, _mm_mul_ps(size, _mm_set1_ps(extent[k])));
        bound = _mm_add_ps(bound, _mm_mul_ps(size, _mm_set1_ps(far[k])));
    }
    const __m128 half = Lanes(box.half);
    bound = _mm_add_ps(bound, _mm_andnot_ps(sign, half));
    const __m128 reach = _mm_add_ps(_mm_andnot_ps(sign, along), spread);
    // Both tests fail for a NaN anywhere, the first for an endless bound too.
    const __m128 finite = _mm_cmplt_ps(bound, _mm_set1_ps(SIMD_INFINITY));
    const __m128 inside =
        _mm_cmple_ps(_mm_add_ps(reach, _mm_mul_ps(_mm_set1_ps(1e-5f), bound)), half);
    return (_mm_movemask_ps(_mm_and_ps(finite, inside)) & 7) == 7;
#else
    for (int i = 0; i < 3; ++i) {
        const btVector3 axis = basis.getColumn(i);
        const btVector3 size = axis.absolute();
        const btScalar reach = btFabs(axis.dot(offset)) + size.dot(extent);
        const btScalar bound = size.dot(far) + btFabs(box.half[i]);
        if (!std::isfinite(bound)) return false;
        // Written so that a NaN anywhere says no.
        if (!(reach + btScalar(1e-5) * bound <= box.half[i])) return false;
    }
    return true;
#endif
}

namespace {

// Whether the boxes round two segments lie so far apart that SegmentSegmentDistance2 surely
// finds them beyond `reach` (zero or more). The bodies a small volume meets by their padded
// broadphase boxes are mostly clear of it, and upright segments lie apart by just the gap
// between their boxes.
bool SegmentsSurelyApart(const ShapeForm& a, const ShapeForm& b, btScalar reach) {
    if (!(reach >= 0)) return false;
    float gap[4], far[4];
#if defined(__SSE2__)
    // Asked of nearly every pair of spheres and capsules: the three axes at once.
    const __m128 a0 = Lanes(a.p0), a1 = Lanes(a.p1), b0 = Lanes(b.p0), b1 = Lanes(b.p1);
    const __m128 loA = _mm_min_ps(a0, a1), hiA = _mm_max_ps(a0, a1);
    const __m128 loB = _mm_min_ps(b0, b1), hiB = _mm_max_ps(b0, b1);
    _mm_storeu_ps(
        gap, _mm_max_ps(_mm_max_ps(_mm_sub_ps(loB, hiA), _mm_sub_ps(loA, hiB)), _mm_setzero_ps()));
    const __m128 sign = _mm_set1_ps(-0.0f);
    _mm_storeu_ps(far, _mm_add_ps(_mm_max_ps(_mm_andnot_ps(sign, loA), _mm_andnot_ps(sign, hiA)),
                                  _mm_max_ps(_mm_andnot_ps(sign, loB), _mm_andnot_ps(sign, hiB))));
#else
    for (int i = 0; i < 3; ++i) {
        const btScalar loA = std::min(a.p0[i], a.p1[i]), hiA = std::max(a.p0[i], a.p1[i]);
        const btScalar loB = std::min(b.p0[i], b.p1[i]), hiB = std::max(b.p0[i], b.p1[i]);
        gap[i] = std::max({btScalar(0), loB - hiA, loA - hiB});
        far[i] = std::max(btFabs(loA), btFabs(hiA)) + std::max(btFabs(loB), btFabs(hiB));
    }
#endif
    const btScalar gap2 = gap[0] * gap[0] + gap[1] * gap[1] + gap[2] * gap[2];
    // The distance works out its nearest points in world coordinates: each is off by a few
    // units in the last place of `size` at most, and the allowance is over a hundred. What is
    // not finite says no.
    const btScalar size = reach + far[0] + far[1] + far[2];
    const btScalar apart = reach + btScalar(1e-5) * size;
    return std::isfinite(size) && gap2 > apart * apart;
}

}  // namespace

std::optional<bool> FormsOverlap(const ShapeForm& a, const ShapeForm& b) {
    using Kind = ShapeForm::Kind;
    if (a.kind == Kind::Swept && b.kind == Kind::Swept) {
        const btScalar reach = a.radius + b.radius;
        if (SegmentsSurelyApart(a, b, reach)) return false;
        return SegmentSegmentDistance2(a.p0, a.p1, b.p0, b.p1) <= reach * reach;
    }
    if (a.kind == Kind::Swept && b.kind == Kind::Box) {
        // A box's margin rounds its core, as a sphere's radius rounds its centre.
        return SegmentBoxWithin(a.p0, a.p1, *b.pose, b.half, a.radius + b.radius);
    }
    if (a.kind == Kind::Box && b.kind == Kind::Swept)
        return SegmentBoxWithin(b.p0, b.p1, *a.pose, a.half, b.radius + a.radius);
    if (a.kind == Kind::Box && b.kind == Kind::Box && a.radius == 0 && b.radius == 0)
        return BoxesOverlap(*a.pose, a.half, *b.pose, b.half);
    return std::nullopt;
}

std::optional<bool> ShapesOverlap(const btCollisionObject& a, const btCollisionObject& b) {
    if (!a.getCollisionShape() || !b.getCollisionShape()) return std::nullopt;
    ShapeForm fa, fb;
    FormOf(a, fa);
    FormOf(b, fb);
    return FormsOverlap(fa, fb);
}

}  // namespace engine::physics_detail
