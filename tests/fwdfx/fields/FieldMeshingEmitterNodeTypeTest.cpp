// The "Procedural Emitter" node type: made from its catalogue class, its
// properties and blend-mode list, the blend mode it pushes, and the kind
// the field and the level-set root call it by.
#include "fwd/fields/FieldMeshingEmitterNode.h"
#include "fwd/fields/FieldNode.h"
#include "fwdfx/base/NodeTypeRegistry.h"
#include "fwdfx/fields/FwdFieldMeshingEmitterNode.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/property/PropertyNumber.h"

#include <gtest/gtest.h>

using namespace Tessarine;
using namespace Tessarine::FwdFX;

namespace {

TEST(FieldMeshingEmitterNodeType, IsMadeFromItsClassAndPushesItsBlendMode)
{
    FXBase::Node* made = CreateBuiltNode("FwdFieldMeshingEmitterNode");
    auto* node = dynamic_cast<FwdFieldMeshingEmitterNode*>(made);
    ASSERT_NE(node, nullptr);
    EXPECT_STREQ(node->GetTypeName(), "Procedural Emitter");
    for (const char* name : {"Shader", "Distance To Alpha Scale", "Blend Amount", "Blend Mode"})
        EXPECT_NE(node->FindProperty("Attributes", name), nullptr) << name;
    EXPECT_NE(node->FindProperty("Internal", "Baked Shader"), nullptr);

    FXBase::PropertyRequest list(FXBase::PropertyRequest::REQUEST_LIST_ENTRIES,
                                 node->FindProperty("Attributes", "Blend Mode"));
    ASSERT_TRUE(node->DescribeProperty(list));
    EXPECT_EQ(list.m_listEntries.size(), 4u);

    Fwd::FieldMeshingEmitterNode& emitter = node->GetMeshingNode();
    EXPECT_EQ(emitter.m_blendMode, 1); // "Linear" by default
    EXPECT_TRUE(emitter.IsKindOf(Fwd::FieldNode::kMeshingEmitterPrime));
    EXPECT_TRUE(emitter.IsKindOf(Fwd::MeshingBaseRootNode::kTypeId));

    ASSERT_TRUE(node->Activate());
    auto* mode = dynamic_cast<FXBase::PropertyNumber*>(node->FindProperty("Attributes", "Blend Mode"));
    ASSERT_NE(mode, nullptr);
    mode->SetChannelValue(3, 0);
    node->OnPropertyChanged(mode);
    EXPECT_EQ(emitter.m_blendMode, 3);
    made->Release();
}

} // namespace
