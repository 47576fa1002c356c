// "Fluid FLIP Affector" in a document: what it pushes into its run-time
// affector (envelopes with their keyframes, modes, flags, the requested
// grid size), the affector's inputs and envelopes, and the editor answers.
#include "NodeTypeDocumentTest.h"

#include "fwd/particles/ParticleGPUFlipAffectorNode.h"
#include "fwdfx/particles/FwdParticleGPUFLIPAffectorNode.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "scenegraph/Envelope.h"

#include <string>
#include <vector>

using namespace TessTest;
using namespace Tessarine;

namespace {

// Builds a layer document as text, loads the affector node from it and compares the embedded
// run-time affector with what the text said. In the first test, property text becomes an effect
// element, then a layer, then a node; one frame is run and the affector's fields, inputs and
// envelopes are read. The second test loads the same class with no properties, runs no frame and
// puts questions to the node through request objects. Both tests share this class id and the
// fixture's document helpers.
const char* const kFlipClass = "3E39E1A4-B756-4f54-B74A-E6ECA8AC5C85";

class ParticleFlipAffectorNodeType : public NodeTypeDocumentTest {};

TEST_F(ParticleFlipAffectorNodeType, PushesItsSettingsAndGridSize)
{
    // Velocity Scale is the one property given with two keys, 1 and 3; the others hold a single
    // value. The four life coefficients all differ, so a swapped component would be noticed.
    const std::string properties =
        "<GRP name=\"Attributes\">" + NumberPrp("Solver Mode", "1") + KeyedPrp("Velocity Scale", 1.0f, 3.0f) +
        NumberPrp("Incoming Velocity Scale", "0.5") + NumberPrp("Radius", "4") + NumberPrp("Simulation Speed", "2") +
        NumberPrp("Surface Tension", "0.75") + NumberPrp("Grid Width", "64") + NumberPrp("Grid Height", "1024") +
        NumberPrp("Grid Depth", "4") + NumberPrp("Use 3D Solver", "0") + NumberPrp("2D Axis", "0") +
        NumberPrp("Visualise Solver", "1") + NumberPrp("Fixed Solver Update Framerate", "1") +
        NumberPrp("Blend Weight", "0.25") + NumberPrp("Life Effect Coeffs", "1,0.5,0.25,0", 4) + "</GRP>" +
        "<GRP name=\"Update\">" + NumberPrp("Time Step Mode", "2") + NumberPrp("Update Frame Rate", "30") +
        NumberPrp("Num Update Steps", "3") + "</GRP>";
    auto* node = LoadNode<FwdFX::FwdParticleGPUFLIPAffectorNode>(LayerDocument(EffectElement(kFlipClass, properties)));
    // Fatal check, because the lines below dereference the pointer.
    ASSERT_NE(node, nullptr);
    EXPECT_STREQ(node->GetTypeName(), "Fluid FLIP Affector");
    Fwd::ParticleGPUFlipAffectorNode& a = node->GetAffector();
    // The scene node that the document node hands out must be the very affector returned by
    // GetAffector(), not a second object, otherwise the settings checked here would not be the
    // ones in the scene.
    EXPECT_EQ(FXBase::SceneNodeOf(node->GetSceneNode()), &a);
    // Tests for divisibility rather than equality, so the id may contain further factors besides
    // 1861.
    EXPECT_EQ(a.GetTypeId() % 1861u, 0u);
    Frame(0);
    EXPECT_FLOAT_EQ(At(a.m_velocityScale, 0.0f), 1.0f);
    // The second key, read at time 1. A push that carried only the current value would give 1 at
    // both times instead of 1 and 3.
    EXPECT_FLOAT_EQ(At(a.m_velocityScale, 1.0f), 3.0f);
    EXPECT_FLOAT_EQ(At(a.m_incomingVelocityScale, 0), 0.5f);
    EXPECT_FLOAT_EQ(At(a.m_radius, 0), 4.0f);
    EXPECT_FLOAT_EQ(At(a.m_simulationSpeed, 0), 2.0f);
    EXPECT_FLOAT_EQ(At(a.m_surfaceTension, 0), 0.75f);
    EXPECT_FLOAT_EQ(At(a.m_blendWeight, 0), 0.25f);
    EXPECT_FLOAT_EQ(At(a.m_updateFrameRate, 0), 30.0f);
    EXPECT_EQ(a.m_solverMode, Fwd::ParticleGPUFlipAffectorNode::kFlip);
    // Document value 2 selects adaptive stepping, which agrees with "Adaptive" standing third, at
    // index 2, in the list checked by the next test.
    EXPECT_EQ(a.m_timeStepMode, Fwd::ParticleGPUFlipAffectorNode::kAdaptive);
    EXPECT_EQ(a.m_numSteps, 3);
    EXPECT_FALSE(a.m_use3DSolver);
    EXPECT_TRUE(a.m_visualiseSolver);
    EXPECT_TRUE(a.m_fixedSolverRate);
    EXPECT_EQ(a.m_axis2D, 0);
    // Requested as the document gives it; clamped when a step uses it.
    EXPECT_EQ(a.m_gridWidth, 64u);
    EXPECT_EQ(a.m_gridHeight, 1024u);
    EXPECT_EQ(a.m_gridDepth, 4u);
    const float life[4] = {1, 0.5f, 0.25f, 0};
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(a.m_lifeEffectCoeffs[i], life[i]) << i;

    Scenegraph::NodeInputList inputs;
    a.GetNodeInputs(inputs);
    // A lower bound only, so more inputs may be present; it must be fatal because inputs[0] is
    // read next.
    ASSERT_GE(inputs.GetCount(), 3u);
    EXPECT_EQ(std::string(inputs[0]->GetName()), "Bounds Transform");
    Scenegraph::EnvelopeList envelopes;
    const int32_t count = a.GetEnvelopes(envelopes);
    // Keeps the index below from going negative: with fewer than nine envelopes, count - 9 + i
    // would wrap to a huge number once cast to uint32_t.
    ASSERT_GE(count, 9);
    // The order counts as well as the names, since each entry is compared with the envelope at the
    // matching position.
    const std::vector<std::string> own = {"Velocity Scale",  "Radius",           "Simulation Speed",
                                          "Depth Spread",    "Diffuse Amount",   "Surface Tension",
                                          "Update Frame Rate", "Blend Weight",   "Incoming Velocity Scale"};
    // Looks at the last nine entries, whatever precedes them. With a count of 12, for example, i =
    // 0 reads index 3 and i = 8 reads index 11.
    for (int32_t i = 0; i < 9; ++i)
        EXPECT_EQ(std::string(envelopes[uint32_t(count - 9 + i)]->GetName()), own[size_t(i)]) << i;
}

TEST_F(ParticleFlipAffectorNodeType, EditorAnswersListsAndCheckboxes)
{
    auto* node = LoadNode<FwdFX::FwdParticleGPUFLIPAffectorNode>(LayerDocument(EffectElement(kFlipClass, "")));
    ASSERT_NE(node, nullptr);
    using Request = FXBase::PropertyRequest;
    // One question to the editor side: a property found by group and name, and the widget kind it
    // must be shown with.
    struct Case {
        const char* group;
        const char* property;
        int32_t widget;
    };
    const Case cases[] = {
        {"Attributes", "Solver Mode", Request::WIDGET_DROPDOWN},
        {"Attributes", "Grid Depth", Request::WIDGET_DROPDOWN},
        {"Attributes", "2D Axis", Request::WIDGET_DROPDOWN},
        {"Update", "Time Step Mode", Request::WIDGET_DROPDOWN},
        {"Attributes", "Use 3D Solver", Request::WIDGET_CHECKBOX},
        {"Attributes", "Fixed Solver Update Framerate", Request::WIDGET_CHECKBOX},
    };
    for (const Case& c : cases) {
        // The request carries the question in and the answer out, so a new one per property keeps
        // an earlier widget kind from passing for the current answer.
        Request request(Request::REQUEST_WIDGET_KIND, node->FindProperty(c.group, c.property));
        // A group or name that is not found ends the whole test here, before the node is asked
        // about a null property.
        ASSERT_NE(request.m_property, nullptr) << c.property;
        EXPECT_TRUE(node->DescribeProperty(request)) << c.property;
        EXPECT_EQ(request.m_widgetKind, c.widget) << c.property;
    }
    Request steps(Request::REQUEST_LIST_ENTRIES, node->FindProperty("Update", "Time Step Mode"));
    ASSERT_TRUE(node->DescribeProperty(steps));
    std::vector<std::string> texts;
    for (const FXBase::PropertyListEntry& entry : steps.m_listEntries) texts.push_back(entry.m_displayText);
    // Compares the whole vector, so an extra, missing or reordered entry fails too.
    EXPECT_EQ(texts, (std::vector<std::string>{"Running (Normal)", "Fixed", "Adaptive"}));
    Request solver(Request::REQUEST_RESOURCE_TYPES, node->FindProperty("Attributes", "Solver Shader"));
    ASSERT_TRUE(node->DescribeProperty(solver));
    // Exactly one resource type may be linked to the solver shader; a second allowed type would
    // fail the comparison.
    EXPECT_EQ(solver.m_allowedResourceTypes, (std::vector<std::string>{"758CADC4-212C-43dc-BC58-25A46F00C252"}));
}

} // namespace
