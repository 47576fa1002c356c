#include "fwdfx/video/FwdVideoTransformNode.h"

#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/property/Property.h"

namespace Tessarine::FwdFX {

namespace {

constexpr const char* kAttributes = "Attributes";
constexpr const char* kTransform = "Transform";
// The property answered as an angle.
constexpr const char* kRotation = "Rotation";
constexpr FXBase::PropertyChoice kWrapModes[] = {{0, "Clamp"}, {1, "Repeat"}, {2, "Clip"}};
using TransformRow = FXBase::PropertyRow<Fwd::VideoTransformNode>;

} // namespace

FwdVideoTransformNode::FwdVideoTransformNode() : FwdVideoFilterNode("Video Transform")
{
    using N = Fwd::VideoTransformNode;
    static const TransformRow kRows[] = {
            TransformRow::Of(kTransform, Fwd::kVideoTransformNodeParameters, &N::m_positionX),
            TransformRow::Of(kTransform, Fwd::kVideoTransformNodeParameters, &N::m_positionY),
            TransformRow::Of(kTransform, Fwd::kVideoTransformNodeParameters, &N::m_rotation),
            TransformRow::Of(kTransform, Fwd::kVideoTransformNodeParameters, &N::m_scaleX),
            TransformRow::Of(kTransform, Fwd::kVideoTransformNodeParameters, &N::m_scaleY),
            TransformRow{kAttributes, "Wrap Mode X", "0"}.Copies(&N::m_wrapModeX).NumberedChoices(kWrapModes),
            TransformRow{kAttributes, "Wrap Mode Y", "0"}.Copies(&N::m_wrapModeY).NumberedChoices(kWrapModes),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node, kVideoProcessingTypeId);
}

void FwdVideoTransformNode::ApplyProperties(FXBase::RuntimeNode* target) { ApplyTarget(target).m_needsProcessing = 1; }

bool FwdVideoTransformNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    if (request.m_property && request.m_code == FXBase::PropertyRequest::REQUEST_ANGLE &&
        request.m_property->GetName() == kRotation) {
        request.m_angle = true;
        return true;
    }
    return FwdVideoFilterNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
