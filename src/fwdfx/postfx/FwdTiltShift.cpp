#include "fwdfx/postfx/FwdTiltShift.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/postfx/PostEffectImages.h"
#include "fxbase/application/PropertyRequest.h"

namespace Tessarine::FwdFX {

namespace {

const char* const kAttributes = "Attributes";

const std::vector<PropertyAnswer>& Answers()
{
    using Request = FXBase::PropertyRequest;
    static const std::vector<PropertyAnswer> answers = {
            {"Shader", 0, {}, {kShaderResourceType}},
            {"Sprite Texture", 0, {}, {kPostEffectImageResourceType}},
            {"Apply To Opaque Objects Only", Request::WIDGET_CHECKBOX, {}, {}},
            {"Mode", Request::WIDGET_DROPDOWN, {{0, "Blur"}, {1, "Sprites"}, {2, "Show Gradient Only"}}, {}},
    };
    return answers;
}

} // namespace

FwdTiltShift::FwdTiltShift() : FwdBasePostProcessNode("Tilt Shift", true, true)
{
    BindSceneNode(&m_node);
    AddIntProperty(kAttributes, "Mode", "1", &m_mode);
    AddFloatProperty(kAttributes, "Blur Size", "0.05", &m_blurSize);
    AddFloatProperty(kAttributes, "Max Sprite Size", "0.1", &m_maxSpriteSize);
    AddFloatProperty(kAttributes, "Colour Difference Threshold", "0.05", &m_colourDifferenceThreshold);
    AddResourceProperty(kAttributes, "Sprite Texture", "0", &m_spriteTexture);
    AddIntProperty(kAttributes, "Apply To Opaque Objects Only", "0", &m_opaqueOnly);
    AddShaderProperty();
}

FwdTiltShift::~FwdTiltShift() { BindSceneNode(nullptr); }

void FwdTiltShift::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    Fwd::TiltShiftPostProcess& node = OwnTarget(target, m_node);
    BindEnvelope(kAttributes, "Blur Size", 0, &node.m_blurSize);
    BindEnvelope(kAttributes, "Max Sprite Size", 0, &node.m_maxSpriteSize);
    BindEnvelope(kAttributes, "Colour Difference Threshold", 0, &node.m_colourDifferenceThreshold);
    HandOverShader(node);
    node.m_spriteTexture = PostEffectImageTexture(m_spriteTexture);
    node.m_mode = m_mode;
    node.m_solidGeometryOnly = false;
}

bool FwdTiltShift::DescribeProperty(FXBase::PropertyRequest& request)
{
    return AnswerFromTable(request, Answers()) || FwdBasePostProcessNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
