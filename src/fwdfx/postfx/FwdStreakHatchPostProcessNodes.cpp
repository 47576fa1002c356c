#include "fwdfx/postfx/FwdStreakHatchPostProcessNodes.h"

#include "fxbase/effect/PropertyRows.h"
#include "fwdfx/postfx/PostEffectImages.h"
#include "fxbase/application/PropertyRequest.h"

#include <cstdint>

namespace Tessarine::FwdFX {

namespace {

using R = FXBase::PropertyRequest;
using S = Fwd::StreaksPostProcessNode;
using H = Fwd::CrossHatchPostProcess;
using T = Fwd::HalftonePostProcess;

constexpr const char* kAttributes = "Attributes";
constexpr const char* kIntensity = "Intensity";
constexpr const char* kImageTypes[] = {kPostEffectImageResourceType, nullptr};

const FXBase::PropertyRow<S> kStreaksBindings[] = {
        {kAttributes, "Streak Length", "1.0", &S::m_streakLength},
        {kAttributes, kIntensity, "1.0", &S::m_intensity},
        {kAttributes, "Num Streak Angles", "1.0", &S::m_numStreakAngles},
        {kAttributes, "Angle Offset", "45", &S::m_angleOffset},
        {kAttributes, "Angle Step", "90", &S::m_angleStep},
        {kAttributes, "Threshold", "0", &S::m_threshold},
};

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
    using Row = FXBase::PropertyRow<H, FwdCrossHatchPostProcess>;
    static const Row kRows[] = {
            Row{kAttributes, "Hatch Texture", "0"}.Keeps(&FwdCrossHatchPostProcess::m_hatchResource).Accepts(kImageTypes),
            Row{kAttributes, kIntensity, "1.5"}.Drives(&H::m_intensity),
            Row{kAttributes, "Amount", "1"}.Drives(&H::m_amount),
            Row{kAttributes, "Hatch Texture Scale", "10"}.Drives(&H::m_hatchTextureScale),
            Row{kAttributes, "Animation Rate", "1"}.Drives(&H::m_animationRate),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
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

FwdHalftonePostProcess::FwdHalftonePostProcess() : FwdBasePostProcessNode("Halftone", true, true)
{
    BindSceneNode(&m_node);
    using Own = FwdHalftonePostProcess;
    using Row = FXBase::PropertyRow<T, Own>;
    // The colours come before the shared "Active", the rest after it.
    static const Row kColourRows[] = {
            Row{kAttributes, "Tint Colour", "1,1,1,1"}.Keeps(&Own::m_tintColour).Widget(R::WIDGET_COLOUR),
            Row{kAttributes, "Background Colour", "0,0,0,0"}.Keeps(&Own::m_backgroundColour).Widget(R::WIDGET_COLOUR),
    };
    static const Row kRows[] = {
            Row{kAttributes, "Max Point Size", "8"}.Drives(&T::m_maxPointSize),
            Row{kAttributes, "Point Scale", "1"}.Drives(&T::m_pointScale),
            Row{kAttributes, "Rotation Randomness", "0"}.Drives(&T::m_rotationRandomness),
            Row{kAttributes, "Invert Colour", "0"}.Copies(&T::m_invertColour).Widget(R::WIDGET_CHECKBOX),
            Row{kAttributes, "Greyscale", "0"}.Copies(&T::m_greyscale).Widget(R::WIDGET_CHECKBOX),
            Row{kAttributes, "Halftone Texture", "0"}.Keeps(&Own::m_halftoneResource).Accepts(kImageTypes),
    };
    FXBase::AddPropertyRows(*this, kColourRows, m_node);
    AddActiveProperty();
    FXBase::AddPropertyRows(*this, kRows, m_node);
    AddShaderProperty();
}

FwdHalftonePostProcess::~FwdHalftonePostProcess() { BindSceneNode(nullptr); }

void FwdHalftonePostProcess::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    Fwd::HalftonePostProcess& node = OwnTarget(target, m_node);
    BindActive(node);
    node.m_halftoneTexture = PostEffectImageTexture(m_halftoneResource);
    for (int32_t k = 0; k < 4; ++k) {
        node.m_tintColour[k] = m_tintColour[k];
        node.m_backgroundColour[k] = m_backgroundColour[k];
    }
    HandOverShader(node);
}

} // namespace Tessarine::FwdFX
