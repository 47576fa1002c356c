#include "fwdfx/lights/FwdApplyBakedLightmap.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/BakedAnimationResources.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyChoices.h"

namespace Tessarine::FwdFX {

namespace {

const char* const kApplyLightmapGroup = "Attributes";

const std::vector<PropertyAnswer>& ApplyLightmapAnswers()
{
    static const std::vector<PropertyAnswer> answers = {
        {"Apply Type", FXBase::PropertyRequest::WIDGET_DROPDOWN, {{0, "Diffuse Lightmap"}, {1, "Diffuse Projected Lightmap"}},
         {}},
        {"Lightmap Animation", 0, {}, {"8FDF082E-029A-4EA9-9906-7E04CC03D0B0"}},
    };
    return answers;
}

} // namespace

FwdApplyBakedLightmap::FwdApplyBakedLightmap() : FwdBaseModifier("Apply Baked Lightmap")
{
    BindSceneNode(&m_node);
    SetColour(0xFFFFAA);
    SetName("Apply Baked Lightmap");
    AddResourceProperty(kApplyLightmapGroup, "Lightmap Animation", "0", &m_animation);
    AddIntProperty(kApplyLightmapGroup, "Apply Type", "0", &m_applyType);
    AddFloatProperty(kApplyLightmapGroup, "Brightness", "1", &m_brightness);
    AddFloatProperty(kApplyLightmapGroup, "Contrast", "1", &m_contrast);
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
    BindEnvelope(kApplyLightmapGroup, "Brightness", 0, &m_node.m_brightness);
    BindEnvelope(kApplyLightmapGroup, "Contrast", 0, &m_node.m_contrast);
}

bool FwdApplyBakedLightmap::DescribeProperty(FXBase::PropertyRequest& request)
{
    using Request = FXBase::PropertyRequest;
    if (FXBase::PropertyChoices::Asks(request, Request::REQUEST_ANIMATABLE, "Apply Type")) {
        request.m_animatable = false;
        return true;
    }
    return AnswerFromTable(request, ApplyLightmapAnswers()) || FwdBaseModifier::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
