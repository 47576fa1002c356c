// A node's line settings as the object geometry state hands them to the
// line techniques: thickness in hundredths of the width, the normal
// difference as the cosine of its angle (never of a negative angle), fades
// never below 0, and the line kinds, weights and vertex-colour switch as
// they stand; a reset brings back the drawing defaults.
#include "fwd/familybase/ObjectGeometryState.h"
#include "resource/LineMaterial.h"

#include <gtest/gtest.h>

#include <cmath>

using Tessarine::Fwd::ObjectGeometryState;
using Tessarine::TessarineResource::LineMaterial;

namespace {

TEST(ObjectLineSettingsTest, TheGeometryStateTakesTheLineSettingsAsTheTechniquesReadThem)
{
    const struct {
        float width, angle, normalFade, silhouetteFade;
        float thickness, cosine, expectedNormalFade, expectedSilhouetteFade;
    } cases[] = {
        {12.0f, 60.0f, 0.5f, 2.0f, 0.12f, 0.5f, 0.5f, 2.0f},
        {1.0f, -30.0f, -1.0f, -0.5f, 0.01f, 1.0f, 0.0f, 0.0f},
        {0.0f, 90.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f},
    };
    for (const auto& c : cases) {
        LineMaterial lines;
        lines.m_thickWidth.SetValue(c.width);
        lines.m_normalDifferenceAngle.SetValue(c.angle);
        lines.m_normalFadeSharpness.SetValue(c.normalFade);
        lines.m_silhouetteFadeSharpness.SetValue(c.silhouetteFade);
        lines.m_depthBias.SetValue(0.02f);
        lines.m_unsharedWeight.SetValue(0.1f);
        lines.m_silhouetteWeight.SetValue(0.2f);
        lines.m_normalDifferenceWeight.SetValue(0.3f);
        lines.m_otherWeight.SetValue(0.4f);
        lines.m_lineKindMask = LineMaterial::kSilhouette | LineMaterial::kOther;
        lines.m_useVertexColours = 1;
        ObjectGeometryState state;
        state.SetLineMaterial(lines);
        EXPECT_NEAR(state.m_lineThickness, c.thickness, 1e-6f) << c.width;
        EXPECT_NEAR(state.m_lineNormalDifference, c.cosine, 1e-6f) << c.angle;
        EXPECT_EQ(state.m_lineNormalDifferenceFade, c.expectedNormalFade);
        EXPECT_EQ(state.m_lineSilhouetteFade, c.expectedSilhouetteFade);
        EXPECT_EQ(state.m_lineZBias, 0.02f);
        const float weights[4] = {0.1f, 0.2f, 0.3f, 0.4f};
        for (int i = 0; i < 4; ++i) EXPECT_EQ(state.m_lineWeights0[i], weights[i]) << i;
        EXPECT_EQ(state.m_lineMode, 9u);
        EXPECT_EQ(state.m_lineUseVertexColours, 1u);

        state.Reset();
        EXPECT_EQ(state.m_lineThickness, 0.01f);
        EXPECT_EQ(state.m_lineZBias, 0.005f);
        EXPECT_EQ(state.m_lineNormalDifferenceFade, 1.0f);
        EXPECT_EQ(state.m_lineSilhouetteFade, 1000.0f);
        for (float w : state.m_lineWeights0) EXPECT_EQ(w, 1.0f);
        EXPECT_EQ(state.m_lineMode, 0u);
        EXPECT_EQ(state.m_lineFlag, 0u);
    }
}

} // namespace
