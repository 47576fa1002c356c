#include "fwdfx/postfx/FwdStreakHatchPostProcessNodes.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/effect/PropertyRows.h"
#include "fwdfx/postfx/PostEffectImages.h"
#include "fxbase/application/PropertyRequest.h"

#include <vector>

namespace Tessarine::FwdFX {

namespace {

using R = FXBase::PropertyRequest;
using S = Fwd::StreaksPostProcessNode;
using H = Fwd::CrossHatchPostProcess;
using T = Fwd::HalftonePostProcess;

const char* const kAttributes = "Attributes";

const FXBase::PropertyRow<S> kStreaksBindings[] = {
        {kAttributes, "Streak Length", "1.0", &S::m_streakLength},
        {kAttributes, "Intensity", "1.0", &S::m_intensity},
        {kAttributes, "Num Streak Angles", "1.0", &S::m_numStreakAngles},
        {kAttributes, "Angle Offset", "45", &S::m_angleOffset},
        {kAttributes, "Angle Step", "90", &S::m_angleStep},
        {kAttributes, "Threshold", "0", &S::m_threshold},
};

const FXBase::PropertyRow<H> kHatchBindings[] = {
        {kAttributes, "Intensity", "1.5", &H::m_intensity},
        {kAttributes, "Amount", "1", &H::m_amount},
        {kAttributes, "Hatch Texture Scale", "10", &H::m_hatchTextureScale},
        {kAttributes, "Animation Rate", "1", &H::m_animationRate},
};

const FXBase::PropertyRow<T> kHalftoneBindings[] = {
        {kAttributes, "Max Point Size", "8", &T::m_maxPointSize},
        {kAttributes, "Point Scale", "1", &T::m_pointScale},
        {kAttributes, "Rotation Randomness", "0", &T::m_rotationRandomness},
};

const std::vector<PropertyAnswer>& HalftoneAnswers()
{
    static const std::vector<PropertyAnswer> table = {
            {"Tint Colour", R::WIDGET_COLOUR, {}, {}},
            {"Background Colour", R::WIDGET_COLOUR, {}, {}},
            {"Invert Colour", R::WIDGET_CHECKBOX, {}, {}},
            {"Greyscale", R::WIDGET_CHECKBOX, {}, {}},
            {"Halftone Texture", 0, {}, {kPostEffectImageResourceType}},
    };
    return table;
}

const std::vector<PropertyAnswer>& CrossHatchAnswers()
{
    static const std::vector<PropertyAnswer> table = {
            {"Hatch Texture", 0, {}, {kPostEffectImageResourceType}},
    };
    return table;
}

} // namespace

FwdStreaksPostProcess::FwdStreaksPostProcess() : FwdBasePostProcessNode("Streaks", true, true)
{
    BindSceneNode(&m_node);
    FXBase::AddPropertyRows(*this, kStreaksBindings, m_node);
    AddShaderProperty();
}

FwdStreaksPostProcess::~FwdStreaksPostProcess() { BindSceneNode(nullptr); }

void FwdStreaksPostProcess::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    Fwd::StreaksPostProcessNode& node = OwnTarget(target, m_node);
    HandOverShader(node);
}

FwdCrossHatchPostProcess::FwdCrossHatchPostProcess() : FwdBasePostProcessNode("Cross Hatch", true, true)
{
    BindSceneNode(&m_node);
    AddActiveProperty();
    AddResourceProperty(kAttributes, "Hatch Texture", "0", &m_hatchResource);
    FXBase::AddPropertyRows(*this, kHatchBindings, m_node);
    AddShaderProperty();
}

FwdCrossHatchPostProcess::~FwdCrossHatchPostProcess() { BindSceneNode(nullptr); }

void FwdCrossHatchPostProcess::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    Fwd::CrossHatchPostProcess& node = OwnTarget(target, m_node);
    BindActive(node);
    node.SetHatchTexture(PostEffectImageTexture(m_hatchResource));
    HandOverShader(node);
}

bool FwdCrossHatchPostProcess::DescribeProperty(FXBase::PropertyRequest& request)
{
    return AnswerFromTable(request, CrossHatchAnswers()) || FwdBasePostProcessNode::DescribeProperty(request);
}

FwdHalftonePostProcess::FwdHalftonePostProcess() : FwdBasePostProcessNode("Halftone", true, true)
{
    BindSceneNode(&m_node);
    AddFloatProperty(kAttributes, "Tint Colour", "1,1,1,1", m_tintColour);
    AddFloatProperty(kAttributes, "Background Colour", "0,0,0,0", m_backgroundColour);
    AddActiveProperty();
    FXBase::AddPropertyRows(*this, kHalftoneBindings, m_node);
    AddIntProperty(kAttributes, "Invert Colour", "0", &m_invertColour);
    AddIntProperty(kAttributes, "Greyscale", "0", &m_greyscale);
    AddResourceProperty(kAttributes, "Halftone Texture", "0", &m_halftoneResource);
    AddShaderProperty();
}

FwdHalftonePostProcess::~FwdHalftonePostProcess() { BindSceneNode(nullptr); }

void FwdHalftonePostProcess::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    Fwd::HalftonePostProcess& node = OwnTarget(target, m_node);
    BindActive(node);
    node.m_invertColour = m_invertColour;
    node.m_halftoneTexture = PostEffectImageTexture(m_halftoneResource);
    node.m_greyscale = m_greyscale;
    for (int32_t k = 0; k < 4; ++k) {
        node.m_tintColour[k] = m_tintColour[k];
        node.m_backgroundColour[k] = m_backgroundColour[k];
    }
    HandOverShader(node);
}

bool FwdHalftonePostProcess::DescribeProperty(FXBase::PropertyRequest& request)
{
    return AnswerFromTable(request, HalftoneAnswers()) || FwdBasePostProcessNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
