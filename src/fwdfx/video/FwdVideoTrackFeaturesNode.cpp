#include "fwdfx/video/FwdVideoTrackFeaturesNode.h"
#include "fwdfx/base/NodeTypeRegistry.h"

#include "fwdfx/video/FwdVideoTrackPointsNode.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

using FeaturesRow = FXBase::PropertyRow<Fwd::VideoTrackFeaturesNode>;

} // namespace

FwdVideoTrackFeaturesNode::FwdVideoTrackFeaturesNode()
    : FwdBaseVideoProcessingNode("Video Track Features", true, true, true)
{
    BindSceneNode(&m_node);
    using N = Fwd::VideoTrackFeaturesNode;
    static const FeaturesRow kBias[] = {
            FeaturesRow::Of("Attributes", Fwd::kVideoTrackFeaturesNodeParameters, &N::m_distanceBias),
    };
    FXBase::AddPropertyRows(*this, kBias, m_node);
    FXBase::AddPropertyRows(*this, kTrackingLimitRows<N, Fwd::kVideoTrackFeaturesNodeParameters>, m_node);
    static const FeaturesRow kMatch[] = {
            FeaturesRow{"Attributes", "Match New Feature Points", "0"}
                    .Copies(&N::m_matchNewFeatures)
                    .Widget(FXBase::PropertyRequest::WIDGET_CHECKBOX),
    };
    FXBase::AddPropertyRows(*this, kMatch, m_node);
    SetName(GetTypeName());
}

FwdVideoTrackFeaturesNode::~FwdVideoTrackFeaturesNode() { BindSceneNode(nullptr); }

void FwdVideoTrackFeaturesNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseVideoProcessingNode::ApplyProperties(target);
    FXBase::ApplyTargetOf(target, m_node).m_needsProcessing = 1;
}

} // namespace Tessarine::FwdFX

namespace Tessarine::FwdFX {

// The factories of this source's node types, which VideoTypes.cpp lists.
template FXBase::Node* CreateNodeOf<FwdVideoTrackFeaturesNode>();

} // namespace Tessarine::FwdFX
