#include "fwdfx/postfx/FwdDepthOfField.h"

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
            {"Sample Shape Image", 0, {}, {kPostEffectImageResourceType}},
            {"Apply To Opaque Objects Only", Request::WIDGET_CHECKBOX, {}, {}},
            {"Sample Shape", Request::WIDGET_DROPDOWN, {{0, "Circle"}, {1, "Hexagon"}, {2, "Image"}}, {}},
    };
    return answers;
}

} // namespace

FwdDepthOfField::FwdDepthOfField() : FwdBaseModifier("Depth of Field")
{
    BindSceneNode(&m_node);
    AddFloatProperty(kAttributes, "Blend Amount", "1", &m_blendAmount);
    AddFloatProperty(kAttributes, "Max Blur Size", "0.1", &m_maxBlurSize);
    AddFloatProperty(kAttributes, "Sampling Quality", "1.0", &m_samplingQuality);
    AddIntProperty(kAttributes, "Sample Shape", "0", &m_sampleShape);
    AddFloatProperty(kAttributes, "Sample Shape Rotation", "0", &m_sampleShapeRotation);
    AddResourceProperty(kAttributes, "Sample Shape Image", "0", &m_sampleShapeImage);
    AddIntProperty(kAttributes, "Apply To Opaque Objects Only", "1", &m_opaqueOnly);
    AddResourceProperty(kAttributes, "Shader", "0", &m_shaderResource);
    SetName("Depth of Field");
}

FwdDepthOfField::~FwdDepthOfField() { BindSceneNode(nullptr); }

void FwdDepthOfField::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    Fwd::DepthOfField& node = FXBase::ApplyTargetOf<Fwd::DepthOfField>(target, m_node);
    BindEnvelope(kAttributes, "Max Blur Size", 0, &node.m_maxBlurSize);
    BindEnvelope(kAttributes, "Sampling Quality", 0, &node.m_samplingQuality);
    BindEnvelope(kAttributes, "Sample Shape Rotation", 0, &node.m_sampleShapeRotation);
    BindEnvelope(kAttributes, "Blend Amount", 0, &node.m_blendAmount);
    node.m_sampleShape = m_sampleShape;
    node.m_sampleShapeTexture = PostEffectImageTexture(m_sampleShapeImage);
    node.SetShader(ShaderResource::GetShaderOf(m_shaderResource));
    node.m_solidGeometryOnly = m_opaqueOnly != 0;
}

bool FwdDepthOfField::DescribeProperty(FXBase::PropertyRequest& request)
{
    return AnswerFromTable(request, Answers()) || FwdBaseModifier::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
