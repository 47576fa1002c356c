// The clip box on a device: what its subtree draws through the uber shader
// is cut to the box (the cube -1..1 of the box's world matrix) in the
// forward and the deferred frame, a clip box inside another replaces it
// for its own subtree only, and the context is left as it was found.
#include "FwdTestSupport.h"

#include "fwd/geometry/Primitive2DNode.h"
#include "fwd/geometry/Primitive3DNode.h"
#include "fwd/render/RenderManager.h"
#include "fwd/rigs/ClipBoxNode.h"

#include <memory>

using namespace TessTest;
using Tessarine::Fwd::ClipBoxNode;
using Tessarine::Fwd::Primitive3DNode;
using Tessarine::Core::Matrix44;
using Parameters = Tessarine::TessarineResource::MaterialParameters;
namespace Scenegraph = Tessarine::Scenegraph;

namespace {

// A box over the whole view (-1..1) at a fixed depth, in one colour,
// drawn where its parent's traversal reaches it.
class ClipTestBox : public Primitive3DNode {
public:
    ClipTestBox(float depth, float r, float g, float b)
    {
        m_primitiveType = kBox;
        m_worldMatrix.SetIdentity();
        m_worldMatrix.m[3][2] = depth;
        m_previousWorldMatrix = m_worldMatrix;
        m_material.m_modes[Parameters::kLit] = 0;
        m_material.GetEnvelope(Parameters::kColourR).SetValue(r);
        m_material.GetEnvelope(Parameters::kColourG).SetValue(g);
        m_material.GetEnvelope(Parameters::kColourB).SetValue(b);
    }
    void RenderHierarchy(Scenegraph::BaseNode*, Scenegraph::RenderContext* context,
                         Scenegraph::BaseRenderManager* manager) override
    {
        Update(nullptr, context, manager);
        Render(context, manager);
    }
};

// A clip box whose world matrix the test sets: its traversal renders its
// children straight away.
class ClipTestBoxNode : public ClipBoxNode {
public:
    // The box from (x0, y0) to (x1, y1), deep enough for every depth used.
    ClipTestBoxNode(float x0, float y0, float x1, float y1)
    {
        m_worldMatrix.SetIdentity();
        m_worldMatrix.m[0][0] = (x1 - x0) * 0.5f;
        m_worldMatrix.m[1][1] = (y1 - y0) * 0.5f;
        m_worldMatrix.m[2][2] = 4.0f;
        m_worldMatrix.m[3][0] = (x0 + x1) * 0.5f;
        m_worldMatrix.m[3][1] = (y0 + y1) * 0.5f;
        m_worldMatrix.m[3][2] = 5.0f;
    }
    void RenderHierarchy(Scenegraph::BaseNode* parent, Scenegraph::RenderContext* context,
                         Scenegraph::BaseRenderManager* manager) override
    {
        RenderChildren(parent, context, manager);
    }
};

class ClipBoxNodeGpuTest : public FwdGpuFixture {
protected:
    std::vector<Rgba> Frame(Scenegraph::BaseNode& root, const std::vector<int32_t>& passes)
    {
        const float background[4] = {0, 0, 0, 1};
        BeginFrame(passes, background);
        root.RenderHierarchy(nullptr, m_context.get(), m_manager);
        RunFrame();
        std::vector<Rgba> pixels = ReadPixels();
        m_manager->ResetFrame();
        return pixels;
    }
    // The colours at the centres of the four quadrants.
    void ExpectQuadrantCentres(const std::vector<Rgba>& pixels, const Rgba& topLeft, const Rgba& topRight,
                               const Rgba& bottomLeft, const Rgba& bottomRight, const char* what)
    {
        const uint32_t a = kSize / 4, b = kSize * 3 / 4;
        EXPECT_PRED2(Near, Pixel(pixels, a, a), topLeft) << what;
        EXPECT_PRED2(Near, Pixel(pixels, b, a), topRight) << what;
        EXPECT_PRED2(Near, Pixel(pixels, a, b), bottomLeft) << what;
        EXPECT_PRED2(Near, Pixel(pixels, b, b), bottomRight) << what;
    }
};

const Rgba kClipBlack{0, 0, 0, 255}, kClipRed{255, 0, 0, 255}, kClipGreen{0, 255, 0, 255};

TEST_F(ClipBoxNodeGpuTest, ABoxHalfOutsideTheClipBoxIsCutAtItsFace)
{
    struct Case {
        const char* m_name;
        std::vector<int32_t> m_passes;
    };
    const Case cases[] = {{"forward", {0, 1}}, {"deferred", {-5, 0, 1}}};
    for (const Case& c : cases) {
        ClipTestBoxNode clip(0.0f, -2.0f, 2.0f, 2.0f); // the right half of the view
        ClipTestBox box(5.0f, 1.0f, 0.0f, 0.0f);
        clip.AddChild(&box);
        const float background[4] = {0, 0, 0, 1};
        BeginFrame(c.m_passes, background);
        clip.RenderHierarchy(nullptr, m_context.get(), m_manager);
        // The clip state is the context's again after the subtree.
        EXPECT_EQ(m_context->m_clipBoxEnabled, 0) << c.m_name;
        RunFrame();
        const std::vector<Rgba> pixels = ReadPixels();
        m_manager->ResetFrame();
        // Every column right of the middle is red, every one left of it black.
        int wrong = 0;
        for (uint32_t y = 0; y < kSize; ++y)
            for (uint32_t x = 0; x < kSize; ++x)
                wrong += !Near(Pixel(pixels, x, y), x >= kSize / 2 ? kClipRed : kClipBlack);
        EXPECT_EQ(wrong, 0) << c.m_name;
        clip.ClearChildren();
    }
    // The editor shows the box as one wire cube.
    ClipTestBoxNode shown(0.0f, 0.0f, 1.0f, 1.0f);
    shown.DrawInViewport(m_context.get());
    EXPECT_EQ(shown.m_boxDrawer.GetDrawCount(), 1u);
}

TEST_F(ClipBoxNodeGpuTest, AnInnerClipBoxReplacesTheOuterOneForItsSubtreeOnly)
{
    ClipTestBoxNode outer(0.0f, -2.0f, 2.0f, 2.0f); // right half
    ClipTestBoxNode inner(-2.0f, 0.0f, 2.0f, 2.0f); // top half
    ClipTestBox front(5.0f, 1.0f, 0.0f, 0.0f), back(6.0f, 0.0f, 1.0f, 0.0f);
    outer.AddChild(&inner);
    inner.AddChild(&front);
    outer.AddChild(&back); // after the inner box: the outer one again
    const std::vector<Rgba> pixels = Frame(outer, {0, 1});
    // The red box shows over the whole top half (the outer box no longer
    // cuts it), the green one only in the bottom right.
    ExpectQuadrantCentres(pixels, kClipRed, kClipRed, kClipBlack, kClipGreen, "nested");
    outer.ClearChildren();
    inner.ClearChildren();

    // Without a clip box nothing is cut.
    ClipTestBox alone(5.0f, 0.0f, 1.0f, 0.0f);
    ExpectQuadrantCentres(Frame(alone, {0, 1}), kClipGreen, kClipGreen, kClipGreen, kClipGreen, "no clip box");
}

TEST_F(ClipBoxNodeGpuTest, TheDepthPrePassLeavesNoDepthWhereTheBoxIsCut)
{
    // A cut box in front of an uncut one: where the front box is cut away,
    // the depth-only pass must not have written its depth either, or the
    // box behind would be hidden there.
    struct Group : Scenegraph::Node {
        void RenderHierarchy(Scenegraph::BaseNode*, Scenegraph::RenderContext* context,
                             Scenegraph::BaseRenderManager* manager) override
        {
            RenderChildren(this, context, manager);
        }
    } group;
    ClipTestBoxNode clip(0.0f, -2.0f, 2.0f, 2.0f); // right half
    ClipTestBox front(5.0f, 1.0f, 0.0f, 0.0f), back(6.0f, 0.0f, 1.0f, 0.0f);
    clip.AddChild(&front);
    group.AddChild(&clip);
    group.AddChild(&back);
    for (const std::vector<int32_t>& passes : {std::vector<int32_t>{-18, 0, 1}, std::vector<int32_t>{0, 1}})
        ExpectQuadrantCentres(Frame(group, passes), kClipGreen, kClipRed, kClipGreen, kClipRed,
                              passes.size() == 3 ? "with the depth pre-pass" : "without");
    group.ClearChildren();
    clip.ClearChildren();
}

TEST_F(ClipBoxNodeGpuTest, FlatShapesAreCutToo)
{
    ClipTestBoxNode clip(-2.0f, -2.0f, 2.0f, 0.0f); // the bottom half
    Tessarine::Fwd::Primitive2DNode shape;
    shape.m_visible.SetValue(1.0f);
    shape.m_primitiveType = 9; // the whole quad
    shape.m_worldMatrix.SetIdentity();
    shape.m_worldMatrix.m[3][2] = 5.0f;
    shape.m_previousWorldMatrix = shape.m_worldMatrix;
    struct Probe : Scenegraph::Node {
        Tessarine::Fwd::Primitive2DNode* m_shape = nullptr;
        void RenderHierarchy(Scenegraph::BaseNode*, Scenegraph::RenderContext* context,
                             Scenegraph::BaseRenderManager* manager) override
        {
            m_shape->Render(context, manager);
        }
    } probe;
    probe.m_shape = &shape;
    clip.AddChild(&probe);
    const Rgba white{255, 255, 255, 255};
    ExpectQuadrantCentres(Frame(clip, {0, 1}), kClipBlack, kClipBlack, white, white, "flat shape");
    clip.ClearChildren();
}

} // namespace
