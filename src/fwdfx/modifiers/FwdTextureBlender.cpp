#include "fwdfx/modifiers/FwdTextureBlender.h"

#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyChoices.h"

namespace Tessarine::FwdFX {

namespace {

const char* const kBlenderGroup = "Attributes";

const FXBase::PropertyChoice kApplyTypes[] = {
    {0, "Colour Map"}, {1, "Diffuse Lightmap"}, {2, "Diffuse Projected Lightmap"}};

} // namespace

FwdTextureBlender::FwdTextureBlender() : FwdBaseModifier("Texture Blender")
{
    BindSceneNode(&m_node);
    AddIntProperty(kBlenderGroup, "Apply Type", "1", &m_applyType);
    AddFloatProperty(kBlenderGroup, "Brightness", "1", &m_brightness);
    AddFloatProperty(kBlenderGroup, "Contrast", "1", &m_contrast);
    SetName("Texture Blender");
}

FwdTextureBlender::~FwdTextureBlender()
{
    BindSceneNode(nullptr);
}

void FwdTextureBlender::Update(FXBase::UpdateContext& context)
{
    FwdBaseModifier::Update(context);
    m_node.m_applyType = m_applyType;
    BindEnvelope(kBlenderGroup, "Brightness", 0, &m_node.m_brightness);
    BindEnvelope(kBlenderGroup, "Contrast", 0, &m_node.m_contrast);
}

bool FwdTextureBlender::DescribeProperty(FXBase::PropertyRequest& request)
{
    using Request = FXBase::PropertyRequest;
    if (FXBase::PropertyChoices::IsFor(request, "Apply Type")) {
        if (request.m_code == Request::REQUEST_ANIMATABLE) {
            request.m_animatable = false;
            return true;
        }
        if (FXBase::PropertyChoices::AnswerDropDown(request, kApplyTypes)) return true;
    }
    return FwdBaseModifier::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
