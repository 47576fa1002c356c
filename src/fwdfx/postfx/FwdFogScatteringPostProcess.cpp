#include "fwdfx/postfx/FwdFogScatteringPostProcess.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/property/Property.h"
#include "fxbase/property/PropertyNumber.h"

#include <algorithm>

namespace Tessarine::FwdFX {

namespace {

using N = Fwd::FogScatteringPostProcess;

constexpr const char* kAttributes = "Attributes";
constexpr const char* kSunHeading = "Sun Heading";
constexpr const char* kSunPitch = "Sun Pitch";
constexpr int32_t kColourWidget = FXBase::PropertyRequest::WIDGET_COLOUR;

// The property's editing range: the rows give none.
void LimitFogAngle(FXBase::Property* property, float limit)
{
    auto* number = dynamic_cast<FXBase::PropertyNumber*>(property);
    if (!number) return;
    number->SetMinValue(-limit);
    number->SetMaxValue(limit);
}

} // namespace

FwdFogScatteringPostProcess::FwdFogScatteringPostProcess() : FwdBasePostProcessNode("Fog Scattering", false, false)
{
    BindSceneNode(&m_node);
    using T = FwdFogScatteringPostProcess;
    using Row = FXBase::PropertyRow<N, T>;
    static const Row kRows[] = {
        Row{kAttributes, "Shader", "0"}.Keeps(&T::m_shaderResource).Accepts(kShaderResourceTypes),
        Row{kAttributes, "Fog Colour", "0.6,0.6,0.6,1"}.Keeps(&T::m_fogColour).Widget(kColourWidget),
        Row{kAttributes, "Sun Colour", "1,0.8,0.5,1"}.Keeps(&T::m_sunColour).Widget(kColourWidget),
        Row{kAttributes, "Fog Density", "0.2"}.Drives(&N::m_fogDensity),
        Row{kAttributes, "Blend Amount", "0.2"}.Drives(&N::m_blendAmount),
        Row{kAttributes, "Sun Intensity", "1"}.Drives(&N::m_sunIntensity),
        Row{kAttributes, "Sun Falloff", "0.5"}.Drives(&N::m_sunFalloff),
        Row{kAttributes, "Fog Height Offset", "0"}.Drives(&N::m_fogHeightOffset),
        Row{kAttributes, "Max Distance", "300"}.Drives(&N::m_maxDistance),
        Row{kAttributes, "Max Fog Intensity", "10"}.Drives(&N::m_maxFogIntensity),
        Row{kAttributes, kSunHeading, "0"}.Drives(&N::m_sunHeading),
        Row{kAttributes, kSunPitch, "0"}.Drives(&N::m_sunPitch),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
    LimitFogAngle(FindProperty(kAttributes, kSunHeading), 180.0f);
    LimitFogAngle(FindProperty(kAttributes, kSunPitch), 90.0f);
}

FwdFogScatteringPostProcess::~FwdFogScatteringPostProcess()
{
    BindSceneNode(nullptr);
}

void FwdFogScatteringPostProcess::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    Fwd::FogScatteringPostProcess& node = OwnTarget(target, m_node);
    std::copy(m_fogColour, m_fogColour + 4, node.m_fogColour);
    std::copy(m_sunColour, m_sunColour + 4, node.m_sunColour);
    HandOverShader(node);
}

} // namespace Tessarine::FwdFX
