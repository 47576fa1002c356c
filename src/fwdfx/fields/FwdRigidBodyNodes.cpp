#include "fwdfx/fields/FwdRigidBodyNodes.h"

#include "fxbase/property/Property.h"

#include <initializer_list>
#include <string>

namespace Tessarine::FwdFX {

namespace {

// Request 12 for a property that only applies to some settings: the answer,
// or false when the request is another one or about another property.
bool AnswerRigidBodyEnabled(FXBase::PropertyRequest& request, std::initializer_list<const char*> names, bool enabled)
{
    if (request.m_code != FXBase::PropertyRequest::REQUEST_ENABLED || !request.m_property) return false;
    const std::string& name = request.m_property->GetName();
    for (const char* n : names)
        if (name == n) {
            request.m_enabled = enabled;
            return true;
        }
    return false;
}

} // namespace

bool FwdRigidBodyForceAffectorNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return AnswerRigidBodyEnabled(request, {"Inner Radius", "Outer Radius"}, m_falloffMode != 0)
           || FwdBaseNode::DescribeProperty(request);
}

bool FwdRigidBodyNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return AnswerRigidBodyEnabled(request, {"Radius"}, m_shape == Fwd::RigidBodyNode::kSphere)
           || AnswerRigidBodyEnabled(request, {"Size X", "Size Y", "Size Z"}, m_shape == Fwd::RigidBodyNode::kBox)
           || FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
