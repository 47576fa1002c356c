// "Screen Space Ambient Occlusion" and "HD Ambient Occlusion" as document
// nodes: names and table rows, the property defaults and stored values
// reaching the run-time nodes' envelopes, and the apply mode's list.
#include "NodeTypeDocumentTest.h"

#include "fwdfx/NodeTypeTable.h"
#include "fwdfx/postfx/FwdAmbientOcclusionNodes.h"
#include "fxbase/application/PropertyRequest.h"

#include <gtest/gtest.h>

using namespace Tessarine;
using namespace Tessarine::FwdFX;
using TessTest::NumberPrp;

namespace {

using AoRequest = FXBase::PropertyRequest;

// Follows the two occlusion node types from their table rows to their run-time nodes. Each row is
// found by class id, and nodes built without a document show which defaults ApplyProperties pushes
// into the envelopes. The screen space type is then also loaded from a document with stored
// values; the HD type is checked for its defaults alone. The same id string serves the row lookup
// and the document element, so both refer to one type.
constexpr const char* kSsaoGuid = "96947335-F6A7-4700-958E-A29E7D15CB5F";
constexpr const char* kHdaoGuid = "EC688F10-9559-4671-A724-6930ABB0E793";

// Adds nothing of its own; the base class supplies LoadNode, At and Ask.
class AmbientOcclusionNodeTypes : public TessTest::NodeTypeDocumentTest {};

TEST_F(AmbientOcclusionNodeTypes, DefaultsAndStoredValuesReachTheRuntimeNodes)
{
    const NodeTypeRow* ssaoRow = TessTest::FindNodeTypeRow(kSsaoGuid);
    const NodeTypeRow* hdaoRow = TessTest::FindNodeTypeRow(kHdaoGuid);
    // Both rows are checked before a field of either is read, since a lookup that finds nothing
    // would be dereferenced below.
    ASSERT_NE(ssaoRow, nullptr);
    ASSERT_NE(hdaoRow, nullptr);
    EXPECT_STREQ(ssaoRow->m_group, "Lighting");
    EXPECT_STREQ(hdaoRow->m_group, "Test");
    {
        // These nodes live on the stack inside this block and are gone before the document is
        // loaded.
        FwdScreenSpaceAmbientOcclusionNode node;
        EXPECT_STREQ(node.GetTypeName(), "Screen Space Ambient Occlusion");
        // The reads below depend on this call, which carries the property defaults into the
        // run-time node.
        node.ApplyProperties(nullptr);
        Fwd::ScreenSpaceAmbientOcclusionNode& ssao = node.GetPostProcess();
        EXPECT_FLOAT_EQ(At(ssao.m_blurSize, 0), 0.2f);
        EXPECT_FLOAT_EQ(At(ssao.m_maxRayDistance, 0), 10.0f);
        EXPECT_FLOAT_EQ(At(ssao.m_zBias, 0), 0.05f);
        EXPECT_FLOAT_EQ(At(ssao.m_occlusionBlend, 0), 1.0f);
        EXPECT_EQ(ssao.m_applyMode, 0);
        EXPECT_EQ(Ask(node, AoRequest::REQUEST_WIDGET_KIND, "Attributes", "Apply Mode").m_widgetKind,
                  AoRequest::WIDGET_DROPDOWN);
        // Three entries match modes 0 to 2, which include the default 0 above and the stored 2
        // further down.
        EXPECT_EQ(Ask(node, AoRequest::REQUEST_LIST_ENTRIES, "Attributes", "Apply Mode").m_listEntries.size(), 3u);

        FwdHDAOPostProcessNode hd;
        EXPECT_STREQ(hd.GetTypeName(), "HD Ambient Occlusion");
        hd.ApplyProperties(nullptr);
        Fwd::HDAONode& hdao = hd.GetPostProcess();
        EXPECT_FLOAT_EQ(At(hdao.m_intensity, 0), 1.0f);
        EXPECT_FLOAT_EQ(At(hdao.m_normalScale, 0), 1.0f);
        EXPECT_FLOAT_EQ(At(hdao.m_rejectRadius, 0), 5.0f);
        EXPECT_FLOAT_EQ(At(hdao.m_acceptRadius, 0), 0.0f);
        EXPECT_FLOAT_EQ(At(hdao.m_acceptAngle, 0), 10.0f);
    }

    // Each stored value differs from its default (blur 0.5 against 0.2, distance 0 against 10,
    // blend 0.25 against 1, mode 2 against 0), so a load that kept the defaults would fail. The
    // distance is later passed to RayLength as read from the envelope, not as a literal 0.
    const std::string ssaoGroups = TessTest::GroupElement(
            "Attributes", NumberPrp("Blur Size", "0.5") + NumberPrp("Max Ray Distance", "0") +
                                  NumberPrp("Blend Amount", "0.25") + NumberPrp("Apply Mode", "2"));
    auto* ssaoNode = LoadNode<FwdScreenSpaceAmbientOcclusionNode>(
            TessTest::LayerDocument(TessTest::EffectElement(kSsaoGuid, ssaoGroups)));
    ASSERT_NE(ssaoNode, nullptr);
    Fwd::ScreenSpaceAmbientOcclusionNode& ssao = ssaoNode->GetPostProcess();
    EXPECT_FLOAT_EQ(At(ssao.m_blurSize, 0), 0.5f);
    EXPECT_FLOAT_EQ(At(ssao.m_occlusionBlend, 0), 0.25f);
    EXPECT_EQ(ssao.m_applyMode, 2);
    // A stored distance of 0 keeps its meaning without a division by zero.
    EXPECT_FLOAT_EQ(Fwd::ScreenSpaceAmbientOcclusionNode::RayLength(At(ssao.m_maxRayDistance, 0)),
                    Fwd::ScreenSpaceAmbientOcclusionNode::kUnboundedRayLength);
}

} // namespace
