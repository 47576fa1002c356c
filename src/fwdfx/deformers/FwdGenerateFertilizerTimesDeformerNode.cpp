/*
 * Answers visibility requests for one inherited property itself and leaves all other requests to
 * the base class.
 */
#include "fwdfx/deformers/FwdGenerateFertilizerTimesDeformerNode.h"

#include "fxbase/property/Property.h"

namespace Tessarine::FwdFX {

bool FwdGenerateFertilizerTimesDeformerNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    if (request.m_code == FXBase::PropertyRequest::REQUEST_VISIBLE && request.m_property
        && request.m_property->GetName() == "Blend Amount") {
        request.m_visible = false;
        // True marks the request as answered, so the base cannot overwrite m_visible.
        return true;
    }
    return FwdBaseObjectDeformerNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
