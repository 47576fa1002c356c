/*
 * Turns a light's animated values and switches into the record that the renderer receives for the
 * frame. Render fills a fresh record and appends it to the context's list, while
 * UpdateLightProjection separately keeps the shadow view and projection on the node. The fill
 * copies those two matrices as they stand and does not refresh them, so UpdateLightProjection has
 * to run first for a moved or changed light. Both paths take their axes from GetLightTransform and
 * apply the same z flip, which keeps the record's transform and its view in agreement.
 */
#include "scenegraph/lights/LightNode.h"

#include "core/math/MatrixFunctions.h"
#include "core/system/LogMessage.h"
#include "scenegraph/BaseRenderManager.h"
#include "scenegraph/lights/LightRecord.h"
#include "scenegraph/RenderContext.h"

#include <initializer_list>
#include <cmath>

namespace Tessarine::Scenegraph {

namespace {

constexpr float kDegreesToRadians = 0.017453292519943295f;
constexpr float kMinAxisLength = 0.0001f;

// The light's shadow range: the far plane of its projections.
float ShadowRange(float attenuation) { return Core::Max(attenuation, 0.1f) * 1.1f + 10.0f; }

// With the flip on the left, the third row is negated, which is the light's own z axis; the
// position row is unchanged.
Core::Matrix44 FlipZ(const Core::Matrix44& m)
{
    Core::Matrix44 flip;
    flip.SetScale(1.0f, 1.0f, -1.0f);
    return flip * m;
}

// Negative channels are raised to 0 first, since a fractional power of a negative number is not a
// number. For example, 0.5 becomes about 0.218.
float ToLinear(float channel) { return float(std::pow(double(Core::Max(channel, 0.0f)), 2.2)); }

} // namespace

namespace {
// Listed for the checks that walk every table.
[[maybe_unused]] const bool g_lightNodeListed = ListParameterTable("LightNode", kLightNodeParameters);
} // namespace

LightNode::LightNode()
    : m_affectedNodes("Affected Nodes"),
      m_textureProjectionNode("Texture Projection Node", 1),
      m_multiSourceController("Multi-Source Controller", 1),
      m_colour("Colour")
{
    NameParameters(*this, kLightNodeParameters);
    m_colour.SetChannelEnvelopes(&m_colourR, &m_colourG, &m_colourB, nullptr);
}

uint32_t LightNode::GetTypeId() const { return kTypeId; }

bool LightNode::IsLight() { return true; }

void LightNode::Render(RenderContext* context, BaseRenderManager*)
{
    m_bakedObjectMask = 0;
    LightRecord record;
    FillLightRecord(context, record);
    context->m_lights.PushBack(record);
}

int32_t LightNode::GetNodeInputs(NodeInputList& out)
{
    out.PushBack(&m_affectedNodes);
    out.PushBack(&m_textureProjectionNode);
    out.PushBack(&m_multiSourceController);
    // The 3 must match the number of inputs pushed above, because the result is the running total
    // with the base's.
    return 3 + Node::GetNodeInputs(out);
}

void LightNode::CopyTo(BaseNode* destination)
{
    Node::CopyTo(destination);
    // The cast is unchecked, so the kind test has to come before it; a destination that is no
    // light gets just the base's copy.
    if (destination && destination->IsKindOf(kPrime))
        static_cast<LightNode*>(destination)->m_lightKind = m_lightKind;
}

void LightNode::GetLightTransform(Core::Matrix44& out, float* scales, float* rangeScale) const
{
    out = m_worldMatrix;
    float lengths[3];
    for (int r = 0; r < 3; ++r) {
        const Core::Vector3 axis(out.m[r][0], out.m[r][1], out.m[r][2]);
        // The floor keeps the division below finite: an axis scaled to zero stays a zero row
        // instead of turning into invalid numbers.
        lengths[r] = Core::Max(axis.Length(), kMinAxisLength);
        for (int c = 0; c < 3; ++c)
            out.m[r][c] /= lengths[r];
    }
    if (scales)
        for (int r = 0; r < 3; ++r)
            scales[r] = lengths[r];
    if (rangeScale)
        *rangeScale = m_lightKind == kLightArea ? 1.0f : Core::Max(lengths[0], Core::Max(lengths[1], lengths[2]));
}

void LightNode::UpdateLightProjection()
{
    const float range = ShadowRange(m_attenuationDistance.GetValue());
    Core::Matrix44 transform;
    float scales[3];
    GetLightTransform(transform, scales, nullptr);

    if (!m_parallelProjection && m_lightKind != kLightArea) {
        const float fov = m_coneAngle.GetValue() * kDegreesToRadians;
        // A cone of 0 or 180 degrees has no perspective projection: the
        // previous one is kept rather than filled with infinities.
        if (fov > 0.0f && fov < 3.14159265f) {
            m_lightProjection.SetPerspectiveFovLH(fov, 1.0f, 0.01f, range);
            m_badConeLogged = 0;
        } else if (!m_badConeLogged) {
            // The flag limits this to one message per run of bad angles; a valid angle clears it,
            // so a later bad one is logged again.
            TESS_LOG(1, "LightNode", "coneAngle > 0 && coneAngle < 180")
                << "light cone angle out of range, projection kept: " << m_coneAngle.GetValue();
            m_badConeLogged = 1;
        }
    } else {
        float width = m_parallelArea[0];
        float height = m_parallelArea[1];
        if (m_lightKind == kLightArea) {
            // An area light is sized by the larger of its x and y scales, with a floor of 2.
            // Scales of 3 and 5 give 10 here and a volume 20 units wide below, as the width and
            // height count as half extents.
            width = height = 2.0f * Core::Max(2.0f, Core::Max(scales[0], scales[1]));
        }
        m_lightProjection.SetOrthographic(2.0f * width, 2.0f * height, 0.01f, range);
    }
    if (m_flipZ)
        transform = FlipZ(transform);
    m_lightView = Core::MatrixInverse(nullptr, transform);
}

void LightNode::FillLightRecord(RenderContext* context, LightRecord& record)
{
    m_frameWord = 0;
    // The clamp is written back to the node, so an out-of-range size stays corrected after this
    // frame.
    if (m_shadowMapSize < kMinShadowMapSize)
        m_shadowMapSize = kMinShadowMapSize;
    if (m_shadowMapSize > kMaxShadowMapSize)
        m_shadowMapSize = kMaxShadowMapSize;

    float scales[3];
    GetLightTransform(record.transform, scales, nullptr);
    if (m_flipZ)
        record.transform = FlipZ(record.transform);

    float intensity = Core::Max(m_brightness.GetValue(), 0.0f);
    float colour[3] = {m_colourR.GetValue() * intensity, m_colourG.GetValue() * intensity,
                       m_colourB.GetValue() * intensity};
    const float cone = m_coneAngle.GetValue() * kDegreesToRadians;
    const float innerCone = m_coneInnerAngle.GetValue() * kDegreesToRadians;
    if (m_lightKind == kLightSpot) {
        // Narrower cones are brightened. At 90 degrees c is about 0.707 and the factor about 2.75;
        // at 180 degrees it is 1. The 0.9 keeps the divisor at 0.1 or more, so the factor cannot
        // pass 10.
        const float c = Core::Clamp(std::cos(cone * 0.5f), 0.0f, 1.0f);
        const float factor = 1.0f / (1.0f - 0.9f * c);
        for (float& channel : colour)
            channel *= factor;
        intensity *= factor;
    }
    const BaseRenderManager* manager = context ? context->m_renderManager : nullptr;
    // The conversion comes after brightness and cone factor, so it acts on their product. The
    // intensity stored in the fourth channel stays unconverted.
    if (manager && manager->m_linearColour)
        for (float& channel : colour)
            channel = ToLinear(channel);

    record.view = m_lightView;
    record.projection = m_lightProjection;
    record.scale = Core::Vector3(scales[0], scales[1], scales[2]);
    for (int c = 0; c < 3; ++c)
        record.colour[c] = colour[c];
    record.colour[3] = intensity;
    const float opaqueBlack[4] = {0, 0, 0, 1};
    for (int c = 0; c < 4; ++c) {
        record.colour2[c] = opaqueBlack[c];
        record.colour3[c] = opaqueBlack[c];
        record.ambientColour[c] = m_lightKind == kLightOmniAmbient ? record.colour[c] : opaqueBlack[c];
    }
    const float attenuation = m_attenuationDistance.GetValue();
    // The inner limits are held inside the outer ones so that a falloff band remains. With a cone
    // of 90 degrees an inner angle of 85 becomes 81, and with an attenuation distance of 100 the
    // inner distance stops at 98.
    record.innerCone = Core::Min(innerCone, 0.9f * cone);
    record.cone = cone;
    record.innerAttenuation = Core::Max(Core::Min(m_innerAttenuationDistance.GetValue(), 0.98f * attenuation), 0.0f);
    record.attenuation = Core::Max(attenuation, 0.1f);
    record.zBias = m_zBias.GetValue();
    record.unitValue = 1.0f;
    record.falloffPower = Core::Max(m_falloffPower.GetValue(), 0.0f);
    record.range = ShadowRange(attenuation);
    record.kind = m_lightKind;
    record.castsShadows = m_castsShadows && m_lightKind != kLightDirectional ? 1 : 0;
    record.shadowMapSize = m_shadowMapSize;
    record.applyBakedShadows = m_applyBakedShadows ? 1 : 0;
    record.filterMode = m_filterMode;
    record.falloffMode = m_falloffMode;
    record.lightingModel = m_lightingModel;
    record.areaShape = m_areaShape;
    record.invertShadows = m_invertShadows ? 1 : 0;
    record.disableConeAttenuation = m_disableConeAttenuation ? 1 : 0;
    record.singleSided = m_singleSided ? 1 : 0;
    record.visibleSurface = m_visibleSurface ? 1 : 0;
    record.shadowSoftness = m_shadowSoftness.GetValue();
    record.scatteringIntensity = m_scatteringIntensity.GetValue();
    record.projectionMapAmount = m_projectionMapAmount.GetValue();
    record.penumbraFalloffPower = Core::Max(m_penumbraFalloffPower.GetValue(), 0.001f);
    record.lightNode = this;
    record.sourceLightNode = this;

    // A linked projector node replaces the light itself as the source of the projection's
    // placement.
    const BaseNode* projector = m_textureProjectionNode.GetNumLinks() > 0 ? m_textureProjectionNode.GetNode(0) : nullptr;
    record.projectionTexture = projector ? projector->m_worldMatrix : m_worldMatrix;
    if (m_lightKind == kLightSpot) {
        Core::Matrix44 toTexture;
        // Maps clip space to texture space with y turned over: (-1, 1) goes to (0, 0) and (1, -1)
        // to (1, 1). Other light kinds keep the plain world matrix.
        toTexture.SetRows(0.5f, 0, 0, 0,
                          0, -0.5f, 0, 0,
                          0, 0, 1, 0,
                          0.5f, 0.5f, 0, 1);
        record.projectionTexture = Core::MatrixInverse(nullptr, record.projectionTexture) * m_lightProjection * toTexture;
    }
}

} // namespace Tessarine::Scenegraph
