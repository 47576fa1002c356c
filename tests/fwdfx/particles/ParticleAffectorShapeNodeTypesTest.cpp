// The vortex, field, primitive, turbulence, kill box, shockwave and scale
// affector node types in a document: what their properties push into the
// run-time affectors (envelopes, modes, the shader), the defaults a new
// node starts from, and the drop-down lists.
#include "NodeTypeDocumentTest.h"

#include "fwdfx/particles/FwdParticleGPUFieldAffectorNode.h"
#include "fwdfx/particles/FwdParticleGPUKillBoxAffectorNode.h"
#include "fwdfx/particles/FwdParticleGPUPrimitiveAffectorNode.h"
#include "fwdfx/particles/FwdParticleGPUScaleAffectorNode.h"
#include "fwdfx/particles/FwdParticleGPUShockwaveAffectorNode.h"
#include "fwdfx/particles/FwdParticleGPUTurbulenceAffectorNode.h"
#include "fwdfx/particles/FwdParticleGPUVortexAffectorNode.h"
#include "fxbase/application/Layer.h"
#include "fxbase/application/PropertyRequest.h"

#include <string>
#include <vector>

using namespace TessTest;
using namespace Tessarine;

namespace {

// The argument is finished markup and may hold several properties in a row; an element that should
// keep its defaults is given an empty string instead of this group.
std::string ShapeAttributes(const std::string& properties)
{
    return "<GRP name=\"Attributes\">" + properties + "</GRP>";
}

class ShapeNodeTypes : public NodeTypeDocumentTest {
protected:
    // Node i of the loaded document's first layer.
    template <class T> T* NodeAt(int32_t i)
    {
        // Gives null both when the index is past the last node and when the node is of another
        // type, so one null check in the test covers a missing element and a wrong class id.
        // LoadNode supplies the first node, and this supplies the ones after it.
        FXBase::Layer* layer = m_engine->Get().GetScene(0)->GetLayer(0);
        return i < layer->GetNumNodes() ? dynamic_cast<T*>(layer->GetNode(i)) : nullptr;
    }
};

TEST_F(ShapeNodeTypes, VortexAndShockwavePushTheirEnvelopes)
{
    // Two elements share one document: the vortex comes back from LoadNode and the shockwave is
    // node 1. The vortex writes "Velocity Scale", and the value is expected in m_velocityAmount.
    auto* vortex = LoadNode<FwdFX::FwdParticleGPUVortexAffectorNode>(LayerDocument(
        EffectElement("9B3294AA-6FBF-4CD5-A33E-A92D712BE158",
                      ShapeAttributes(NumberPrp("Velocity Scale", "2") + NumberPrp("Spread Angle", "15") +
                                      NumberPrp("Vortex Angle Scale", "-0.5") + NumberPrp("Radius", "7") +
                                      NumberPrp("Randomness", "0.2"))) +
        EffectElement("4FDE6A7D-6680-4AA7-BA72-AB7DDE52F94C",
                      ShapeAttributes(NumberPrp("Simulation Speed", "0.5") + NumberPrp("Wave Delay", "0") +
                                      NumberPrp("Life Effect Coeffs", "1,0.5,0.25,0", 4)))));
    ASSERT_NE(vortex, nullptr);
    auto* shock = NodeAt<FwdFX::FwdParticleGPUShockwaveAffectorNode>(1);
    ASSERT_NE(shock, nullptr);
    EXPECT_STREQ(vortex->GetTypeName(), "Vortex Affector");
    EXPECT_STREQ(shock->GetTypeName(), "Shockwave Affector");
    // One frame serves both nodes, as they sit in the same layer.
    Frame(0);
    Fwd::ParticleGPUVortexAffectorNode& v = vortex->GetAffector();
    EXPECT_FLOAT_EQ(At(v.m_velocityAmount, 0), 2.0f);
    EXPECT_FLOAT_EQ(At(v.m_spreadAngle, 0), 15.0f);
    // A negative scale must arrive with its sign, so the push may not clamp it to zero.
    EXPECT_FLOAT_EQ(At(v.m_vortexAngleScale, 0), -0.5f);
    EXPECT_FLOAT_EQ(At(v.m_radius, 0), 7.0f);
    EXPECT_FLOAT_EQ(At(v.m_randomness, 0), 0.2f);
    EXPECT_FLOAT_EQ(At(v.m_outwardVelocityBlend, 0), 1.0f) << "the document's default";
    Fwd::ParticleGPUShockwaveAffectorNode& s = shock->GetAffector();
    EXPECT_FLOAT_EQ(At(s.m_simulationSpeed, 0), 0.5f);
    EXPECT_FLOAT_EQ(At(s.m_waveDelay, 0), 0.0f);
    // The shockwave's radius is not written, so 10 is its default; the 7 above belongs to the
    // vortex alone and must not carry over.
    EXPECT_FLOAT_EQ(At(s.m_radius, 0), 10.0f);
    // The second coefficient tells the order: the curve 1, 0.5, 0.25, 0 stored backwards would
    // have 0.25 here.
    EXPECT_FLOAT_EQ(s.m_lifeEffectCoeffs[1], 0.5f);
}

TEST_F(ShapeNodeTypes, NewNodesStartFromTheDocumentDefaults)
{
    // The position of each element is the index used below: primitive 0, turbulence 1, kill box 2,
    // scale 3, field 4. An element inserted in the middle shifts the later ones, and the casts in
    // NodeAt then give null. Only the primitive is left entirely empty; the others write a few
    // values, and what they leave out is checked as a default.
    auto* primitive = LoadNode<FwdFX::FwdParticleGPUPrimitiveAffectorNode>(LayerDocument(
        EffectElement("0CEE2553-F7AF-474D-B35F-9633F4217906", "") +
        EffectElement("7B8C7189-897A-41D0-96A8-280B7CF1207A", ShapeAttributes(NumberPrp("Velocity Scale", "4"))) +
        EffectElement("DADC5CB8-5557-4F79-B8A6-BC159322F0DA",
                      ShapeAttributes(NumberPrp("Kill Mode", "1") + NumberPrp("Kill Operation", "1") +
                                      NumberPrp("Particle Kill Amount", "0.25"))) +
        EffectElement("70DED956-BAB1-4B1A-B9EA-9332F326B7C0",
                      ShapeAttributes(NumberPrp("Scale Amount", "3") + NumberPrp("Blend Mode", "4") +
                                      NumberPrp("Falloff Shape", "2"))) +
        EffectElement("1BA6AC71-70D3-4369-8AB3-45CE16CB9799", ShapeAttributes(NumberPrp("Apply Mode", "1")))));
    ASSERT_NE(primitive, nullptr);
    auto* turbulence = NodeAt<FwdFX::FwdParticleGPUTurbulenceAffectorNode>(1);
    auto* kill = NodeAt<FwdFX::FwdParticleGPUKillBoxAffectorNode>(2);
    auto* scale = NodeAt<FwdFX::FwdParticleGPUScaleAffectorNode>(3);
    auto* field = NodeAt<FwdFX::FwdParticleGPUFieldAffectorNode>(4);
    // A fatal check, since every pointer is dereferenced further down.
    ASSERT_TRUE(turbulence && kill && scale && field);
    Frame(0);
    // With an empty element all three primitive checks read defaults, so a new primitive affector
    // starts by attracting at weight 1 within radius 10.
    EXPECT_EQ(primitive->GetAffector().m_velocityMode, Fwd::ParticleGPUPrimitiveAffectorNode::kAttract);
    EXPECT_FLOAT_EQ(At(primitive->GetAffector().m_weight, 0), 1.0f);
    EXPECT_FLOAT_EQ(At(primitive->GetAffector().m_radius, 0), 10.0f);

    // The turbulence element writes nothing but its velocity, so this mode is a default as well.
    EXPECT_EQ(turbulence->GetAffector().m_velocityMode, Fwd::ParticleGPUTurbulenceAffectorNode::kTurbulent);
    EXPECT_FLOAT_EQ(At(turbulence->GetAffector().m_velocityAmount, 0), 4.0f) << "the older name";
    EXPECT_FLOAT_EQ(At(turbulence->GetAffector().m_noiseScale, 0), 1.0f);

    // The unsigned literals match unsigned fields; a plain 1 would compare signed with unsigned
    // inside the macro.
    EXPECT_EQ(kill->GetAffector().m_killMode, 1u);
    EXPECT_EQ(kill->GetAffector().m_killOperation, 1u);
    EXPECT_FLOAT_EQ(At(kill->GetAffector().m_particleKillAmount, 0), 0.25f);
    // FindProperty gives null for a name the node does not have, so this checks that the property
    // is absent, not merely unused.
    EXPECT_EQ(kill->FindProperty("Attributes", "Life Effect Coeffs"), nullptr) << "no life curve";

    EXPECT_FLOAT_EQ(At(scale->GetAffector().m_scaleAmount, 0), 3.0f);
    // Blend Mode is written as the number 4, which must mean kMin. Renumbering the enum would
    // change how existing documents blend.
    EXPECT_EQ(scale->GetAffector().m_blendMode, Fwd::ParticleGPUScaleAffectorNode::kMin);
    EXPECT_EQ(scale->GetAffector().m_falloffShape, 2);

    EXPECT_EQ(field->GetAffector().m_applyMode, Fwd::ParticleGPUFieldAffectorNode::kForces);
    // The field element leaves its velocity out and gets 1, while the turbulence node in the same
    // document has 4, so values stay with their own node.
    EXPECT_FLOAT_EQ(At(field->GetAffector().m_velocityAmount, 0), 1.0f);
}

TEST_F(ShapeNodeTypes, DropDownsListTheirEntries)
{
    auto* primitive = LoadNode<FwdFX::FwdParticleGPUPrimitiveAffectorNode>(
        LayerDocument(EffectElement("0CEE2553-F7AF-474D-B35F-9633F4217906", "")));
    ASSERT_NE(primitive, nullptr);
    using Request = FXBase::PropertyRequest;
    // The group is part of each case because Blend Mode sits under "Blending" while the other two
    // are under "Attributes".
    struct Case {
        const char* group;
        const char* property;
        std::vector<std::string> entries;
    };
    const Case cases[] = {
        {"Attributes", "Primitive Type",
         {"Sphere", "Box", "Cylinder", "Plane", "2D Grid", "3D Grid", "2D Noise", "Wireframe Sphere"}},
        {"Attributes", "Velocity Mode", {"Repel", "Attract"}},
        {"Blending", "Blend Mode", {"Add", "Blend", "Max"}},
    };
    for (const Case& c : cases) {
        Request request(Request::REQUEST_LIST_ENTRIES, primitive->FindProperty(c.group, c.property));
        // Stops before DescribeProperty is called with a property that was not found; the streamed
        // name tells which case failed.
        ASSERT_NE(request.m_property, nullptr) << c.property;
        primitive->DescribeProperty(request);
        std::vector<std::string> texts;
        for (const FXBase::PropertyListEntry& entry : request.m_listEntries) texts.push_back(entry.m_displayText);
        // Compares the number of entries and their order along with the texts, so an added,
        // dropped or moved entry fails.
        EXPECT_EQ(texts, c.entries) << c.property;
    }
}

} // namespace
