#pragma once
// Ripples on a water surface: a grid of cells (height, vertical velocity,
// decaying peak height, 0) advanced by the wave equation in compute passes
// of the class-shared effect "WaterHeightfieldSolver", with a normal map
// derived from the heights, and a pass that refracts a colour buffer
// through the surface. The state texture and the normal map (32-bit float
// RGBA with unordered access) are borrowed from the render-target cache
// and kept from frame to frame; giving them back flattens the water. Each
// force or step writes a new state texture from the cache and gives the old
// one back. Render thread only.

#include <cstdint>

namespace Tessarine::Core {
struct Matrix44;
}

namespace Tessarine::D3D11 {
class RenderTarget;
class Texture;
} // namespace Tessarine::D3D11

namespace Tessarine::Fwd {

class BaseGeometry;
class BaseShader;
class RenderContext;

class WaterGPUHeightfieldSolver {
public:
    static constexpr const char* kEffectName = "WaterHeightfieldSolver.fx";
    static constexpr uint32_t kMinGridSize = 16;
    static constexpr uint32_t kMaxGridSize = 4096;
    static constexpr uint32_t kGroupSize = 8;
    // Below this context time a step starts from a flat surface.
    static constexpr float kRestartTime = 0.01f;
    // The smallest cell length the wave step uses.
    static constexpr float kMinimumLength = 1e-4f;

    WaterGPUHeightfieldSolver();
    ~WaterGPUHeightfieldSolver();
    WaterGPUHeightfieldSolver(const WaterGPUHeightfieldSolver&) = delete;
    WaterGPUHeightfieldSolver& operator=(const WaterGPUHeightfieldSolver&) = delete;

    // Gives the state texture and the normal map back to the cache.
    void ReleaseTextures();
    // Each side at least 16, rounded up to a multiple of 8, at most 4096;
    // held textures of another size go back to the cache.
    void SetGridSize(uint32_t width, uint32_t height);
    // Raises every interior cell by |f.x| + |f.y| of the force texture
    // sampled there; nothing without a state texture.
    void AddForces(RenderContext* context, D3D11::Texture* force);
    // A cone of `strength` around (x, y) in grid space (-1..1).
    void AddForcePosition(RenderContext* context, float x, float y, float radius, float strength);
    // One time step (two velocity updates). The cell length is taken as at
    // least kMinimumLength.
    void Step(RenderContext* context, float dt, bool updateNormals, D3D11::Texture* collision,
              const Core::Matrix44* collisionTransform);
    // The colour buffer refracted through the surface into a new target of
    // its size and format (one sample); the input goes back to the cache.
    void ApplyDisplacement(RenderContext* context, D3D11::RenderTarget*& colourBuffer, float displacement,
                           float brightness, float blend);

    // The step length the solver uses for dt: clamped to
    // [0, 0.5 length / |speed|] (no upper bound at speed 0; 0 for a NaN
    // speed or time delta).
    float ClampedStep(float dt) const;
    // The cell length the wave step uses: m_length, at least kMinimumLength.
    float EffectiveLength() const;

    // The effect in use: an override, else the class's own.
    BaseShader* Effect();
    void SetShader(BaseShader* effect) { m_shaderOverride = effect; }

    D3D11::Texture* GetStateTexture() const { return m_state; }
    D3D11::Texture* GetNormalMap() const { return m_normalMap; }
    uint32_t GetGridWidth() const { return m_width; }
    uint32_t GetGridHeight() const { return m_height; }

    float m_dampingFactor = 1.0f;
    float m_length = 1.0f;
    float m_speed = 1.0f;
    float m_heightScale = 1.0f;
    float m_aspectRatio = 1.0f;

private:
    D3D11::Texture* BorrowGridTexture() const;
    // Creates and clears the textures that are missing.
    bool EnsureTextures();
    void SetCommon(BaseShader* effect) const;
    // Runs the technique over the grid from the state texture into a new
    // one, which replaces it.
    bool RunIntoNewState(BaseShader* effect, RenderContext* context, const char* technique);
    void Dispatch(BaseShader* effect, RenderContext* context) const;

    D3D11::Texture* m_state = nullptr;
    D3D11::Texture* m_normalMap = nullptr;
    uint32_t m_width = 512, m_height = 512;
    BaseShader* m_classShader = nullptr;   // one reference on the shared effect
    BaseShader* m_shaderOverride = nullptr; // a document's effect, not owned
    BaseGeometry* m_fullScreenGeometry = nullptr;
};

} // namespace Tessarine::Fwd
