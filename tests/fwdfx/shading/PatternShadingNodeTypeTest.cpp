// "Grid", "Gradient", "Noise" and "Fractal Noise Shading Node": loaded from a
// document by their class ids, their defaults and their values pushed into
// the run-time nodes, and their own drop-down lists.
#include "NodeTypeDocumentTest.h"

#include "fwdfx/shading/FwdFractalNoiseShadingNode.h"
#include "fwdfx/shading/FwdGradientShadingNode.h"
#include "fwdfx/shading/FwdGridShadingNode.h"
#include "fwdfx/shading/FwdNoiseShadingNode.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/property/Property.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Tessarine;
using namespace Tessarine::FwdFX;
using Request = FXBase::PropertyRequest;

namespace {

// Checks four pattern shading nodes: that each loads by its class id, that its property values
// reach the run-time node, and which entries its drop-down lists offer. LoadPattern does the
// document work for the first two tests and applies the properties before returning, and
// GetShadingNode then gives the run-time side to compare. Open separates one load from the next
// within a test. The last test builds the nodes directly, because their lists can be asked for
// without a document.
float PatternEvaluated(Scenegraph::Envelope& e)
{
    e.Evaluate(0.0f);
    return e.GetValue();
}

// Properties are found by group and name together, so the group has to be the one the node uses.
// "Scale", for example, appears under both "Noise Attributes" and "Fractal Noise Attributes".
std::string PatternGroup(const char* group, const std::string& properties)
{
    return std::string("<GRP name=\"") + group + "\">" + properties + "</GRP>";
}

class PatternShadingNodeTypeTest : public TessTest::NodeTypeDocumentTest {
protected:
    template <class T> T* LoadPattern(const std::string& properties)
    {
        // T supplies both the class id written into the XML and the type the result is returned
        // as, so a test cannot pair one node's id with another's type.
        T* node = LoadNode<T>(TessTest::LayerDocument(TessTest::EffectElement(T::kClassId, properties)));
        // Pushes the properties explicitly, so that the run-time node holds them before any check;
        // the last test shows a value that differs until this has happened. A failed load skips
        // the push and returns null for the caller to test.
        if (node) node->ApplyProperties(nullptr);
        return node;
    }
};

TEST_F(PatternShadingNodeTypeTest, EachLoadsByItsClassIdAndPushesItsDefaults)
{
    // A null node becomes "none", so a failed load appears as a text mismatch instead of a crash,
    // and one comparison covers both name and group.
    auto described = [](FXBase::Effect* node) {
        return node ? node->GetDescriptor().m_name + " / " + node->GetDescriptor().m_group : std::string("none");
    };
    EXPECT_EQ(described(LoadPattern<FwdGradientShadingNode>("")), "Gradient Shading Node / Shading Nodes");
    Open();
    EXPECT_EQ(described(LoadPattern<FwdNoiseShadingNode>("")), "Noise Shading Node / Shading Nodes");
    Open();
    EXPECT_EQ(described(LoadPattern<FwdFractalNoiseShadingNode>("")), "Fractal Noise Shading Node / Shading Nodes");
    Open();
    auto* grid = LoadPattern<FwdGridShadingNode>("");
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(described(grid), "Grid Shading Node / Shading Nodes");
    EXPECT_STREQ(grid->GetTypeName(), "Grid");
    Fwd::GridShadingNode& g = grid->GetShadingNode();
    // This is the value of a list entry, not an index: the grid's list starts at 1 for "1D" and
    // has no 0.
    EXPECT_EQ(g.m_dimension, 1);
    EXPECT_EQ(g.m_shaderStage, Fwd::ShadingBaseNode::kPixelStage);
    EXPECT_EQ(g.m_codeDirty, 1);
    EXPECT_FLOAT_EQ(PatternEvaluated(g.m_lineWidth), 0.1f);
    EXPECT_FLOAT_EQ(PatternEvaluated(g.m_contrast), 0.5f);
    EXPECT_FLOAT_EQ(PatternEvaluated(g.m_hardness), 1.0f);
    EXPECT_FLOAT_EQ(PatternEvaluated(g.m_blendAmount), 1.0f);
}

TEST_F(PatternShadingNodeTypeTest, DocumentValuesReachTheRuntimeNodes)
{
    // Settings of the group shared through FwdShadingBaseNode, reused for the grid and the
    // gradient. The grid block checks all four; the gradient block repeats only Mapping Type, and
    // the two noise blocks load without this group.
    const std::string common = PatternGroup(
        FwdShadingBaseNode::kGroup, TessTest::NumberPrp("Mapping Type", "3") + TessTest::NumberPrp("Blend Mode", "4") +
                                        TessTest::NumberPrp("Output Channel", "1") +
                                        TessTest::NumberPrp("Blend Amount", "0.5"));
    {
        auto* type = LoadPattern<FwdGridShadingNode>(
            common + PatternGroup("Grid Attributes", TessTest::NumberPrp("Line Width", "0.2") +
                                                         TessTest::NumberPrp("Contrast", "0.75") +
                                                         TessTest::NumberPrp("Hardness", "3") +
                                                         TessTest::NumberPrp("Dimension", "2")));
        ASSERT_NE(type, nullptr);
        Fwd::GridShadingNode& n = type->GetShadingNode();
        EXPECT_EQ(n.m_mappingType, 3);
        EXPECT_EQ(n.m_blendMode, 4);
        EXPECT_EQ(n.m_outputChannel, 1);
        EXPECT_EQ(n.m_dimension, 2);
        EXPECT_FLOAT_EQ(PatternEvaluated(n.m_lineWidth), 0.2f);
        EXPECT_FLOAT_EQ(PatternEvaluated(n.m_contrast), 0.75f);
        EXPECT_FLOAT_EQ(PatternEvaluated(n.m_hardness), 3.0f);
        EXPECT_FLOAT_EQ(PatternEvaluated(n.m_blendAmount), 0.5f);
    }
    // The block above has ended before the document is replaced, so its node pointer and run-time
    // reference can no longer be used by mistake. The following blocks keep to the same pattern.
    Open();
    {
        auto* type = LoadPattern<FwdGradientShadingNode>(
            common + PatternGroup("Gradient Attributes", TessTest::NumberPrp("Min Position", "-1") +
                                                             TessTest::NumberPrp("Max Position", "2") +
                                                             TessTest::NumberPrp("Power", "2") +
                                                             TessTest::NumberPrp("Axis", "1")));
        ASSERT_NE(type, nullptr);
        Fwd::GradientShadingNode& n = type->GetShadingNode();
        EXPECT_EQ(n.m_axis, 1);
        EXPECT_EQ(n.m_mappingType, 3);
        EXPECT_FLOAT_EQ(PatternEvaluated(n.m_minPosition), -1.0f);
        EXPECT_FLOAT_EQ(PatternEvaluated(n.m_maxPosition), 2.0f);
        EXPECT_FLOAT_EQ(PatternEvaluated(n.m_power), 2.0f);
    }
    Open();
    {
        auto* type = LoadPattern<FwdNoiseShadingNode>(
            PatternGroup("Noise Attributes", TessTest::NumberPrp("Amount", "0.25") +
                                                 TessTest::NumberPrp("Intensity", "2") +
                                                 TessTest::NumberPrp("Scale", "0.5")));
        ASSERT_NE(type, nullptr);
        Fwd::NoiseShadingNode& n = type->GetShadingNode();
        EXPECT_FLOAT_EQ(PatternEvaluated(n.m_amount), 0.25f);
        EXPECT_FLOAT_EQ(PatternEvaluated(n.m_intensity), 2.0f);
        // Document and run-time names differ here: "Scale" is held in m_noiseScale. In the fractal
        // block below, "Offset Amount" likewise ends up in m_offsetScale and "Num Octaves" in
        // m_octaves.
        EXPECT_FLOAT_EQ(PatternEvaluated(n.m_noiseScale), 0.5f);
    }
    Open();
    {
        auto* type = LoadPattern<FwdFractalNoiseShadingNode>(PatternGroup(
            "Fractal Noise Attributes", TessTest::NumberPrp("Noise Type", "3") + TessTest::NumberPrp("Threshold", "0.5") +
                                            TessTest::NumberPrp("Ramp Power", "2") + TessTest::NumberPrp("Scale", "4") +
                                            TessTest::NumberPrp("Offset Amount", "0.3") +
                                            TessTest::NumberPrp("Num Octaves", "6")));
        ASSERT_NE(type, nullptr);
        Fwd::FractalNoiseShadingNode& n = type->GetShadingNode();
        EXPECT_EQ(n.m_noiseType, 3);
        EXPECT_EQ(n.m_octaves, 6);
        EXPECT_FLOAT_EQ(PatternEvaluated(n.m_threshold), 0.5f);
        EXPECT_FLOAT_EQ(PatternEvaluated(n.m_rampPower), 2.0f);
        EXPECT_FLOAT_EQ(PatternEvaluated(n.m_noiseScale), 4.0f);
        EXPECT_FLOAT_EQ(PatternEvaluated(n.m_offsetScale), 0.3f);
    }
}

TEST_F(PatternShadingNodeTypeTest, OwnListsAndTheGridsPixelOnlyStage)
{
    FwdGridShadingNode grid;
    FwdGradientShadingNode gradient;
    FwdNoiseShadingNode noise;
    FwdFractalNoiseShadingNode fractal;
    // Flattens a list into "value text;" pieces in list order, so that one string comparison
    // covers values, labels, order and count. The entry with value 1 and text "1D" becomes "1
    // 1D;".
    auto labels = [](FXBase::Node& node, const char* group, const char* name) {
        Request request(Request::REQUEST_LIST_ENTRIES, node.FindProperty(group, name));
        EXPECT_TRUE(node.DescribeProperty(request)) << name;
        std::string out;
        for (const auto& entry : request.m_listEntries)
            out += std::to_string(entry.m_value) + " " + entry.m_displayText + ";";
        return out;
    };
    const char* common = FwdShadingBaseNode::kGroup;
    EXPECT_EQ(labels(grid, "Grid Attributes", "Dimension"), "1 1D;2 2D;3 3D;");
    // The single entry keeps the value 2 that "Pixel" has in the full lists below, so a stored
    // stage number means the same for the grid as for the other nodes.
    EXPECT_EQ(labels(grid, common, "Shader Pass"), "2 Pixel;");
    EXPECT_EQ(labels(gradient, "Gradient Attributes", "Axis"), "0 X;1 Y;2 Z;");
    EXPECT_EQ(labels(gradient, common, "Shader Pass"), "0 Vertex;1 Tessellation;2 Pixel;");
    EXPECT_EQ(labels(noise, common, "Shader Pass"), "0 Vertex;1 Tessellation;2 Pixel;");
    EXPECT_EQ(labels(fractal, "Fractal Noise Attributes", "Noise Type"),
              "0 FBM;1 Turbulence;2 Ridged Multifractal;3 Marble;");
    EXPECT_STREQ(fractal.GetTypeName(), "Fractal Noise");
    EXPECT_EQ(fractal.GetShadingNode().m_octaves, 4); // until the document pushes "Num Octaves"
    fractal.ApplyProperties(nullptr);
    // With no document involved, the property's own default of 1 replaces the 4 the run-time node
    // was built with. The octave count of an otherwise untouched node therefore depends on whether
    // its properties have been applied.
    EXPECT_EQ(fractal.GetShadingNode().m_octaves, 1);
}

} // namespace
