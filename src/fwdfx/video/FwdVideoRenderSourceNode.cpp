#include "fwdfx/video/FwdVideoRenderSourceNode.h"
#include "fwdfx/base/NodeTypeRegistry.h"

#include "fxbase/effect/PropertyRows.h"

namespace Tessarine::FwdFX {

namespace {

constexpr FXBase::PropertyChoice kSourceTypes[] = {{0, "All Rendered"}, {1, "Solid Geometry"}};
using RenderSourceRow = FXBase::PropertyRow<Fwd::VideoRenderSourceNode, FwdVideoRenderSourceNode>;

} // namespace

FwdVideoRenderSourceNode::FwdVideoRenderSourceNode()
    : FwdBaseVideoProcessingNode("Rendered Video Source", true, true, true)
{
    BindSceneNode(&m_node);
    // Copied every frame.
    static const RenderSourceRow kRows[] = {
            RenderSourceRow{"Attributes", "Source Type", "0"}
                    .Keeps(&FwdVideoRenderSourceNode::m_sourceType)
                    .NumberedChoices(kSourceTypes),
    };
    FXBase::AddPropertyRows(*this, kRows);
    SetName(GetTypeName());
}

FwdVideoRenderSourceNode::~FwdVideoRenderSourceNode() { BindSceneNode(nullptr); }

void FwdVideoRenderSourceNode::Update(FXBase::UpdateContext& context)
{
    FwdBaseVideoProcessingNode::Update(context);
    m_node.m_needsProcessing = 1;
    m_node.m_sourceType =
            m_sourceType != 0 ? Fwd::VideoRenderSourceNode::kSolidGeometry : Fwd::VideoRenderSourceNode::kAllRendered;
}

} // namespace Tessarine::FwdFX

namespace Tessarine::FwdFX {

// The factories of this source's node types, which VideoTypes.cpp lists.
template FXBase::Node* CreateNodeOf<FwdVideoRenderSourceNode>();

} // namespace Tessarine::FwdFX
