/*
 * Declares the properties of four light node types and turns them into settings of the scene's
 * light node. Each type has a table of rows, built from shared rows and from those whose defaults
 * differ; most rows write straight to the light. What a row cannot express is left to ApplyOwn,
 * which limits the shadow map size and fixes the kind of light where the type has no property for
 * it. Requests about a property go first to the type's own rules, then to DescribeLight, and to
 * the base class if neither answers.
 */
#include "fwdfx/lights/FwdLightNodes.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/lights/LightPropertyNames.h"
#include "fwdfx/resources/FwdIESProfileResource.h"
#include "fwdfx/resources/Image.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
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

// The tables and the request rules share these names. The rules compare by text, so a label
// changed in a table alone would lose its range or its enabled rule without an error.
constexpr const char* kShadows = "Shadows";
constexpr const char* kCastsShadows = "Casts Shadows";
constexpr const char* kLightType = "Light Type";
constexpr const char* kLightingModel = "Lighting Model";
constexpr const char* kConeAngle = "Light Cone Angle";
constexpr const char* kInnerConeAngle = "Light Inner Cone Angle";
constexpr const char* kProjectionImage = "Projection Image";
constexpr const char* kProjectionMapAmount = "Projection Map Amount";
constexpr const char* kPenumbraFalloffPower = "Penumbra Falloff Power";
constexpr const char* kFalloffMode = "Falloff Mode";
constexpr const char* kInnerDistance = "Inner Attenuation Distance";
constexpr const char* kDistance = "Attenuation Distance";
constexpr const char* kFalloffPower = "Falloff Power";
constexpr const char* kImageTypes[] = {"D0A4CD06-9DB6-4a28-BF94-810233742698", nullptr};

// The number is the value the property holds, and the position in the list plays no part: "Spot"
// comes first but is 2, which is the default in the "Light" table.
constexpr FXBase::PropertyChoice kLightTypes[] = {
        {2, "Spot"}, {1, "Omni"}, {0, "Directional"}, {3, "Area"}, {4, "Omni-Ambient"}};
constexpr FXBase::PropertyChoice kLightingModels[] = {{0, "Legacy"}, {1, "Physically Based"}};
// The numbers skip 2, so a value must not be used as an index into this table: "Raytraced" is 3
// but sits at index 2.
constexpr FXBase::PropertyChoice kShadowMapTypes[] = {{0, "PCF (Standard)"}, {1, "Variance (Soft)"}, {3, "Raytraced"}};
constexpr FXBase::PropertyChoice kPenumbraModes[] = {{0, "Constant"}, {1, "Varying"}};

// Properties of "Light" shown only for some light types.
const char* const kSpotOnly[] = {kConeAngle, kInnerConeAngle, kProjectionImage, kProjectionMapAmount,
                                 kPenumbraFalloffPower};
// A directional light has no position to measure a distance from, so the distance and falloff
// settings do not apply to it.
const char* const kNotDirectional[] = {kFalloffMode, kInnerDistance, kDistance, kFalloffPower};

// The array length is deduced, so names can be added to a list without changing a count. Each
// comparison is by text, not by pointer.
template <size_t N>
bool Contains(const char* const (&names)[N], const std::string& name)
{
    return std::any_of(names, names + N, [&](const char* n) { return name == n; });
}

// The rows the four types share; those whose defaults differ by type are
// written in each type's table.
using L = Scenegraph::LightNode;
using LightRow = FXBase::PropertyRow<L, LightValues>;
constexpr LightRow kLightColour = LightRow{LightNames::kAttributes, "Colour", "1,1,1,1"}
                                     .Drives(LightNames::kColourChannels)
                                     .Widget(Request::WIDGET_COLOUR);
// The two cone rows are shared by "Light" and "Area Light"; DescribeLight gives both angles a
// range of 0 to 180.
constexpr LightRow kCone = LightRow{LightNames::kAttributes, kConeAngle, "80"}.Drives(&L::m_coneAngle);
constexpr LightRow kInnerCone = LightRow{LightNames::kAttributes, kInnerConeAngle, "20"}.Drives(&L::m_coneInnerAngle);
constexpr LightRow kScattering =
        LightRow{LightNames::kAttributes, "Scattering Intensity", "0"}.Drives(&L::m_scatteringIntensity);
constexpr LightRow kFalloff = LightRow{LightNames::kAttributes, kFalloffMode, "0"}
                                      .Copies(&L::m_falloffMode)
                                      .NumberedChoices(LightNames::kFalloffModes);
constexpr LightRow kPower = LightRow{LightNames::kAttributes, kFalloffPower, "1"}.Drives(&L::m_falloffPower);
// Besides reaching the light, this value decides through DescribeLight whether the rest of the
// "Shadows" group is enabled.
constexpr LightRow kCasts = LightRow{kShadows, kCastsShadows, "0"}
                                    .Copies(&L::m_castsShadows)
                                    .Widget(LightNames::kCheckBox)
                                    .NumberedChoices(kNoYesChoices);
constexpr LightRow kMapType =
        LightRow{kShadows, "Shadow Map Type", "0"}.Copies(&L::m_shadowMapType).NumberedChoices(kShadowMapTypes);
// Brought into range by the type's apply step.
constexpr LightRow kMapSize = LightRow{kShadows, "Shadow Map Size", "2048"}.Copies(&L::m_shadowMapSize);
constexpr LightRow kSoften = LightRow{kShadows, "Soften Shadows", "0"}
                                     .Copies(&L::m_softenShadows)
                                     .Widget(LightNames::kCheckBox)
                                     .NumberedChoices(kNoYesChoices);
constexpr LightRow kPenumbraMode = LightRow{kShadows, "Penumbra Softness Mode", "0"}
                                           .Copies(&L::m_penumbraSoftnessMode)
                                           .NumberedChoices(kPenumbraModes);
constexpr LightRow kSoftness = LightRow{kShadows, "Shadow Softness", "0"}.Drives(&L::m_shadowSoftness);
constexpr LightRow kBaked =
        LightRow{kShadows, "Apply Baked Shadows", "0"}.Copies(&L::m_applyBakedShadows).Widget(LightNames::kCheckBox);
constexpr LightRow kZBias = LightRow{kShadows, "Z Bias", "0"}.Drives(&L::m_zBias);
constexpr LightRow kShowCone = LightRow{LightNames::kAttributes, "Show Light Cone", "1"}
                                       .Copies(&L::m_showLightCone)
                                       .Widget(LightNames::kCheckBox);

// A null resource or one that is not an Image gives null, so emptying the property also clears the
// light's texture.
D3D11::Texture* TextureOf(FXBase::Resource* resource)
{
    const auto* image = dynamic_cast<const Image*>(resource);
    return image ? image->GetDeviceTexture() : nullptr;
}

} // namespace

// ---- shared

int32_t FwdLightNodeType::ClampShadowMapSize(int32_t size)
{
    // Both limits are allowed values; a size outside them moves to the nearer one.
    return std::clamp(size, Scenegraph::LightNode::kMinShadowMapSize, Scenegraph::LightNode::kMaxShadowMapSize);
}

void FwdLightNodeType::SetDocumentVersion(int32_t version)
{
    FwdBaseNode::SetDocumentVersion(version);
    // The row's default is 1, "Physically Based", so a document of version 0 is set to 0,
    // "Legacy", here. From version 1 on the property is left alone. Light types without a
    // "Lighting Model" row find no property and are unaffected.
    if (version >= 1) return;
    if (FXBase::Property* model = FindProperty(LightNames::kAttributes, kLightingModel)) model->FromText("0");
}

// Expects the row to have copied the size into the light already, since it limits that field in
// place. A second run changes nothing further.
void FwdLightNodeType::ApplyShadowMapSize(Scenegraph::LightNode& light, uint8_t parallelProjection)
{
    light.m_parallelProjection = parallelProjection;
    light.m_shadowMapSize = ClampShadowMapSize(light.m_shadowMapSize);
}

float FwdLightNodeType::PropertyValue(const char* group, const char* name)
{
    // Read from the property: its bound field is only refreshed when the
    // properties are evaluated.
    const auto* number = dynamic_cast<const FXBase::PropertyNumber*>(FindProperty(group, name));
    // A missing property, or one that is not a number, reads as 0, which the callers take as off
    // or as light type 0.
    return number ? number->GetChannelValue(0) : 0.0f;
}

// Answers the requests that the light types have in common. True means the request has been filled
// in; false leaves it untouched for the caller to pass to its base class. The shadow rule is off
// for a type without shadow properties.
bool FwdLightNodeType::DescribeLight(FXBase::PropertyRequest& request, bool shadowRule)
{
    const FXBase::Property* property = request.m_property;
    if (!property) return false;
    const std::string& name = property->GetName();
    switch (request.m_code) {
    case Request::REQUEST_RANGE:
        if (name != kConeAngle && name != kInnerConeAngle) return false;
        request.m_rangeMin = 0.0f;
        request.m_rangeMax = 180.0f;
        return true;
    case Request::REQUEST_ENABLED: {
        const FXBase::PropertyGroup* group = property->GetParentGroup();
        // "Casts Shadows" is left out of its own rule: once switched off it would otherwise be
        // disabled and could not be switched on again.
        if (!shadowRule || !group || group->GetName() != kShadows || name == kCastsShadows) return false;
        // With "Casts Shadows" at 0, "Z Bias" and the others in the group are disabled; any other
        // value enables them.
        request.m_enabled = PropertyValue(kShadows, kCastsShadows) != 0.0f;
        return true;
    }
    default:
        return false;
    }
}

// ---- "Light"

const LightRow FwdLight::kRows[] = {
        LightRow{LightNames::kAttributes, kLightType, "2"}.Copies(&L::m_lightKind).NumberedChoices(kLightTypes),
        LightRow{LightNames::kAttributes, kLightingModel, "1"}
                .Copies(&L::m_lightingModel)
                .NumberedChoices(kLightingModels),
        kLightColour,
        kCone,
        kInnerCone,
        LightRow{LightNames::kAttributes, "Brightness", "2"}.Drives(&L::m_brightness),
        kScattering,
        kFalloff,
        LightRow{LightNames::kAttributes, kInnerDistance, "2"}.Drives(&L::m_innerAttenuationDistance),
        LightRow{LightNames::kAttributes, kDistance, "30"}.Drives(&L::m_attenuationDistance),
        kPower,
        LightRow{LightNames::kAttributes, kPenumbraFalloffPower, "1"}.Drives(&L::m_penumbraFalloffPower),
        LightRow{LightNames::kAttributes, "Disable Cone Attenuation", "0"}
                .Copies(&L::m_disableConeAttenuation)
                .Widget(LightNames::kCheckBox),
        kCasts,
        kMapType,
        kMapSize,
        kSoften,
        kPenumbraMode,
        kSoftness,
        LightRow{kShadows, "Invert Shadows", "0"}.Copies(&L::m_invertShadows).Widget(LightNames::kCheckBox),
        kBaked,
        kZBias,
        LightRow{LightNames::kAttributes, kProjectionImage, "0"}
                .Keeps(&LightValues::m_projectionImage)
                .Accepts(kImageTypes),
        LightRow{LightNames::kAttributes, kProjectionMapAmount, "1"}.Drives(&L::m_projectionMapAmount),
        LightRow{LightNames::kAttributes, "IES Profile", "0"}
                .Keeps(&LightValues::m_iesProfile)
                .Accepts(LightNames::kIESProfileTypes),
        kShowCone,
};

// Documents that kept the shadow properties under "Attributes" still load.
FwdLight::FwdLight() { AddGroupAlias(kShadows, LightNames::kAttributes); }

void FwdLight::ApplyOwn(Scenegraph::LightNode& light)
{
    // The projection and IES textures are fields of Fwd::LightNode, not of the general light node.
    // A light of another class skips them but still gets its shadow map size limited.
    if (auto* own = dynamic_cast<Fwd::LightNode*>(&light)) {
        own->m_projectionTexture = TextureOf(m_projectionImage);
        own->m_iesLookupTexture = FwdIESProfileResource::LookupTextureOf(m_iesProfile);
    }
    ApplyShadowMapSize(light, 0);
}

bool FwdLight::DescribeProperty(FXBase::PropertyRequest& request)
{
    // The rules by light type come before the shared ones and look at the name alone. A property
    // in neither list falls through to DescribeLight, where the shadow rule may still apply.
    if (request.m_code == Request::REQUEST_ENABLED && request.m_property) {
        const std::string& name = request.m_property->GetName();
        // Read afresh for each request, so the answer follows a new "Light Type" before the
        // properties are evaluated. At 1, "Omni", the cone angles are disabled and the distances
        // enabled; at 0, "Directional", both are disabled.
        const int32_t type = int32_t(PropertyValue(LightNames::kAttributes, kLightType));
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

const LightRow FwdAmbientLight::kRows[] = {
        kLightColour,
        LightRow{LightNames::kAttributes, "Brightness", "1"}.Drives(&L::m_brightness),
        kScattering,
        kFalloff,
        LightRow{LightNames::kAttributes, kInnerDistance, "70"}.Drives(&L::m_innerAttenuationDistance),
        LightRow{LightNames::kAttributes, kDistance, "100"}.Drives(&L::m_attenuationDistance),
        kPower,
        kShowCone,
};

// No group alias is needed, as this type's table has no rows under "Shadows".
FwdAmbientLight::FwdAmbientLight() = default;

bool FwdAmbientLight::DescribeProperty(FXBase::PropertyRequest& request)
{
    // The shadow rule is switched off, and the table has no cone angles either, so requests for
    // this type's properties end up with the base class.
    return DescribeLight(request, false) || FwdBaseNode::DescribeProperty(request);
}

// ---- "Area Light"

const LightRow FwdAreaLight::kRows[] = {
        kLightColour,
        kCone,
        kInnerCone,
        LightRow{LightNames::kAttributes, "Brightness", "2"}.Drives(&L::m_brightness),
        kScattering,
        kFalloff,
        LightRow{LightNames::kAttributes, kInnerDistance, "2"}.Drives(&L::m_innerAttenuationDistance),
        LightRow{LightNames::kAttributes, kDistance, "10"}.Drives(&L::m_attenuationDistance),
        kPower,
        LightRow{LightNames::kAttributes, "Double Sided", "1"}
                .Keeps(&LightValues::m_doubleSided)
                .Widget(LightNames::kCheckBox),
        LightRow{LightNames::kAttributes, "Visible Surface", "0"}
                .Copies(&L::m_visibleSurface)
                .Widget(LightNames::kCheckBox),
        kCasts,
        kMapType,
        kMapSize,
        kSoften,
        kPenumbraMode,
        kSoftness,
        kBaked,
        kZBias,
        kShowCone,
};

FwdAreaLight::FwdAreaLight() { AddGroupAlias(kShadows, LightNames::kAttributes); }

// The table has no rows for the light's kind or lighting model, so both are set here each time,
// the model to 1, "Physically Based".
void FwdAreaLight::ApplyOwn(Scenegraph::LightNode& light)
{
    ApplyShadowMapSize(light, 0);
    light.m_lightKind = Scenegraph::kLightArea;
    light.m_lightingModel = 1;
    // The property has the opposite sense of the light's field, so it is kept and inverted here
    // instead of being copied by its row: "Double Sided" at 1 gives false, and 0 gives true.
    light.m_singleSided = m_doubleSided == 0;
}

bool FwdAreaLight::DescribeProperty(FXBase::PropertyRequest& request)
{
    return DescribeLight(request, true) || FwdBaseNode::DescribeProperty(request);
}

// ---- "Directional Light"

const LightRow FwdDirectionalLight::kRows[] = {
        kLightColour,   LightRow{LightNames::kAttributes, "Brightness", "1"}.Drives(&L::m_brightness),
        kCasts,    kMapSize,
        kSoftness, kBaked,
        kZBias,    kShowCone,
};

FwdDirectionalLight::FwdDirectionalLight() { AddGroupAlias(kShadows, LightNames::kAttributes); }

void FwdDirectionalLight::ApplyOwn(Scenegraph::LightNode& light)
{
    // The 1 asks for a parallel projection, as the rays of a directional light do not spread from
    // a point; the other types in these sources pass 0.
    ApplyShadowMapSize(light, 1);
    // As with the area light, kind and model are fixed here because the table offers no choice of
    // them.
    light.m_lightKind = Scenegraph::kLightDirectional;
    light.m_lightingModel = 1;
}

bool FwdDirectionalLight::DescribeProperty(FXBase::PropertyRequest& request)
{
    // With no cone angles in the table, the shadow rule is the part that matters: map size,
    // softness, baked shadows and bias stay disabled until "Casts Shadows" is on.
    return DescribeLight(request, true) || FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
