/*
 * Builds the property list of a fog effect and carries the values it keeps into the run-time node.
 * The constructor binds the embedded node, adds the rows and then narrows two angles, in that
 * order, because the limits look up properties that the rows create. Values marked Keeps live in
 * this object and are handed on by ApplyProperties; rows marked Drives or built by Row::Of name
 * members of the run-time node itself.
 */
#include "fwdfx/postfx/FwdFogScatteringPostProcess.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/property/Property.h"
#include "fxbase/property/PropertyNumber.h"

#include <algorithm>

namespace Tessarine::FwdFX {

namespace {

using FogScatteringN = Fwd::FogScatteringPostProcess;

constexpr const char* kFogScatteringAttributes = "Attributes";
// Has to equal the name in the run-time parameter table: the row takes its name from there, while
// the lookup for the limits uses this text.
constexpr const char* kSunHeading = "Sun Heading";
constexpr const char* kSunPitch = "Sun Pitch";
constexpr int32_t kColourWidget = FXBase::PropertyRequest::WIDGET_COLOUR;

// The property's editing range: the rows give none.
void LimitFogAngle(FXBase::Property* property, float limit)
{
    auto* number = dynamic_cast<FXBase::PropertyNumber*>(property);
    // A null property and one that is not numeric both end here, as dynamic_cast of null gives
    // null; the range then stays as it was.
    if (!number) return;
    number->SetMinValue(-limit);
    number->SetMaxValue(limit);
}

} // namespace

FwdFogScatteringPostProcess::FwdFogScatteringPostProcess() : FwdBasePostProcessNode("Fog Scattering", false, false)
{
    BindSceneNode(&m_node);
    using T = FwdFogScatteringPostProcess;
    using Row = FXBase::PropertyRow<FogScatteringN, T>;
    // Built once, at the first construction, and shared by later objects: the rows hold member
    // pointers, not addresses inside one object.
    static const Row kRows[] = {
            Row{kFogScatteringAttributes, "Shader", "0"}.Keeps(&T::m_shaderResource).Accepts(kShaderResourceTypes),
            Row{kFogScatteringAttributes, "Fog Colour", "0.6,0.6,0.6,1"}.Keeps(&T::m_fogColour).Widget(kColourWidget),
            Row{kFogScatteringAttributes, "Sun Colour", "1,0.8,0.5,1"}.Keeps(&T::m_sunColour).Widget(kColourWidget),
            Row::Of(kFogScatteringAttributes, Fwd::kFogScatteringPostProcessParameters, &FogScatteringN::m_fogDensity),
            Row{kFogScatteringAttributes, "Blend Amount", "0.2"}.Drives(&FogScatteringN::m_blendAmount),
            Row::Of(kFogScatteringAttributes, Fwd::kFogScatteringPostProcessParameters,
                    &FogScatteringN::m_sunIntensity),
            Row::Of(kFogScatteringAttributes, Fwd::kFogScatteringPostProcessParameters, &FogScatteringN::m_sunFalloff),
            Row::Of(kFogScatteringAttributes, Fwd::kFogScatteringPostProcessParameters,
                    &FogScatteringN::m_fogHeightOffset),
            Row::Of(kFogScatteringAttributes, Fwd::kFogScatteringPostProcessParameters, &FogScatteringN::m_maxDistance),
            Row::Of(kFogScatteringAttributes, Fwd::kFogScatteringPostProcessParameters,
                    &FogScatteringN::m_maxFogIntensity),
            Row::Of(kFogScatteringAttributes, Fwd::kFogScatteringPostProcessParameters, &FogScatteringN::m_sunHeading),
            Row::Of(kFogScatteringAttributes, Fwd::kFogScatteringPostProcessParameters, &FogScatteringN::m_sunPitch),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
    LimitFogAngle(FindProperty(kFogScatteringAttributes, kSunHeading), 180.0f);
    // Pitch runs from -90 to 90, heading from -180 to 180, so heading alone covers the full
    // circle.
    LimitFogAngle(FindProperty(kFogScatteringAttributes, kSunPitch), 90.0f);
}

FwdFogScatteringPostProcess::~FwdFogScatteringPostProcess()
{
    // m_node is destroyed before the base destructor runs, so the binding is cleared while the
    // node still exists.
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
