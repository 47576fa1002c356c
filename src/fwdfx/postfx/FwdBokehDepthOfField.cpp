#include "fwdfx/postfx/FwdBokehDepthOfField.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/postfx/PostEffectImages.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

const char* const kAttributes = "Attributes";

const std::vector<PropertyAnswer>& Answers()
{
    using Request = FXBase::PropertyRequest;
    static const std::vector<PropertyAnswer> answers = {
            {"Shader", 0, {}, {kShaderResourceType}},
            {"Bokeh Texture", 0, {}, {kPostEffectImageResourceType}},
            {"Apply To Opaque Objects Only", Request::WIDGET_CHECKBOX, {}, {}},
            {"Apply To Particles Only", Request::WIDGET_CHECKBOX, {}, {}},
    };
    return answers;
}

} // namespace

FwdBokehDepthOfField::FwdBokehDepthOfField() : FwdBaseModifier("Bokeh DOF")
{
    BindSceneNode(&m_node);
    AddResourceProperty(kAttributes, "Shader", "0", &m_shaderResource);
    AddResourceProperty(kAttributes, "Bokeh Texture", "0", &m_bokehTexture);
    AddFloatProperty(kAttributes, "Blur Size", "20.0", &m_blurSize);
    AddFloatProperty(kAttributes, "Difference Threshold", "0.05", &m_differenceThreshold);
    AddFloatProperty(kAttributes, "Luminance Threshold", "2.0", &m_luminanceThreshold);
    AddFloatProperty(kAttributes, "Max Sprite Luminance", "10.0", &m_maxSpriteLuminance);
    AddIntProperty(kAttributes, "Apply To Opaque Objects Only", "1", &m_opaqueOnly);
    AddIntProperty(kAttributes, "Apply To Particles Only", "0", &m_particlesOnly);
    SetName("Bokeh DOF");
}

FwdBokehDepthOfField::~FwdBokehDepthOfField() { BindSceneNode(nullptr); }

void FwdBokehDepthOfField::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    Fwd::BokehDepthOfFieldPostProcess& node = FXBase::ApplyTargetOf<Fwd::BokehDepthOfFieldPostProcess>(target, m_node);
    BindEnvelope(kAttributes, "Blur Size", 0, &node.m_blurSize);
    BindEnvelope(kAttributes, "Difference Threshold", 0, &node.m_differenceThreshold);
    BindEnvelope(kAttributes, "Luminance Threshold", 0, &node.m_luminanceThreshold);
    BindEnvelope(kAttributes, "Max Sprite Luminance", 0, &node.m_maxSpriteLuminance);
    node.SetShader(ShaderResource::GetShaderOf(m_shaderResource));
    node.m_bokehTexture = PostEffectImageTexture(m_bokehTexture);
    node.m_particlesOnly = m_particlesOnly;
    node.m_solidGeometryOnly = false;
}

bool FwdBokehDepthOfField::DescribeProperty(FXBase::PropertyRequest& request)
{
    return AnswerFromTable(request, Answers()) || FwdBaseModifier::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
