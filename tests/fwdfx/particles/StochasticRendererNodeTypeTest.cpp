// The "Stochastic Renderer" node type in a document: what it pushes into
// its embedded run-time renderer (envelopes with their keyframes, the grid
// size kept in 64..256 and stored back, the flags), the inputs and
// envelopes the renderer lists and the editor answers.
#include "NodeTypeDocumentTest.h"

#include "fwd/particles/ParticleGPUStochasticRenderNode.h"
#include "fwdfx/particles/FwdParticleGPUStochasticRenderNode.h"
#include "fxbase/effect/SceneNodeOf.h"

#include <string>
#include <vector>

using namespace TessTest;
using namespace Tessarine;
using Request = FXBase::PropertyRequest;

namespace {

// Loads one renderer from a document that holds a keyed envelope, plain numbers and grid sizes on
// both sides of the allowed range, then reads the embedded run-time node once a frame has run. The
// node's input and envelope lists are turned into plain names so that their order can be compared
// as well as their content. A second frame at the end repeats part of the grid check, because the
// limited sizes are written back to the properties and must not drift.
const char* const kStochasticClass = "2EFD0F51-C101-4EFA-A935-27D8DA90D312";

class StochasticRendererNodeType : public NodeTypeDocumentTest {
protected:
    // The caller names the list type and the compiler deduces the getter, a pointer to a BaseNode
    // member that fills such a list, so one helper serves inputs and envelopes. The names are
    // copied into strings because the list is local and ends with the call.
    template <class List, class Getter>
    static std::vector<std::string> StochasticNames(Scenegraph::BaseNode& node, Getter get)
    {
        List list;
        (node.*get)(list);
        std::vector<std::string> names;
        for (uint32_t i = 0; i < list.GetCount(); ++i) names.push_back(list[i]->GetName());
        return names;
    }
};

TEST_F(StochasticRendererNodeType, PushesItsSettingsAndKeepsTheGridInRange)
{
    // The three grid sizes cover one case each: 300 is above the range, -7 below it and 100 inside
    // it. Show Metrics is left out so that its default can be checked.
    const std::string properties = GroupElement(
            "Attributes", KeyedPrp("Emission Rate", 50.0f, 200.0f) + NumberPrp("Decay Rate", "0.5")
                                  + NumberPrp("Alpha", "2") + NumberPrp("Shadow Alpha", "0.25")
                                  + NumberPrp("False Colour Blend", "0.3") + NumberPrp("Vertical Alpha Falloff", "4")
                                  + NumberPrp("Volumetric Falloff", "3") + NumberPrp("Volumetric Brightness", "0.5")
                                  + NumberPrp("Volumetric Alpha", "6") + NumberPrp("Grid Width", "300")
                                  + NumberPrp("Grid Height", "-7") + NumberPrp("Grid Depth", "100")
                                  + NumberPrp("Emit From Particles", "1"));
    auto* node = LoadNode<FwdFX::FwdParticleGPUStochasticRenderNode>(
            LayerDocument(EffectElement(kStochasticClass, properties)));
    ASSERT_NE(node, nullptr);
    EXPECT_STREQ(node->GetTypeName(), "Stochastic Renderer");
    Fwd::ParticleGPUStochasticRenderNode& r = node->GetStochasticRenderer();
    // Compares addresses: the scene node that the editor node exposes must be the very renderer
    // that the checks below read.
    EXPECT_EQ(FXBase::SceneNodeOf(node->GetSceneNode()), &r);
    Frame(0);
    // Two sample times tell a pair of keyframes from a constant, which would give the same value
    // at 0 and at 1.
    EXPECT_FLOAT_EQ(At(r.m_emissionRate, 0.0f), 50.0f);
    EXPECT_FLOAT_EQ(At(r.m_emissionRate, 1.0f), 200.0f);
    EXPECT_FLOAT_EQ(At(r.m_decayRate, 0), 0.5f);
    EXPECT_FLOAT_EQ(At(r.m_alpha, 0), 2.0f);
    EXPECT_FLOAT_EQ(At(r.m_shadowAlpha, 0), 0.25f);
    EXPECT_FLOAT_EQ(At(r.m_falseColourBlend, 0), 0.3f);
    EXPECT_FLOAT_EQ(At(r.m_verticalAlphaFalloff, 0), 4.0f);
    EXPECT_FLOAT_EQ(At(r.m_volumetricFalloff, 0), 3.0f);
    EXPECT_FLOAT_EQ(At(r.m_volumetricBrightness, 0), 0.5f);
    EXPECT_FLOAT_EQ(At(r.m_volumetricAlpha, 0), 6.0f);
    uint32_t grid[3];
    r.GetGridSize(grid);
    EXPECT_EQ(grid[0], 256u);
    // The negative size must end at the lower limit. Converted to unsigned before being limited,
    // -7 would become a huge number and come out as 256.
    EXPECT_EQ(grid[1], 64u);
    EXPECT_EQ(grid[2], 100u);
    EXPECT_EQ(r.m_emitFromParticles, 1);
    EXPECT_EQ(r.m_showMetrics, 0) << "the node type's default";
    const std::vector<std::string> inputs =
            StochasticNames<Scenegraph::NodeInputList>(r, &Scenegraph::BaseNode::GetNodeInputs);
    // Guards begin() + 4 below. Further inputs may follow the first four without failing the test.
    ASSERT_GE(inputs.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(inputs.begin(), inputs.begin() + 4),
              (std::vector<std::string>{"Bounding Box", "Source Field", "Velocity Field", "Rendered Emitters"}));
    const std::vector<std::string> envelopes =
            StochasticNames<Scenegraph::EnvelopeList>(r, &Scenegraph::BaseNode::GetEnvelopes);
    // The window is taken from the end, so envelopes listed ahead of these eleven are ignored,
    // while one appended after them shifts the window and fails the comparison.
    ASSERT_GE(envelopes.size(), 11u);
    EXPECT_EQ(std::vector<std::string>(envelopes.end() - 11, envelopes.end()),
              (std::vector<std::string>{"Luminance Randomness", "Sort Key Value", "Emission Rate", "Alpha",
                                        "Shadow Alpha", "Decay Rate", "False Colour Blend", "Volumetric Falloff",
                                        "Volumetric Brightness", "Volumetric Alpha", "Vertical Alpha Falloff"}));
    for (const char* flag : {"Emit From Particles", "Show Metrics"})
        EXPECT_EQ(Ask(*node, Request::REQUEST_WIDGET_KIND, "Attributes", flag).m_widgetKind, Request::WIDGET_CHECKBOX)
                << flag;
    // The clamped sizes are stored back: a second frame keeps them.
    Frame(1);
    // Overwrites the same array, so the values compared next come from after the second frame.
    r.GetGridSize(grid);
    EXPECT_EQ(grid[0], 256u);
    EXPECT_EQ(grid[1], 64u);
}

} // namespace
