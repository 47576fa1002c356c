#include "fwdfx/lights/FwdMeshLightNodes.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/FwdIESProfileResource.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

using Request = FXBase::PropertyRequest;

const char* const kAttributes = "Attributes";
constexpr const char* kIESProfileTypes[] = {"46090D0A-7CF9-47CE-948C-787EB36A84D4", nullptr};
constexpr int32_t kNodeColour = 0xAAFFAA;
constexpr int32_t kCheckBox = Request::WIDGET_CHECKBOX;
constexpr FXBase::PropertyChoice kFalloffModes[] = {{0, "Inner / Outer Radius (Legacy)"},
                                                    {1, "Inv-Squared Distance (Physical)"}};

using L = Scenegraph::LightNode;
using MeshLightRow = FXBase::PropertyRow<L, FwdMeshLightNodeType>;
constexpr FXBase::PropertyChannels<L> kColourChannels{{&L::m_colourR, &L::m_colourG, &L::m_colourB}};

} // namespace

FwdMeshLightNodeType::FwdMeshLightNodeType(const char* typeName, Fwd::MeshLightNode& light, bool area)
    : FwdBaseModifier(typeName), m_typeName(typeName), m_light(light), m_area(area)
{
    BindSceneNode(&m_light);
    SetColour(kNodeColour);
    using T = FwdMeshLightNodeType;
    static const MeshLightRow kLightRows[] = {
            MeshLightRow{kAttributes, "Colour", "1,1,1,1"}.Drives(kColourChannels).Widget(Request::WIDGET_COLOUR),
            MeshLightRow{kAttributes, "Brightness", "1"}.Drives(&L::m_brightness),
            // Lights a layer's volumetric smoke from polygons' area lights; the
            // renderer gives vertices' point lights no air to light.
            MeshLightRow{kAttributes, "Scattering Intensity", "0"}.Drives(&L::m_scatteringIntensity),
            MeshLightRow{kAttributes, "Falloff Mode", "0"}.Copies(&L::m_falloffMode).NumberedChoices(kFalloffModes),
            MeshLightRow{kAttributes, "Inner Attenuation Distance", "2"}.Drives(&L::m_innerAttenuationDistance),
            MeshLightRow{kAttributes, "Attenuation Distance", "10"}.Drives(&L::m_attenuationDistance),
            MeshLightRow{kAttributes, "Falloff Power", "1"}.Drives(&L::m_falloffPower),
    };
    static const MeshLightRow kAreaRows[] = {
            MeshLightRow{kAttributes, "Double Sided", "1"}.Keeps(&T::m_doubleSided).Widget(kCheckBox),
    };
    static const MeshLightRow kSourceRows[] = {
            MeshLightRow{kAttributes, "IES Profile", "0"}.Keeps(&T::m_iesProfile).Accepts(kIESProfileTypes),
            MeshLightRow{kAttributes, "Show Light Cone", "1"}.Copies(&L::m_showLightCone).Widget(kCheckBox),
            MeshLightRow{kAttributes, "Shader", "0"}.Keeps(&T::m_shader).Accepts(kShaderResourceTypes),
    };
    FXBase::AddPropertyRows(*this, kLightRows, m_light, L::kPrime);
    if (area) FXBase::AddPropertyRows(*this, kAreaRows, m_light, L::kPrime);
    FXBase::AddPropertyRows(*this, kSourceRows, m_light, L::kPrime);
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
    if (auto* own = dynamic_cast<Fwd::LightNode*>(&light))
        own->m_iesLookupTexture = FwdIESProfileResource::LookupTextureOf(m_iesProfile);
    if (auto* mesh = dynamic_cast<Fwd::MeshLightNode*>(&light))
        mesh->m_shaderOverride = ShaderResource::GetShaderOf(m_shader);
    if (m_area) light.m_singleSided = m_doubleSided == 0;
}

FwdMeshAreaLight::FwdMeshAreaLight() : FwdMeshLightNodeType("Area Lights From Polygons", m_node, true) {}

FwdMeshPointLight::FwdMeshPointLight() : FwdMeshLightNodeType("Point Lights From Vertices", m_node, false) {}

} // namespace Tessarine::FwdFX
