#pragma once
// A stable-fluids style solver on a 2D grid of render targets: sources are
// added, the velocity is made divergence-free by a pressure projection,
// vorticity confinement adds a swirl, the density diffuses, and velocity
// and density are carried along the velocity by semi-Lagrangian advection.
// Each operation is one or more full-screen draws of a technique of the
// shared effect "Fluid2DSolver"; an operation on a slot draws into a new
// target of the same size and format lent by the render-target cache, gives
// the old one back and puts the new one in the slot, so a target taken
// before an operation is stale after it. Render thread only.

#include <cstdint>

namespace Tessarine::D3D11 {
class RenderTarget;
class Texture;
} // namespace Tessarine::D3D11

namespace Tessarine::Fwd {

class BaseGeometry;
class BaseShader;
class RenderContext;

class Fluid2DSolver {
public:
    static constexpr const char* kEffectName = "Fluid2DSolver.fx";
    static constexpr int32_t kProjectIterations = 16;
    static constexpr int32_t kDiffuseIterations = 10;

    Fluid2DSolver();
    ~Fluid2DSolver();
    Fluid2DSolver(const Fluid2DSolver&) = delete;
    Fluid2DSolver& operator=(const Fluid2DSolver&) = delete;

    // Lends the velocity (32-bit float RGBA) and density (16-bit float RGBA)
    // targets at width x height, both cleared to 0.
    void CreateTargets();
    void ReleaseTargets();
    void Release();
    void AddVelocities(RenderContext* context, D3D11::Texture* source);
    void AddDensities(RenderContext* context, D3D11::Texture* source);
    void GenerateBoundary(RenderContext* context);
    void Project(D3D11::RenderTarget** velocity, RenderContext* context);
    void DampenVelocities(float rate, D3D11::RenderTarget** velocity, RenderContext* context);
    void Advect(D3D11::RenderTarget** target, D3D11::RenderTarget* velocity, RenderContext* context, bool wrapped);
    void ApplyVorticity(D3D11::RenderTarget** velocity, RenderContext* context);
    void DiffuseDensities(float rate, D3D11::RenderTarget** density, RenderContext* context);
    void NormaliseTarget(D3D11::RenderTarget** target, RenderContext* context);
    // Draws |target| x 10 into the current render target.
    void VisualiseTarget(RenderContext* context, D3D11::RenderTarget* target);

    // The built-in effect with this solver's reference, made on first use.
    BaseShader* GetClassShader();

    // Members, in declaration order.
    D3D11::RenderTarget* m_velocity = nullptr;
    D3D11::RenderTarget* m_density = nullptr;
    D3D11::RenderTarget* m_boundary = nullptr;
    D3D11::RenderTarget* m_boundaryVelocity = nullptr;
    uint32_t m_width = 0, m_height = 0;
    float m_densityDiffusionRate = 0.0f;
    float m_vorticityConfinementScale = 5.0f;
    float m_advectionDampingRate = 0.1f;
    BaseGeometry* m_fullScreenGeometry = nullptr;
    BaseShader* m_shaderInUse = nullptr; // an override, else the built-in effect

private:
    BaseShader* Effect();
    void SetGrid(BaseShader* effect, RenderContext* context);
    // Draws the technique into the target; false when nothing was drawn.
    bool DrawInto(BaseShader* effect, RenderContext* context, const char* technique, D3D11::RenderTarget* target);
    // Draws the technique into a new target like the slot's and swaps it in.
    void Replace(BaseShader* effect, RenderContext* context, const char* technique, D3D11::RenderTarget** slot);

    BaseShader* m_classShader = nullptr;
};

} // namespace Tessarine::Fwd
