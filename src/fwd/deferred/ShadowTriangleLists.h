#pragma once
// Triangle lists for ray-traced spot shadows: the triangles of the scene's
// ray-tracing structure rasterised from the light into a 512 x 512 grid of
// per-texel lists, so that a pixel's shadow ray is tested only against the
// triangles of its texel. The lists live from the light's shadow step to
// the end of its shadow evaluation.

#include "core/math/Matrix44.h"
#include "core/system/Ref.h"

#include <cstdint>

namespace Tessarine::D3D11 {
class StructuredBuffer;
class Texture;
} // namespace Tessarine::D3D11

namespace Tessarine::Fwd {

class BaseGeometry;
class BaseShader;
class RenderContext;
class RenderManager;

// What an enabled ray-tracing node hands to the renderer each frame.
class RayTracingStructure {
public:
    virtual ~RayTracingStructure() = default;
    // Its own buffers and constants into the effect.
    virtual void Bind(BaseShader* effect) = 0;
    // Its triangles (world space, POSITION stream).
    virtual BaseGeometry* GetTriangleGeometry() = 0;
};

class RaytracedShadowsShader {
public:
    static constexpr uint32_t kResolution = 512;
    static constexpr uint32_t kMaxNodes = 0x80000;

    RaytracedShadowsShader();
    ~RaytracedShadowsShader();
    RaytracedShadowsShader(const RaytracedShadowsShader&) = delete;
    RaytracedShadowsShader& operator=(const RaytracedShadowsShader&) = delete;

    // Gives the previous light's lists back, then builds this light's from
    // its view and projection; the context's camera is put back.
    void RenderTriangleLists(RenderContext* context, RenderManager* manager, RayTracingStructure* structure,
                             const Core::Matrix44& view, const Core::Matrix44& projection);
    // The structure's variables, the material records and the lists into
    // an effect that reads them.
    void BindTriangleLists(BaseShader* effect, RenderManager* manager, RayTracingStructure* structure) const;
    void ReleaseTriangleLists();

    // Null effect: the built-in one.
    void SetEffect(BaseShader* effect) { m_currentEffect = effect; }
    D3D11::Texture* GetHeads() const { return m_heads; }
    D3D11::StructuredBuffer* GetNodes() const { return m_nodes; }

private:
    D3D11::Texture* m_heads = nullptr;
    D3D11::StructuredBuffer* m_nodes = nullptr;
    BaseShader* m_currentEffect = nullptr;
    Core::Ref<BaseShader> m_effect;
    bool m_effectFailed = false;
};

} // namespace Tessarine::Fwd
