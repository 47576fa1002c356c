/*
 * Applies the rows to the own node after each base update, through the table that DeclareFirst
 * stored in m_rows; that step must therefore come before the first update.
 */
#include "fwdfx/modifiers/FwdTextureBlender.h"

#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyChoices.h"

namespace Tessarine::FwdFX {

void FwdTextureBlender::Update(FXBase::UpdateContext& context)
{
    FwdBaseModifier::Update(context);
    m_rows->ApplyTo(*this, m_node);
}

bool FwdTextureBlender::DescribeProperty(FXBase::PropertyRequest& request)
{
    using Request = FXBase::PropertyRequest;
    // The apply type is a choice by number, reported as not animatable.
    if (FXBase::PropertyChoices::IsFor(request, kApplyType) && request.m_code == Request::REQUEST_ANIMATABLE) {
        request.m_animatable = false;
        return true;
    }
    return FwdBaseModifier::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
