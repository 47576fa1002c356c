#include "fwdfx/lights/FwdLightNodes.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/FwdIESProfileResource.h"
#include "fwdfx/resources/Image.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "fxbase/property/Property.h"
#include "fxbase/property/PropertyGroup.h"
#include "fxbase/property/PropertyNumber.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace Tessarine::FwdFX {

namespace {

using Request = FXBase::PropertyRequest;

const char* const kAttributes = "Attributes";
const char* const kShadows = "Shadows";
const char* const kCastsShadows = "Casts Shadows";
const char* const kLightType = "Light Type";
const char* const kImageResourceType = "D0A4CD06-9DB6-4a28-BF94-810233742698";
const char* const kIESProfileResourceType = "46090D0A-7CF9-47CE-948C-787EB36A84D4";
constexpr int32_t kNodeColour = 0xAAFFAA;

const std::vector<PropertyChoice> kNoYes = {{0, "No"}, {1, "Yes"}};
const std::vector<PropertyChoice> kLightTypes = {
    {2, "Spot"}, {1, "Omni"}, {0, "Directional"}, {3, "Area"}, {4, "Omni-Ambient"}};
const std::vector<PropertyChoice> kLightingModels = {{0, "Legacy"}, {1, "Physically Based"}};
const std::vector<PropertyChoice> kFalloffModes = {{0, "Inner / Outer Radius (Legacy)"},
                                                   {1, "Inv-Squared Distance (Physical)"}};
const std::vector<PropertyChoice> kShadowMapTypes = {{0, "PCF (Standard)"}, {1, "Variance (Soft)"}, {3, "Raytraced"}};
const std::vector<PropertyChoice> kPenumbraModes = {{0, "Constant"}, {1, "Varying"}};

// Every answer any of the four types gives; a type answers only for the
// properties it has, so one table serves all.
const std::vector<PropertyAnswer>& AnswerTable()
{
    static const std::vector<PropertyAnswer> table = {
        {kLightType, Request::WIDGET_DROPDOWN, kLightTypes, {}},
        {"Lighting Model", Request::WIDGET_DROPDOWN, kLightingModels, {}},
        {"Falloff Mode", Request::WIDGET_DROPDOWN, kFalloffModes, {}},
        {"Shadow Map Type", Request::WIDGET_DROPDOWN, kShadowMapTypes, {}},
        {"Penumbra Softness Mode", Request::WIDGET_DROPDOWN, kPenumbraModes, {}},
        {kCastsShadows, Request::WIDGET_CHECKBOX, kNoYes, {}},
        {"Soften Shadows", Request::WIDGET_CHECKBOX, kNoYes, {}},
        {"Apply Baked Shadows", Request::WIDGET_CHECKBOX, {}, {}},
        {"Show Light Cone", Request::WIDGET_CHECKBOX, {}, {}},
        {"Disable Cone Attenuation", Request::WIDGET_CHECKBOX, {}, {}},
        {"Invert Shadows", Request::WIDGET_CHECKBOX, {}, {}},
        {"Double Sided", Request::WIDGET_CHECKBOX, {}, {}},
        {"Visible Surface", Request::WIDGET_CHECKBOX, {}, {}},
        {"Colour", Request::WIDGET_COLOUR, {}, {}},
        {"Projection Image", Request::WIDGET_NONE, {}, {kImageResourceType}},
        {"IES Profile", Request::WIDGET_NONE, {}, {kIESProfileResourceType}},
    };
    return table;
}

// Properties of "Light" shown only for some light types.
const char* const kSpotOnly[] = {"Light Cone Angle", "Light Inner Cone Angle", "Projection Image",
                                 "Projection Map Amount", "Penumbra Falloff Power"};
const char* const kNotDirectional[] = {"Falloff Mode", "Inner Attenuation Distance", "Attenuation Distance",
                                       "Falloff Power"};

template <size_t N> bool Contains(const char* const (&names)[N], const std::string& name)
{
    return std::any_of(names, names + N, [&](const char* n) { return name == n; });
}

// The envelope bindings of one type: (group, property, light envelope).
struct Binding {
    const char* m_group;
    const char* m_name;
    Scenegraph::Envelope Scenegraph::LightNode::*m_envelope;
};

using L = Scenegraph::LightNode;
const Binding kConeBindings[] = {
    {kAttributes, "Light Cone Angle", &L::m_coneAngle},
    {kAttributes, "Light Inner Cone Angle", &L::m_coneInnerAngle},
};
const Binding kRangeBindings[] = {
    {kAttributes, "Brightness", &L::m_brightness},
    {kAttributes, "Attenuation Distance", &L::m_attenuationDistance},
    {kAttributes, "Inner Attenuation Distance", &L::m_innerAttenuationDistance},
    {kAttributes, "Falloff Power", &L::m_falloffPower},
};
const Binding kShadowBindings[] = {
    {kShadows, "Z Bias", &L::m_zBias},
    {kShadows, "Shadow Softness", &L::m_shadowSoftness},
};

template <size_t N> void BindAll(FwdBaseNode& node, Scenegraph::LightNode& light, const Binding (&bindings)[N])
{
    for (const Binding& b : bindings) node.BindEnvelope(b.m_group, b.m_name, 0, &(light.*b.m_envelope));
}

D3D11::Texture* TextureOf(FXBase::Resource* resource)
{
    const auto* image = dynamic_cast<const Image*>(resource);
    return image ? image->GetDeviceTexture() : nullptr;
}

} // namespace

// ---- shared

FwdLightNodeType::FwdLightNodeType(const char* typeName) : FwdBaseNode(typeName), m_typeName(typeName)
{
    SetColour(kNodeColour);
    BindSceneNode(&m_light);
}

FwdLightNodeType::~FwdLightNodeType()
{
    BindSceneNode(nullptr);
}

int32_t FwdLightNodeType::ClampShadowMapSize(int32_t size)
{
    return std::clamp(size, Scenegraph::LightNode::kMinShadowMapSize, Scenegraph::LightNode::kMaxShadowMapSize);
}

void FwdLightNodeType::SetDocumentVersion(int32_t version)
{
    FwdBaseNode::SetDocumentVersion(version);
    if (version >= 1) return;
    if (FXBase::Property* model = FindProperty(kAttributes, "Lighting Model")) model->FromText("0");
}

Scenegraph::LightNode& FwdLightNodeType::BeginApply(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Scenegraph::LightNode& light =
        FXBase::ApplyTargetOf<Scenegraph::LightNode>(target, m_light, Scenegraph::LightNode::kPrime);
    light.SetName(GetName().c_str());
    return light;
}

void FwdLightNodeType::RegisterColourAndRange(bool cone, const char* brightness, const char* innerDistance,
                                              const char* distance)
{
    AddFloatProperty(kAttributes, "Colour", "1,1,1,1", m_colour);
    if (cone) {
        AddFloatProperty(kAttributes, "Light Cone Angle", "80", &m_coneAngle);
        AddFloatProperty(kAttributes, "Light Inner Cone Angle", "20", &m_innerConeAngle);
    }
    AddFloatProperty(kAttributes, "Brightness", brightness, &m_brightness);
    AddFloatProperty(kAttributes, "Scattering Intensity", "0", &m_scatteringIntensity);
    AddIntProperty(kAttributes, "Falloff Mode", "0", &m_falloffMode);
    AddFloatProperty(kAttributes, "Inner Attenuation Distance", innerDistance, &m_innerAttenuationDistance);
    AddFloatProperty(kAttributes, "Attenuation Distance", distance, &m_attenuationDistance);
    AddFloatProperty(kAttributes, "Falloff Power", "1", &m_falloffPower);
}

void FwdLightNodeType::RegisterShadowMaps()
{
    AddIntProperty(kShadows, kCastsShadows, "0", &m_castsShadows);
    AddIntProperty(kShadows, "Shadow Map Type", "0", &m_shadowMapType);
    AddIntProperty(kShadows, "Shadow Map Size", "2048", &m_shadowMapSize);
    AddIntProperty(kShadows, "Soften Shadows", "0", &m_softenShadows);
    AddIntProperty(kShadows, "Penumbra Softness Mode", "0", &m_penumbraSoftnessMode);
    AddFloatProperty(kShadows, "Shadow Softness", "0", &m_shadowSoftness);
}

void FwdLightNodeType::ApplyShadowMaps(Scenegraph::LightNode& light, int32_t kind, int32_t lightingModel) const
{
    light.m_castsShadows = m_castsShadows != 0;
    light.m_parallelProjection = 0;
    light.m_softenShadows = m_softenShadows != 0;
    light.m_lightKind = kind;
    light.m_applyBakedShadows = m_applyBakedShadows != 0;
    light.m_showLightCone = m_showLightCone != 0;
    light.m_shadowMapType = m_shadowMapType;
    light.m_shadowMapSize = ClampShadowMapSize(m_shadowMapSize);
    light.m_lightingModel = lightingModel;
    light.m_falloffMode = m_falloffMode;
    light.m_penumbraSoftnessMode = m_penumbraSoftnessMode;
}

void FwdLightNodeType::BindColour(Scenegraph::LightNode& light)
{
    Scenegraph::Envelope* const channels[3] = {&light.m_colourR, &light.m_colourG, &light.m_colourB};
    for (int32_t c = 0; c < 3; ++c) BindEnvelope(kAttributes, "Colour", c, channels[c]);
}

float FwdLightNodeType::PropertyValue(const char* group, const char* name)
{
    // Read from the property: its bound field is only refreshed when the
    // properties are evaluated.
    const auto* number = dynamic_cast<const FXBase::PropertyNumber*>(FindProperty(group, name));
    return number ? number->GetChannelValue(0) : 0.0f;
}

bool FwdLightNodeType::DescribeLight(FXBase::PropertyRequest& request, bool shadowRule)
{
    const FXBase::Property* property = request.m_property;
    if (!property) return false;
    const std::string& name = property->GetName();
    switch (request.m_code) {
    case Request::REQUEST_RANGE:
        if (name != "Light Cone Angle" && name != "Light Inner Cone Angle") return false;
        request.m_rangeMin = 0.0f;
        request.m_rangeMax = 180.0f;
        return true;
    case Request::REQUEST_ENABLED: {
        const FXBase::PropertyGroup* group = property->GetParentGroup();
        if (!shadowRule || !group || group->GetName() != kShadows || name == kCastsShadows) return false;
        request.m_enabled = PropertyValue(kShadows, kCastsShadows) != 0.0f;
        return true;
    }
    default: return AnswerFromTable(request, AnswerTable());
    }
}

// ---- "Light"

FwdLight::FwdLight() : FwdLightNodeType("Light")
{
    AddIntProperty(kAttributes, kLightType, "2", &m_lightType);
    AddIntProperty(kAttributes, "Lighting Model", "1", &m_lightingModel);
    RegisterColourAndRange(true, "2", "2", "30");
    AddFloatProperty(kAttributes, "Penumbra Falloff Power", "1", &m_penumbraFalloffPower);
    AddIntProperty(kAttributes, "Disable Cone Attenuation", "0", &m_disableConeAttenuation);
    RegisterShadowMaps();
    AddIntProperty(kShadows, "Invert Shadows", "0", &m_invertShadows);
    AddIntProperty(kShadows, "Apply Baked Shadows", "0", &m_applyBakedShadows);
    AddFloatProperty(kShadows, "Z Bias", "0", &m_zBias);
    AddResourceProperty(kAttributes, "Projection Image", "0", &m_projectionImage);
    AddFloatProperty(kAttributes, "Projection Map Amount", "1", &m_projectionMapAmount);
    AddResourceProperty(kAttributes, "IES Profile", "0", &m_iesProfile);
    AddIntProperty(kAttributes, "Show Light Cone", "1", &m_showLightCone);
    AddGroupAlias(kShadows, kAttributes);
    SetName("Light");
}

void FwdLight::ApplyProperties(FXBase::RuntimeNode* target)
{
    Scenegraph::LightNode& light = BeginApply(target);
    auto* own = dynamic_cast<Fwd::LightNode*>(&light);
    if (own) own->m_projectionTexture = TextureOf(m_projectionImage);
    ApplyShadowMaps(light, m_lightType, m_lightingModel);
    if (own) own->m_iesLookupTexture = FwdIESProfileResource::LookupTextureOf(m_iesProfile);
    light.m_invertShadows = m_invertShadows != 0;
    light.m_disableConeAttenuation = m_disableConeAttenuation != 0;

    BindAll(*this, light, kConeBindings);
    BindAll(*this, light, kRangeBindings);
    BindEnvelope(kAttributes, "Penumbra Falloff Power", 0, &light.m_penumbraFalloffPower);
    BindAll(*this, light, kShadowBindings);
    BindEnvelope(kAttributes, "Scattering Intensity", 0, &light.m_scatteringIntensity);
    BindEnvelope(kAttributes, "Projection Map Amount", 0, &light.m_projectionMapAmount);
    BindColour(light);
}

bool FwdLight::DescribeProperty(FXBase::PropertyRequest& request)
{
    if (request.m_code == Request::REQUEST_ENABLED && request.m_property) {
        const std::string& name = request.m_property->GetName();
        const int32_t type = int32_t(PropertyValue(kAttributes, kLightType));
        if (Contains(kSpotOnly, name)) {
            request.m_enabled = type == Scenegraph::kLightSpot;
            return true;
        }
        if (Contains(kNotDirectional, name)) {
            request.m_enabled = type != Scenegraph::kLightDirectional;
            return true;
        }
    }
    return DescribeLight(request, true) || FwdBaseNode::DescribeProperty(request);
}

// ---- "Ambient Light"

FwdAmbientLight::FwdAmbientLight() : FwdLightNodeType("Ambient Light")
{
    RegisterColourAndRange(false, "1", "70", "100");
    AddIntProperty(kAttributes, "Show Light Cone", "1", &m_showLightCone);
    SetName("Ambient Light");
}

void FwdAmbientLight::ApplyProperties(FXBase::RuntimeNode* target)
{
    Scenegraph::LightNode& light = BeginApply(target);
    light.m_lightKind = Scenegraph::kLightOmniAmbient;
    light.m_showLightCone = m_showLightCone != 0;
    light.m_falloffMode = m_falloffMode;
    BindAll(*this, light, kRangeBindings);
    BindEnvelope(kAttributes, "Scattering Intensity", 0, &light.m_scatteringIntensity);
    BindColour(light);
}

bool FwdAmbientLight::DescribeProperty(FXBase::PropertyRequest& request)
{
    return DescribeLight(request, false) || FwdBaseNode::DescribeProperty(request);
}

// ---- "Area Light"

FwdAreaLight::FwdAreaLight() : FwdLightNodeType("Area Light")
{
    RegisterColourAndRange(true, "2", "2", "10");
    AddIntProperty(kAttributes, "Double Sided", "1", &m_doubleSided);
    AddIntProperty(kAttributes, "Visible Surface", "0", &m_visibleSurface);
    RegisterShadowMaps();
    AddIntProperty(kShadows, "Apply Baked Shadows", "0", &m_applyBakedShadows);
    AddFloatProperty(kShadows, "Z Bias", "0", &m_zBias);
    AddIntProperty(kAttributes, "Show Light Cone", "1", &m_showLightCone);
    AddGroupAlias(kShadows, kAttributes);
    SetName("Area Light");
}

void FwdAreaLight::ApplyProperties(FXBase::RuntimeNode* target)
{
    Scenegraph::LightNode& light = BeginApply(target);
    ApplyShadowMaps(light, Scenegraph::kLightArea, 1);
    light.m_singleSided = m_doubleSided == 0;
    light.m_visibleSurface = m_visibleSurface != 0;
    BindAll(*this, light, kConeBindings);
    BindAll(*this, light, kRangeBindings);
    BindAll(*this, light, kShadowBindings);
    BindEnvelope(kAttributes, "Scattering Intensity", 0, &light.m_scatteringIntensity);
    BindColour(light);
}

bool FwdAreaLight::DescribeProperty(FXBase::PropertyRequest& request)
{
    return DescribeLight(request, true) || FwdBaseNode::DescribeProperty(request);
}

// ---- "Directional Light"

FwdDirectionalLight::FwdDirectionalLight() : FwdLightNodeType("Directional Light")
{
    m_brightness = 1.0f;
    AddFloatProperty(kAttributes, "Colour", "1,1,1,1", m_colour);
    AddFloatProperty(kAttributes, "Brightness", "1", &m_brightness);
    AddIntProperty(kShadows, kCastsShadows, "0", &m_castsShadows);
    AddIntProperty(kShadows, "Shadow Map Size", "2048", &m_shadowMapSize);
    AddFloatProperty(kShadows, "Shadow Softness", "0", &m_shadowSoftness);
    AddIntProperty(kShadows, "Apply Baked Shadows", "0", &m_applyBakedShadows);
    AddFloatProperty(kShadows, "Z Bias", "0", &m_zBias);
    AddIntProperty(kAttributes, "Show Light Cone", "1", &m_showLightCone);
    AddGroupAlias(kShadows, kAttributes);
    SetName("Directional Light");
}

void FwdDirectionalLight::ApplyProperties(FXBase::RuntimeNode* target)
{
    Scenegraph::LightNode& light = BeginApply(target);
    light.m_parallelProjection = 1;
    light.m_castsShadows = m_castsShadows != 0;
    light.m_lightKind = Scenegraph::kLightDirectional;
    light.m_applyBakedShadows = m_applyBakedShadows != 0;
    light.m_showLightCone = m_showLightCone != 0;
    light.m_shadowMapSize = ClampShadowMapSize(m_shadowMapSize);
    light.m_lightingModel = 1;
    BindEnvelope(kAttributes, "Brightness", 0, &light.m_brightness);
    BindAll(*this, light, kShadowBindings);
    BindColour(light);
}

bool FwdDirectionalLight::DescribeProperty(FXBase::PropertyRequest& request)
{
    return DescribeLight(request, true) || FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
