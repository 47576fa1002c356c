#pragma once
// The passes of a grid fluid on volume textures: semi-Lagrangian and
// MacCormack advection, pressure projection by Jacobi iteration, vorticity
// confinement, density diffusion, velocity damping, an updraft from
// temperature, and the helpers of particle-to-grid fluids (normalising
// splatted velocities, the velocity difference, a position buffer, curl-noise
// displacement of a position buffer, active-block detection, a debug view).
//
// Embedded by value in its owners. Every operation takes the volumes it
// works on from its caller and leaves its result in the caller's slot: the
// slot's old volume goes back to the render-target cache and the slot holds
// a newly borrowed one. Temporaries are borrowed and given back within each
// operation. All operations share one effect, "Fluid3DSolverShader", made by
// the first solver that runs a pass and released with the last. Main thread
// only.

#include "core/math/CurlNoiseVectorTable.h"

#include <cstdint>

namespace Tessarine::D3D11 {
class DrawIndirectArgumentBuffer;
class StructuredBuffer;
class Texture;
class VolumeTexture;
} // namespace Tessarine::D3D11

namespace Tessarine::Fwd {

class BaseGeometry;
class BaseShader;
class RenderContext;

class Fluid3DSolver {
public:
    static constexpr const char* kEffectName = "Fluid3DSolverShader.fx";
    static constexpr int32_t kProjectIterations = 20;
    static constexpr int32_t kDiffuseIterations = 10;

    Fluid3DSolver();
    ~Fluid3DSolver();
    Fluid3DSolver(const Fluid3DSolver&) = delete;
    Fluid3DSolver& operator=(const Fluid3DSolver&) = delete;

    // Returns the obstacle volumes; drops the geometries, the flow-noise
    // texture, the indirect arguments and the effect reference.
    void Release();
    // 0 in the second size means: the same as the first.
    void SetGridSize(uint32_t width, uint32_t height, uint32_t depth, uint32_t width2, uint32_t height2,
                     uint32_t depth2);
    // Returns the obstacle, own velocity and second own volumes and the
    // active-block buffer.
    void ReleaseFrameResources();

    void StepOwnVelocity(RenderContext* context);
    void Project(D3D11::VolumeTexture** velocity, RenderContext* context);
    // Walls on the grid's outer layer; negative iteration counts count as 0.
    void ProjectWithBoundary(D3D11::VolumeTexture** velocity, D3D11::VolumeTexture* density, RenderContext* context,
                             int32_t iterations);
    // A null velocity takes the own velocity.
    void Advect(D3D11::VolumeTexture** target, D3D11::VolumeTexture* velocity, RenderContext* context,
                bool positionBuffer);
    void AdvectMacCormack(D3D11::VolumeTexture** target, D3D11::VolumeTexture* velocity, RenderContext* context,
                          const float fadeRates[4]);
    void AdvectMacCormackSecondGrid(D3D11::VolumeTexture** target, D3D11::VolumeTexture* velocity,
                                    RenderContext* context);
    void DampenVelocities(float rate, D3D11::VolumeTexture** velocity, RenderContext* context);
    void ApplyVorticityConfinement(D3D11::VolumeTexture** velocity, RenderContext* context);
    void DiffuseDensities(float amount, D3D11::VolumeTexture** density, RenderContext* context);
    // A new borrowed volume the caller gives back; null without an effect.
    D3D11::VolumeTexture* NormaliseVelocity(D3D11::VolumeTexture* velocity, RenderContext* context);
    void SubtractPreviousVelocity(RenderContext* context, D3D11::VolumeTexture** velocity,
                                  D3D11::VolumeTexture* previous);
    // Draws the volume's slices as a 16 x 8 atlas into the bound target.
    void Visualise(RenderContext* context, D3D11::VolumeTexture* volume);
    void GeneratePositionBuffer(D3D11::VolumeTexture** target, RenderContext* context);
    // Adds density.y x direction to the velocity, in place.
    void AddUpdraftVelocity(RenderContext* context, const float direction[3], D3D11::VolumeTexture* density,
                            D3D11::VolumeTexture* velocity);
    void RenderCurlNoise(float noiseScale, D3D11::VolumeTexture** target, RenderContext* context, float amount);
    void FindActiveCells(RenderContext* context, D3D11::VolumeTexture* velocity);

    // Members, in declaration order.
    D3D11::VolumeTexture* m_ownVelocity = nullptr;      // borrowed
    D3D11::VolumeTexture* m_secondOwnVolume = nullptr;  // borrowed
    D3D11::VolumeTexture* m_obstacle = nullptr;         // borrowed, set by owners
    D3D11::VolumeTexture* m_obstacleVelocity = nullptr; // borrowed, set by owners
    uint32_t m_width = 0, m_height = 0, m_depth = 0;
    uint32_t m_width2 = 0, m_height2 = 0, m_depth2 = 0;
    float m_diffusion = 0.0f;
    float m_vorticityConfinementScale = 5.0f;
    float m_dampening = 0.1f; // rate per second
    BaseGeometry* m_sliceGeometry = nullptr;
    BaseGeometry* m_blockPointGeometry = nullptr;
    BaseGeometry* m_streamlessSliceGeometry = nullptr;
    BaseGeometry* m_secondSliceGeometry = nullptr;
    D3D11::DrawIndirectArgumentBuffer* m_indirectArguments = nullptr;
    D3D11::StructuredBuffer* m_quadBuffer = nullptr; // borrowed
    D3D11::Texture* m_flowNoiseTexture = nullptr;
    Core::CurlNoiseVectorTable m_curlNoiseVectors;
    BaseShader* m_shaderInUse = nullptr;

    // The class effect with this solver's reference, made on first use.
    BaseShader* GetClassShader();

private:
    // The effect to draw with: m_shaderInUse, or the class effect.
    BaseShader* Effect();
    // The time step and the main grid's size semantics.
    void SetGrid(BaseShader* effect, RenderContext* context, uint32_t width, uint32_t height, uint32_t depth);
    // Draws the selected-or-instanced technique into the volume.
    void DrawCells(BaseShader* effect, RenderContext* context, const char* technique, D3D11::VolumeTexture* target,
                   bool instancedCapable, BaseGeometry* slices = nullptr);
    // Slice geometries follow the depths.
    void FollowDepths(uint32_t depth, uint32_t depth2);
    void AdvectMacCormackOn(D3D11::VolumeTexture** target, D3D11::VolumeTexture* velocity, RenderContext* context,
                            const float factors[4], uint32_t width, uint32_t height, uint32_t depth,
                            BaseGeometry* slices);
    void ProjectOn(D3D11::VolumeTexture** velocity, D3D11::VolumeTexture* density, RenderContext* context,
                   int32_t iterations, bool walls);
    bool UpdateFlowNoise(RenderContext* context);

    BaseShader* m_classShader = nullptr; // this solver's reference on the shared effect
};

} // namespace Tessarine::Fwd
