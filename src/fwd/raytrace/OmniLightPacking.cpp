/*
 * Turns scene light records into the light structure the ray tracing shaders read, with positions
 * and directions in the octree's grid space. FillOmniLightConstantBuffer locks and zeroes a
 * constant buffer, then FillDeferredLightBuffer filters the records by kind and hands the accepted
 * ones to PackDeferredLight. Nothing is kept between calls.
 */
#include "fwd/raytrace/OmniLightPacking.h"

#include "core/math/Matrix44.h"
#include "d3d11/ConstantBuffer.h"
#include "fwd/shaders/common/DeferredLightingStructures.h"
#include "scenegraph/lights/LightRecord.h"

#include <cmath>
#include <cstring>

namespace Tessarine::Fwd {

namespace {

void OmniPackCopy(const Core::Matrix44& m, ShaderShared::float4x4& o, bool transpose)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) (transpose ? o.m[c][r] : o.m[r][c]) = m.m[r][c];
}

} // namespace

void PackDeferredLight(ShaderShared::DeferredLight& out, const Scenegraph::LightRecord& l,
                       const Core::Matrix44& g)
{
    // The world matrix keeps its layout here, while the other three are copied transposed.
    OmniPackCopy(l.transform, out.m_worldTransform, false);
    OmniPackCopy(l.extraMatrix, out.m_shadowTransform, true);
    Core::Matrix44 flip;
    flip.SetRotationY(3.14159265358979f);
    // With row vectors the product applies a half turn about y, then the light's transform, then
    // world to grid. Its inverse takes a grid-space point into the turned light's local space.
    OmniPackCopy(Core::MatrixInverse(nullptr, flip * l.transform * g), out.m_viewToLocalTransform, true);
    OmniPackCopy(l.view * l.projection, out.m_viewProjectionTransform, true);
    out.m_colour = {l.colour[0], l.colour[1], l.colour[2], l.colour[3]};
    out.m_shadowColour = {l.colour2[0], l.colour2[1], l.colour2[2], l.colour2[3]};

    const Core::Vector3& p = l.position;
    out.m_position = {p.x * g.m[0][0] + p.y * g.m[1][0] + p.z * g.m[2][0] + g.m[3][0],
                      p.x * g.m[0][1] + p.y * g.m[1][1] + p.z * g.m[2][1] + g.m[3][1],
                      p.x * g.m[0][2] + p.y * g.m[1][2] + p.z * g.m[2][2] + g.m[3][2]};
    const Core::Vector3& d = l.direction;
    // Row 3, the translation, is left out because a direction has no position.
    float dir[3] = {d.x * g.m[0][0] + d.y * g.m[1][0] + d.z * g.m[2][0],
                    d.x * g.m[0][1] + d.y * g.m[1][1] + d.z * g.m[2][1],
                    d.x * g.m[0][2] + d.y * g.m[1][2] + d.z * g.m[2][2]};
    const float length = std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
    // A grid scale of 0.1 shortens a unit direction to 0.1, so it is normalised again. A zero
    // direction stays zero instead of becoming NaN.
    if (length > 0.0f)
        for (float& v : dir) v /= length;
    out.m_direction = {dir[0], dir[1], dir[2]};
    out.m_attenuationInner = l.innerAttenuation;
    out.m_attenuationOuter = l.attenuation;
    const bool omni = l.kind == kRaytraceLightOmni;
    // Cones are full angles in radians: 60 degrees gives cos(30°), about 0.866.
    out.m_coneAngleCosInner = omni ? 0.0f : std::cos(l.innerCone * 0.5f);
    out.m_coneAngleCosOuter = omni ? 0.0f : std::cos(l.cone * 0.5f);
    out.m_shadowAmount = 0.0f;
    out.m_shadowBluriness = 0.0f;
    out.m_lightType = l.kind == kRaytraceLightSpot ? 1u : 0u;
    out.m_tanConeAngle = std::tan(l.cone * 0.5f);
    out.m_scatterAmount = l.scatteringIntensity * l.scatteringIntensity;
}

uint32_t FillDeferredLightBuffer(ShaderShared::DeferredLightBufferStruct& buffer,
                                 const Scenegraph::LightRecord* lights, size_t lightCount,
                                 const Core::Matrix44& worldToGrid, uint32_t kindMask)
{
    uint32_t n = 0;
    // The limit is on packed lights, so skipped records use up no slot.
    for (size_t i = 0; i < lightCount && n < kRaytraceMaxPackedLights; ++i) {
        const int32_t kind = lights[i].kind;
        // The range test comes first because shifting by a negative count or by 32 and more is
        // undefined.
        if (kind < 0 || kind > 31 || !(kindMask & (1u << kind))) continue;
        PackDeferredLight(buffer.DeferredLights[n++], lights[i], worldToGrid);
    }
    buffer.NumDeferredLights = n;
    return n;
}

bool FillOmniLightConstantBuffer(D3D11::ConstantBuffer* buffer, const Scenegraph::LightRecord* lights,
                                 size_t lightCount, const Core::Matrix44& worldToGrid)
{
    auto* data = static_cast<ShaderShared::DeferredLightBufferStruct*>(buffer ? buffer->Lock() : nullptr);
    if (!data) return false;
    // PackDeferredLight leaves some members untouched, so they must be zeroed before packing.
    std::memset(static_cast<void*>(data), 0, sizeof(*data));
    FillDeferredLightBuffer(*data, lights, lightCount, worldToGrid, OmniLightKindMask);
    buffer->Unlock();
    return true;
}

} // namespace Tessarine::Fwd
