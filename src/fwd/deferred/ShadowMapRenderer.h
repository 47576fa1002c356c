#pragma once
// Shadow maps of the deferred renderer's shadowed lights, rendered before the
// passes of a frame: the depth (and shadow-normal and opacity) maps of spot
// and area lights, the six-face depth cube of omni lights, and their
// post-processing by the shadows effect: the min/max depth pyramid that lets
// tiles reject whole regions, and exponential variance maps with their blur
// and mip levels; for area lights with deep opacity shadows, the layers of
// partly transparent casters and the transmittance volume made from them.
//
// The casters are the render manager's buffered elements of the shadow
// passes: -6 (depth), -7 (opacity), -17 (all six cube faces at once), -22
// (deep opacity layers).
// Everything is borrowed from the render-target cache; the caller keeps
// what is returned until the light has been evaluated and gives it back.
//
// The matrix helpers are plain functions so that the light evaluation and
// the tests share one formula.

#include "core/math/Matrix44.h"
#include "core/math/Vector3.h"

#include <cstdint>

namespace Tessarine::D3D11 {
class DepthStencil;
class RenderTarget;
class Texture;
class TextureArray;
class VolumeTexture;
} // namespace Tessarine::D3D11

namespace Tessarine::Scenegraph {
struct LightRecord;
}

namespace Tessarine::Fwd {

class BaseGeometry;
class BaseShader;
class RenderContext;
class RenderManager;

namespace ShadowMaps {

// Pass types whose elements cast shadows.
constexpr int32_t kDepthPass = -6;
constexpr int32_t kOpacityPass = -7;
constexpr int32_t kPointShadowPass = -17;
constexpr int32_t kDeepOpacityPass = -22;

// The exponents of the exponential variance maps ("EVSMEXPONENTS").
constexpr float kEvsmExponents[2] = {10.0f, 4.0f};
// The near plane of the omni cube faces; the far plane is 2 x range + 10.
constexpr float kPointShadowNear = 0.002f;
inline float PointShadowFar(float range) { return range * 2.0f + 10.0f; }
// Mip levels of a variance map.
constexpr uint32_t kVarianceMipLevels = 5;
// The shadow map type of area lights with deep opacity shadows, and their
// transmittance volume: slices over the light's depth range, mip levels.
constexpr int32_t kDeepOpacityShadows = 4;
constexpr uint32_t kDeepShadowSlices = 128;
constexpr uint32_t kDeepShadowMipLevels = 4;

// The rotation of cube face 0..5 (+x, -x, +y, -y, +z, -z as seen from the
// light); faces outside 0..5 give the identity.
Core::Matrix44 GetCubeFaceRotation(int32_t face);
// Left-handed perspective of one cube face: 90 degrees, square, near 0.002
// and far 2 x range + 10.
Core::Matrix44 PointShadowProjection(float range);
// The six face matrices (view x projection) of a light at the position.
void PointShadowFaceMatrices(const Core::Vector3& position, const Core::Matrix44& projection,
                             Core::Matrix44 faces[6]);
// The projection moved by up to two texels of an N x N map, differently for
// each sub-frame, so that accumulated sub-frames soften the shadow edge.
Core::Matrix44 JitterShadowProjection(const Core::Matrix44& projection, int32_t subFrame, int32_t size);
// How far inside the light's reach the camera stands, 0..1: 1 on the cone's
// surface line, 0 at the range or beyond. Bias grows as it falls.
float CameraReachFactor(const Core::Vector3& camera, const Core::Vector3& lightPosition,
                        const Core::Vector3& lightDirection, float coneAngle, float range);
// World to shadow-map texture coordinates after view x projection: the
// half-texel-centred scale and bias, with a depth bias from the light's
// shadow bias that is five times larger when the camera is far away.
Core::Matrix44 ShadowTextureScaleBias(int32_t size, float reach, float shadowBias);
// ("LIGHTBACKPROJECTPROPERTIES") turns a stored depth back into the
// distance from the light for a shadow far plane.
void LightBackProjectProperties(float farPlane, float out[4]);

} // namespace ShadowMaps

// The shadow-map steps of one frame, run with the shadows effect (the
// renderer's default or the scene's own). Techniques are looked up by name
// every time; a missing one ends its step.
class ShadowMapRenderer {
public:
    // The results of one light; null where a step made nothing.
    struct Maps {
        D3D11::DepthStencil* m_depth = nullptr;
        D3D11::RenderTarget* m_normal = nullptr;
        D3D11::RenderTarget* m_opacity = nullptr;
        D3D11::TextureArray* m_pointShadow = nullptr;
        D3D11::RenderTarget* m_minMaxDepth = nullptr;
        D3D11::Texture* m_variance = nullptr;
        D3D11::TextureArray* m_variancePoint = nullptr;
        // The variance map's second target, or an area light's deep opacity
        // target (nearest depth, 1 - farthest depth, -, transmittance).
        D3D11::RenderTarget* m_secondTarget = nullptr;
        // An area light's deep opacity layers (four words per map texel,
        // twice the map's size each way) and its transmittance volume.
        D3D11::Texture* m_deepCounters = nullptr;
        D3D11::VolumeTexture* m_deepVolume = nullptr;
        // World to shadow-map texture coordinates (x, y in 0..1, z the
        // biased depth) of the spot or area map.
        Core::Matrix44 m_shadowMatrix;
        // Hands every map back to the render-target cache.
        void Release();
    };

    explicit ShadowMapRenderer(BaseShader* effect = nullptr) : m_effect(effect) {}
    void SetEffect(BaseShader* effect) { m_effect = effect; }
    BaseShader* GetEffect() const { return m_effect; }
    // The renderer's slice geometry, drawn with counts set per draw for the
    // deep opacity volume; without it the slices are drawn directly.
    void SetSliceGeometry(BaseGeometry* geometry) { m_sliceGeometry = geometry; }

    // Sets the context's view and projection to the light's (the projection
    // jittered in sub-frames); answers the light's shadow texture matrix.
    static Core::Matrix44 SetUpLightMatrices(RenderContext* context, const Scenegraph::LightRecord& light,
                                             int32_t size, float shadowBias);

    // The depth map (with shadow normals unless multisampled) from pass -6
    // and the opacity map from pass -7 of a spot light, N x N. The context's
    // view and projection are restored afterwards.
    void RenderSpotShadowMap(RenderContext* context, const Scenegraph::LightRecord& light, int32_t size,
                             bool multisample, float shadowBias, Maps& maps);
    // The six-slice depth cube of an omni light from pass -17, N x N per
    // face; null when nothing casts.
    D3D11::TextureArray* RenderPointShadowMap(RenderContext* context, const Scenegraph::LightRecord& light,
                                              int32_t size);
    // The depth map of an area light from pass -6; with deep opacity
    // shadows and casters in pass -22, the deep opacity target, its layers
    // and their transmittance volume instead.
    void RenderAreaShadowMap(RenderContext* context, const Scenegraph::LightRecord& light, int32_t size,
                             float shadowBias, Maps& maps, bool deepOpacity = false);
    // The transmittance volume (half the counter texture's size each way,
    // 128 slices, four mip levels, R8_UNORM) of an area light's deep
    // opacity layers; null without "GenerateDeepShadowVolumeLevel0".
    D3D11::VolumeTexture* GenerateDeepShadowVolume(RenderContext* context, D3D11::Texture* counters,
                                                   D3D11::RenderTarget* opacity);

    // Reduces the depth map to 1/16 of its size, keeping the nearest and
    // farthest distance of each block; the last level, or null.
    D3D11::RenderTarget* GenerateMinMaxShadowMap(RenderContext* context, D3D11::DepthStencil* depth,
                                                 float farPlane);
    // The filtered, mip-mapped exponential variance map of a depth map; its
    // second target goes into the given slot. Null without the techniques.
    D3D11::Texture* GenerateVarianceShadowMap(D3D11::RenderTarget*& secondTarget, RenderContext* context,
                                              D3D11::DepthStencil* depth, float farPlane);

    // The filtered exponential variance maps of an omni light's six depth
    // slices (distances along each face's axis over the point shadow's far
    // plane), mip-mapped like the spot maps. Null without the techniques.
    D3D11::TextureArray* GenerateVariancePointShadowMap(RenderContext* context, D3D11::TextureArray* cube,
                                                        float range);
    // Draws a spot light's variance map, as the light distance over the far
    // plane, into its slice of the manager's spot-shadow array (for the
    // lights drawn forward); false when there is nothing to copy into.
    bool CopyVarianceShadowMap(D3D11::Texture* variance, RenderManager* manager, int32_t slice);

private:
    bool HasTechnique(const char* name) const;
    // Draws the current technique over `slices` slices of the bound volume
    // level (three vertices, one triangle a slice).
    void DrawSlices(RenderContext* context, const char* technique, uint32_t slices);

    BaseShader* m_effect = nullptr;
    BaseGeometry* m_sliceGeometry = nullptr;
};

} // namespace Tessarine::Fwd
