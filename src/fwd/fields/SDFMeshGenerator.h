#pragma once
// Signed (or unsigned) distance volumes of one object instance, built on
// the GPU from its triangles with the effect "SDFMeshShader": the
// triangles are rasterised into a volume of nearest-triangle candidates, a
// pyramid of coarser candidate volumes spreads them outwards, the walk back
// to full size picks each voxel's nearest candidate, and the last pass
// writes the exact distance to it (negative inside, by the interpolated
// vertex normal), with the UV and colour at the closest point when asked.
// Two sweeps along depth then drop negative runs that never met a surface.
//
// The volume's space is the cube [-1, 1]^3; voxel (x, y, z) of a
// W x H x D volume stands for its point (2x/W - 1, 2y/H - 1, 2z/D - 1)
// (the voxel's lower corner) and distances are in that space's units.
//
// Users hold one generator each; the effect is shared by all of them.

#include "core/math/Matrix44.h"
#include "core/system/Ref.h"

#include <cstdint>

namespace Tessarine::D3D11 {
class VolumeTexture;
}

namespace Tessarine::Fwd {

class BaseGeometry;
class BaseShader;
class RenderContext;
struct ObjectInstanceData;

// What one build hands back; the caller owns the volumes and gives them
// back with Release.
struct SDFMeshVolumes {
    D3D11::VolumeTexture* m_distanceVolume = nullptr; // R32_FLOAT
    D3D11::VolumeTexture* m_colourVolume = nullptr;   // R8G8B8A8_UNORM or null
    D3D11::VolumeTexture* m_uvVolume = nullptr;       // R16G16_FLOAT or null
    // The volume's space [-1, 1]^3 to world space.
    Core::Matrix44 m_sdfToWorld;

    SDFMeshVolumes() { m_sdfToWorld.SetIdentity(); }
    // Returns each held volume to the render-target cache and forgets it.
    void Release();
};

class SDFMeshGenerator {
public:
    // Distance of a voxel that no triangle reached.
    static constexpr float kNoSurfaceDistance = 1000.0f;

    SDFMeshGenerator();
    ~SDFMeshGenerator();
    SDFMeshGenerator(const SDFMeshGenerator&) = delete;
    SDFMeshGenerator& operator=(const SDFMeshGenerator&) = delete;

    // Builds the volumes of `instance` into `out` (which must start empty).
    // With `volumeToWorld` null the volume is a cube around the instance's
    // bounds: 1.05 x the largest half extent + 0.1, centred on them.
    // False, with `out` untouched and nothing drawn, when the effect is
    // missing, the instance has no positions, indices or triangles, its
    // bounds are empty or a size is below 1.
    bool GenerateObjectDistanceField(SDFMeshVolumes& out, const ObjectInstanceData& instance, RenderContext* context,
                                     int32_t width, int32_t height, int32_t depth, bool signedDistances,
                                     const Core::Matrix44* volumeToWorld, bool wantColour, bool wantUVs);

    // The cube placed around bounds (min x, y, z, max x, y, z) in object
    // space, then by the instance's world transform.
    static Core::Matrix44 FitVolumeToBounds(const float bounds[6], const Core::Matrix44& world);
    // Sizes of the candidate pyramid's levels below full size, finest
    // first: each halves the one above while all three sides exceed 4.
    static int32_t PyramidLevelSizes(int32_t width, int32_t height, int32_t depth, int32_t sizes[][3],
                                     int32_t capacity);

    // A document's own effect to build with instead of the shared one
    // (null: the shared one). The document's resource owns it.
    void SetDocumentEffect(BaseShader* effect) { m_documentEffect = effect; }

private:
    Core::Ref<BaseGeometry> m_geometry;
    BaseShader* m_effect = nullptr; // one reference on the shared effect
    BaseShader* m_documentEffect = nullptr;
};

} // namespace Tessarine::Fwd
