// "Video Mask" in a document: its catalogue row and names, the run-time
// node it drives (its kind, inputs and envelopes), the resources its
// "Video" and "Shader" properties take, and that a document without them
// leaves the node without a video or an effect.
#include "NodeTypeDocumentTest.h"

#include "fwdfx/video/FwdVideoForegroundMaskNode.h"
#include "fwdfx/video/VideoResource.h"
#include "fxbase/application/PropertyRequest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Tessarine;
using namespace Tessarine::FwdFX;

namespace {

constexpr const char* kForegroundMaskGuid = "D65D78DC-BFE8-4d44-A3B1-291F7E28D3CD";

class ForegroundMaskType : public TessTest::NodeTypeDocumentTest {};

TEST_F(ForegroundMaskType, TheRowNamesTheTypeWhoseRuntimeNodeStandsApartFromTheChains)
{
    const NodeTypeRow* row = TessTest::FindNodeTypeRow(kForegroundMaskGuid);
    ASSERT_NE(row, nullptr);
    EXPECT_STREQ(row->m_className, "FwdVideoForegroundMaskNode");
    auto* node = LoadNode<FwdVideoForegroundMaskNode>(
            TessTest::LayerDocument(TessTest::EffectElement(kForegroundMaskGuid, "")));
    ASSERT_NE(node, nullptr);
    EXPECT_STREQ(node->GetTypeName(), "Video Mask");
    Fwd::VideoForegroundMaskNode& mask = node->GetRuntimeNode();
    EXPECT_EQ(mask.GetTypeId(), Scenegraph::BaseNode::kTypeId * 571u);
    EXPECT_FALSE(mask.IsKindOf(Fwd::VideoProcessingBaseNode::kTypeId));
    EXPECT_EQ(mask.GetEffect(), nullptr);
    EXPECT_EQ(mask.GetVideo(), nullptr);

    Scenegraph::NodeInputList inputs;
    ASSERT_GE(mask.GetNodeInputs(inputs), 2);
    EXPECT_STREQ(inputs[0]->GetName(), "Object Nodes");
    EXPECT_STREQ(inputs[1]->GetName(), "Camera Node");
    EXPECT_EQ(inputs[0]->GetMaxLinks(), 1000);
    Scenegraph::EnvelopeList envelopes;
    EXPECT_EQ(mask.GetEnvelopes(envelopes), 0);

    struct Case {
        const char* property;
        std::vector<std::string> types;
    } cases[] = {
            {"Video", {VideoResource::kTypeId, "99F00297-D12B-4231-B2FA-D7E088A2C8BF"}},
            {"Shader", {"758CADC4-212C-43dc-BC58-25A46F00C252"}},
    };
    for (const Case& c : cases) {
        const FXBase::PropertyRequest answer =
                Ask(*node, FXBase::PropertyRequest::REQUEST_RESOURCE_TYPES, "Attributes", c.property);
        EXPECT_EQ(answer.m_allowedResourceTypes,
                  c.types)
                << c.property;
    }
}

} // namespace
