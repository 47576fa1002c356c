/*
 * Holds the property rows of the two mesh light types and the step that finishes a light once its
 * rows are applied. The rows are defined once and copied into both tables, so a changed default
 * reaches both types. LightSourceTypeOf::ApplyProperties runs the base step, names the light and
 * then calls ApplyOwn, which ends in ApplyMeshLightValues. Rows that keep a value store it in
 * MeshLightValues for that step; the others name fields of the scene graph's light directly.
 */
#include "fwdfx/lights/FwdMeshLightNodes.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/lights/LightPropertyNames.h"
#include "fwdfx/resources/FwdIESProfileResource.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"

namespace Tessarine::FwdFX {

namespace {

using ML = Scenegraph::LightNode;
using MeshLightRow = FXBase::PropertyRow<ML, MeshLightValues>;
using LightNames::kAttributes;

// The default has four numbers, but kColourChannels lists only the red, green and blue envelopes,
// so the fourth drives none of them.
constexpr MeshLightRow kMeshColour = MeshLightRow{kAttributes, "Colour", "1,1,1,1"}
                                             .Drives(LightNames::kColourChannels)
                                             .Widget(FXBase::PropertyRequest::WIDGET_COLOUR);
constexpr MeshLightRow kMeshBrightness = MeshLightRow{kAttributes, "Brightness", "1"}.Drives(&ML::m_brightness);
// Lights a layer's volumetric smoke from polygons' area lights; the
// renderer gives vertices' point lights no air to light.
constexpr MeshLightRow kMeshScattering =
        MeshLightRow{kAttributes, "Scattering Intensity", "0"}.Drives(&ML::m_scatteringIntensity);
constexpr MeshLightRow kMeshFalloff =
        MeshLightRow{kAttributes, "Falloff Mode", "0"}.Copies(&ML::m_falloffMode).NumberedChoices(LightNames::kFalloffModes);
constexpr MeshLightRow kMeshInnerDistance =
        MeshLightRow{kAttributes, "Inner Attenuation Distance", "2"}.Drives(&ML::m_innerAttenuationDistance);
constexpr MeshLightRow kMeshDistance =
        MeshLightRow{kAttributes, "Attenuation Distance", "10"}.Drives(&ML::m_attenuationDistance);
constexpr MeshLightRow kMeshFalloffPower = MeshLightRow{kAttributes, "Falloff Power", "1"}.Drives(&ML::m_falloffPower);
constexpr MeshLightRow kMeshIESProfile = MeshLightRow{kAttributes, "IES Profile", "0"}
                                                 .Keeps(&MeshLightValues::m_iesProfile)
                                                 .Accepts(LightNames::kIESProfileTypes);
constexpr MeshLightRow kMeshShowCone =
        MeshLightRow{kAttributes, "Show Light Cone", "1"}.Copies(&ML::m_showLightCone).Widget(LightNames::kCheckBox);
constexpr MeshLightRow kMeshShader =
        MeshLightRow{kAttributes, "Shader", "0"}.Keeps(&MeshLightValues::m_shader).Accepts(kShaderResourceTypes);

} // namespace

// Only this table has "Double Sided", because the own step reads that value for area lights alone.
const MeshLightRow FwdMeshAreaLight::kRows[] = {
        kMeshColour,       kMeshBrightness,
        kMeshScattering,   kMeshFalloff,
        kMeshInnerDistance, kMeshDistance,
        kMeshFalloffPower,
        MeshLightRow{kAttributes, "Double Sided", "1"}
                .Keeps(&MeshLightValues::m_doubleSided)
                .Widget(LightNames::kCheckBox),
        kMeshIESProfile,   kMeshShowCone,
        kMeshShader,
};

const MeshLightRow FwdMeshPointLight::kRows[] = {
        kMeshColour,        kMeshBrightness, kMeshScattering, kMeshFalloff,  kMeshInnerDistance,
        kMeshDistance,      kMeshFalloffPower, kMeshIESProfile, kMeshShowCone, kMeshShader,
};

FwdMeshAreaLight::FwdMeshAreaLight() = default;

FwdMeshPointLight::FwdMeshPointLight() = default;

void ApplyMeshLightValues(Scenegraph::LightNode& light, const MeshLightValues& values, bool area)
{
    light.m_lightKind = area ? Fwd::LightNode::kMeshAreaLight : Fwd::LightNode::kMultiSource;
    light.m_lightingModel = 1;
    // The target can be another node's light, so its class is tested before each field that only a
    // derived class has. A light that fails a cast keeps its other settings and goes without that
    // one.
    if (auto* own = dynamic_cast<Fwd::LightNode*>(&light))
        own->m_iesLookupTexture = FwdIESProfileResource::LookupTextureOf(values.m_iesProfile);
    if (auto* mesh = dynamic_cast<Fwd::MeshLightNode*>(&light))
        mesh->m_shaderOverride = ShaderResource::GetShaderOf(values.m_shader);
    // The document's switch is the inverse of the light's: "Double Sided" 1 gives m_singleSided
    // false, 0 gives true. Point lights leave the field as it was.
    if (area) light.m_singleSided = values.m_doubleSided == 0;
}

} // namespace Tessarine::FwdFX
