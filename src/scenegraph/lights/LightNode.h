#pragma once
// Base of lights: turns the light's envelopes and switches into a light
// record every frame it renders, and keeps the light's shadow view and
// projection.

#include "core/math/Matrix44.h"
#include "scenegraph/ColourEnvelope.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Node.h"
#include "scenegraph/NodeInput.h"
#include "scenegraph/Parameter.h"

#include <cstdint>

namespace Tessarine::Scenegraph {

struct LightRecord;

enum LightKind : int32_t {
    kLightDirectional = 0,
    kLightOmni = 1,
    kLightSpot = 2,
    kLightArea = 3,
    kLightOmniAmbient = 4,
};

enum AreaLightShape : int32_t {
    kAreaSphere = 0,
    kAreaBox = 1,
    kAreaCylinder = 2,
    kAreaPlane = 3,
    kAreaDisc = 4,
};

class LightNode : public WithParameters<LightNode, Node> {
public:
    static constexpr uint32_t kPrime = 29;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(Node::kTypeId, kPrime);
    static constexpr int32_t kMinShadowMapSize = 128;
    static constexpr int32_t kMaxShadowMapSize = 8192;

    LightNode();
    ~LightNode() override = default;

    uint32_t GetTypeId() const override;
    bool IsLight() override;
    // Appends the light's record to the context's light list.
    void Render(RenderContext* context, BaseRenderManager* manager) override;
    int32_t GetNodeInputs(NodeInputList& out) override;
    void CopyTo(BaseNode* destination) override;

    virtual void FillLightRecord(RenderContext* context, LightRecord& record);

    // Shadow projection (perspective for cone lights, orthographic for
    // parallel and area lights) and the shadow view.
    void UpdateLightProjection();
    // The world matrix with its axis scales divided out; the scales (each at
    // least 0.0001) and the range scale (largest, 1 for area lights) too.
    void GetLightTransform(Core::Matrix44& out, float* scales, float* rangeScale) const;

    NodeInput m_affectedNodes;
    NodeInput m_textureProjectionNode;
    NodeInput m_multiSourceController;
    Core::Matrix44 m_lightView;
    Core::Matrix44 m_lightProjection;
    uint8_t m_castsShadows = 0;
    uint8_t m_parallelProjection = 1;
    uint8_t m_softenShadows = 0;
    uint8_t m_flipZ = 0;
    uint8_t m_applyBakedShadows = 0;
    uint8_t m_showLightCone = 1;
    uint8_t m_disableConeAttenuation = 0;
    uint8_t m_invertShadows = 0;
    uint8_t m_singleSided = 0;
    uint8_t m_visibleSurface = 0;
    float m_parallelArea[3] = {100.0f, 100.0f, 100.0f};
    Envelope m_brightness;
    int32_t m_lightKind = kLightSpot;
    int32_t m_shadowMapSize = 2048;
    int32_t m_filterMode = 3;
    int32_t m_shadowMapType = 0;
    int32_t m_lightingModel = 0;
    int32_t m_falloffMode = 0;
    int32_t m_penumbraSoftnessMode = 0;
    const void* m_areaShape = nullptr;
    Envelope m_coneAngle;
    Envelope m_coneInnerAngle;
    Envelope m_zBias;
    Envelope m_innerAttenuationDistance;
    Envelope m_attenuationDistance;
    Envelope m_shadowSoftness;
    Envelope m_scatteringIntensity;
    Envelope m_projectionMapAmount;
    Envelope m_falloffPower;
    Envelope m_penumbraFalloffPower;
    Envelope m_colourR;
    Envelope m_colourG;
    Envelope m_colourB;
    ColourEnvelope m_colour;
    int32_t m_frameWord = 0; // cleared by every record fill
    // Objects whose light a light-baking node froze this frame (bit: object
    // index mod 32); cleared when the light renders its record.
    uint32_t m_bakedObjectMask = 0;

private:
    uint8_t m_badConeLogged = 0;
};

// The light's envelopes after the node's: the brightness, the colour's
// channels and the colour (it reads them), then the rest.
inline constexpr Parameter<LightNode> kLightNodeParameters[] = {
        {&LightNode::m_brightness, "Brightness", "1"},
        {&LightNode::m_colourR, "Colour R", "1"},
        {&LightNode::m_colourG, "Colour G", "1"},
        {&LightNode::m_colourB, "Colour B", "1"},
        ListedBlock<LightNode, &LightNode::m_colour>(),
        {&LightNode::m_zBias, "Light Z Bias", "0.01"},
        {&LightNode::m_innerAttenuationDistance, "Inner Attenuation Distance", "70"},
        {&LightNode::m_attenuationDistance, "Attenuation Distance", "100"},
        {&LightNode::m_coneAngle, "Light Cone Angle", "90"},
        {&LightNode::m_coneInnerAngle, "Light Cone Inner Angle", "20"},
        {&LightNode::m_shadowSoftness, "Shadow Softness"},
        {&LightNode::m_scatteringIntensity, "Scattering Intensity"},
        {&LightNode::m_projectionMapAmount, "Projection Map Amount"},
        {&LightNode::m_falloffPower, "Falloff Power", "1"},
        {&LightNode::m_penumbraFalloffPower, "Penumbra Falloff Power", "1"},
};
constexpr const auto& ParametersOf(const LightNode*) { return kLightNodeParameters; }

} // namespace Tessarine::Scenegraph
