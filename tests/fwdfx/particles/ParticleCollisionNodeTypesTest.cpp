// The collision and surface affector node types in a document: what "Ray
// Collision Affector", "Mesh Attractor", "Object Distance Field Affector"
// and "Object Collision Affector" push into their run-time affectors
// (envelopes, flags, modes, volume sides taken within 16-256), their
// inputs, and their editor answers.
#include "NodeTypeDocumentTest.h"

#include "fwd/particles/ParticleGPUCollisionAffectorNode.h"
#include "fwd/particles/ParticleGPUMeshAttractorNode.h"
#include "fwd/particles/ParticleGPUObjectCollisionAffectorNode.h"
#include "fwd/particles/ParticleGPUSDFAffectorNode.h"
#include "fwdfx/particles/FwdParticleGPUMeshAttractorNode.h"
#include "fwdfx/particles/FwdParticleGPUObjectCollisionAffectorNode.h"
#include "fwdfx/particles/FwdParticleGPURayCollisionAffectorNode.h"
#include "fwdfx/particles/FwdParticleGPUSDFAffectorNode.h"
#include "fxbase/application/Layer.h"
#include "fxbase/application/PropertyRequest.h"

#include <string>
#include <vector>

using namespace TessTest;
using namespace Tessarine;

namespace {

// Class ids that the tests hand to EffectElement. An id must be paired with the C++ type given to
// LoadNode, or with the node index expected in the layer, as a mismatch ends in a failed null
// check and not in a wrong value.
const char* const kCollisionTypeRay = "1DFA28C2-6928-46e0-BE82-D6447FAF6903";
const char* const kCollisionTypeMesh = "665D77E6-FCC6-4E60-8E3E-F18639F880D9";
const char* const kCollisionTypeField = "ACC8B497-A1F4-4718-BD69-B91426A432D8";
const char* const kCollisionTypeOctree = "CDD822C3-479B-4cc1-929A-003E4519044B";

// Wraps serialized properties in the "Attributes" group, the same group name that the editor test
// passes to FindProperty. Properties of another group have to be appended after the returned text,
// as the mesh attractor test does with "Blending".
std::string CollisionTypeAttributes(const std::string& properties)
{
    return "<GRP name=\"Attributes\">" + properties + "</GRP>";
}

// Returns the input names in the order GetNodeInputs lists them. The tests compare by position, so
// moving an input in a run-time node fails them even when its name stays the same.
std::vector<std::string> CollisionTypeInputs(Scenegraph::BaseNode& node)
{
    Scenegraph::NodeInputList inputs;
    node.GetNodeInputs(inputs);
    std::vector<std::string> names;
    for (uint32_t i = 0; i < inputs.GetCount(); ++i) names.push_back(inputs[i]->GetName());
    return names;
}

using ParticleCollisionNodeTypes = NodeTypeDocumentTest;

// Loads one node, runs a frame and then reads the run-time affector directly. The affector
// reference belongs to the loaded node, so it is used only while that node's document is open.
TEST_F(ParticleCollisionNodeTypes, RayCollisionAffectorPushesItsEnvelopesAndFlags)
{
    const std::string properties =
            CollisionTypeAttributes(NumberPrp("Collision Velocity Scale", "0.25")
                                    + NumberPrp("Point Collision Radius", "0.1") + NumberPrp("Flip Normals", "1")
                                    + NumberPrp("Double Sided", "1") + NumberPrp("Dynamic Collision Objects", "0"));
    auto* node = LoadNode<FwdFX::FwdParticleGPURayCollisionAffectorNode>(
            LayerDocument(EffectElement(kCollisionTypeRay, properties)));
    ASSERT_NE(node, nullptr);
    EXPECT_STREQ(node->GetTypeName(), "Collision Affector");
    Fwd::ParticleGPUCollisionAffectorNode& a = node->GetAffector();
    Frame(0);
    // At reads an envelope at the given time, while the flags below are plain integers and are
    // compared without a time.
    EXPECT_FLOAT_EQ(At(a.m_collisionVelocityScale, 0), 0.25f);
    EXPECT_FLOAT_EQ(At(a.m_pointCollisionRadius, 0), 0.1f);
    EXPECT_EQ(a.m_flipNormals, 1);
    EXPECT_EQ(a.m_doubleSided, 1);
    EXPECT_EQ(a.m_dynamic, 0);
    // Stages 1 and 3 are checked as a pair: this affector must take part in 3 and stay out of 1.
    // In the distance field test the answer depends on the mode.
    EXPECT_TRUE(a.RunsInStage(3));
    EXPECT_FALSE(a.RunsInStage(1));
    EXPECT_EQ(a.GetAffectorOrder(), 20000);
    // The document gives no life coefficients, so the four-step life curve must stay at 1, which
    // leaves the effect at full strength over a particle's life.
    for (float c : a.m_lifeEffectCoeffs) EXPECT_FLOAT_EQ(c, 1.0f);
    const std::vector<std::string> names = CollisionTypeInputs(a);
    // A fatal check, because begin() + 4 below would run past the end of a shorter list. Further
    // inputs after the first four are allowed and not compared.
    ASSERT_GE(names.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 4),
              (std::vector<std::string>{"Object Node", "Collision Event Nodes", "Affected Emitters",
                                        "Procedural Falloff"}));
}

TEST_F(ParticleCollisionNodeTypes, MeshAttractorPushesItsEnvelopesModesAndLifeCurve)
{
    // "Life Effect Coeffs" is one property with four channels, hence the comma-separated text and
    // the count 4. "Blend Mode" sits in a group of its own, so it is added outside the
    // "Attributes" wrapper.
    const std::string properties =
            CollisionTypeAttributes(NumberPrp("Spawn Mode", "0") + NumberPrp("Use Colours", "0")
                                    + NumberPrp("Radius", "3") + NumberPrp("Randomness", "0.5")
                                    + NumberPrp("Velocity Scale", "2") + NumberPrp("Weight", "0.75")
                                    + NumberPrp("Stickiness", "4") + NumberPrp("Life Effect Coeffs", "1,0.5,0.25,0", 4))
            + "<GRP name=\"Blending\">" + NumberPrp("Blend Mode", "2") + "</GRP>";
    auto* node = LoadNode<FwdFX::FwdParticleGPUMeshAttractorNode>(
            LayerDocument(EffectElement(kCollisionTypeMesh, properties)));
    ASSERT_NE(node, nullptr);
    EXPECT_STREQ(node->GetTypeName(), "Mesh Attractor");
    Fwd::ParticleGPUMeshAttractorNode& a = node->GetAffector();
    Frame(0);
    EXPECT_FLOAT_EQ(At(a.m_radius, 0), 3.0f);
    EXPECT_FLOAT_EQ(At(a.m_randomness, 0), 0.5f);
    EXPECT_FLOAT_EQ(At(a.m_velocityScale, 0), 2.0f);
    EXPECT_FLOAT_EQ(At(a.m_weight, 0), 0.75f);
    EXPECT_FLOAT_EQ(At(a.m_stickiness, 0), 4.0f);
    EXPECT_EQ(a.m_spawnMode, 0);
    EXPECT_EQ(a.m_blendMode, 2);
    // Expected for the settings above, with "Spawn Mode" and "Use Colours" both at 0.
    EXPECT_FALSE(a.NeedsPostPass());
    EXPECT_EQ(a.GetAffectorOrder(), 9000);
    const float life[4] = {1, 0.5f, 0.25f, 0};
    // The channels must arrive in document order: index 0 gets 1, index 1 gets 0.5, index 2 gets
    // 0.25 and index 3 gets 0. The values differ, so swapped channels would show.
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(a.m_lifeEffectCoeffs[i], life[i]) << i;
    EXPECT_FALSE(node->IsSourceAvailable()) << "no object linked";
    EXPECT_EQ(CollisionTypeInputs(a).front(), "Object Nodes");
}

// Puts three affectors into one document, one for each case, and checks them after a single frame.
// The index in the layer is the index of the case.
TEST_F(ParticleCollisionNodeTypes, DistanceFieldAffectorPushesItsModeSizesAndEnvelopes)
{
    // A row holds the mode and side lengths as written in the document, then the stage and the
    // side lengths expected at run time.
    struct Case {
        const char* mode;
        int32_t stage;
        const char* sides[3];
        int32_t taken[3];
    };
    // The limits 16 and 256 are themselves accepted. A side outside them becomes 64 and is not
    // clamped to the nearest limit: 8, 512 and -1 all give 64. Sides are judged one by one, so in
    // the last row 300 turns into 64 while 64 and 32 stay. Modes 0 and 4 belong to stage 1, mode 2
    // to stage 3.
    const Case cases[] = {
            {"0", 1, {"128", "16", "256"}, {128, 16, 256}},
            {"2", 3, {"8", "512", "-1"}, {64, 64, 64}},
            {"4", 1, {"64", "32", "300"}, {64, 32, 64}},
    };
    // The elements are joined in case order, which the lookup by index further down relies on.
    std::string effects;
    for (const Case& c : cases)
        effects += EffectElement(
                kCollisionTypeField,
                CollisionTypeAttributes(NumberPrp("Mode", c.mode) + NumberPrp("Velocity Scale", "2")
                                        + NumberPrp("Radius", "5") + NumberPrp("Surface Distance Target", "0.1")
                                        + NumberPrp("Invert Space", "1") + NumberPrp("SDF Width", c.sides[0])
                                        + NumberPrp("SDF Height", c.sides[1]) + NumberPrp("SDF Depth", c.sides[2])));
    // The returned pointer serves only as a check that loading worked; the loop fetches the nodes
    // from the layer.
    ASSERT_NE(LoadNode<FwdFX::FwdParticleGPUSDFAffectorNode>(LayerDocument(effects)), nullptr);
    Frame(0);
    FXBase::Layer* layer = m_engine->Get().GetScene(0)->GetLayer(0);
    for (int k = 0; k < 3; ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE(c.mode);
        auto* node = dynamic_cast<FwdFX::FwdParticleGPUSDFAffectorNode*>(layer->GetNode(k));
        ASSERT_NE(node, nullptr);
        Fwd::ParticleGPUSDFAffectorNode& a = node->GetAffector();
        EXPECT_FLOAT_EQ(At(a.m_velocityScale, 0), 2.0f);
        EXPECT_FLOAT_EQ(At(a.m_radius, 0), 5.0f);
        EXPECT_FLOAT_EQ(At(a.m_surfaceDistanceTarget, 0), 0.1f);
        EXPECT_EQ(a.m_invert, 1);
        EXPECT_TRUE(a.RunsInStage(c.stage));
        // Asks for the opposite stage: a case expecting 1 is tested against 3, and a case
        // expecting 3 against 1. An affector that ran in both would fail here.
        EXPECT_FALSE(a.RunsInStage(c.stage == 1 ? 3 : 1));
        EXPECT_EQ(a.m_volumeWidth, c.taken[0]);
        EXPECT_EQ(a.m_volumeHeight, c.taken[1]);
        EXPECT_EQ(a.m_volumeDepth, c.taken[2]);
        EXPECT_EQ(CollisionTypeInputs(a)[1], "Animated SDF Bounding Box");
    }
}

// Follows the same path as the ray collision test, but the input list starts with "Object Nodes"
// in the plural and has the octree in second place.
TEST_F(ParticleCollisionNodeTypes, ObjectCollisionAffectorPushesItsEnvelopesAndFlag)
{
    const std::string properties = CollisionTypeAttributes(NumberPrp("Particle Collision Radius", "0.2")
                                                           + NumberPrp("Collision Velocity Scale", "0.5")
                                                           + NumberPrp("Dynamic Collision Objects", "0"));
    auto* node = LoadNode<FwdFX::FwdParticleGPUObjectCollisionAffectorNode>(
            LayerDocument(EffectElement(kCollisionTypeOctree, properties)));
    ASSERT_NE(node, nullptr);
    EXPECT_STREQ(node->GetTypeName(), "Object Collision Affector");
    Fwd::ParticleGPUObjectCollisionAffectorNode& a = node->GetAffector();
    Frame(0);
    EXPECT_FLOAT_EQ(At(a.m_particleCollisionRadius, 0), 0.2f);
    EXPECT_FLOAT_EQ(At(a.m_collisionVelocityScale, 0), 0.5f);
    EXPECT_EQ(a.m_dynamic, 0);
    EXPECT_TRUE(a.RunsInStage(3));
    const std::vector<std::string> names = CollisionTypeInputs(a);
    ASSERT_GE(names.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 4),
              (std::vector<std::string>{"Object Nodes", "Triangle Octree Node", "Collision Event Nodes",
                                        "Bounding Box"}));
}

// Asks the nodes for their editor descriptions straight after loading. No frame is run, so the
// answers must not depend on one.
TEST_F(ParticleCollisionNodeTypes, EditorAnswersListsAndCheckboxes)
{
    using Request = FXBase::PropertyRequest;
    auto* ray = LoadNode<FwdFX::FwdParticleGPURayCollisionAffectorNode>(
            LayerDocument(EffectElement(kCollisionTypeRay, "") + EffectElement(kCollisionTypeMesh, "")
                          + EffectElement(kCollisionTypeField, "")));
    ASSERT_NE(ray, nullptr);
    FXBase::Layer* layer = m_engine->Get().GetScene(0)->GetLayer(0);
    FXBase::Node* mesh = layer->GetNode(1);
    FXBase::Node* field = layer->GetNode(2);
    struct Case {
        FXBase::Node* node;
        const char* group;
        const char* property;
        std::vector<std::string> entries; // none: a checkbox
    };
    // Texts are listed in display order, and the stored values behind them are not compared. A
    // place in the "Mode" list should therefore not be read as the number the document stores.
    const Case cases[] = {
            {ray, "Attributes", "Double Sided", {}},
            {ray, "Attributes", "Dynamic Collision Objects", {}},
            {mesh, "Attributes", "Spawn Mode", {"Vertices", "Polygons"}},
            {mesh, "Blending", "Blend Mode", {"Add", "Blend", "Max"}},
            {field, "Attributes", "Mode", {"Attractor", "Repel", "Collision", "Follow Contours"}},
            {field, "Attributes", "SDF Depth", {"16", "32", "64", "128", "256"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.property);
        Request kind(Request::REQUEST_WIDGET_KIND, c.node->FindProperty(c.group, c.property));
        // Fatal, since a misspelt group or property name makes FindProperty return null and there
        // would be nothing to describe.
        ASSERT_NE(kind.m_property, nullptr);
        c.node->DescribeProperty(kind);
        EXPECT_EQ(kind.m_widgetKind, c.entries.empty() ? Request::WIDGET_CHECKBOX : Request::WIDGET_DROPDOWN);
        // A second request is needed because a request carries one question code. For a checkbox
        // row the list must come back empty, which the comparison with the empty entries also
        // covers.
        Request list(Request::REQUEST_LIST_ENTRIES, c.node->FindProperty(c.group, c.property));
        c.node->DescribeProperty(list);
        std::vector<std::string> texts;
        for (const FXBase::PropertyListEntry& entry : list.m_listEntries) texts.push_back(entry.m_displayText);
        EXPECT_EQ(texts, c.entries);
    }
}

} // namespace
