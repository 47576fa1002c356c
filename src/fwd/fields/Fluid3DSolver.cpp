/*
 * Advances a fluid on a 3D grid by drawing shader passes into volume textures borrowed from the
 * render-target cache. SetGridSize comes first, because the passes take their cell counts and
 * slice geometry from it. An operation binds its inputs by semantic, draws through DrawCells into
 * a fresh volume and then swaps that volume into the caller's slot, though a few passes write in
 * place. FindActiveCells is optional: while its block list and indirect arguments exist, passes
 * that allow it draw those blocks instead of full slices. ReleaseFrameResources gives the list
 * back, which returns drawing to full slices.
 */
#include "fwd/fields/Fluid3DSolver.h"

#include "d3d11/DrawIndirectArgumentBuffer.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/fields/FluidPassSupport.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/familybase/PrimitiveGeometry.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace Tessarine::Fwd {

namespace Gpu = Platform::Gpu;
using namespace FluidPass;

namespace {

// One slot for all solvers; TakeShared and ReleaseShared manage it, while m_classShader holds the
// pointer per solver.
BaseShader* g_fluid3DEffect = nullptr;

// One channel is enough for the divergence and the two pressure volumes in ProjectOn.
constexpr Gpu::Format kScalarFormat = Gpu::FORMAT_R16_FLOAT;
constexpr Gpu::Format kVelocityFormat = Gpu::FORMAT_R16G16B16A16_FLOAT;

// A null context counts as a step of 0, for which Fluid3DFactor gives 1, so nothing fades.
float Fluid3DStep(RenderContext* context) { return context ? context->m_deltaTime : 0.0f; }

// Linear decay over one step: rate 0.1 with step 0.5 gives 0.95. The clamp matters for long steps,
// where rate 4 with step 0.5 would give -1 and flip the sign of the values; it gives 0 instead. A
// negative rate gives 1, not growth.
float Fluid3DFactor(float rate, float step) { return std::clamp(1.0f - rate * step, 0.0f, 1.0f); }

// Sets a topology but no counts, so whoever draws the geometry must fill in m_vertexCount and
// m_primitiveCount first.
BaseGeometry* Fluid3DEmptyGeometry(Gpu::PrimitiveTopology topology)
{
    auto* geometry = new BaseGeometry();
    geometry->m_topology = topology;
    return geometry;
}

// The passes read cells of the grid by index: a volume smaller than the
// grid along any axis is refused (the operation leaves its slot alone).
bool Fluid3DCovers(const D3D11::VolumeTexture* volume, uint32_t width, uint32_t height, uint32_t depth)
{
    // Refusing null here lets callers pass an empty slot without a check of their own.
    if (!volume) return false;
    const Gpu::Texture3DDesc& desc = volume->GetDesc();
    return desc.Width >= width && desc.Height >= height && desc.Depth >= depth;
}

// Takes the pointer by reference and nulls it, so dropping the same member twice is harmless.
template <class T>
void Fluid3DDrop(T*& object)
{
    if (object) object->Release();
    object = nullptr;
}

} // namespace

// These two geometries do not depend on the grid's size and can be made at once; the two sliced
// ones wait for SetGridSize.
Fluid3DSolver::Fluid3DSolver()
{
    m_blockPointGeometry = Fluid3DEmptyGeometry(Gpu::PRIMITIVE_TOPOLOGY_POINTLIST);
    m_streamlessSliceGeometry = Fluid3DEmptyGeometry(Gpu::PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    m_curlNoiseVectors.Init(171717, 0.2f);
}

Fluid3DSolver::~Fluid3DSolver() { Release(); }

// Without a render device nothing is created and null is returned, so a later call can try again
// once a device exists.
BaseShader* Fluid3DSolver::GetClassShader()
{
    if (!m_classShader && D3D11::RenderDevice::GetInstance())
        m_classShader =
                TakeShared(g_fluid3DEffect, [] { return BaseShader::CreateFromEmbedded(kEffectName).Detach(); });
    return m_classShader;
}

// m_shaderInUse is public: an effect an owner has put there wins over the class effect. Otherwise
// the class effect is cached on first use. Null means that no pass can run, and the operations
// then return early.
BaseShader* Fluid3DSolver::Effect()
{
    if (!m_shaderInUse) m_shaderInUse = GetClassShader();
    return m_shaderInUse;
}

void Fluid3DSolver::Release()
{
    ReturnVolume(m_obstacle);
    ReturnVolume(m_obstacleVelocity);
    Fluid3DDrop(m_sliceGeometry);
    Fluid3DDrop(m_blockPointGeometry);
    Fluid3DDrop(m_streamlessSliceGeometry);
    Fluid3DDrop(m_secondSliceGeometry);
    Fluid3DDrop(m_flowNoiseTexture);
    Fluid3DDrop(m_indirectArguments);
    // Must come before ReleaseShared, since m_shaderInUse is a plain copy of the pointer and could
    // outlive the effect. An effect set by an owner is left in place.
    if (m_shaderInUse == m_classShader) m_shaderInUse = nullptr;
    ReleaseShared(m_classShader, g_fluid3DEffect);
}

// Compares the new depths with m_depth and m_depth2, so it has to run before those are
// overwritten. A missing geometry is rebuilt even when the depth is unchanged, which restores the
// slices after Release.
void Fluid3DSolver::FollowDepths(uint32_t depth, uint32_t depth2)
{
    if (depth != m_depth || !m_sliceGeometry) {
        Fluid3DDrop(m_sliceGeometry);
        // Depth 0 leaves the geometry null, and DrawCells then draws nothing.
        if (depth) m_sliceGeometry = CreateVolumeSliceGeometry(depth);
    }
    if (depth2 != m_depth2 || !m_secondSliceGeometry) {
        Fluid3DDrop(m_secondSliceGeometry);
        if (depth2) m_secondSliceGeometry = CreateVolumeSliceGeometry(depth2);
    }
    if (!m_streamlessSliceGeometry)
        m_streamlessSliceGeometry = Fluid3DEmptyGeometry(Gpu::PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    // Two triangles per slice: a depth of 32 gives 192 vertices and 64 triangles.
    m_streamlessSliceGeometry->m_vertexCount = 6 * depth;
    m_streamlessSliceGeometry->m_primitiveCount = 2 * depth;
}

void Fluid3DSolver::SetGridSize(uint32_t width, uint32_t height, uint32_t depth, uint32_t width2, uint32_t height2,
                                uint32_t depth2)
{
    // The fallback works per axis: a first size of 64 x 64 x 16 with a second of 0 x 0 x 32 makes
    // the second grid 64 x 64 x 32.
    if (width2 == 0) width2 = width;
    if (height2 == 0) height2 = height;
    if (depth2 == 0) depth2 = depth;
    // Called before the members change, because FollowDepths needs the old depths to notice a
    // difference.
    FollowDepths(depth, depth2);
    m_width = width;
    m_height = height;
    m_depth = depth;
    m_width2 = width2;
    m_height2 = height2;
    m_depth2 = depth2;
}

// Geometries, indirect arguments and the effect stay. The own velocity goes, so the next
// StepOwnVelocity starts again from a fluid at rest.
void Fluid3DSolver::ReleaseFrameResources()
{
    ReturnVolume(m_obstacle);
    ReturnVolume(m_obstacleVelocity);
    ReturnVolume(m_ownVelocity);
    ReturnVolume(m_secondOwnVolume);
    if (m_quadBuffer) {
        if (D3D11::RenderTargetCache* cache = Cache())
            cache->UnlockCacheEntry(cache->GetStructuredBufferList(), m_quadBuffer);
        // Cleared even when there is no cache to unlock it in; a null m_quadBuffer is what sends
        // DrawCells and Visualise back to full slices.
        m_quadBuffer = nullptr;
    }
}

// Sets the semantics that passes share. Since solvers can share one effect and the two grids
// differ in size, operations call this again before drawing rather than rely on earlier values.
void Fluid3DSolver::SetGrid(BaseShader* effect, RenderContext* context, uint32_t width, uint32_t height, uint32_t depth)
{
    SetFloat(effect, "TIMEDELTA", Fluid3DStep(context));
    SetFloat3(effect, "GRIDSIZE", float(width), float(height), float(depth));
    // The lower bound of 1 avoids dividing by zero on a grid whose size was never set; 64 cells
    // give 0.015625.
    SetFloat3(effect, "INVGRIDSIZE", 1.0f / float(std::max(width, 1u)), 1.0f / float(std::max(height, 1u)),
              1.0f / float(std::max(depth, 1u)));
    SetInt3(effect, "GRIDDIMENSIONS", int32_t(width), int32_t(height), int32_t(depth));
}

// The common path of the volume passes. Inputs must already be bound. With slices null the main
// grid's geometry is used, so passes on the second grid have to hand in their own.
void Fluid3DSolver::DrawCells(BaseShader* effect, RenderContext* context, const char* technique,
                              D3D11::VolumeTexture* target, bool instancedCapable, BaseGeometry* slices)
{
    if (!target || !context) return;
    // Three conditions: the caller allows it, FindActiveCells left a block list, and the indirect
    // arguments exist. Callers that need the whole grid written pass false.
    const bool instanced = instancedCapable && m_quadBuffer && m_indirectArguments;
    BaseGeometry* geometry = instanced ? m_blockPointGeometry : (slices ? slices : m_sliceGeometry);
    if (!geometry) return;
    if (instanced) {
        // Number of blocks of 4 x 4 x 4 cells in the main grid: 64 x 64 x 32 gives 16 * 16 * 8 =
        // 2048. The lower bound of 1 covers grids thinner than 4 cells.
        const uint32_t blocks = std::max((m_width / 4) * (m_height / 4) * (m_depth / 4), 1u);
        m_blockPointGeometry->m_vertexCount = blocks;
        m_blockPointGeometry->m_primitiveCount = blocks;
        effect->SetStructuredBuffer("QUADBUFFER", m_quadBuffer);
    }
    // The instanced variant is found by name, so a technique drawn with instancedCapable set needs
    // a twin ending in "Instanced". The temporary string lives until Select returns.
    if (!Select(effect, instanced ? (std::string(technique) + "Instanced").c_str() : technique)) return;
    // Comes after Select, so a missing technique leaves no target pushed. From here on the draw
    // must reach the matching Pop.
    if (!PushVolume(target)) return;
    if (instanced) geometry->DrawInstancedIndirect(context, effect, nullptr, m_indirectArguments);
    else geometry->Render(context, effect);
    Pop();
}

// One step of the solver's own flow: remove the divergence left by the previous step, carry the
// velocity along itself, then add swirl back. The first call has nothing to project and starts
// from zero.
void Fluid3DSolver::StepOwnVelocity(RenderContext* context)
{
    if (!Effect()) return;
    if (m_ownVelocity) {
        Project(&m_ownVelocity, context);
    } else {
        m_ownVelocity = BorrowVolume(m_width, m_height, m_depth, kVelocityFormat);
        if (!m_ownVelocity) return;
        // A volume from the cache may still hold what an earlier user drew into it.
        m_ownVelocity->ClearUnorderedAccessView(0);
    }
    // The velocity is both the moved quantity and the flow. This works because Advect draws into a
    // separate volume and gives the old one back after the draw.
    Advect(&m_ownVelocity, m_ownVelocity, context, false);
    if (m_vorticityConfinementScale != 0.0f) ApplyVorticityConfinement(&m_ownVelocity, context);
}

void Fluid3DSolver::Project(D3D11::VolumeTexture** velocity, RenderContext* context)
{
    ProjectOn(velocity, nullptr, context, kProjectIterations, false);
}

// With 0 iterations the solve is skipped and the divergence itself is handed to the last pass as
// the pressure.
void Fluid3DSolver::ProjectWithBoundary(D3D11::VolumeTexture** velocity, D3D11::VolumeTexture* density,
                                        RenderContext* context, int32_t iterations)
{
    ProjectOn(velocity, density, context, std::max(iterations, 0), true);
}

// Makes the velocity close to divergence-free in three stages: write the divergence, relax a
// pressure from it by repeated passes, then write the corrected velocity. The slot changes only if
// all four volumes could be borrowed.
void Fluid3DSolver::ProjectOn(D3D11::VolumeTexture** velocity, D3D11::VolumeTexture* density, RenderContext* context,
                              int32_t iterations, bool walls)
{
    BaseShader* effect = Effect();
    if (!effect || !velocity || !Fluid3DCovers(*velocity, m_width, m_height, m_depth)) return;
    // Checked before any work, because DrawCells skips a missing technique silently and the slot
    // would then receive a volume nobody had drawn.
    if (!effect->GetTechnique(walls ? "ProjectPass1Boundary" : "ProjectPass1")) return;
    SetGrid(effect, context, m_width, m_height, m_depth);
    SetVolume(effect, "VELOCITYTARGET", *velocity);
    if (walls) SetVolume(effect, "DENSITYTARGET", density);
    // DiffuseDensities writes the same two semantics with other values, so they have to be set
    // again for each projection.
    SetFloat(effect, "DIFFUSEA", 1.0f);
    SetFloat(effect, "DIFFUSEINVC", 0.25f);
    SetVolume(effect, "OBSTACLETEXTURE", m_obstacle);
    SetVolume(effect, "OBSTACLEVELOCITYTEXTURE", m_obstacleVelocity);
    effect->SetStructuredBuffer("QUADBUFFER", m_quadBuffer);

    D3D11::VolumeTexture* divergence = BorrowVolume(m_width, m_height, m_depth, kScalarFormat);
    D3D11::VolumeTexture* first = BorrowVolume(m_width, m_height, m_depth, kScalarFormat);
    D3D11::VolumeTexture* second = BorrowVolume(m_width, m_height, m_depth, kScalarFormat);
    D3D11::VolumeTexture* result = BorrowVolumeLike(*velocity);
    // Block passes leave cells far from moving fluid unwritten: those read 0.
    const bool blocks = m_quadBuffer && m_indirectArguments;
    if (divergence && first && second && result) {
        if (blocks) divergence->ClearUnorderedAccessView(0);
        // The wall variants are drawn over full slices, never as blocks, so the grid's outer layer
        // is reached even where the fluid is still.
        DrawCells(effect, context, walls ? "ProjectPass0Boundary" : "ProjectPass0", divergence, !walls);
        SetVolume(effect, "PROJECT0TARGET", divergence);
        if (blocks && !walls) {
            first->ClearUnorderedAccessView(0);
            second->ClearUnorderedAccessView(0);
        }
        D3D11::VolumeTexture* previous = divergence;
        // Jacobi passes alternate between two volumes so that none is read and written at once: k
        // = 0 reads the divergence and writes first, k = 1 reads first and writes second. After 20
        // passes the answer is in second; previous tracks it for any count.
        for (int32_t k = 0; k < iterations; ++k) {
            D3D11::VolumeTexture* into = (k & 1) ? second : first;
            SetVolume(effect, "PROJECTTARGET", previous);
            DrawCells(effect, context, "DiffuseSolveVelocities", into, true);
            previous = into;
        }
        SetVolume(effect, "PROJECTTARGET", previous);
        if (blocks) result->ClearUnorderedAccessView(0);
        DrawCells(effect, context, walls ? "ProjectPass1Boundary" : "ProjectPass1", result, !walls);
        // Unbinds the inputs before they go back to the cache, as a later pass may get the same
        // volumes as its target.
        SetVolume(effect, "PROJECTTARGET", nullptr);
        SetVolume(effect, "PROJECT0TARGET", nullptr);
        SetVolume(effect, "VELOCITYTARGET", nullptr);
        ReturnVolume(*velocity);
        *velocity = result;
        // The slot owns the volume now; clearing the local keeps the cleanup below from giving it
        // back.
        result = nullptr;
    }
    ReturnVolume(result);
    ReturnVolume(first);
    ReturnVolume(second);
    ReturnVolume(divergence);
}

// Carries target along velocity into a new volume. The flag only picks the technique; binding,
// damping and swap are the same for both.
void Fluid3DSolver::Advect(D3D11::VolumeTexture** target, D3D11::VolumeTexture* velocity, RenderContext* context,
                           bool positionBuffer)
{
    BaseShader* effect = Effect();
    if (!velocity) velocity = m_ownVelocity;
    const char* technique = positionBuffer ? "AdvectPositionBuffer" : "Advect";
    if (!effect || !target || !*target || !Fluid3DCovers(velocity, m_width, m_height, m_depth)
        || !effect->GetTechnique(technique))
        return;
    SetGrid(effect, context, m_width, m_height, m_depth);
    SetVolume(effect, "ADVECTTARGET", *target);
    SetVolume(effect, "VELOCITYTARGET", velocity);
    // With the default rate of 0.1 and a step of 0.02 the factor is 0.998.
    SetFloat(effect, "DAMPENING", Fluid3DFactor(m_dampening, Fluid3DStep(context)));
    D3D11::VolumeTexture* result = BorrowVolumeLike(*target);
    if (!result) return;
    DrawCells(effect, context, technique, result, false);
    SetVolume(effect, "ADVECTTARGET", nullptr);
    SetVolume(effect, "VELOCITYTARGET", nullptr);
    ReturnVolume(*target);
    *target = result;
}

// Takes one fade rate per channel, in units per second, and turns them into factors for this step.
// Null rates give four factors of 1, which means no fading.
void Fluid3DSolver::AdvectMacCormack(D3D11::VolumeTexture** target, D3D11::VolumeTexture* velocity,
                                     RenderContext* context, const float fadeRates[4])
{
    const float step = Fluid3DStep(context);
    float factors[4];
    for (int i = 0; i < 4; ++i) factors[i] = Fluid3DFactor(fadeRates ? fadeRates[i] : 0.0f, step);
    AdvectMacCormackOn(target, velocity, context, factors, m_width, m_height, m_depth, m_sliceGeometry);
}

void Fluid3DSolver::AdvectMacCormackSecondGrid(D3D11::VolumeTexture** target, D3D11::VolumeTexture* velocity,
                                               RenderContext* context)
{
    const float step = Fluid3DStep(context);
    const float damping = Fluid3DFactor(m_dampening, step);
    const float second = Fluid3DFactor(damping, step);
    const float factors[4] = {second, second, second, second};
    if (BaseShader* effect = Effect()) SetFloat(effect, "DAMPENING", damping);
    AdvectMacCormackOn(target, velocity, context, factors, m_width2, m_height2, m_depth2, m_secondSliceGeometry);
}

// MacCormack advection in three draws: a plain step forward, a plain step back from that result,
// and a last pass that can use the gap between the returned and the original values to correct the
// error. Neither the target nor the velocity is altered before all three are done.
void Fluid3DSolver::AdvectMacCormackOn(D3D11::VolumeTexture** target, D3D11::VolumeTexture* velocity,
                                       RenderContext* context, const float factors[4], uint32_t width, uint32_t height,
                                       uint32_t depth, BaseGeometry* slices)
{
    BaseShader* effect = Effect();
    if (!velocity) velocity = m_ownVelocity;
    // The velocity is checked for null but not for size: it may be coarser than the target, as
    // with a second grid finer than the main one.
    if (!effect || !target || !Fluid3DCovers(*target, width, height, depth) || !velocity || !slices) return;
    if (!effect->GetTechnique("AdvectSimple") || !effect->GetTechnique("AdvectMaccormack")) return;
    const float step = Fluid3DStep(context);
    SetGrid(effect, context, width, height, depth);
    SetVolume(effect, "VELOCITYTARGET", velocity);
    SetFloat4(effect, "DAMPENING4", factors);
    const Gpu::Texture3DDesc& flow = velocity->GetDesc();
    // Tells the shader whether flow and target share the same cells. A 64 x 64 x 64 velocity
    // moving a 128 x 128 x 128 target gives 0.
    SetInt(effect, "VELOCITYATCELLS", flow.Width == width && flow.Height == height && flow.Depth == depth);

    D3D11::VolumeTexture* forward = BorrowVolumeLike(*target);
    D3D11::VolumeTexture* reverse = BorrowVolumeLike(*target);
    D3D11::VolumeTexture* result = BorrowVolumeLike(*target);
    if (forward && reverse && result) {
        SetVolume(effect, "ADVECTTARGET", *target);
        SetFloat(effect, "TIMEDELTA", step);
        DrawCells(effect, context, "AdvectSimple", forward, false, slices);
        SetVolume(effect, "ADVECTTARGET", forward);
        // The negative step runs the same technique backwards in time, from the forward result
        // towards the start.
        SetFloat(effect, "TIMEDELTA", -step);
        DrawCells(effect, context, "AdvectSimple", reverse, false, slices);
        SetVolume(effect, "ADVECTTARGET", *target);
        SetVolume(effect, "ADVECTFORWARDTARGET", forward);
        SetVolume(effect, "ADVECTREVERSETARGET", reverse);
        // Back to the positive step for the correcting pass, which needs the real time direction
        // again.
        SetFloat(effect, "TIMEDELTA", step);
        DrawCells(effect, context, "AdvectMaccormack", result, false, slices);
        for (const char* semantic : {"ADVECTTARGET", "ADVECTFORWARDTARGET", "ADVECTREVERSETARGET", "VELOCITYTARGET"})
            SetVolume(effect, semantic, nullptr);
        ReturnVolume(*target);
        *target = result;
        result = nullptr;
    }
    ReturnVolume(result);
    ReturnVolume(forward);
    ReturnVolume(reverse);
}

// Scales by a factor derived from a rate per second: rate 2 with step 0.25 gives 0.5. A rate of 0
// still draws and swaps, with factor 1.
void Fluid3DSolver::DampenVelocities(float rate, D3D11::VolumeTexture** velocity, RenderContext* context)
{
    BaseShader* effect = Effect();
    if (!effect || !velocity || !Fluid3DCovers(*velocity, m_width, m_height, m_depth)
        || !effect->GetTechnique("DampenVelocities"))
        return;
    SetGrid(effect, context, m_width, m_height, m_depth);
    SetVolume(effect, "VELOCITYTARGET", *velocity);
    SetFloat(effect, "DAMPENING", Fluid3DFactor(rate, Fluid3DStep(context)));
    D3D11::VolumeTexture* result = BorrowVolumeLike(*velocity);
    if (!result) return;
    DrawCells(effect, context, "DampenVelocities", result, false);
    SetVolume(effect, "VELOCITYTARGET", nullptr);
    ReturnVolume(*velocity);
    *velocity = result;
}

// Unlike the passes that swap, this one draws its result into the caller's own volume, so the
// slot's pointer stays the same. In block mode, cells outside the drawn blocks keep their
// velocity.
void Fluid3DSolver::ApplyVorticityConfinement(D3D11::VolumeTexture** velocity, RenderContext* context)
{
    BaseShader* effect = Effect();
    if (!effect || !velocity || !Fluid3DCovers(*velocity, m_width, m_height, m_depth)) return;
    SetGrid(effect, context, m_width, m_height, m_depth);
    SetFloat(effect, "VORTICITYCONFINEMENTSCALE", m_vorticityConfinementScale);
    SetVolume(effect, "VELOCITYTARGET", *velocity);
    effect->SetStructuredBuffer("QUADBUFFER", m_quadBuffer);
    D3D11::VolumeTexture* vorticity = BorrowVolumeLike(*velocity);
    if (!vorticity) return;
    DrawCells(effect, context, "ComputeVorticity", vorticity, true);
    // The velocity is the next draw's target, and Direct3D 11 does not allow a resource to be read
    // and rendered to at once. ApplyVorticity therefore works from the vorticity volume.
    SetVolume(effect, "VELOCITYTARGET", nullptr);
    SetVolume(effect, "VORTICITYTARGET", vorticity);
    DrawCells(effect, context, "ApplyVorticity", *velocity, true);
    SetVolume(effect, "VORTICITYTARGET", nullptr);
    ReturnVolume(vorticity);
}

// Implicit diffusion solved by Jacobi passes: the original density stays bound as the fixed
// right-hand side while the estimate improves from pass to pass.
void Fluid3DSolver::DiffuseDensities(float amount, D3D11::VolumeTexture** density, RenderContext* context)
{
    BaseShader* effect = Effect();
    if (!effect || !density || !Fluid3DCovers(*density, m_width, m_height, m_depth)
        || !effect->GetTechnique("DiffuseSolveDensities"))
        return;
    // Strength scales with the cell count: step 0.02, amount 0.5 and 100 x 100 x 10 cells give
    // 0.02 * 0.5 * 100000 * 0.001 = 1.
    const float a = Fluid3DStep(context) * amount * float(m_width) * float(m_height) * float(m_depth) * 0.001f;
    SetGrid(effect, context, m_width, m_height, m_depth);
    SetFloat(effect, "DIFFUSEA", a);
    // The 6 stands for a cell's face neighbours in three dimensions. With a = 1 the divisor is 7
    // and the value about 0.143; for a of 0 or more it cannot divide by zero.
    SetFloat(effect, "DIFFUSEINVC", 1.0f / (1.0f + 6.0f * a));
    D3D11::VolumeTexture* input = *density;
    SetVolume(effect, "DENSITYTARGET", input);
    D3D11::VolumeTexture* previous = input;
    for (int32_t k = 0; k < kDiffuseIterations; ++k) {
        D3D11::VolumeTexture* next = BorrowVolumeLike(input);
        // Running out of volumes ends the solve early but keeps the last finished estimate, which
        // is still a usable result.
        if (!next) break;
        SetVolume(effect, "PROJECTDENSITYTARGET", previous);
        DrawCells(effect, context, "DiffuseSolveDensities", next, false);
        // Intermediate estimates go back at once, so at most two are borrowed at a time. The input
        // is spared, as it is still bound and belongs to the caller's slot.
        if (previous != input) ReturnVolume(previous);
        previous = next;
    }
    SetVolume(effect, "PROJECTDENSITYTARGET", nullptr);
    SetVolume(effect, "DENSITYTARGET", nullptr);
    // Not one pass ran, so the slot keeps its volume; going on would give back the volume it still
    // points to.
    if (previous == input) return;
    ReturnVolume(*density);
    *density = previous;
}

// The input stays with the caller and is not replaced. Null is also returned when the velocity
// does not cover the grid or no volume can be borrowed.
D3D11::VolumeTexture* Fluid3DSolver::NormaliseVelocity(D3D11::VolumeTexture* velocity, RenderContext* context)
{
    BaseShader* effect = Effect();
    if (!effect || !Fluid3DCovers(velocity, m_width, m_height, m_depth)) return nullptr;
    SetGrid(effect, context, m_width, m_height, m_depth);
    SetVolume(effect, "VELOCITYTARGET", velocity);
    D3D11::VolumeTexture* result = BorrowVolumeLike(velocity);
    // Cells the technique leaves unwritten then read as zero rather than as old contents of the
    // cache.
    if (result) result->ClearUnorderedAccessView(0);
    DrawCells(effect, context, "NormaliseTarget", result, false);
    SetVolume(effect, "VELOCITYTARGET", nullptr);
    return result;
}

// Replaces the velocity in the slot with the difference; previous is only read and remains the
// caller's to give back.
void Fluid3DSolver::SubtractPreviousVelocity(RenderContext* context, D3D11::VolumeTexture** velocity,
                                             D3D11::VolumeTexture* previous)
{
    BaseShader* effect = Effect();
    if (!effect || !velocity || !Fluid3DCovers(*velocity, m_width, m_height, m_depth)
        || !Fluid3DCovers(previous, m_width, m_height, m_depth) || !effect->GetTechnique("GetVelocityDifference"))
        return;
    SetGrid(effect, context, m_width, m_height, m_depth);
    SetVolume(effect, "VELOCITYTARGET", *velocity);
    SetVolume(effect, "PREVVELOCITYTARGET", previous);
    D3D11::VolumeTexture* result = BorrowVolumeLike(*velocity);
    if (!result) return;
    DrawCells(effect, context, "GetVelocityDifference", result, false);
    SetVolume(effect, "VELOCITYTARGET", nullptr);
    SetVolume(effect, "PREVVELOCITYTARGET", nullptr);
    ReturnVolume(*velocity);
    *velocity = result;
}

// Pushes no target of its own, so the caller must have bound the one to draw into.
void Fluid3DSolver::Visualise(RenderContext* context, D3D11::VolumeTexture* volume)
{
    BaseShader* effect = Effect();
    if (!effect || !context || !volume || !m_sliceGeometry) return;
    SetGrid(effect, context, m_width, m_height, m_depth);
    SetVolume(effect, "DENSITYTARGET", volume);
    if (m_quadBuffer && m_indirectArguments) {
        if (!Select(effect, "VisualiseTargetInstanced")) return;
        effect->SetStructuredBuffer("QUADBUFFER", m_quadBuffer);
        // Overwriting the counts does not disturb the volume passes, since DrawCells sets them
        // again before its instanced draws.
        m_blockPointGeometry->m_vertexCount = m_blockPointGeometry->m_primitiveCount = 1;
        m_blockPointGeometry->DrawInstancedIndirect(context, effect, nullptr, m_indirectArguments);
    } else if (Select(effect, "VisualiseTarget")) {
        m_sliceGeometry->Render(context, effect);
    }
    SetVolume(effect, "DENSITYTARGET", nullptr);
}

// Writes straight into the caller's volume; it is not bound as an input, so no second volume is
// needed.
void Fluid3DSolver::GeneratePositionBuffer(D3D11::VolumeTexture** target, RenderContext* context)
{
    BaseShader* effect = Effect();
    if (!effect || !target || !*target) return;
    SetGrid(effect, context, m_width, m_height, m_depth);
    DrawCells(effect, context, "GeneratePositionBuffer", *target, false);
}

void Fluid3DSolver::AddUpdraftVelocity(RenderContext* context, const float direction[3], D3D11::VolumeTexture* density,
                                       D3D11::VolumeTexture* velocity)
{
    BaseShader* effect = Effect();
    if (!effect || !velocity || !direction || !Fluid3DCovers(density, m_width, m_height, m_depth)) return;
    SetGrid(effect, context, m_width, m_height, m_depth);
    SetFloat3(effect, "VELOCITYDIRECTION", direction[0], direction[1], direction[2]);
    SetVolume(effect, "DENSITYTARGET", density);
    DrawCells(effect, context, "AddUpdraftVelocity", velocity, false);
    SetVolume(effect, "DENSITYTARGET", nullptr);
}

// Refills the noise texture for the current time. False means that it could not be created or
// locked, and the caller must then not draw with it.
bool Fluid3DSolver::UpdateFlowNoise(RenderContext* context)
{
    if (!m_flowNoiseTexture) {
        auto* texture = new D3D11::Texture();
        if (!texture->Create(4, 256, 1, Gpu::FORMAT_R32G32B32A32_FLOAT, true, nullptr, 0, Gpu::FORMAT_UNKNOWN, false,
                             Gpu::FORMAT_UNKNOWN)) {
            texture->Release();
            return false;
        }
        // Stored only after Create has succeeded, so a failed attempt is repeated on the next
        // call.
        m_flowNoiseTexture = texture;
    }
    m_curlNoiseVectors.Animate((context ? context->m_time : 0.0f) * 0.15f);
    const Core::Vector3* v = m_curlNoiseVectors.GetVectors();
    void* data = nullptr;
    uint32_t pitch = 0;
    if (!m_flowNoiseTexture->Lock(0, &data, &pitch) || !data) return false;
    for (uint32_t k = 0; k < 256; ++k) {
        const Core::Vector3& p = v[k];
        // The offsets pair each vector with two distant ones and wrap at the end of the table: k =
        // 250 takes entries 31 and 63.
        const Core::Vector3& a = v[(k + 37) % 256];
        const Core::Vector3& b = v[(k + 69) % 256];
        // One row is four texels of four floats: the vector itself, the second in the order y, z,
        // x, the third in the order z, x, y, and an empty texel. The differing orders keep the
        // three from lining up by axis.
        const float row[16] = {p.x, p.y, p.z, 0, a.y, a.z, a.x, 0, b.z, b.x, b.y, 0, 0, 0, 0, 0};
        // Rows are placed by the pitch the lock returned, which may be larger than the 64 bytes
        // copied.
        std::memcpy(static_cast<uint8_t*>(data) + size_t(k) * pitch, row, sizeof(row));
    }
    m_flowNoiseTexture->Unlock(0);
    return true;
}

// Draws into a new volume with the target as input, then swaps. If the noise texture cannot be
// refreshed, the target stays as it was.
void Fluid3DSolver::RenderCurlNoise(float noiseScale, D3D11::VolumeTexture** target, RenderContext* context,
                                    float amount)
{
    BaseShader* effect = Effect();
    if (!effect || !target || !*target || !effect->GetTechnique("RenderCurlNoise")) return;
    if (!UpdateFlowNoise(context)) return;
    SetGrid(effect, context, m_width, m_height, m_depth);
    // Scales the caller's value for the shader: 0.7 becomes 5. On the next line an amount of 64
    // becomes 0.5.
    SetFloat(effect, "NOISESCALE", noiseScale * (50.0f / 7.0f));
    SetFloat(effect, "CURLNOISEAMOUNT", amount / 128.0f);
    effect->SetTexture("FLOWNOISETEXTURE", m_flowNoiseTexture);
    SetVolume(effect, "ADVECTTARGET", *target);
    D3D11::VolumeTexture* result = BorrowVolumeLike(*target);
    if (!result) return;
    DrawCells(effect, context, "RenderCurlNoise", result, false);
    SetVolume(effect, "ADVECTTARGET", nullptr);
    ReturnVolume(*target);
    *target = result;
}

// Builds the block list in two compute passes: one marks active blocks in a small volume, the
// other appends them to a buffer whose count feeds the indirect draws. Run it before the passes
// meant to profit, and again when the velocity has moved on.
void Fluid3DSolver::FindActiveCells(RenderContext* context, D3D11::VolumeTexture* velocity)
{
    D3D11::RenderTargetCache* cache = Cache();
    if (m_quadBuffer && cache) cache->UnlockCacheEntry(cache->GetStructuredBufferList(), m_quadBuffer);
    // Dropped before any early return, so a failure below means full slices and not a list from an
    // older velocity.
    m_quadBuffer = nullptr;
    BaseShader* effect = Effect();
    if (!effect || !velocity || !cache || !context) return;
    const Gpu::Texture3DDesc& desc = velocity->GetDesc();
    // Blocks are 4 cells wide: 64 x 64 x 32 cells give 16 x 16 x 8 blocks. An axis shorter than 4
    // cells still counts as one.
    const uint32_t bx = std::max(desc.Width / 4, 1u), by = std::max(desc.Height / 4, 1u),
                   bz = std::max(desc.Depth / 4, 1u);
    // Blocks are packed in a byte per axis.
    if (bx > 256 || by > 256 || bz > 256) return;
    // Sizes come from the volume itself, not from the solver's grid, which is why SetGrid is not
    // used here.
    SetFloat3(effect, "GRIDSIZE", float(desc.Width), float(desc.Height), float(desc.Depth));
    SetFloat3(effect, "INVGRIDSIZE", 1.0f / float(desc.Width), 1.0f / float(desc.Height), 1.0f / float(desc.Depth));
    SetInt3(effect, "GRIDDIMENSIONS", int32_t(desc.Width), int32_t(desc.Height), int32_t(desc.Depth));
    SetVolume(effect, "VELOCITYTARGET", velocity);
    // A quarter of the block count, rounded up so that a remainder is still dispatched: 16 blocks
    // give 4 groups, 17 give 5.
    const uint32_t gx = (bx + 3) / 4, gy = (by + 3) / 4, gz = (bz + 3) / 4;
    if (!m_indirectArguments) {
        auto* arguments = new D3D11::DrawIndirectArgumentBuffer();
        if (!arguments->Create(D3D11::DrawIndirectArgumentBuffer::kDrawInstanced)) {
            arguments->Release();
            return;
        }
        m_indirectArguments = arguments;
    }
    D3D11::VolumeTexture* active =
            cache->GetVolumeTexture(bx, by, bz, Gpu::FORMAT_R32_UINT, Gpu::FORMAT_R32_UINT, 1, true);
    // Room for the worst case of every block being active, at 4 bytes each: 2048 entries for 16 x
    // 16 x 8.
    D3D11::StructuredBuffer* blocks = cache->GetStructuredBuffer(bx * by * bz, 4, true, false);
    if (active && blocks && Select(effect, "FindActiveCells")) {
        if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("RWACTIVECELLBUFFER"))
            p->SetUnorderedAccessView(active->GetUnorderedAccessView());
        effect->DispatchAllPasses(*context, gx, gy, gz);
        // The volume must lose its write binding before the second pass can read it as
        // ACTIVECELLBUFFER.
        if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("RWACTIVECELLBUFFER"))
            p->SetUnorderedAccessView(nullptr);
        SetVolume(effect, "ACTIVECELLBUFFER", active);
        // The buffer may come from the cache with an old count; without the reset new blocks would
        // be appended after it.
        blocks->ResetCounter();
        if (Select(effect, "GenerateActiveCellGeometry")) {
            D3D11::ShaderParam* output = effect->GetVariableBySemantic("RWQUADBUFFER");
            if (output) output->SetUnorderedAccessView(blocks->GetUnorderedAccessView());
            effect->DispatchAllPasses(*context, gx, gy, gz);
            if (output) output->SetUnorderedAccessView(nullptr);
            // Has to follow the dispatch, as the number of appended blocks is not known earlier.
            m_indirectArguments->UpdateCountBuffer(blocks);
            m_quadBuffer = blocks;
            // The buffer now belongs to m_quadBuffer and stays locked until the next call or
            // ReleaseFrameResources; null keeps the unlock below from freeing it.
            blocks = nullptr;
        }
        SetVolume(effect, "ACTIVECELLBUFFER", nullptr);
    }
    SetVolume(effect, "VELOCITYTARGET", nullptr);
    if (blocks) cache->UnlockCacheEntry(cache->GetStructuredBufferList(), blocks);
    ReturnVolume(active);
}

} // namespace Tessarine::Fwd
