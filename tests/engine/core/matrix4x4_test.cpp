/*
 * Fixes the conventions of Matrix4x4: column-major storage, column vectors multiplied on the
 * right, view space looking along +Z, and clip depth from -1 to 1. A shared table of transforms
 * feeds the composition and inverse tests, which check the matrices against separate vector and
 * quaternion arithmetic and against identity. The projection and view tests push known points
 * through and compare where they land.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/math.h"
#include "engine/core/math_matchers.h"

namespace engine {
namespace {

struct TrsCase {
    Vector3 position;
    Quaternion rotation;
    Vector3 scale;
};

// Shared by the TRS and inverse tests. Besides plain cases it holds uneven scale, a mirroring
// negative scale and a very small scale, which strain the inverse in different ways.
const TrsCase kTransforms[] = {
    {{0, 0, 0}, Quaternion::identity(), {1, 1, 1}},
    {{1, 2, 3}, Quaternion::Euler(30, 45, 60), {1, 1, 1}},
    {{-5, 0.5f, 100}, Quaternion::Euler(-80, 200, 10), {2, 0.5f, 3}},
    {{0, 0, 0}, Quaternion::AngleAxis(90, Vector3::up()), {-1, 1, 1}},  // mirrored
    {{10, -20, 30}, Quaternion::Euler(5, -150, 90), {0.01f, 0.01f, 0.01f}},
};

TEST(Matrix4x4, StorageIsColumnMajorWithTranslationInLastColumn) {
    // The first index of m is the column, while operator() takes the row first, so m[3][0] and
    // t(0, 3) are the same element.
    const Matrix4x4 t = Matrix4x4::Translate({1, 2, 3});
    EXPECT_EQ(t.m[3][0], 1);
    EXPECT_EQ(t.m[3][1], 2);
    EXPECT_EQ(t.m[3][2], 3);
    EXPECT_EQ(t(0, 3), 1);  // (row, column)
    EXPECT_EQ(t.GetColumn(3), Vector4(1, 2, 3, 1));
    EXPECT_EQ(t.GetRow(0), Vector4(1, 0, 0, 1));
    EXPECT_EQ(Matrix4x4(), Matrix4x4::identity());
}

TEST(Matrix4x4, TrsMatchesScaleThenRotateThenTranslate) {
    const Vector3 p(0.3f, -2, 1.5f);
    for (const auto& c : kTransforms) {
        const Matrix4x4 trs = Matrix4x4::TRS(c.position, c.rotation, c.scale);
        const Vector3 expected = c.position + c.rotation * Vector3::Scale(c.scale, p);
        // TRS leaves the bottom row at 0 0 0 1, so w stays 1 and the point functions with and
        // without the perspective divide must agree.
        EXPECT_THAT(trs.MultiplyPoint3x4(p), NearVector(expected, 1e-4f));
        EXPECT_THAT(trs.MultiplyPoint(p), NearVector(expected, 1e-4f));
        // A direction is scaled and rotated but not moved, so the position is absent from the
        // expected value.
        EXPECT_THAT(trs.MultiplyVector(p),
                    NearVector(c.rotation * Vector3::Scale(c.scale, p), 1e-4f));
        const Matrix4x4 composed = Matrix4x4::Translate(c.position) *
                                   Matrix4x4::Rotate(c.rotation) * Matrix4x4::Scale(c.scale);
        EXPECT_THAT(trs, NearMatrix(composed, 1e-5f));
    }
}

TEST(Matrix4x4, InverseUndoesTrs) {
    const Vector3 p(4, -1, 0.25f);
    for (const auto& c : kTransforms) {
        const Matrix4x4 trs = Matrix4x4::TRS(c.position, c.rotation, c.scale);
        const Matrix4x4 inv = trs.inverse();
        // Float error grows with the size of the numbers: a tiny scale means a large inverse.
        const float tolerance = 1e-5f * Mathf::Max(1.0f, inv.GetColumn(3).magnitude());
        EXPECT_THAT(trs * inv, NearMatrix(Matrix4x4::identity(), tolerance));
        EXPECT_THAT(inv * trs, NearMatrix(Matrix4x4::identity(), tolerance));
        EXPECT_THAT(inv.MultiplyPoint3x4(trs.MultiplyPoint3x4(p)), NearVector(p, tolerance));
    }
}

TEST(Matrix4x4, InverseOfGeneralAndSingularMatrices) {
    // A projection's bottom row is not 0 0 0 1, so an inverse that assumes an affine matrix would
    // fail here.
    const Matrix4x4 projection = Matrix4x4::Perspective(60, 16.0f / 9.0f, 0.3f, 1000);
    EXPECT_THAT(projection * projection.inverse(), NearMatrix(Matrix4x4::identity(), 1e-4f));

    Matrix4x4 general;
    general.SetRow(0, {2, -1, 0, 3});
    general.SetRow(1, {1, 3, 2, -2});
    general.SetRow(2, {0, 1, 4, 1});
    general.SetRow(3, {1, 0, -1, 2});
    EXPECT_NEAR(general.determinant(), general.transpose().determinant(), 1e-4f);
    EXPECT_THAT(general * general.inverse(), NearMatrix(Matrix4x4::identity(), 1e-5f));

    Matrix4x4 singular = general;
    // The last row becomes the sum of the first two, so the rows are dependent. Small whole
    // entries keep the products and sums exact in float, which allows comparing the determinant
    // with exactly zero.
    singular.SetRow(3, general.GetRow(0) + general.GetRow(1));
    EXPECT_EQ(singular.determinant(), 0.0f);
    // A matrix without an inverse gives the zero matrix, so callers can recognise the case by
    // comparing with it.
    EXPECT_EQ(singular.inverse(), Matrix4x4::zero());
    EXPECT_EQ(Matrix4x4::Scale({1, 0, 1}).inverse(), Matrix4x4::zero());
}

TEST(Matrix4x4, ProductAppliesRightOperandFirst) {
    const Matrix4x4 move = Matrix4x4::Translate({10, 0, 0});
    const Matrix4x4 turn = Matrix4x4::Rotate(Quaternion::AngleAxis(90, Vector3::up()));
    const Vector3 p = Vector3::forward();
    // Forward (0, 0, 1) turns to (1, 0, 0) and then moves to (11, 0, 0). In the other order it
    // moves to (10, 0, 1) first, and the turn swings that offset round to (1, 0, -10).
    EXPECT_THAT((move * turn).MultiplyPoint(p), NearVector(Vector3(11, 0, 0), 1e-5f));
    EXPECT_THAT((turn * move).MultiplyPoint(p), NearVector(Vector3(1, 0, -10), 1e-5f));
    const Vector4 h(1, 2, 3, 1);
    EXPECT_THAT((move * turn) * h, NearVector(move * (turn * h), 1e-5f));
}

TEST(Matrix4x4, TransposeSwapsRowsAndColumns) {
    const Matrix4x4 a = Matrix4x4::TRS({1, 2, 3}, Quaternion::Euler(10, 20, 30), {1, 2, 3});
    EXPECT_EQ(a.transpose().transpose(), a);
    EXPECT_EQ(a.transpose().GetColumn(3), a.GetRow(3));
    // A rotation's inverse is its transpose.
    const Matrix4x4 r = Matrix4x4::Rotate(Quaternion::Euler(10, 20, 30));
    // Holds for a pure rotation only; the scaled matrix above would not pass.
    EXPECT_THAT(r.inverse(), NearMatrix(r.transpose(), 1e-6f));
}

TEST(Matrix4x4, PerspectiveMapsFrustumToClipCube) {
    const float fov = 60;
    const float aspect = 2;
    const float zNear = 0.5f;
    const float zFar = 100;
    const Matrix4x4 p = Matrix4x4::Perspective(fov, aspect, zNear, zFar);
    // Half the view height at distance 1, about 0.577 for 60 degrees. At depth 10 the top edge is
    // therefore near 5.77 and, with aspect 2, the right edge near 11.55.
    const float halfHeight = Mathf::Tan(fov * 0.5f * Mathf::Deg2Rad);
    struct Case {
        Vector3 view, ndc;
    };
    const Case cases[] = {
        {{0, 0, zNear}, {0, 0, -1}},
        {{0, 0, zFar}, {0, 0, 1}},
        {{0, halfHeight * 10, 10}, {0, 1, 0}},           // top edge
        {{aspect * halfHeight * 10, 0, 10}, {1, 0, 0}},  // right edge
        {{-aspect * halfHeight * zNear, -halfHeight * zNear, zNear}, {-1, -1, -1}},
    };
    for (const auto& c : cases) {
        const Vector3 ndc = p.MultiplyPoint(c.view);
        EXPECT_NEAR(ndc.x, c.ndc.x, 1e-5f) << ::testing::PrintToString(c.view);
        EXPECT_NEAR(ndc.y, c.ndc.y, 1e-5f) << ::testing::PrintToString(c.view);
        // Depth is not linear between the planes: at depth 10 it is already about 0.91. Only rows
        // on a plane have a depth to compare, and their z is copied from the same constants, so
        // exact equality is enough to select them.
        if (c.view.z == zNear || c.view.z == zFar) {
            EXPECT_NEAR(ndc.z, c.ndc.z, 1e-5f) << ::testing::PrintToString(c.view);
        }
    }
    // Depth grows with distance, so nearer things win the depth test.
    EXPECT_LT(p.MultiplyPoint({0, 0, 5}).z, p.MultiplyPoint({0, 0, 6}).z);
    EXPECT_EQ((p * Vector4(0, 0, 7, 1)).w, 7);  // w carries view depth
}

TEST(Matrix4x4, LookAtPutsTargetOnPositiveZ) {
    const Vector3 eye(3, 4, -5);
    const Vector3 target(-1, 2, 6);
    const Matrix4x4 view = Matrix4x4::LookAt(eye, target);
    EXPECT_THAT(view.MultiplyPoint3x4(eye), NearVector(Vector3::zero(), 1e-5f));
    EXPECT_THAT(view.MultiplyPoint3x4(target),
                NearVector(Vector3(0, 0, Vector3::Distance(eye, target)), 1e-4f));
    // World up stays in the upper half of the view, and there is no roll.
    EXPECT_GT(view.MultiplyVector(Vector3::up()).y, 0.0f);
    // The cross product of up and the view direction is the camera's horizontal side axis; any y
    // in view space would mean the camera is tilted around its line of sight.
    EXPECT_NEAR(view.MultiplyVector(Vector3::Cross(Vector3::up(), target - eye)).y, 0.0f, 1e-5f);
    // Its inverse is the camera's transform.
    const Matrix4x4 camera =
        Matrix4x4::TRS(eye, Quaternion::LookRotation(target - eye), Vector3::one());
    EXPECT_THAT(view.inverse(), NearMatrix(camera, 1e-4f));

    // Looking straight down still gives a valid view.
    const Matrix4x4 down = Matrix4x4::LookAt({0, 10, 0}, {0, 0, 0});
    EXPECT_THAT(down.MultiplyPoint3x4({0, 0, 0}), NearVector(Vector3(0, 0, 10), 1e-5f));
}

}  // namespace
}  // namespace engine
