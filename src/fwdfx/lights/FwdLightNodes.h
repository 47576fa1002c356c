#pragma once
// The light node types: "Light" (a light of any kind), "Ambient Light",
// "Area Light" and "Directional Light". Each embeds one run-time light. On
// activation and after every property change the plain settings (kind,
// lists, switches, shadow map size, projection image) are copied into the
// light, and the animatable properties are bound to the light's envelopes
// of the same meaning, so that keyframes, modifiers and DMX reach it every
// frame. A type applied to another node's light (a run-time node that is a
// light) drives that light instead of its own.
//
// Shadow settings live in the group "Shadows"; documents that stored them
// under "Attributes" still load.

#include "fwd/lights/LightNode.h"
#include "fwdfx/base/FwdBaseNode.h"

#include <cstdint>

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

// What the four types share: the embedded light, the members their
// properties bind, the target choice and the common answers.
class FwdLightNodeType : public FwdBaseNode {
public:
    ~FwdLightNodeType() override;

    const char* GetTypeName() const override { return m_typeName; }
    // Documents older than version 1 had only the legacy lighting model.
    void SetDocumentVersion(int32_t version) override;

    Fwd::LightNode& GetLight() { return m_light; }

    // Values of "Shadow Map Size" are brought into this range.
    static int32_t ClampShadowMapSize(int32_t size);

protected:
    explicit FwdLightNodeType(const char* typeName);

    // The base's apply step, then the light to write: the target when it is
    // a light, else the embedded one, named after this node.
    Scenegraph::LightNode& BeginApply(FXBase::RuntimeNode* target);
    // "Colour", the cone angles (with cone), "Brightness", "Scattering
    // Intensity" and the falloff properties, in that order, with the
    // type's defaults.
    void RegisterColourAndRange(bool cone, const char* brightness, const char* innerDistance, const char* distance);
    // The shadow-map properties of "Shadows" the shadowing types share.
    void RegisterShadowMaps();
    // The plain settings the shadowing types (other than "Directional
    // Light") write alike, with the kind and lighting model given.
    void ApplyShadowMaps(Scenegraph::LightNode& light, int32_t kind, int32_t lightingModel) const;
    // Binds "Colour" channels 0-2 to the light's colour envelopes.
    void BindColour(Scenegraph::LightNode& light);
    // List entries, widgets, ranges and resource types from this type's
    // table, and the shadow group's enable rule; false when not answered.
    bool DescribeLight(FXBase::PropertyRequest& request, bool shadowRule);
    // The property's first channel, 0 when it is missing.
    float PropertyValue(const char* group, const char* name);

    float m_colour[4] = {1, 1, 1, 1};
    float m_coneAngle = 80.0f;
    float m_innerConeAngle = 20.0f;
    float m_brightness = 2.0f;
    float m_scatteringIntensity = 0.0f;
    float m_innerAttenuationDistance = 2.0f;
    float m_attenuationDistance = 30.0f;
    float m_falloffPower = 1.0f;
    float m_penumbraFalloffPower = 1.0f;
    float m_shadowSoftness = 0.0f;
    float m_zBias = 0.0f;
    float m_projectionMapAmount = 1.0f;
    int32_t m_lightType = 2;
    int32_t m_lightingModel = 1;
    int32_t m_falloffMode = 0;
    int32_t m_disableConeAttenuation = 0;
    int32_t m_castsShadows = 0;
    int32_t m_shadowMapType = 0;
    int32_t m_shadowMapSize = 2048;
    int32_t m_softenShadows = 0;
    int32_t m_penumbraSoftnessMode = 0;
    int32_t m_invertShadows = 0;
    int32_t m_applyBakedShadows = 0;
    int32_t m_showLightCone = 1;
    int32_t m_doubleSided = 1;
    int32_t m_visibleSurface = 0;
    FXBase::Resource* m_projectionImage = nullptr;
    FXBase::Resource* m_iesProfile = nullptr;
    Fwd::LightNode m_light;

private:
    const char* m_typeName;
};

// "Light": spot, omni, directional, area or omni-ambient, with shadows, a
// projected image and an IES profile.
class FwdLight : public FwdLightNodeType {
public:
    FwdLight();
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
};

// "Ambient Light": light from all sides, fading with distance from the node.
class FwdAmbientLight : public FwdLightNodeType {
public:
    FwdAmbientLight();
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
};

// "Area Light": a plane emitting light, placed and sized by the transform.
class FwdAreaLight : public FwdLightNodeType {
public:
    FwdAreaLight();
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
};

// "Directional Light": parallel light along the node's Z axis.
class FwdDirectionalLight : public FwdLightNodeType {
public:
    FwdDirectionalLight();
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
};

} // namespace Tessarine::FwdFX
