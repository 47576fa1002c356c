/*
 * Carries two four-float colours from the document node to the run-time side by two routes. Update
 * writes them to the embedded node, while ApplyProperties writes them to whichever node
 * ApplyTarget hands back and marks it for processing.
 */
#include "fwdfx/video/FwdVideoCompositeNode.h"
#include "fwdfx/base/NodeTypeRegistry.h"

#include <algorithm>
#include <iterator>

namespace Tessarine::FwdFX {

void FwdVideoCompositeNode::Update(FXBase::UpdateContext& context)
{
    VideoTypeOf::Update(context);
    // The destination is always the embedded node, whichever node the properties were last applied
    // to.
    std::copy(std::begin(m_colour0), std::end(m_colour0), m_node.m_colour0);
    std::copy(std::begin(m_colour1), std::end(m_colour1), m_node.m_colour1);
}

void FwdVideoCompositeNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    Fwd::VideoCompositeNode& node = ApplyTarget(target);
    std::copy(std::begin(m_colour0), std::end(m_colour0), node.m_colour0);
    std::copy(std::begin(m_colour1), std::end(m_colour1), node.m_colour1);
    node.m_needsProcessing = 1;
}

} // namespace Tessarine::FwdFX

namespace Tessarine::FwdFX {

// The factories of this source's node types, which VideoTypes.cpp lists.
template FXBase::Node* CreateNodeOf<FwdVideoCompositeNode>();

} // namespace Tessarine::FwdFX
