/*
 * Covers who sees a change to a material. Rendering hands out one shared instance per name, a
 * renderer makes its own copy when material() is first read, and a material given through
 * SetMaterial stays the giver's very instance. The last test turns to blend shape weights, which a
 * skinned mesh holds by index up to the count it was given.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/render/skinned_mesh_renderer.h"
#include "render_fixture.h"

namespace engine::testing {
namespace {

using ::testing::HasSubstr;
using MaterialTest = RenderFixture;

TEST_F(MaterialTest, SharedMaterialsComeFromDataAndAreReadOnce) {
    Rendering& rendering = engine.System<Rendering>();
    auto skin = rendering.SharedMaterial("skin");
    ASSERT_TRUE(skin);
    EXPECT_EQ(skin->shader(), "Character");
    EXPECT_EQ(skin->GetColor("_Color"), Color(0.4f, 0.3f, 0.2f, 1));
    // A property can be read by its id as well as by its name.
    EXPECT_EQ(skin->GetColor(Shader::PropertyToID("_MU")), Color(1, 0, 0, 1));
    EXPECT_FLOAT_EQ(skin->GetFloat("_RimWidth"), 15.0f);
    EXPECT_EQ(skin->GetTexture("_MainTex"), "skin_diffuse");
    EXPECT_TRUE(skin->HasProperty("_RimWidth"));
    EXPECT_FALSE(skin->HasProperty("_BColor"));
    // Compares pointers: a second request must return the same instance, or edits to the shared
    // material would not reach every user.
    EXPECT_EQ(rendering.SharedMaterial("skin"), skin);

    // A malformed file gives null and an error that names the file and the path of the bad value.
    EXPECT_FALSE(rendering.SharedMaterial("bad_skin"));
    EXPECT_TRUE(
        log.Contains(LogLevel::Error,
                     "materials/bad_skin.json: colors._Color: expected [r, g, b] or [r, g, b, a]"));
}

TEST_F(MaterialTest, ReadingMaterialGivesTheRendererItsOwnCopyOnce) {
    auto skin = engine.System<Rendering>().SharedMaterial("skin");
    MeshRenderer& a = Box({0, 0, 5});
    MeshRenderer& b = Box({0, 0, 6});
    a.SetSharedMaterial(skin);
    b.SetSharedMaterial(skin);

    // This first read of material() makes the copy, so the red goes to a alone.
    a.material().SetColor("_Color", Color::red());
    EXPECT_EQ(a.material().GetColor("_Color"), Color::red());
    EXPECT_EQ(skin->GetColor("_Color"), Color(0.4f, 0.3f, 0.2f, 1))
        << "the shared one is untouched";
    EXPECT_EQ(b.sharedMaterial(), skin);
    EXPECT_NE(a.sharedMaterial(), skin) << "a now plays its copy";
    EXPECT_EQ(&a.material(), a.sharedMaterial().get()) << "read again: the same copy";

    skin->SetFloat("_RimWidth", 3.0f);  // through the shared material: every user but a
    EXPECT_FLOAT_EQ(b.sharedMaterial()->GetFloat("_RimWidth"), 3.0f);
    // The copy was taken while the width was still 15, so the later 3 does not reach it.
    EXPECT_FLOAT_EQ(a.material().GetFloat("_RimWidth"), 15.0f);
}

TEST_F(MaterialTest, HandedOverMaterialsStayLinkedToTheirGiver) {
    // A copy is pooled here, so repainting it leaves the shared "skin" alone.
    auto pooled = std::make_shared<Material>(*engine.System<Rendering>().SharedMaterial("skin"));
    MeshRenderer& segment = Box({0, 0, 5});
    segment.SetMaterial(pooled);
    pooled->SetColor("_Color", Color(0.8f, 0.6f, 0.4f, 2));  // the giver repaints later
    // Reading material() must not copy here, as it does after SetSharedMaterial, or the repaint
    // would be lost. The fourth component comes back as 2, not cut to 1.
    EXPECT_EQ(segment.material().GetColor("_Color"), Color(0.8f, 0.6f, 0.4f, 2));
    EXPECT_EQ(segment.GetMaterial(0), pooled);

    segment.SetMaterials({pooled, nullptr});
    EXPECT_EQ(segment.materialCount(), 2u);
    Material& blank = *segment.GetMaterial(1);  // an empty slot reads as a fresh material
    EXPECT_FALSE(blank.HasProperty("_Color"));
    // Reading a colour the material lacks gives black and logs a warning.
    EXPECT_EQ(blank.GetColor("_Color"), Color::black());
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "has no colour property '_Color'"));
    segment.SetSharedMaterial(nullptr);
    // With no material set, sharedMaterial() gives null rather than a blank one.
    EXPECT_EQ(segment.sharedMaterial(), nullptr);
}

TEST_F(MaterialTest, BlendShapeWeightsKeepEveryValueWithinTheMesh) {
    SceneObject& face = engine.CreateObject("Face");
    auto* mesh = face.AddComponent<SkinnedMeshRenderer>();
    mesh->SetSharedMesh("head_male", 3);
    // Weights are kept as given, even above 100 or below 0; index 1, never set, reads 0.
    mesh->SetBlendShapeWeight(0, 150.0f);
    mesh->SetBlendShapeWeight(2, -20.0f);
    EXPECT_FLOAT_EQ(mesh->GetBlendShapeWeight(0), 150.0f);
    EXPECT_FLOAT_EQ(mesh->GetBlendShapeWeight(1), 0.0f);
    EXPECT_FLOAT_EQ(mesh->GetBlendShapeWeight(2), -20.0f);

    // Three shapes make 0..2 the valid indices, so 3 is one past the end: it is logged as an error
    // and the count stays 3.
    mesh->SetBlendShapeWeight(3, 1.0f);
    EXPECT_TRUE(log.Contains(LogLevel::Error,
                             "SkinnedMeshRenderer on 'Face': SetBlendShapeWeight: blend shape 3 "
                             "outside 0..2 of mesh 'head_male'"));
    EXPECT_EQ(mesh->blendShapeCount(), 3);
    EXPECT_EQ(mesh->sharedMesh(), "head_male");
}

}  // namespace
}  // namespace engine::testing
