// "Multi Material": its catalogue row, its properties through a document,
// saved and read back, bound to the run-time node's envelopes (the
// document's sharpness default replacing the run-time one), and the
// resource kind its "Select Image" takes.
#include "NodeTypeDocumentTest.h"

#include "fwd/shading/MultiMaterialSelectNode.h"
#include "fwdfx/shading/FwdMultiMaterialSelectNode.h"
#include "fxbase/application/Image.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Tessarine;
using Tessarine::FwdFX::FwdMultiMaterialSelectNode;
using TessTest::EffectElement;
using TessTest::LayerDocument;
using TessTest::NumberPrp;

namespace {

// Loads the "Multi Material" node from generated XML and checks that its numbers arrive in the
// envelopes of the run-time node, first as defaults and then after saving and reloading.
// EffectElement and LayerDocument build the text, LoadNode turns it into a node, and Open starts a
// new document before each further load in a test. EvaluatedValue evaluates an envelope at time 0
// before reading it. The second test asks the node which resources its image property accepts.
float EvaluatedValue(Scenegraph::Envelope& e)
{
    e.Evaluate(0.0f);
    return e.GetValue();
}

using MultiMaterialNodeType = TessTest::NodeTypeDocumentTest;

TEST_F(MultiMaterialNodeType, DefaultsAndSavedSettingsReachTheRuntimeEnvelopes)
{
    const std::string classId = FwdMultiMaterialSelectNode::kClassId;
    auto* fresh = LoadNode<FwdMultiMaterialSelectNode>(LayerDocument(EffectElement(classId, "")));
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->GetDescriptor().m_name, "Multi Material");
    EXPECT_EQ(fresh->GetDescriptor().m_group, "Materials");
    EXPECT_STREQ(fresh->GetTypeName(), "Multi Material");
    Fwd::MultiMaterialSelectNode& defaults = fresh->GetSelectNode();
    // The cast gives both sides the same pointer type. Equality shows that the scene node handed
    // out is the very object whose envelopes are checked below.
    EXPECT_EQ(FXBase::SceneNodeOf(fresh->GetSceneNode()), static_cast<Scenegraph::BaseNode*>(&defaults));
    EXPECT_FLOAT_EQ(EvaluatedValue(defaults.m_selectThreshold), 0.5f);
    EXPECT_FLOAT_EQ(EvaluatedValue(defaults.m_blendSharpness), 0.5f) << "the document's default, not the run-time 10";
    EXPECT_FLOAT_EQ(EvaluatedValue(defaults.m_falloffPower), 1.0f);
    EXPECT_EQ(defaults.GetSelectImage(), nullptr);

    // All three values differ from the defaults checked above (0.5, 0.5 and 1), so a property lost
    // on the way would show. Falloff Power has a group of its own.
    const std::string properties = "<GRP name=\"Attributes\">" + NumberPrp("Select Threshold", "0.25") +
                                   NumberPrp("Blend Sharpness", "4") + "</GRP><GRP name=\"Falloff\">" +
                                   NumberPrp("Falloff Power", "3") + "</GRP>";
    Open();
    auto* loaded = LoadNode<FwdMultiMaterialSelectNode>(LayerDocument(EffectElement(classId, properties)));
    ASSERT_NE(loaded, nullptr);
    const std::string saved = Save(*loaded);
    Open();
    auto* node = LoadNode<FwdMultiMaterialSelectNode>(LayerDocument(saved));
    ASSERT_NE(node, nullptr);
    Fwd::MultiMaterialSelectNode& select = node->GetSelectNode();
    EXPECT_FLOAT_EQ(EvaluatedValue(select.m_selectThreshold), 0.25f);
    EXPECT_FLOAT_EQ(EvaluatedValue(select.m_blendSharpness), 4.0f);
    EXPECT_FLOAT_EQ(EvaluatedValue(select.m_falloffPower), 3.0f);
}

TEST_F(MultiMaterialNodeType, TheSelectImageTakesImageResources)
{
    auto* node = LoadNode<FwdMultiMaterialSelectNode>(
        LayerDocument(EffectElement(FwdMultiMaterialSelectNode::kClassId, "")));
    ASSERT_NE(node, nullptr);
    FXBase::PropertyRequest types(FXBase::PropertyRequest::REQUEST_RESOURCE_TYPES,
                                  node->FindProperty("Attributes", "Select Image"));
    // The lookup result went straight into the request, so a wrong group or property name is
    // caught here, before the node is asked to describe it.
    ASSERT_NE(types.m_property, nullptr);
    ASSERT_TRUE(node->DescribeProperty(types));
    EXPECT_EQ(types.m_allowedResourceTypes, (std::vector<std::string>{FXBase::Image::kTypeId}));
}

} // namespace
