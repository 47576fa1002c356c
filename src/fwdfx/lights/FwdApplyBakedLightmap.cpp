/*
 * Feeds the run-time node its apply type and animation data on every update, and answers property
 * requests so that the apply type is not animatable.
 */
#include "fwdfx/lights/FwdApplyBakedLightmap.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/BakedAnimationResources.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyChoices.h"
#include "fxbase/effect/PropertyRows.h"

namespace Tessarine::FwdFX {

void FwdApplyBakedLightmap::Update(FXBase::UpdateContext& context)
{
    FwdBaseModifier::Update(context);
    m_node.m_applyType = m_applyType;
    auto* resource = dynamic_cast<FXBase::BakedLightmapAnimation*>(m_animation);
    // An empty property or a resource of another type gives null, which also drops data set by an
    // earlier update.
    m_node.m_animation = resource ? resource->GetData() : nullptr;
}

bool FwdApplyBakedLightmap::DescribeProperty(FXBase::PropertyRequest& request)
{
    using Request = FXBase::PropertyRequest;
    if (FXBase::PropertyChoices::Asks(request, Request::REQUEST_ANIMATABLE, kApplyType)) {
        request.m_animatable = false;
        return true;
    }
    return FwdBaseModifier::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
