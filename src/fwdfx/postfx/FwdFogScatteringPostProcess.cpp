#include "fwdfx/postfx/FwdFogScatteringPostProcess.h"

#include "fxbase/application/PropertyRequest.h"
#include "fxbase/property/Property.h"
#include "fxbase/property/PropertyNumber.h"

#include <algorithm>
#include <string>

namespace Tessarine::FwdFX {

namespace {

constexpr const char* kAttributes = "Attributes";

struct FogValue {
    const char* name;
    const char* defaultText;
};

// In registration order; "Blend Amount" drives the base envelope.
constexpr FogValue kFogValues[] = {
    {"Fog Density", "0.2"},       {"Blend Amount", "0.2"},     {"Sun Intensity", "1"},
    {"Sun Falloff", "0.5"},       {"Fog Height Offset", "0"},  {"Max Distance", "300"},
    {"Max Fog Intensity", "10"},  {"Sun Heading", "0"},        {"Sun Pitch", "0"},
};

} // namespace

FwdFogScatteringPostProcess::FwdFogScatteringPostProcess() : FwdBasePostProcessNode("Fog Scattering", false, false)
{
    BindSceneNode(&m_node);
    AddShaderProperty();
    AddFloatProperty(kAttributes, "Fog Colour", "0.6,0.6,0.6,1", m_fogColour);
    AddFloatProperty(kAttributes, "Sun Colour", "1,0.8,0.5,1", m_sunColour);
    for (size_t i = 0; i < std::size(kFogValues); ++i) {
        FXBase::PropertyNumber* number =
            AddFloatProperty(kAttributes, kFogValues[i].name, kFogValues[i].defaultText, &m_values[i]);
        const std::string name = kFogValues[i].name;
        if (number && name == "Sun Heading") {
            number->SetMinValue(-180.0f);
            number->SetMaxValue(180.0f);
        } else if (number && name == "Sun Pitch") {
            number->SetMinValue(-90.0f);
            number->SetMaxValue(90.0f);
        }
    }
}

FwdFogScatteringPostProcess::~FwdFogScatteringPostProcess()
{
    BindSceneNode(nullptr);
}

void FwdFogScatteringPostProcess::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    Fwd::FogScatteringPostProcess& node = OwnTarget(target, m_node);
    Scenegraph::Envelope* envelopes[] = {&node.m_fogDensity,      &node.m_blendAmount,     &node.m_sunIntensity,
                                         &node.m_sunFalloff,      &node.m_fogHeightOffset, &node.m_maxDistance,
                                         &node.m_maxFogIntensity, &node.m_sunHeading,      &node.m_sunPitch};
    for (size_t i = 0; i < std::size(kFogValues); ++i) BindEnvelope(kAttributes, kFogValues[i].name, 0, envelopes[i]);
    std::copy(m_fogColour, m_fogColour + 4, node.m_fogColour);
    std::copy(m_sunColour, m_sunColour + 4, node.m_sunColour);
    HandOverShader(node);
}

bool FwdFogScatteringPostProcess::DescribeProperty(FXBase::PropertyRequest& request)
{
    if (request.m_code == FXBase::PropertyRequest::REQUEST_WIDGET_KIND && request.m_property) {
        const std::string& name = request.m_property->GetName();
        if (name == "Fog Colour" || name == "Sun Colour") {
            request.m_widgetKind = FXBase::PropertyRequest::WIDGET_COLOUR;
            return true;
        }
    }
    return FwdBasePostProcessNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
