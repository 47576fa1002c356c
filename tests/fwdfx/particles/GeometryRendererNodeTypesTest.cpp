// The "Line Renderer", "Mesh Renderer" and "Volume Renderer" node types in
// a document: what each pushes into its embedded run-time renderer
// (envelopes with their keyframes, plain values, the curves every frame),
// the out-of-range "Resolution" taking the nearest grid edge, the inputs
// and envelopes the renderers list, and the editor answers.
#include "NodeTypeDocumentTest.h"

#include "fwd/particles/ParticleGPULineRenderNode.h"
#include "fwd/particles/ParticleGPUMeshRenderNode.h"
#include "fwd/particles/ParticleGPUVolumeRenderNode.h"
#include "fwdfx/particles/FwdParticleGPULineRenderNode.h"
#include "fwdfx/particles/FwdParticleGPUMeshRenderNode.h"
#include "fwdfx/particles/FwdParticleGPUVolumeRenderNode.h"
#include "fxbase/effect/SceneNodeOf.h"

#include <string>
#include <vector>

using namespace TessTest;
using namespace Tessarine;
using Request = FXBase::PropertyRequest;

namespace {

// The class ids decide which node type the document creates; each test compares GetTypeName with
// the expected display name, so a mixed-up id shows there.
const char* const kLineClass = "A973130D-7EF9-47ED-8AD0-DA068492D724";
const char* const kMeshClass = "5C3C2764-33FA-43ae-BC05-0715D1BD7266";
const char* const kVolumeClass = "A7FE98A0-0606-4d49-B167-C418D6465CAD";

class GeometryRendererNodeTypes : public NodeTypeDocumentTest {
protected:
    // List has to be named by the caller, since it appears in no parameter; Getter is deduced from
    // the member pointer. A call through a member pointer still dispatches virtually, so a
    // renderer's override is reached even though the pointer names BaseNode.
    template <class List, class Getter>
    static std::vector<std::string> Names(Scenegraph::BaseNode& node, Getter get)
    {
        List list;
        (node.*get)(list);
        std::vector<std::string> names;
        // Names are copied into strings, which compare by text and outlive the local list. List
        // order is kept, because the tests check positions as well as presence.
        for (uint32_t i = 0; i < list.GetCount(); ++i) names.push_back(list[i]->GetName());
        return names;
    }
    static std::vector<std::string> Inputs(Scenegraph::BaseNode& node)
    {
        return Names<Scenegraph::NodeInputList>(node, &Scenegraph::BaseNode::GetNodeInputs);
    }
    static std::vector<std::string> Envelopes(Scenegraph::BaseNode& node)
    {
        return Names<Scenegraph::EnvelopeList>(node, &Scenegraph::BaseNode::GetEnvelopes);
    }
    // Takes the last n names, so a test can pin a renderer's closing envelopes without naming
    // those listed before them. n is clamped to the list's size: with n = 8 and five names it
    // returns all five instead of stepping before begin(), and the comparison then fails with a
    // readable difference.
    static std::vector<std::string> Tail(const std::vector<std::string>& all, size_t n)
    {
        return std::vector<std::string>(all.end() - std::ptrdiff_t(std::min(n, all.size())), all.end());
    }
};

TEST_F(GeometryRendererNodeTypes, LineRendererPushesItsSettings)
{
    // KeyedPrp gives the property two keys, which the checks below read back at times 0 and 1. The
    // trailing number on NumberPrp is the component count, 2 for the size limits, and is left out
    // for single values.
    const std::string properties = GroupElement(
            "Attributes", KeyedPrp("Line Thickness", 2.0f, 4.0f) + NumberPrp("Line Origin", "1")
                                  + NumberPrp("Particle Alpha", "0.5") + NumberPrp("Screen Size Limits", "0.1,0.9", 2)
                                  + NumberPrp("Sort Key Value", "3") + NumberPrp("Cast Shadows", "1")
                                  + NumberPrp("Blend Mode", "1") + NumberPrp("Use Thick Lines", "1")
                                  + NumberPrp("Lit", "0"));
    auto* node = LoadNode<FwdFX::FwdParticleGPULineRenderNode>(LayerDocument(EffectElement(kLineClass, properties)));
    ASSERT_NE(node, nullptr);
    EXPECT_STREQ(node->GetTypeName(), "Line Renderer");
    Fwd::ParticleGPULineRenderNode& r = node->GetLineRenderer();
    // The scene node that the effect node hands out must be the embedded renderer itself.
    // Otherwise the checks on r would say nothing about the object in the scene.
    EXPECT_EQ(FXBase::SceneNodeOf(node->GetSceneNode()), &r);
    Frame(0);
    // Both keys are read, because a push that copied just the current value would give the same
    // number at both times.
    EXPECT_FLOAT_EQ(At(r.m_lineThickness, 0.0f), 2.0f);
    EXPECT_FLOAT_EQ(At(r.m_lineThickness, 1.0f), 4.0f);
    EXPECT_FLOAT_EQ(At(r.m_particleAlpha, 0), 0.5f);
    // One two-component property feeds two envelopes: "0.1,0.9" puts its first number in the
    // minimum and its second in the maximum.
    EXPECT_FLOAT_EQ(At(r.m_screenSizeMin, 0), 0.1f);
    EXPECT_FLOAT_EQ(At(r.m_screenSizeMax, 0), 0.9f);
    EXPECT_FLOAT_EQ(At(r.m_sortKey, 0), 3.0f);
    EXPECT_EQ(r.m_lineOriginMode, Fwd::ParticleGPULineRenderNode::kOriginNode);
    EXPECT_EQ(r.m_castShadows, 1);
    EXPECT_EQ(r.m_blendMode, 1);
    EXPECT_EQ(r.m_thickLines, 1);
    // Lit is the one switch written as 0 here, so a push that merely turned everything on would
    // pass the lines above and fail on this one.
    EXPECT_EQ(r.m_lit, 0);
    // The answer is tied to Cast Shadows, which the document sets to 1; keep that property if the
    // list above is edited.
    EXPECT_TRUE(r.WantsRenderPass(-7)) << "casting shadows";
    EXPECT_EQ(Inputs(r).front(), "Line Origin");
    // The order is part of the check. The limits that were one property in the document appear
    // here as two separate envelopes.
    EXPECT_EQ(Tail(Envelopes(r), 8),
              (std::vector<std::string>{"Luminance Randomness", "Sort Key Value", "Line Thickness", "Particle Alpha",
                                        "Dof Amount", "Screen Size Min", "Screen Size Max", "Depth Bias"}));
    // Use Thick Lines and Line Origin were both written as "1", so the widget follows from what
    // the property means and not from its value: an on/off switch gets a checkbox, a choice of
    // modes a drop-down.
    EXPECT_EQ(Ask(*node, Request::REQUEST_WIDGET_KIND, "Attributes", "Use Thick Lines").m_widgetKind,
              Request::WIDGET_CHECKBOX);
    EXPECT_EQ(Ask(*node, Request::REQUEST_WIDGET_KIND, "Attributes", "Line Origin").m_widgetKind,
              Request::WIDGET_DROPDOWN);
}

TEST_F(GeometryRendererNodeTypes, MeshRendererPushesItsSettingsAndCurvesEveryFrame)
{
    const std::string properties = GroupElement(
            "Attributes", KeyedPrp("Particle Size", 10.0f, 30.0f) + NumberPrp("Size Randomness", "0.25")
                                  + NumberPrp("Rotation Randomness", "0.5") + NumberPrp("Velocity Rotation Speed", "2")
                                  + NumberPrp("Size Randomisation Coeffs", "0.1,0.2,0.3,0.4", 4)
                                  + NumberPrp("Use Colours", "1") + NumberPrp("Rotation Mode", "2"));
    auto* node = LoadNode<FwdFX::FwdParticleGPUMeshRenderNode>(LayerDocument(EffectElement(kMeshClass, properties)));
    ASSERT_NE(node, nullptr);
    EXPECT_STREQ(node->GetTypeName(), "Mesh Renderer");
    Fwd::ParticleGPUMeshRenderNode& r = node->GetMeshRenderer();
    Frame(0);
    // Reading the second key, 30, shows that the keyframes arrived; the value at time 0 would be
    // 10.
    EXPECT_FLOAT_EQ(At(r.m_particleSize, 1.0f), 30.0f);
    EXPECT_FLOAT_EQ(At(r.m_sizeRandomness, 0), 0.25f);
    EXPECT_FLOAT_EQ(At(r.m_rotationRandomness, 0), 0.5f);
    EXPECT_FLOAT_EQ(At(r.m_velocityRotationSpeed, 0), 2.0f);
    // The document leaves this property out, so 0.3 can only come from a default. Changing that
    // default also changes how documents without the property load.
    EXPECT_FLOAT_EQ(At(r.m_animationSpeedRandomness, 0), 0.3f) << "the node type's default";
    EXPECT_EQ(r.m_useColours, 1);
    EXPECT_EQ(r.m_rotationMode, Fwd::ParticleGPUMeshRenderNode::kNormal);
    const float coeffs[4] = {0.1f, 0.2f, 0.3f, 0.4f};
    // The four coefficients all differ, so a swapped or repeated component is caught, and the
    // streamed index tells which one.
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(r.m_sizeRandomisationCoeffs[i], coeffs[i]) << i;
    EXPECT_EQ(Inputs(r).front(), "Object Node");
    EXPECT_EQ(Tail(Envelopes(r), 6),
              (std::vector<std::string>{"Particle Size", "Rotation Randomness", "Size Randomness", "Animation Speed",
                                        "Animation Speed Randomness", "Velocity Rotation Speed"}));
    EXPECT_FALSE(r.WantsRenderPass(1));
    EXPECT_TRUE(r.WantsRenderPass(-5));
    const Request list = Ask(*node, Request::REQUEST_LIST_ENTRIES, "Attributes", "Rotation Mode");
    // A fatal check, because the next line indexes entry 1 and must not run on a shorter list.
    ASSERT_EQ(list.m_listEntries.size(), 3u);
    EXPECT_EQ(list.m_listEntries[1].m_displayText, "Motion Direction");
}

TEST_F(GeometryRendererNodeTypes, VolumeRendererPushesItsSettingsAndTakesTheNearestResolution)
{
    // The whole table of values is the run-time renderer's test; here one
    // value between the sizes reaches it as the nearest size.
    {
        // 700 is deliberately not a grid size. The colours use different numbers in the components
        // that are checked, so a shifted component would be noticed.
        const std::string properties = GroupElement(
                "Attributes", NumberPrp("Resolution", "700") + NumberPrp("Colour", "1,0.5,0.25,1", 4)
                                      + KeyedPrp("Particle Alpha", 1.0f, 2.0f) + NumberPrp("Shadow Alpha", "0.5")
                                      + NumberPrp("Voxel Size", "0.05") + NumberPrp("Fog Near Distance", "3")
                                      + NumberPrp("Fog Range", "7") + NumberPrp("Fog Colour", "0.1,0.2,0.3,0.4", 4)
                                      + NumberPrp("Cast Shadows", "1"));
        auto* node =
                LoadNode<FwdFX::FwdParticleGPUVolumeRenderNode>(LayerDocument(EffectElement(kVolumeClass, properties)));
        ASSERT_NE(node, nullptr);
        EXPECT_STREQ(node->GetTypeName(), "Volume Renderer");
        Fwd::ParticleGPUVolumeRenderNode& r = node->GetVolumeRenderer();
        Frame(0);
        // 700 lies 188 above 512 and is expected to settle there, so the written number must not
        // reach the renderer unchanged.
        EXPECT_EQ(r.GetResolution(), 512u);
        EXPECT_FLOAT_EQ(r.m_particleColour[1], 0.5f);
        EXPECT_FLOAT_EQ(r.m_fogColour[2], 0.3f);
        EXPECT_FLOAT_EQ(At(r.m_particleAlpha, 1.0f), 2.0f);
        EXPECT_FLOAT_EQ(At(r.m_shadowAlpha, 0), 0.5f);
        EXPECT_FLOAT_EQ(At(r.m_voxelSize, 0), 0.05f);
        EXPECT_FLOAT_EQ(At(r.m_fogNearDistance, 0), 3.0f);
        // The range stays a length of its own: with a near distance of 3 it is still 7, not a far
        // distance of 10.
        EXPECT_FLOAT_EQ(At(r.m_fogRange, 0), 7.0f);
        EXPECT_EQ(r.m_castShadows, 1);
        // Kept in a local because begin() and end positions must come from the same vector, and
        // each call to Inputs builds a new one.
        const std::vector<std::string> inputs = Inputs(r);
        // Guards begin() + 3 below, which would run past the end of a shorter list. Further inputs
        // after the first three are allowed.
        ASSERT_GE(inputs.size(), 3u);
        EXPECT_EQ(std::vector<std::string>(inputs.begin(), inputs.begin() + 3),
                  (std::vector<std::string>{"Light Node", "Bounding Box", "Rendered Emitters"}));
        EXPECT_EQ(Tail(Envelopes(r), 8),
                  (std::vector<std::string>{"Particle Size", "Rotation Randomness", "Motion Blur Amount", "Voxel Size",
                                            "Particle Alpha", "Shadow Alpha", "Fog Near Distance", "Fog Range"}));
        EXPECT_EQ(Ask(*node, Request::REQUEST_WIDGET_KIND, "Attributes", "Fog Colour").m_widgetKind,
                  Request::WIDGET_COLOUR);
        EXPECT_EQ(Ask(*node, Request::REQUEST_LIST_ENTRIES, "Attributes", "Resolution").m_listEntries.size(), 3u);
    }
}

} // namespace
