// The run-time light: which frames give a record, what the light writes
// over the base light's record (colour as evaluated, ambient, textures,
// shadow type, derived matrices, the mesh-area controller), the values it
// keeps in range for the lighting, and its inputs.
#include "fwd/lights/LightNode.h"
#include "scenegraph/BaseRenderManager.h"
#include "scenegraph/RenderContext.h"
#include "scenegraph/lights/LightRecord.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Tessarine;
namespace SG = Tessarine::Scenegraph;

namespace {

constexpr float kDegrees = 0.017453292519943295f;

// An object node as the controller input sees it: its kind, its world
// matrix and its two growth envelopes.
class ControllerObject : public SG::Node {
public:
    uint32_t GetTypeId() const override { return SG::Node::kTypeId * Fwd::LightNode::kObjectNodePrime; }
    int32_t GetEnvelopes(SG::EnvelopeList& out) override
    {
        const int32_t count = SG::Node::GetEnvelopes(out);
        out.PushBack(&m_grow);
        out.PushBack(&m_growBack);
        return count + 2;
    }
    SG::Envelope m_grow{"Fertilizer Time", 0.25f};
    SG::Envelope m_growBack{"Fertilizer Back Time", 0.75f};
};

class RuntimeLight : public ::testing::Test {
protected:
    RuntimeLight() { m_context.m_renderManager = m_manager; }
    ~RuntimeLight() override { m_manager->Release(); }

    // Envelopes at time 0 and the world transform from the node's own.
    void Evaluate()
    {
        m_light.EvaluateEnvelopes(&m_context, 0.0f, false);
        m_light.SetWorldTransform(&m_context, nullptr);
    }
    SG::LightRecord Fill()
    {
        Evaluate();
        SG::LightRecord record;
        m_light.FillLightRecord(&m_context, record);
        return record;
    }
    // Records appended by one Render.
    int32_t Rendered()
    {
        Evaluate();
        m_context.m_lights.SetCount(0);
        m_light.Render(&m_context, nullptr);
        return int32_t(m_context.m_lights.GetCount());
    }
    void Colour(float r, float g, float b, float brightness)
    {
        m_light.m_colourR.SetDefault(r);
        m_light.m_colourG.SetDefault(g);
        m_light.m_colourB.SetDefault(b);
        m_light.m_brightness.SetDefault(brightness);
    }

    SG::BaseRenderManager* m_manager = new SG::BaseRenderManager;
    SG::RenderContext m_context;
    Fwd::LightNode m_light;
};

TEST_F(RuntimeLight, IsALightWithTheProjectionImageInputFirst)
{
    EXPECT_TRUE(m_light.IsKindOf(SG::LightNode::kPrime));
    EXPECT_TRUE(m_light.IsLight());
    SG::NodeInputList inputs;
    const int32_t count = m_light.GetNodeInputs(inputs);
    ASSERT_GE(count, 4);
    EXPECT_EQ(count, int32_t(inputs.GetCount()));
    const char* first[] = {"Projection Image", "Affected Nodes", "Texture Projection Node", "Multi-Source Controller"};
    for (int i = 0; i < 4; ++i) EXPECT_STREQ(inputs[i]->GetName(), first[i]);
    EXPECT_EQ(m_light.m_multiSourceController.GetNumAcceptedTypes(), 2u);
    SG::LightRecord record;
    EXPECT_EQ(m_light.GenerateLights(nullptr, record), nullptr);
}

TEST_F(RuntimeLight, OnlyAnEnabledLightThatGivesOffLightAddsARecord)
{
    struct Case {
        const char* what;
        float r, g, b, brightness;
        bool enabled;
        int32_t records;
    } cases[] = {
        {"white", 1, 1, 1, 1, true, 1},
        {"disabled", 1, 1, 1, 1, false, 0},
        {"negative brightness", 1, 1, 1, -1, true, 0},
        {"black", 0, 0, 0, 5, true, 0},
        {"just below the threshold", 0.0003f, 0.0003f, 0.0003f, 1, true, 0},
        {"just above it", 0.0004f, 0.0004f, 0.0004f, 1, true, 1},
        {"colours that cancel", 1, -1, 0, 1, true, 0},
    };
    for (const Case& c : cases) {
        Colour(c.r, c.g, c.b, c.brightness);
        m_light.m_enabled = c.enabled;
        EXPECT_EQ(Rendered(), c.records) << c.what;
    }
}

TEST_F(RuntimeLight, TheRecordCarriesTheColourAsEvaluated)
{
    // A spot of brightness 2: no spot factor, alpha the brightness.
    Colour(1, 0.5f, 0, 2);
    SG::LightRecord r = Fill();
    EXPECT_FLOAT_EQ(r.colour[0], 2.0f);
    EXPECT_FLOAT_EQ(r.colour[1], 1.0f);
    EXPECT_FLOAT_EQ(r.colour[2], 0.0f);
    EXPECT_FLOAT_EQ(r.colour[3], 2.0f);
    for (int c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(r.ambientColour[c], c == 3 ? 1.0f : 0.0f);

    // Filled directly, a negative brightness passes through.
    Colour(1, 1, 1, -1);
    r = Fill();
    for (float channel : r.colour) EXPECT_FLOAT_EQ(channel, -1.0f);

    // With linear-space lighting the channels are raised to 2.2.
    Colour(0.5f, 1, 0, 1);
    m_manager->m_linearColour = 1;
    r = Fill();
    EXPECT_NEAR(r.colour[0], std::pow(0.5f, 2.2f), 1e-5f);
    EXPECT_FLOAT_EQ(r.colour[1], 1.0f);
    EXPECT_FLOAT_EQ(r.colour[3], 1.0f);

    // Even an omni-ambient light leaves the ambient colour black.
    m_light.m_lightKind = SG::kLightOmniAmbient;
    EXPECT_FLOAT_EQ(Fill().ambientColour[0], 0.0f);
}

TEST_F(RuntimeLight, MatricesFollowTheNodeEveryFrame)
{
    // Turned a quarter about Y (run-time rotations are in radians): the
    // light looks along X.
    m_light.GetTransformEnvelope(SG::Node::kPositionX)->SetDefault(3.0f);
    m_light.GetTransformEnvelope(SG::Node::kRotationHeading)->SetDefault(1.5707963f);
    m_light.GetTransformEnvelope(SG::Node::kScaleX)->SetDefault(2.0f);
    SG::LightRecord r = Fill();
    EXPECT_NEAR(r.position.x, 3.0f, 1e-5f);
    EXPECT_NEAR(std::fabs(r.direction.x), 1.0f, 1e-5f);
    EXPECT_NEAR(r.direction.z, 0.0f, 1e-5f);
    EXPECT_NEAR(r.scale.x, 2.0f, 1e-5f);
    // view = inverse(transform): the position maps to the origin.
    const float* v = &r.view.m[3][0];
    const float x = 3.0f * r.view.m[0][0] + v[0], y = 3.0f * r.view.m[0][1] + v[1], z = 3.0f * r.view.m[0][2] + v[2];
    EXPECT_NEAR(x, 0.0f, 1e-5f);
    EXPECT_NEAR(y, 0.0f, 1e-5f);
    EXPECT_NEAR(z, 0.0f, 1e-5f);
    const Core::Matrix44 expected = r.view * r.projection;
    for (int i = 0; i < 16; ++i) EXPECT_NEAR((&r.viewProjection.m[0][0])[i], (&expected.m[0][0])[i], 1e-5f);
}

TEST_F(RuntimeLight, ValuesTheLightingDividesByStayInRange)
{
    struct Case {
        float outer, inner;
        float expectedOuter, expectedInner; // degrees
    } cones[] = {
        {80, 80, 80, 72},          // inner at most 0.9 x outer
        {80, 20, 80, 20},
        {0, 0, 0.1f, 0},           // a closed cone keeps a gap between the cosines
        {180, 20, 179.9f, 20},     // an open one a finite tangent
        {400, -30, 179.9f, 0},     // keyframes beyond the range
    };
    for (const Case& c : cones) {
        m_light.m_coneAngle.SetDefault(c.outer);
        m_light.m_coneInnerAngle.SetDefault(c.inner);
        const SG::LightRecord r = Fill();
        EXPECT_NEAR(r.cone, c.expectedOuter * kDegrees, 1e-6f) << c.outer;
        EXPECT_NEAR(r.innerCone, c.expectedInner * kDegrees, 1e-6f) << c.outer;
        EXPECT_GT(std::cos(r.innerCone * 0.5f) - std::cos(r.cone * 0.5f), 0.0f) << c.outer;
        EXPECT_TRUE(std::isfinite(std::tan(r.cone * 0.5f))) << c.outer;
    }
    // Attenuation 0: the range is 0.1 with the inner distance 0 below it.
    m_light.m_attenuationDistance.SetDefault(0.0f);
    m_light.m_penumbraFalloffPower.SetDefault(0.0f);
    m_light.m_shadowMapSize = 100;
    SG::LightRecord r = Fill();
    EXPECT_FLOAT_EQ(r.attenuation, 0.1f);
    EXPECT_FLOAT_EQ(r.innerAttenuation, 0.0f);
    EXPECT_NEAR(r.range, 10.11f, 1e-5f);
    EXPECT_FLOAT_EQ(r.penumbraFalloffPower, 0.001f);
    EXPECT_EQ(r.shadowMapSize, 128);
    EXPECT_EQ(m_light.m_shadowMapSize, 128);
    m_light.m_shadowMapSize = 10000;
    EXPECT_EQ(Fill().shadowMapSize, 8192);
}

TEST_F(RuntimeLight, KindsShadowsAndTextures)
{
    m_light.m_castsShadows = 1;
    m_light.m_shadowMapType = 3;
    m_light.m_lightKind = SG::kLightDirectional;
    SG::LightRecord r = Fill();
    EXPECT_EQ(r.castsShadows, 0);
    EXPECT_EQ(r.shadowMapType, 3);
    m_light.m_lightKind = SG::kLightSpot;
    EXPECT_EQ(Fill().castsShadows, 1);

    // An area light's orthographic shadow covers twice its larger extent
    // (at least 2) each way.
    m_light.m_lightKind = SG::kLightArea;
    struct Case {
        float scaleX;
        float area;
    } areas[] = {{3, 6}, {1, 4}};
    for (const Case& c : areas) {
        m_light.GetTransformEnvelope(SG::Node::kScaleX)->SetDefault(c.scaleX);
        r = Fill();
        EXPECT_FLOAT_EQ(m_light.m_parallelArea[0], c.area);
        EXPECT_FLOAT_EQ(m_light.m_parallelArea[1], c.area);
        EXPECT_NEAR(r.projection.m[0][0], 2.0f / (2.0f * c.area), 1e-6f);
    }

    // No image linked: the texture the owner set, or none.
    EXPECT_EQ(r.projectTexture, nullptr);
    auto* fake = reinterpret_cast<D3D11::Texture*>(&m_light);
    m_light.m_projectionTexture = fake;
    m_light.m_iesLookupTexture = fake;
    r = Fill();
    EXPECT_EQ(r.projectTexture, fake);
    EXPECT_EQ(r.iesLookupTexture, fake);
    EXPECT_EQ(r.lightNode, &m_light);
    EXPECT_EQ(r.sourceLightNode, &m_light);
}

TEST_F(RuntimeLight, AMeshAreaLightTakesItsControllersPlaceAndTimes)
{
    ControllerObject controller;
    controller.GetTransformEnvelope(SG::Node::kPositionY)->SetDefault(5.0f);
    controller.EvaluateEnvelopes(&m_context, 0.0f, false);
    controller.SetWorldTransform(&m_context, nullptr);
    m_light.m_multiSourceController.AddLink(&controller);

    m_light.m_lightKind = Fwd::LightNode::kMeshAreaLight;
    SG::LightRecord r = Fill();
    EXPECT_FLOAT_EQ(r.position.y, 5.0f);
    EXPECT_FLOAT_EQ(r.controllerTimes[0], 0.25f);
    EXPECT_FLOAT_EQ(r.controllerTimes[1], 0.75f);

    // Other kinds keep their own place.
    m_light.m_lightKind = SG::kLightOmni;
    r = Fill();
    EXPECT_FLOAT_EQ(r.position.y, 0.0f);
    EXPECT_FLOAT_EQ(r.controllerTimes[0], 0.0f);
    m_light.m_multiSourceController.ClearLinks();
}

} // namespace
