/*
 * Adds one checkbox row to a node type whose other parts are declared in its header, so that
 * "Match New Feature Points" is copied into m_matchNewFeatures.
 */
#include "fwdfx/video/FwdVideoTrackFeaturesNode.h"
#include "fwdfx/base/NodeTypeRegistry.h"

#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"

namespace Tessarine::FwdFX {

FwdVideoTrackFeaturesNode::FwdVideoTrackFeaturesNode()
{
    // Static, so the table outlives the constructor and one copy serves all nodes.
    static const Row kMatch[] = {
            Row{"Attributes", "Match New Feature Points", "0"}
                    .Copies(&N::m_matchNewFeatures)
                    .Widget(FXBase::PropertyRequest::WIDGET_CHECKBOX),
    };
    FXBase::AddPropertyRows(*this, kMatch, m_node);
}

// The factories of this source's node types, which VideoTypes.cpp lists.
template FXBase::Node* CreateNodeOf<FwdVideoTrackFeaturesNode>();

} // namespace Tessarine::FwdFX
