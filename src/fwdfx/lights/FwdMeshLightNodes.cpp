#include "fwdfx/lights/FwdMeshLightNodes.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/FwdIESProfileResource.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

using Request = FXBase::PropertyRequest;

const char* const kAttributes = "Attributes";
const char* const kIESProfileResourceType = "46090D0A-7CF9-47CE-948C-787EB36A84D4";
constexpr int32_t kNodeColour = 0xAAFFAA;

const std::vector<PropertyAnswer>& Answers()
{
    static const std::vector<PropertyAnswer> answers = {
        {"Falloff Mode", Request::WIDGET_DROPDOWN,
         {{0, "Inner / Outer Radius (Legacy)"}, {1, "Inv-Squared Distance (Physical)"}}, {}},
        {"Show Light Cone", Request::WIDGET_CHECKBOX, {}, {}},
        {"Double Sided", Request::WIDGET_CHECKBOX, {}, {}},
        {"Colour", Request::WIDGET_COLOUR, {}, {}},
        {"IES Profile", Request::WIDGET_NONE, {}, {kIESProfileResourceType}},
        {"Shader", Request::WIDGET_NONE, {}, {kShaderResourceType}},
    };
    return answers;
}

} // namespace

FwdMeshLightNodeType::FwdMeshLightNodeType(const char* typeName, Fwd::MeshLightNode& light, bool area)
    : FwdBaseModifier(typeName), m_typeName(typeName), m_light(light), m_area(area)
{
    BindSceneNode(&m_light);
    SetColour(kNodeColour);
    AddFloatProperty(kAttributes, "Colour", "1,1,1,1", m_colour);
    AddFloatProperty(kAttributes, "Brightness", "1", &m_brightness);
    // Lights a layer's volumetric smoke from polygons' area lights; the
    // renderer gives vertices' point lights no air to light.
    AddFloatProperty(kAttributes, "Scattering Intensity", "0", &m_scatteringIntensity);
    AddIntProperty(kAttributes, "Falloff Mode", "0", &m_falloffMode);
    AddFloatProperty(kAttributes, "Inner Attenuation Distance", "2", &m_innerAttenuationDistance);
    AddFloatProperty(kAttributes, "Attenuation Distance", "10", &m_attenuationDistance);
    AddFloatProperty(kAttributes, "Falloff Power", "1", &m_falloffPower);
    if (area) AddIntProperty(kAttributes, "Double Sided", "1", &m_doubleSided);
    AddResourceProperty(kAttributes, "IES Profile", "0", &m_iesProfile);
    AddIntProperty(kAttributes, "Show Light Cone", "1", &m_showLightCone);
    AddResourceProperty(kAttributes, "Shader", "0", &m_shader);
    SetName(typeName);
}

FwdMeshLightNodeType::~FwdMeshLightNodeType()
{
    BindSceneNode(nullptr);
}

void FwdMeshLightNodeType::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    Scenegraph::LightNode& light =
        FXBase::ApplyTargetOf<Scenegraph::LightNode>(target, m_light, Scenegraph::LightNode::kPrime);
    light.SetName(GetName().c_str());
    light.m_lightKind = m_area ? Fwd::LightNode::kMeshAreaLight : Fwd::LightNode::kMultiSource;
    light.m_lightingModel = 1;
    light.m_showLightCone = m_showLightCone != 0;
    light.m_falloffMode = m_falloffMode;
    if (auto* own = dynamic_cast<Fwd::LightNode*>(&light))
        own->m_iesLookupTexture = FwdIESProfileResource::LookupTextureOf(m_iesProfile);
    if (auto* mesh = dynamic_cast<Fwd::MeshLightNode*>(&light))
        mesh->m_shaderOverride = ShaderResource::GetShaderOf(m_shader);
    if (m_area) light.m_singleSided = m_doubleSided == 0;
    const struct {
        const char* m_property;
        Scenegraph::Envelope* m_envelope;
    } bindings[] = {
        {"Brightness", &light.m_brightness},
        {"Attenuation Distance", &light.m_attenuationDistance},
        {"Inner Attenuation Distance", &light.m_innerAttenuationDistance},
        {"Falloff Power", &light.m_falloffPower},
        {"Scattering Intensity", &light.m_scatteringIntensity},
    };
    for (const auto& b : bindings) BindEnvelope(kAttributes, b.m_property, 0, b.m_envelope);
    Scenegraph::Envelope* channels[3] = {&light.m_colourR, &light.m_colourG, &light.m_colourB};
    for (int32_t c = 0; c < 3; ++c) BindEnvelope(kAttributes, "Colour", c, channels[c]);
}

bool FwdMeshLightNodeType::DescribeProperty(FXBase::PropertyRequest& request)
{
    return AnswerFromTable(request, Answers()) || FwdBaseModifier::DescribeProperty(request);
}

FwdMeshAreaLight::FwdMeshAreaLight() : FwdMeshLightNodeType("Area Lights From Polygons", m_node, true) {}

FwdMeshPointLight::FwdMeshPointLight() : FwdMeshLightNodeType("Point Lights From Vertices", m_node, false) {}

} // namespace Tessarine::FwdFX
