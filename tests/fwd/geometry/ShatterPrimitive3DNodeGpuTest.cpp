// The run-time shatter node on a device: when its pieces are rebuilt, what
// one frame draws, and which material each of its two elements takes.
#include "CageObjectSupport.h"
#include "FwdTestSupport.h"

#include "d3d11/StructuredBuffer.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/geometry/ShatterPrimitive3DNode.h"
#include "fwd/objects/ObjectNode.h"
#include "resource/ObjectImportProperties.h"
#include "fwd/render/EffectRenderElement.h"
#include "fwd/render/RenderManager.h"
#include "fwd/shading/MaterialNode.h"

#include <cmath>
#include <functional>

using namespace TessTest;
using Tessarine::Fwd::ShatterPrimitive3DNode;

namespace {

class ShatterPrimitive3DNodeGpuTest : public FwdGpuFixture {
protected:
    // One frame of the node at depth 5, scaled by `scale`, in front of the
    // fixture's orthographic camera; the pixels that are not the background.
    int Frame(ShatterPrimitive3DNode& node, float scale = 1.0f)
    {
        const float background[4] = {1, 0, 1, 1};
        BeginFrame({0, 1}, background);
        node.m_worldMatrix.SetScale(scale, scale, scale);
        node.m_worldMatrix.m[3][2] = 5.0f;
        node.m_previousWorldMatrix = node.m_worldMatrix;
        node.Render(m_context.get(), m_manager);
        m_elements = m_manager->GetEffectElementCount();
        if (m_elements > 0) m_shellColour = m_manager->GetEffectElement(0)->m_materialState.m_colour[0];
        if (m_elements > 1) m_cutColour = m_manager->GetEffectElement(1)->m_materialState.m_colour[0];
        RunFrame();
        int covered = 0;
        for (const Rgba& p : ReadPixels()) covered += !Near(p, Rgba{255, 0, 255, 255});
        m_manager->ResetFrame();
        return covered;
    }
    int32_t m_elements = 0;
    float m_shellColour = -1.0f, m_cutColour = -1.0f;
};

TEST_F(ShatterPrimitive3DNodeGpuTest, PiecesAreRebuiltOnlyWhenAValueChanges)
{
    ShatterPrimitive3DNode node;
    node.m_visible.SetValue(1.0f);
    node.SetNumCuts(8);
    Frame(node);
    ASSERT_EQ(node.GetBuildCount(), 1u);
    ASSERT_NE(node.GetShellGeometry(), nullptr);
    ASSERT_NE(node.GetCutGeometry(), nullptr);
    EXPECT_GT(node.GetShellGeometry()->m_indexCount, 0u);
    EXPECT_GT(node.GetCutGeometry()->m_indexCount, 0u);
    // The vertex records the uber shader reads: float4 positions of the
    // unit sphere, none further out than the wall thickness.
    const std::vector<float> positions = ReadStructuredBuffer<float>(node.GetPositions());
    ASSERT_EQ(node.GetPositions()->GetElementSize(), 16u);
    for (size_t i = 0; i < positions.size(); i += 4) {
        const float r = std::sqrt(positions[i] * positions[i] + positions[i + 1] * positions[i + 1] +
                                  positions[i + 2] * positions[i + 2]);
        ASSERT_LE(r, 1.04f) << i / 4;
        ASSERT_EQ(positions[i + 3], 1.0f);
    }
    // Every vertex names a piece of the chunk table.
    const uint32_t chunks = node.GetChunks()->GetElementCount();
    for (uint32_t chunk : ReadStructuredBuffer<uint32_t>(node.GetChunkIndices())) ASSERT_LT(chunk, chunks);

    struct Step {
        const char* what;
        std::function<void()> change;
        uint32_t builds;
    } steps[] = {
        {"same cuts", [&] { node.SetNumCuts(8); }, 1},
        {"thickness +0.00005", [&] { node.SetThickness(0.04005f); }, 1},
        {"thickness +0.0002", [&] { node.SetThickness(0.04025f); }, 2},
        {"same seed", [&] { node.SetSeed(0); }, 2},
        {"seed", [&] { node.SetSeed(3); }, 3},
        {"pieces", [&] { node.SetNumPieces(5); }, 4},
        {"grouping", [&] { node.SetGroupingMethod(1); }, 5},
        {"shape", [&] { node.m_shapeType = ShatterPrimitive3DNode::kBox; }, 6},
        {"visible only", [&] { node.m_visible.SetValue(0.5f); }, 6},
    };
    for (const Step& s : steps) {
        s.change();
        Frame(node);
        EXPECT_EQ(node.GetBuildCount(), s.builds) << s.what;
    }
}

TEST_F(ShatterPrimitive3DNodeGpuTest, CountsAreClampedAndStoredBack)
{
    // The clamp comes before the shape is made: shape 2, which builds
    // nothing, shows the largest counts without cutting 500 times.
    struct Case {
        int32_t asked, held, shape;
    } cases[] = {{0, 1, ShatterPrimitive3DNode::kSphere},
                 {-4, 1, ShatterPrimitive3DNode::kBox},
                 {12, 12, ShatterPrimitive3DNode::kSphere},
                 {600, 500, 2}};
    for (const Case& c : cases) {
        ShatterPrimitive3DNode node;
        node.m_visible.SetValue(1.0f);
        node.m_shapeType = c.shape;
        node.SetNumCuts(c.asked);
        node.SetNumPieces(c.asked);
        Frame(node);
        EXPECT_EQ(node.GetNumCuts(), c.held) << c.asked;
        EXPECT_EQ(node.GetNumPieces(), c.held) << c.asked;
        EXPECT_EQ(node.GetShellGeometry() != nullptr, c.shape != 2) << c.asked;
    }
}

TEST_F(ShatterPrimitive3DNodeGpuTest, TheShellCoversTheShapesProjection)
{
    // The box (-1..1) at half size covers the middle quarter of the frame
    // exactly; the unit sphere at half size a disc of radius 16 pixels.
    ShatterPrimitive3DNode node;
    node.m_visible.SetValue(1.0f);
    node.SetNumCuts(20);
    node.m_shapeType = ShatterPrimitive3DNode::kBox;
    EXPECT_EQ(Frame(node, 0.5f), 32 * 32);
    node.m_shapeType = ShatterPrimitive3DNode::kSphere;
    const double disc = M_PI * 16.0 * 16.0;
    EXPECT_NEAR(Frame(node, 0.5f), disc, 0.04 * disc);
    // At or below 0.01 "Visible" draws nothing, but the pieces stay.
    node.m_visible.SetValue(0.01f);
    EXPECT_EQ(Frame(node, 0.5f), 0);
    EXPECT_EQ(m_elements, 0);
    EXPECT_EQ(node.GetBuildCount(), 2u);
}

TEST_F(ShatterPrimitive3DNodeGpuTest, ShapesWithoutASourceBuildNothingAndRetry)
{
    ShatterPrimitive3DNode node;
    node.m_visible.SetValue(1.0f);
    node.SetNumCuts(4);
    for (int32_t shape : {2, 3, int32_t(ShatterPrimitive3DNode::kObject)}) {
        node.m_shapeType = shape;
        EXPECT_EQ(Frame(node), 0) << shape;
        EXPECT_EQ(node.GetShellGeometry(), nullptr) << shape;
        EXPECT_EQ(m_elements, 0) << shape;
    }
    // A node that is not an object gives shape 4 nothing either.
    Tessarine::Fwd::MaterialNode notAnObject;
    node.m_objectInput.AddLink(&notAnObject);
    Frame(node);
    EXPECT_EQ(node.GetShellGeometry(), nullptr);
    EXPECT_EQ(node.GetBuildCount(), 0u);
    // Back to a sphere: built on the next frame.
    node.m_shapeType = ShatterPrimitive3DNode::kSphere;
    EXPECT_GT(Frame(node), 0);
    EXPECT_EQ(node.GetBuildCount(), 1u);
}

TEST_F(ShatterPrimitive3DNodeGpuTest, TheCutFacesTakeOnlyTheCutMaterialLink)
{
    using P = Tessarine::TessarineResource::MaterialParameters;
    Tessarine::Fwd::MaterialNode outer, cut, later;
    outer.m_parameters.GetEnvelope(P::kColourR).SetValue(0.25f);
    cut.m_parameters.GetEnvelope(P::kColourR).SetValue(0.5f);
    later.m_parameters.GetEnvelope(P::kColourR).SetValue(0.125f);
    ShatterPrimitive3DNode node;
    node.m_visible.SetValue(1.0f);
    node.SetNumCuts(6);
    node.m_material.GetEnvelope(P::kColourR).SetValue(0.75f);

    struct Case {
        const char* what;
        std::function<void()> change;
        float shell, cutFaces;
    } cases[] = {
        {"nothing linked", [] {}, 0.75f, 0.75f},
        {"material linked", [&] { node.m_materialInput.AddLink(&outer); }, 0.25f, 0.75f},
        {"cut material linked", [&] { node.m_cutMaterialInput.AddLink(&cut); }, 0.25f, 0.5f},
        // A disabled first link falls back to the own material; the
        // enabled second link is not tried.
        {"first links disabled",
         [&] {
             node.m_materialInput.AddLink(&later);
             node.m_cutMaterialInput.AddLink(&later);
             outer.m_enabled = 0;
             cut.m_enabled = 0;
         },
         0.75f, 0.75f},
    };
    for (const Case& c : cases) {
        c.change();
        Frame(node);
        ASSERT_EQ(m_elements, 2) << c.what;
        EXPECT_FLOAT_EQ(m_shellColour, c.shell) << c.what;
        EXPECT_FLOAT_EQ(m_cutColour, c.cutFaces) << c.what;
    }
}

TEST_F(ShatterPrimitive3DNodeGpuTest, AnObjectLinkedAfterShapeFourIsCutOnTheNextFrame)
{
    Tessarine::TessarineResource::ObjectImportProperties properties;
    Handler* handler = new Handler();
    handler->SetImportProperties(&properties);
    {
        CageObject cage(*handler, Grid(2, 2));
        Tessarine::Fwd::ObjectNode object;
        object.SetObject(handler, handler->AddObject(cage.object, "grid"));
        ASSERT_NE(object.GetCurrentLayer(), nullptr);

        ShatterPrimitive3DNode node;
        node.m_visible.SetValue(1.0f);
        node.SetNumCuts(3);
        node.m_shapeType = ShatterPrimitive3DNode::kObject;
        Frame(node);
        EXPECT_EQ(node.GetShellGeometry(), nullptr);
        node.m_objectInput.AddLink(&object);
        Frame(node);
        ASSERT_NE(node.GetShellGeometry(), nullptr);
        EXPECT_EQ(node.GetBuildCount(), 1u);
        EXPECT_EQ(m_elements, 2);
        // The pieces keep to the grid's square, 0..2 in x and y.
        float bounds[6];
        node.GetShellGeometry()->GetBounds(bounds);
        EXPECT_NEAR(bounds[0], 0.0f, 1e-4f);
        EXPECT_NEAR(bounds[3], 2.0f, 1e-4f);
        EXPECT_NEAR(bounds[1], 0.0f, 1e-4f);
        EXPECT_NEAR(bounds[4], 2.0f, 1e-4f);
        // A later frame keeps the pieces.
        Frame(node);
        EXPECT_EQ(node.GetBuildCount(), 1u);
    }
    handler->Release();
}

} // namespace
