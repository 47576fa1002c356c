#pragma once
// What the mask node types answer alike: their outlines are drawn in the
// target's own space, so the transform groups are kept out of sight.

#include "fxbase/application/PropertyRequest.h"
#include "fxbase/property/Property.h"
#include "fxbase/property/PropertyGroup.h"

namespace Tessarine::FwdFX {

// True (answered: not visible) for a property of "Transform" or "Inherit
// Transform Channels" asked whether it is visible; false otherwise.
inline bool HideMaskTransformGroups(FXBase::PropertyRequest& request)
{
    if (request.m_code != FXBase::PropertyRequest::REQUEST_VISIBLE || !request.m_property) return false;
    const FXBase::PropertyGroup* group = request.m_property->GetParentGroup();
    if (!group || (group->GetName() != "Transform" && group->GetName() != "Inherit Transform Channels")) return false;
    request.m_visible = false;
    return true;
}

} // namespace Tessarine::FwdFX
