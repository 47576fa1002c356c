#pragma once
// Packing of the scene's lights into the ray tracers' "DeferredLightBuffer":
// light positions and directions are taken into the octree's grid space so
// the tracing effects can light grid-space hit points directly.

#include <cstddef>
#include <cstdint>

namespace Tessarine::Core {
struct Matrix44;
}
namespace Tessarine::Scenegraph {
struct LightRecord;
}
namespace Tessarine::D3D11 {
class ConstantBuffer;
}
namespace Tessarine::Fwd::ShaderShared {
struct DeferredLight;
struct DeferredLightBufferStruct;
}

namespace Tessarine::Fwd {

// Light-record kinds the packers look at.
constexpr int32_t kRaytraceLightOmni = 1;
constexpr int32_t kRaytraceLightSpot = 2;
constexpr int32_t kRaytraceLightArea = 3;
// Records a light buffer holds.
constexpr uint32_t kRaytraceMaxPackedLights = 128;

// One record. worldToGrid is the octree's world-to-grid matrix (row vectors).
// The view and ambient members and everything from m_flags on stay as they
// are in out.
void PackDeferredLight(ShaderShared::DeferredLight& out, const Scenegraph::LightRecord& light,
                       const Core::Matrix44& worldToGrid);

// Packs, in list order, at most 128 lights whose kind is one of the kinds in
// kindMask (bit k for kind k), writes NumDeferredLights and returns it.
// The lightmap baker and the CSG and transparency raytracers pack omni lights
// only (OmniLightKindMask); the path tracer packs omni, spot and area lights.
uint32_t FillDeferredLightBuffer(ShaderShared::DeferredLightBufferStruct& buffer,
                                 const Scenegraph::LightRecord* lights, size_t lightCount,
                                 const Core::Matrix44& worldToGrid, uint32_t kindMask);

constexpr uint32_t OmniLightKindMask = 1u << kRaytraceLightOmni;

// The same into a constant buffer of the light-buffer layout (the rest of
// it zeroed); false when the buffer cannot be written.
bool FillOmniLightConstantBuffer(D3D11::ConstantBuffer* buffer, const Scenegraph::LightRecord* lights,
                                 size_t lightCount, const Core::Matrix44& worldToGrid);
constexpr uint32_t PathTracerLightKindMask =
    (1u << kRaytraceLightOmni) | (1u << kRaytraceLightSpot) | (1u << kRaytraceLightArea);

} // namespace Tessarine::Fwd
