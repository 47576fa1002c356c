// The mirror through a forward frame of the render manager: the
// orthographic test camera looks down +Z at a mirror turned to face it
// (Z = 0.5), with nothing else in the scene, so its reflection image holds
// the cleared background; or with three strips before it, of a node, of
// the document's instance of that node (a clone naming it) and of another
// node, which the mirror reflects as its links choose. A post-process child's output replaces the
// image, and so does what a field post-affector child paints into it (an
// affector of the field's simulation is left out); a mirror linked into its own "Reflected Nodes" is not drawn into
// its reflection; a mirror flattened along its Y axis renders no
// reflection; a requested height of 0 gives a one-row image. The frame
// shows the mirror where it stands, in its tint mixed with the
// reflection, and the background beside it.
#include "FwdTestSupport.h"

#include "d3d11/RenderTarget.h"
#include "fwd/fields/FieldAffectorNode.h"
#include "fwd/images/PlanarReflectionNode.h"
#include "fwd/postfx/InvertPostProcess.h"
#include "fwd/render/MeshRenderElement.h"
#include "scenegraph/Node.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace TessTest;

namespace {

class PlanarReflectionGpuTest : public FwdGpuFixture {};

// A field affector that paints the image it is given red.
class PaintingAffector final : public Fwd::FieldAffectorNode {
public:
    explicit PaintingAffector(bool post) : m_post(post) { m_endTime = 100000; }
    void Apply2D(Fwd::RenderContext*, D3D11::RenderTarget** colour, D3D11::RenderTarget**, int32_t) override
    {
        if (colour && *colour) (*colour)->Clear(1, 0, 0, 1);
    }
    void Apply3D(Fwd::RenderContext*, D3D11::VolumeTexture**, D3D11::VolumeTexture**, int32_t) override {}
    bool IsPostAffector() override { return m_post; }
    bool m_post;
};

TEST_F(PlanarReflectionGpuTest, TheMirrorShowsItsReflectionMixedWithItsTint)
{
    const float background[4] = {0.2f, 0.4f, 0.8f, 1.0f};
    struct Case {
        const char* what;
        float scaleY, blend;
        float tint[4];
        bool invertChild, linkItself;
        bool reflected;
        Rgba reflection; // the reflection image's middle
        Rgba mirrorSeen;  // the frame's middle, where the mirror stands
        int affector;     // 0 none; a child that is a field post-affector (1) or not (2)
    } cases[] = {
        {"blend 0: the tint", 1, 0.0f, {1, 0, 0, 1}, false, false, true, {51, 102, 204, 255}, {255, 0, 0, 0}, 0},
        {"blend 1: reflection times tint",
         1,
         1.0f,
         {1, 1, 0.5f, 1},
         false,
         false,
         true,
         {51, 102, 204, 255},
         {51, 102, 102, 0},
         0},
        {"an inverting child", 1, 1.0f, {1, 1, 1, 1}, true, false, true, {204, 153, 51, 0}, {204, 153, 51, 0}, 0},
        {"a field post-affector child", 1, 1.0f, {1, 1, 1, 1}, false, false, true, {255, 0, 0, 0}, {255, 0, 0, 0}, 1},
        {"a field affector of the simulation", 1, 1.0f, {1, 1, 1, 1}, false, false, true, {51, 102, 204, 0},
         {51, 102, 204, 0}, 2},
        {"linked to itself", 1, 0.0f, {0, 1, 0, 1}, false, true, true, {51, 102, 204, 255}, {0, 255, 0, 0}, 0},
        {"flattened: plain tint", 0, 1.0f, {0, 1, 0, 1}, false, false, false, {-1, -1, -1, -1}, {0, 255, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        BeginFrame({0, 1}, background);
        std::copy(background, background + 4, m_context->m_backgroundColour);
        Fwd::PlanarReflectionNode mirror;
        mirror.m_endTime = 100000;
        mirror.m_reflectionWidth = 32;
        mirror.m_reflectionHeight = 0;
        std::copy(c.tint, c.tint + 4, mirror.m_colour);
        mirror.m_reflectionBlendAmount.SetValue(c.blend);
        Tessarine::Core::Matrix44 scale, turn, move;
        // Half the view's width and height: the frame's corners stay clear.
        scale.SetScale(0.5f, c.scaleY, 0.5f);
        turn.SetRotationX(float(-M_PI / 2));
        move.SetTranslation(0, 0, 0.5f);
        mirror.m_worldMatrix = scale * turn * move;
        Fwd::InvertPostProcess invert;
        invert.m_endTime = 100000;
        if (c.invertChild) mirror.AddChild(&invert);
        PaintingAffector affector(c.affector == 1);
        if (c.affector) mirror.AddChild(&affector);
        if (c.linkItself) mirror.m_reflectedNodes.AddLink(&mirror);

        mirror.Render(m_context.get(), m_manager);
        RunFrame();
        EXPECT_EQ(mirror.HasReflection(), c.reflected) << c.what;
        D3D11::RenderTarget* image = mirror.GetReflectionTarget();
        ASSERT_NE(image, nullptr) << c.what;
        EXPECT_EQ(image->GetWidth(), 32u) << c.what;
        EXPECT_EQ(image->GetHeight(), 1u) << c.what << ": a height of 0 is raised to 1";
        if (c.reflected) {
            const std::vector<Rgba> texels = ReadPixels(image);
            const Rgba middle = Pixel(texels, 16, 0, 32);
            const Rgba want = c.reflection;
            EXPECT_TRUE(NearBy(Rgba{middle.r, middle.g, middle.b, 0}, Rgba{want.r, want.g, want.b, 0}, 2))
                << c.what << ": reflection " << middle;
        }
        // The mirror queued one blended element for the frame.
        EXPECT_EQ(m_manager->GetBlendedCount(), 1) << c.what;
        // The frame: the mirror in the middle, the background in a corner
        // it does not cover.
        const std::vector<Rgba> frame = ReadPixels();
        const Rgba seen = Pixel(frame, kSize / 2, kSize / 2), corner = Pixel(frame, 0, 0);
        EXPECT_TRUE(NearBy(Rgba{seen.r, seen.g, seen.b, 0}, c.mirrorSeen, 3)) << c.what << ": mirror " << seen;
        EXPECT_TRUE(NearBy(Rgba{corner.r, corner.g, corner.b, 0}, Rgba{51, 102, 204, 0}, 2))
            << c.what << ": background " << corner;

        if (c.invertChild) mirror.RemoveChild(&invert);
        if (c.affector) mirror.RemoveChild(&affector);
        mirror.m_reflectedNodes.ClearLinks();
        m_manager->ResetFrame();
    }
}

// The mirror of the first test, seen from the side: a flat turned square at
// Z = 0.5, its reflection one row of 32 texels across X.
void MirrorFacingTheCamera(Fwd::PlanarReflectionNode& mirror)
{
    mirror.m_endTime = 100000;
    mirror.m_reflectionWidth = 32;
    mirror.m_reflectionHeight = 1;
    Tessarine::Core::Matrix44 scale, turn, move;
    scale.SetScale(0.5f, 1, 0.5f);
    turn.SetRotationX(float(-M_PI / 2));
    move.SetTranslation(0, 0, 0.5f);
    mirror.m_worldMatrix = scale * turn * move;
}

TEST_F(PlanarReflectionGpuTest, ALinkedNodeIsReflectedWithTheInstancesThatStandForIt)
{
    const float background[4] = {0.2f, 0.4f, 0.8f, 1.0f};
    Tessarine::Scenegraph::Node source, instance, other;
    instance.m_instanceSource = &source;
    // Unlit vertex-coloured strips across the view at Z = 0.2, before the
    // mirror: their reflections lie at Z = 0.8 at the same X.
    Fwd::MaterialShadingState unlit;
    unlit.m_lit = 0;
    unlit.m_cullIndex = 0;
    struct Strip {
        Tessarine::Scenegraph::Node* owner;
        float x0, x1;
        float colour[4];
    } strips[] = {
        {&source, -1.0f, -0.4f, {1, 0, 0, 1}},
        {&instance, -0.3f, 0.3f, {0, 1, 0, 1}},
        {&other, 0.4f, 1.0f, {0, 0, 1, 1}},
    };
    std::vector<std::unique_ptr<TestMesh>> meshes;
    std::vector<Fwd::MeshRenderData> data(std::size(strips));
    for (size_t i = 0; i < std::size(strips); ++i) {
        const Strip& s = strips[i];
        auto mesh = std::make_unique<TestMesh>();
        const float z = 0.2f;
        mesh->geometry.m_positions = mesh->Make({s.x0, -1, z, 1, s.x1, -1, z, 1, s.x0, 1, z, 1,
                                                 s.x0, 1, z, 1, s.x1, -1, z, 1, s.x1, 1, z, 1});
        std::vector<float> colours;
        for (int v = 0; v < 6; ++v) colours.insert(colours.end(), s.colour, s.colour + 4);
        mesh->geometry.m_colours = mesh->Make(colours);
        mesh->geometry.m_vertexCount = 6;
        data[i].m_geometry = &mesh->geometry;
        data[i].m_material = &unlit;
        meshes.push_back(std::move(mesh));
    }

    const Rgba clear{51, 102, 204, 0}, red{255, 0, 0, 0}, green{0, 255, 0, 0}, blue{0, 0, 255, 0};
    struct Case {
        const char* what;
        Tessarine::Scenegraph::Node* linked;
        Rgba left, middle, right; // the reflection at the three strips
    } cases[] = {
        {"the source and its instance", &source, red, green, clear},
        {"an instance alone", &instance, clear, green, clear},
        {"a node without instances", &other, clear, clear, blue},
        {"no link: everything", nullptr, red, green, blue},
    };
    for (const Case& c : cases) {
        BeginFrame({0, 1}, background);
        std::copy(background, background + 4, m_context->m_backgroundColour);
        Fwd::PlanarReflectionNode mirror;
        MirrorFacingTheCamera(mirror);
        if (c.linked) mirror.m_reflectedNodes.AddLink(c.linked);
        for (size_t i = 0; i < std::size(strips); ++i) {
            m_context->m_currentNode = strips[i].owner;
            m_context->m_world.SetIdentity();
            ASSERT_NE(m_manager->AddMeshRenderElement(m_context.get(), &data[i]), nullptr);
        }
        mirror.Render(m_context.get(), m_manager);
        RunFrame();
        ASSERT_TRUE(mirror.HasReflection()) << c.what;
        const std::vector<Rgba> texels = ReadPixels(mirror.GetReflectionTarget());
        const struct {
            const char* where;
            uint32_t x;
            Rgba want;
        } checks[] = {{"left", 4, c.left}, {"middle", 16, c.middle}, {"right", 27, c.right}};
        for (const auto& check : checks) {
            const Rgba seen = Pixel(texels, check.x, 0, 32);
            EXPECT_TRUE(NearBy(Rgba{seen.r, seen.g, seen.b, 0}, check.want, 2))
                << c.what << ": " << check.where << " " << seen;
        }
        mirror.m_reflectedNodes.ClearLinks();
        m_manager->ResetFrame();
    }
    for (auto& mesh : meshes) mesh->buffers.clear();
}

} // namespace
