/*
 * Gives the vertex index a range and a whole-number drag step, and leaves other requests to the
 * base node.
 */
#include "fwdfx/rigs/FwdParentToVertexNode.h"

#include "fxbase/property/Property.h"

namespace Tessarine::FwdFX {

bool FwdParentToVertexNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    using R = FXBase::PropertyRequest;
    const FXBase::Property* property = request.m_property;
    if (property && property->GetName() == kVertexIndex) {
        if (request.m_code == R::REQUEST_RANGE) {
            request.m_rangeMin = 0.0f;
            // A float holds every whole number up to 16777216 exactly, so no index in this range
            // is rounded.
            request.m_rangeMax = 4194304.0f;
            return true;
        }
        if (request.m_code == R::REQUEST_DRAG_STEP) {
            request.m_dragStep = 1.0f;
            return true;
        }
    }
    return FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
