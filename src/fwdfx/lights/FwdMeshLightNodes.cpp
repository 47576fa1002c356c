#include "fwdfx/lights/FwdMeshLightNodes.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/lights/LightPropertyNames.h"
#include "fwdfx/resources/FwdIESProfileResource.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

using MeshLightRequest = FXBase::PropertyRequest;

using ML = Scenegraph::LightNode;
using MeshLightRow = FXBase::PropertyRow<ML, FwdMeshLightNodeType>;

} // namespace

FwdMeshLightNodeType::FwdMeshLightNodeType(const char* typeName, Fwd::MeshLightNode& light, bool area)
    : FwdBaseModifier(typeName), m_typeName(typeName), m_light(light), m_area(area)
{
    BindSceneNode(&m_light);
    SetColour(LightNames::kNodeColour);
    using T = FwdMeshLightNodeType;
    static const MeshLightRow kLightRows[] = {
            MeshLightRow{LightNames::kAttributes, "Colour", "1,1,1,1"}
                    .Drives(LightNames::kColourChannels)
                    .Widget(MeshLightRequest::WIDGET_COLOUR),
            MeshLightRow{LightNames::kAttributes, "Brightness", "1"}.Drives(&ML::m_brightness),
            // Lights a layer's volumetric smoke from polygons' area lights; the
            // renderer gives vertices' point lights no air to light.
            MeshLightRow{LightNames::kAttributes, "Scattering Intensity", "0"}.Drives(&ML::m_scatteringIntensity),
            MeshLightRow{LightNames::kAttributes, "Falloff Mode", "0"}
                    .Copies(&ML::m_falloffMode)
                    .NumberedChoices(LightNames::kFalloffModes),
            MeshLightRow{LightNames::kAttributes, "Inner Attenuation Distance", "2"}.Drives(
                    &ML::m_innerAttenuationDistance),
            MeshLightRow{LightNames::kAttributes, "Attenuation Distance", "10"}.Drives(&ML::m_attenuationDistance),
            MeshLightRow{LightNames::kAttributes, "Falloff Power", "1"}.Drives(&ML::m_falloffPower),
    };
    static const MeshLightRow kAreaRows[] = {
            MeshLightRow{LightNames::kAttributes, "Double Sided", "1"}
                    .Keeps(&T::m_doubleSided)
                    .Widget(LightNames::kCheckBox),
    };
    static const MeshLightRow kSourceRows[] = {
            MeshLightRow{LightNames::kAttributes, "IES Profile", "0"}
                    .Keeps(&T::m_iesProfile)
                    .Accepts(LightNames::kIESProfileTypes),
            MeshLightRow{LightNames::kAttributes, "Show Light Cone", "1"}
                    .Copies(&ML::m_showLightCone)
                    .Widget(LightNames::kCheckBox),
            MeshLightRow{LightNames::kAttributes, "Shader", "0"}.Keeps(&T::m_shader).Accepts(kShaderResourceTypes),
    };
    FXBase::AddPropertyRows(*this, kLightRows, m_light, ML::kPrime);
    if (area) FXBase::AddPropertyRows(*this, kAreaRows, m_light, ML::kPrime);
    FXBase::AddPropertyRows(*this, kSourceRows, m_light, ML::kPrime);
    SetName(typeName);
}

FwdMeshLightNodeType::~FwdMeshLightNodeType() { BindSceneNode(nullptr); }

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
