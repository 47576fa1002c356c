/*
 * Checks how a light's envelopes and settings become the light record that rendering uses. The
 * fixture changes a light, runs it through evaluation, world transform, projection and record
 * filling, and compares the record with values worked out by hand: cone factor, clamped ranges,
 * flags per light kind, colour and matrices. Two tests work without the fixture: one fixes the
 * order of envelopes and inputs, the other renders a small scene and looks at the context's light
 * list.
 */
#include "SceneGraphTestSupport.h"
#include "core/math/MatrixFunctions.h"
#include "scenegraph/devices/AudioNode.h"
#include "scenegraph/lights/LightNode.h"
#include "scenegraph/lights/LightRecord.h"

#include <cmath>
#include <vector>

using namespace SgTest;

namespace {

class LightRecordTest : public ::testing::Test {
protected:
    // The order matters: the envelopes supply the values for the transform, and the projection and
    // the record are built from the results. Each call starts again from the light's current
    // settings, so a test can change one value and call it again.
    LightRecord Fill()
    {
        light.EvaluateEnvelopes(&context, 0.0f, false);
        light.SetWorldTransform(&context, nullptr);
        light.UpdateLightProjection();
        LightRecord record;
        light.FillLightRecord(&context, record);
        return record;
    }

    // The manager is not attached to the context here. Until a test sets m_renderManager, records
    // are filled without the linear colour conversion.
    LightNode light;
    RenderContext context;
    ManagerRef manager;
};

} // namespace

TEST(SceneGraphLightTest, EnvelopesAndInputsInOrder)
{
    LightNode light;
    const char* expected[] = {"Position X", "Position Y", "Position Z", "Rotation Heading", "Rotation Pitch",
                              "Rotation Bank", "Scale X", "Scale Y", "Scale Z", "Brightness", "Colour R",
                              "Colour G", "Colour B", "Colour", "Light Z Bias", "Inner Attenuation Distance",
                              "Attenuation Distance", "Light Cone Angle", "Light Cone Inner Angle",
                              "Shadow Softness", "Scattering Intensity", "Projection Map Amount", "Falloff Power",
                              "Penumbra Falloff Power"};
    EnvelopeList envelopes;
    // Asserted, not just expected, because the loop below indexes 24 entries.
    ASSERT_EQ(light.GetEnvelopes(envelopes), 24);
    for (uint32_t i = 0; i < 24; ++i)
        EXPECT_STREQ(envelopes[i]->GetName(), expected[i]);
    EXPECT_TRUE(light.m_colour.IsColour());

    NodeInputList inputs;
    // The light's own three inputs come first, then three that start with the transform modifiers.
    // The 24 is the envelope count from above.
    ASSERT_EQ(light.GetNodeInputs(inputs), 3 + 3 + 24);
    EXPECT_STREQ(inputs[0]->GetName(), "Affected Nodes");
    EXPECT_STREQ(inputs[1]->GetName(), "Texture Projection Node");
    EXPECT_STREQ(inputs[2]->GetName(), "Multi-Source Controller");
    EXPECT_STREQ(inputs[3]->GetName(), "Transform Modifiers");

    AudioNode audio;
    EnvelopeList audioEnvelopes;
    // Unlike the light, the audio node does not list the nine transform envelopes.
    ASSERT_EQ(audio.GetEnvelopes(audioEnvelopes), 1);
    EXPECT_STREQ(audioEnvelopes[0]->GetName(), "Volume Control");
    EXPECT_EQ(audioEnvelopes[0]->GetDefaultValue(), 1.0f);
}

TEST_F(LightRecordTest, SpotFactorFollowsTheCone)
{
    // The factor is 1 / (1 - 0.9 * cos(cone / 2)). At 180 degrees the cosine is 0 and the factor
    // 1, and at 90 it is about 2.75. At 0 it is 1 / 0.1 = 10, since the 0.9 keeps the divisor from
    // reaching 0.
    const struct {
        float cone;
        float factor;
    } cases[] = {{180.0f, 1.0f}, {0.0f, 10.0f}, {90.0f, 1.0f / (1.0f - 0.9f * std::cos(0.7853982f))}};
    for (const auto& c : cases) {
        light.m_coneAngle.SetDefault(c.cone);
        light.m_brightness.SetDefault(2.0f);
        light.m_colourG.SetDefault(0.5f);
        const LightRecord r = Fill();
        EXPECT_NEAR(r.colour[3], 2.0f * c.factor, 1e-4f) << "cone " << c.cone;
        // Green is 0.5 times the brightness of 2, so 1 before the factor.
        EXPECT_NEAR(r.colour[1], 1.0f * c.factor, 1e-4f) << "cone " << c.cone;
        // A cone of 0 degrees has a tangent of 0, which would make the projection's scale infinite
        // if it were used as it is.
        EXPECT_TRUE(std::isfinite(r.projection.m[0][0]));
    }
    light.m_lightKind = kLightOmni;
    // The cone is still 90 degrees from the last case, but an omni light ignores it and keeps the
    // plain brightness.
    EXPECT_NEAR(Fill().colour[3], 2.0f, 1e-6f);
}

TEST_F(LightRecordTest, ValuesAreClamped)
{
    const struct {
        int32_t size;
        int32_t expected;
    } sizes[] = {{64, 128}, {10000, 8192}, {512, 512}};
    for (const auto& s : sizes) {
        light.m_shadowMapSize = s.size;
        EXPECT_EQ(Fill().shadowMapSize, s.expected);
    }
    light.m_attenuationDistance.SetDefault(0.0f);
    light.m_innerAttenuationDistance.SetDefault(5.0f);
    light.m_falloffPower.SetDefault(-2.0f);
    light.m_penumbraFalloffPower.SetDefault(0.0f);
    light.m_brightness.SetDefault(-1.0f);
    light.m_coneAngle.SetDefault(40.0f);
    light.m_coneInnerAngle.SetDefault(50.0f);
    const LightRecord r = Fill();
    EXPECT_FLOAT_EQ(r.attenuation, 0.1f);
    // The inner distance of 5 ends at 0, not at the 0.1 to which the outer distance is raised.
    EXPECT_FLOAT_EQ(r.innerAttenuation, 0.0f);
    EXPECT_FLOAT_EQ(r.falloffPower, 0.0f);
    EXPECT_FLOAT_EQ(r.penumbraFalloffPower, 0.001f);
    EXPECT_FLOAT_EQ(r.colour[3], 0.0f);
    // An inner angle of 50 degrees does not fit in a cone of 40, so 0.9 of the cone is used: 36
    // degrees, in radians.
    EXPECT_NEAR(r.innerCone, 0.9f * 40.0f * 0.017453292f, 1e-6f);
    // The range is computed from the raised distance of 0.1, not from the 0 that was set.
    EXPECT_NEAR(r.range, 0.1f * 1.1f + 10.0f, 1e-6f);
    EXPECT_EQ(r.lightNode, &light);
}

TEST_F(LightRecordTest, KindsAndFlags)
{
    light.m_castsShadows = 1;
    light.m_invertShadows = 1;
    light.m_lightKind = kLightDirectional;
    LightRecord r = Fill();
    // A directional light drops the shadow flag although it is set, while the invert flag is
    // passed on.
    EXPECT_EQ(r.castsShadows, 0);
    EXPECT_EQ(r.invertShadows, 1);
    EXPECT_FLOAT_EQ(r.ambientColour[3], 1.0f);
    EXPECT_FLOAT_EQ(r.ambientColour[0], 0.0f);

    light.m_lightKind = kLightOmniAmbient;
    light.m_colourR.SetDefault(0.5f);
    r = Fill();
    EXPECT_EQ(r.castsShadows, 1);
    EXPECT_FLOAT_EQ(r.ambientColour[0], 0.5f);

    // Linear colour: gamma 2.2 per channel; negative channels give 0, not NaN.
    manager->m_linearColour = 1;
    // Both the manager's switch and this pointer are needed, because the light reaches the switch
    // through the context.
    context.m_renderManager = manager.get();
    light.m_colourB.SetDefault(-0.5f);
    r = Fill();
    EXPECT_NEAR(r.colour[0], std::pow(0.5f, 2.2f), 1e-5f);
    EXPECT_FLOAT_EQ(r.colour[2], 0.0f);
}

TEST_F(LightRecordTest, TransformAndProjections)
{
    // An area light of axis lengths (1, 3, 1): orthographic, 12 x 12.
    light.m_lightKind = kLightArea;
    light.GetTransformEnvelope(Node::kScaleY)->SetDefault(3.0f);
    light.GetTransformEnvelope(Node::kPositionX)->SetDefault(4.0f);
    LightRecord r = Fill();
    // An orthographic matrix holds 2 / width and 2 / height. Both are 12 although the x axis has
    // length 1, so the long y axis widens the two together.
    EXPECT_NEAR(light.m_lightProjection.m[0][0], 2.0f / 12.0f, 1e-6f);
    EXPECT_NEAR(light.m_lightProjection.m[1][1], 2.0f / 12.0f, 1e-6f);
    EXPECT_NEAR(r.scale.y, 3.0f, 1e-6f);
    EXPECT_NEAR(r.transform.m[1][1], 1.0f, 1e-6f); // the scale divided out
    EXPECT_NEAR(r.transform.m[3][0], 4.0f, 1e-6f);
    // The shadow view undoes the light transform.
    Core::Vector3 p(4.0f, 0.0f, 0.0f);
    Core::TransformCoord(p, p, r.view);
    EXPECT_NEAR(p.Length(), 0.0f, 1e-5f);

    // A spot maps its axis to the middle of the projected texture.
    light.m_lightKind = kLightSpot;
    light.m_parallelProjection = 0;
    light.GetTransformEnvelope(Node::kScaleY)->SetDefault(1.0f);
    r = Fill();
    // A 1 here copies z into w, which is what makes the later division by w a perspective one.
    EXPECT_NEAR(light.m_lightProjection.m[2][3], 1.0f, 0.0f); // perspective
    // The light is at x = 4 and looks along +z, so this point is on its axis, 5 units ahead.
    Core::Vector4 ahead(4.0f, 0.0f, 5.0f, 1.0f);
    Core::Vector4Transform(ahead, ahead, r.projectionTexture);
    EXPECT_NEAR(ahead.x / ahead.w, 0.5f, 1e-5f);
    EXPECT_NEAR(ahead.y / ahead.w, 0.5f, 1e-5f);

    // Record helpers: position and unit direction from the transform.
    r.DeriveMatrices();
    EXPECT_NEAR(r.position.x, 4.0f, 1e-6f);
    EXPECT_NEAR(r.direction.z, 1.0f, 1e-6f);
}

TEST(SceneGraphLightTest, RenderedLightsFillTheContextList)
{
    Node root;
    Always(root);
    // Created at full size, because the root is given the address of each light and a growing
    // vector would move them.
    std::vector<LightNode> lights(20);
    for (LightNode& l : lights) {
        Always(l);
        root.AddChild(&l);
    }
    lights[5].m_brightness.SetDefault(3.0f);
    // An omni light has no cone factor, so the brightness of 3 reaches the record unchanged and
    // identifies entry 5.
    lights[5].m_lightKind = kLightOmni;
    Prepare(root);
    RenderContext context;
    ManagerRef manager;
    RunFrame(root, context, manager, 0.5f);
    ASSERT_EQ(context.m_lights.GetCount(), 20);
    EXPECT_FLOAT_EQ(context.m_lights[5].colour[3], 3.0f);
    EXPECT_EQ(context.m_lights[5].lightNode, &lights[5]);
    RunFrame(root, context, manager, 0.6f);
    EXPECT_EQ(context.m_lights.GetCount(), 20); // emptied at every frame start
}
