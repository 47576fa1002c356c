#include "fwdfx/lights/FwdApplyBakedLightmap.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/BakedAnimationResources.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyChoices.h"
#include "fxbase/effect/PropertyRows.h"

namespace Tessarine::FwdFX {

namespace {

const char* const kApplyLightmapGroup = "Attributes";

const char* const kApplyType = "Apply Type";
constexpr const char* kAnimationTypes[] = {"8FDF082E-029A-4EA9-9906-7E04CC03D0B0", nullptr};
constexpr FXBase::PropertyChoice kApplyTypes[] = {{0, "Diffuse Lightmap"}, {1, "Diffuse Projected Lightmap"}};
using ApplyLightmapRow = FXBase::PropertyRow<Fwd::ApplyBakedLightmapNode, FwdApplyBakedLightmap>;

} // namespace

FwdApplyBakedLightmap::FwdApplyBakedLightmap() : FwdBaseModifier("Apply Baked Lightmap")
{
    BindSceneNode(&m_node);
    SetColour(0xFFFFAA);
    SetName("Apply Baked Lightmap");
    using N = Fwd::ApplyBakedLightmapNode;
    static const ApplyLightmapRow kRows[] = {
            ApplyLightmapRow{kApplyLightmapGroup, "Lightmap Animation", "0"}
                    .Keeps(&FwdApplyBakedLightmap::m_animation)
                    .Accepts(kAnimationTypes),
            ApplyLightmapRow{kApplyLightmapGroup, kApplyType, "0"}
                    .Keeps(&FwdApplyBakedLightmap::m_applyType)
                    .NumberedChoices(kApplyTypes),
            ApplyLightmapRow::Of(kApplyLightmapGroup, Fwd::kApplyBakedLightmapNodeParameters, &N::m_brightness),
            ApplyLightmapRow::Of(kApplyLightmapGroup, Fwd::kApplyBakedLightmapNodeParameters, &N::m_contrast),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
}

FwdApplyBakedLightmap::~FwdApplyBakedLightmap()
{
    BindSceneNode(nullptr);
}

void FwdApplyBakedLightmap::Update(FXBase::UpdateContext& context)
{
    FwdBaseModifier::Update(context);
    m_node.m_applyType = m_applyType;
    auto* resource = dynamic_cast<FXBase::BakedLightmapAnimation*>(m_animation);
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
