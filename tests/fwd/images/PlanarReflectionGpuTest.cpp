// The mirror through a forward frame of the render manager: the
// orthographic test camera looks down +Z at a mirror turned to face it
// (Z = 0.5), with nothing else in the scene, so its reflection image holds
// the cleared background. A post-process child's output replaces the
// image; a mirror linked into its own "Reflected Nodes" is not drawn into
// its reflection; a mirror flattened along its Y axis renders no
// reflection; a requested height of 0 gives a one-row image. The frame
// shows the mirror where it stands, in its tint mixed with the
// reflection, and the background beside it.
#include "FwdTestSupport.h"

#include "d3d11/RenderTarget.h"
#include "fwd/images/PlanarReflectionNode.h"
#include "fwd/postfx/InvertPostProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace TessTest;

namespace {

class PlanarReflectionGpuTest : public FwdGpuFixture {};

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
    } cases[] = {
        {"blend 0: the tint", 1, 0.0f, {1, 0, 0, 1}, false, false, true, {51, 102, 204, 255}, {255, 0, 0, 0}},
        {"blend 1: reflection times tint",
         1,
         1.0f,
         {1, 1, 0.5f, 1},
         false,
         false,
         true,
         {51, 102, 204, 255},
         {51, 102, 102, 0}},
        {"an inverting child", 1, 1.0f, {1, 1, 1, 1}, true, false, true, {204, 153, 51, 0}, {204, 153, 51, 0}},
        {"linked to itself", 1, 0.0f, {0, 1, 0, 1}, false, true, true, {51, 102, 204, 255}, {0, 255, 0, 0}},
        {"flattened: plain tint", 0, 1.0f, {0, 1, 0, 1}, false, false, false, {-1, -1, -1, -1}, {0, 255, 0, 0}},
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
        mirror.m_reflectedNodes.ClearLinks();
        m_manager->ResetFrame();
    }
}

} // namespace
