/*
 * Carries out the fluid's operations as full-screen draws of techniques of one shared effect,
 * using borrowed render targets as working memory. A typical operation binds its inputs by
 * semantic name, draws through DrawInto, and either swaps a new target into the caller's slot or,
 * for the added sources and the last vorticity step, draws onto the existing one. The grid size
 * must be set before CreateTargets, and GenerateBoundary has to run before Project, which binds
 * its two targets. The time step is read from the context on each call.
 */
#include "fwd/fields/Fluid2DSolver.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "fwd/fields/FluidPassSupport.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/familybase/PrimitiveGeometry.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/GpuMarker.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"

#include <algorithm>

namespace Tessarine::Fwd {

namespace Gpu = Platform::Gpu;
using namespace FluidPass;

namespace {

BaseShader* g_fluid2DEffect = nullptr;

float Fluid2DStep(RenderContext* context) { return context ? context->m_deltaTime : 0.0f; }

} // namespace

Fluid2DSolver::Fluid2DSolver() : m_fullScreenGeometry(CreateFullScreenTriangleGeometry()) {}

Fluid2DSolver::~Fluid2DSolver()
{
    ReleaseTargets();
    Release();
}

BaseShader* Fluid2DSolver::GetClassShader()
{
    if (!m_classShader && D3D11::RenderDevice::GetInstance())
        m_classShader =
                TakeShared(g_fluid2DEffect, [] { return BaseShader::CreateFromEmbedded(kEffectName).Detach(); });
    return m_classShader;
}

BaseShader* Fluid2DSolver::Effect()
{
    // The built-in effect is remembered as the one in use; without a device this stays null and
    // the operations return early.
    if (!m_shaderInUse) m_shaderInUse = GetClassShader();
    return m_shaderInUse;
}

void Fluid2DSolver::CreateTargets()
{
    ReleaseTargets();
    m_velocity = BorrowTarget(m_width, m_height, Gpu::FORMAT_R32G32B32A32_FLOAT);
    m_density = BorrowTarget(m_width, m_height, Gpu::FORMAT_R16G16B16A16_FLOAT);
    // A borrowed target may still hold an earlier user's pixels, so both start from 0.
    if (m_velocity) m_velocity->Clear(0, 0, 0, 0);
    if (m_density) m_density->Clear(0, 0, 0, 0);
}

void Fluid2DSolver::ReleaseTargets()
{
    ReturnTarget(m_velocity);
    ReturnTarget(m_density);
    ReturnTarget(m_boundary);
    ReturnTarget(m_boundaryVelocity);
}

void Fluid2DSolver::Release()
{
    if (m_fullScreenGeometry) m_fullScreenGeometry->Release();
    m_fullScreenGeometry = nullptr;
    ReturnTarget(m_boundary);
    ReturnTarget(m_boundaryVelocity);
    // Compared before the reference is dropped, so that no pointer to the released effect stays
    // behind; an override is not owned and is kept.
    if (m_shaderInUse == m_classShader) m_shaderInUse = nullptr;
    ReleaseShared(m_classShader, g_fluid2DEffect);
}

void Fluid2DSolver::SetGrid(BaseShader* effect, RenderContext* context)
{
    SetFloat(effect, "TIMEDELTA", Fluid2DStep(context));
    SetFloat2(effect, "GRIDSIZE", float(m_width), float(m_height));
    SetFloat2(effect, "INVGRIDSIZE", 1.0f / float(std::max(m_width, 1u)), 1.0f / float(std::max(m_height, 1u)));
    SetInt2(effect, "GRIDDIMENSIONS", int32_t(m_width), int32_t(m_height));
}

bool Fluid2DSolver::DrawInto(BaseShader* effect, RenderContext* context, const char* technique,
                             D3D11::RenderTarget* target)
{
    // Callers pass the result of a borrow straight in, so a null target counts as nothing drawn.
    // Pop is reached only after a push that succeeded.
    if (!target || !context || !m_fullScreenGeometry || !Select(effect, technique)) return false;
    if (!PushTargets(&target, 1)) return false;
    const bool drawn = m_fullScreenGeometry->Render(context, effect);
    Pop();
    return drawn;
}

void Fluid2DSolver::Replace(BaseShader* effect, RenderContext* context, const char* technique,
                            D3D11::RenderTarget** slot)
{
    if (!slot || !*slot || !effect || !effect->GetTechnique(technique)) return;
    D3D11::RenderTarget* result = BorrowTargetLike(*slot);
    // The slot keeps its old target unless the draw worked, and the old one goes back only
    // afterwards because the draw usually reads it.
    if (!DrawInto(effect, context, technique, result)) {
        ReturnTarget(result);
        return;
    }
    ReturnTarget(*slot);
    *slot = result;
}

void Fluid2DSolver::AddVelocities(RenderContext* context, D3D11::Texture* source)
{
    BaseShader* effect = Effect();
    if (!effect) return;
    effect->SetTexture("NEWVELOCITYTEXTURE", source);
    // The old velocity is not bound as an input, so keeping it is up to the technique's blending.
    // No grid constants are set either: those of the last SetGrid apply.
    DrawInto(effect, context, "AddVelocities", m_velocity);
    effect->SetTexture("NEWVELOCITYTEXTURE", nullptr);
}

void Fluid2DSolver::AddDensities(RenderContext* context, D3D11::Texture* source)
{
    BaseShader* effect = Effect();
    if (!effect) return;
    effect->SetTexture("NEWDENSITIYTEXTURE", source);
    DrawInto(effect, context, "AddDensities", m_density);
    effect->SetTexture("NEWDENSITIYTEXTURE", nullptr);
}

void Fluid2DSolver::GenerateBoundary(RenderContext* context)
{
    BaseShader* effect = Effect();
    if (!effect) return;
    ReturnTarget(m_boundary);
    ReturnTarget(m_boundaryVelocity);
    SetGrid(effect, context);
    m_boundary = BorrowTarget(m_width, m_height, Gpu::FORMAT_R16_FLOAT);
    m_boundaryVelocity = BorrowTarget(m_width, m_height, Gpu::FORMAT_R16G16B16A16_FLOAT);
    D3D11::RenderTarget* targets[2] = {m_boundary, m_boundaryVelocity};
    if (!m_boundary || !m_boundaryVelocity || !context || !m_fullScreenGeometry) return;
    if (!Select(effect, "GenerateBoundary") || !PushTargets(targets, 2)) return;
    m_fullScreenGeometry->Render(context, effect);
    Pop();
}

// Makes the velocity divergence-free: ProjectPass0 draws the divergence, repeated
// DiffuseSolveVelocities draws approach the pressure, and ProjectPass1 draws the corrected
// velocity into a new target.
void Fluid2DSolver::Project(D3D11::RenderTarget** velocity, RenderContext* context)
{
    BaseShader* effect = Effect();
    if (!effect || !velocity || !*velocity || !effect->GetTechnique("ProjectPass1")) return;
    SetGrid(effect, context);
    SetTarget(effect, "VELOCITYTARGET", *velocity);
    SetFloat(effect, "DIFFUSEA", 1.0f);
    SetFloat(effect, "DIFFUSEINVC", 0.25f);
    SetTarget(effect, "OBSTACLETEXTURE", m_boundary);
    SetTarget(effect, "OBSTACLEVELOCITYTEXTURE", m_boundaryVelocity);
    D3D11::RenderTarget* divergence = BorrowTarget(m_width, m_height, Gpu::FORMAT_R16_FLOAT);
    if (!divergence) return;
    DrawInto(effect, context, "ProjectPass0", divergence);
    SetTarget(effect, "PROJECT0TARGET", divergence);
    // The divergence doubles as the first guess and stays bound as PROJECT0TARGET through the
    // iterations, so it is given back only at the end.
    D3D11::RenderTarget* previous = divergence;
    {
        GpuMarker section("DiffuseStep");
        for (int32_t k = 0; k < kProjectIterations; ++k) {
            D3D11::RenderTarget* next = BorrowTarget(m_width, m_height, Gpu::FORMAT_R16_FLOAT);
            if (!next) break;
            SetTarget(effect, "PROJECTTARGET", previous);
            DrawInto(effect, context, "DiffuseSolveVelocities", next);
            // Each older guess goes back at once, so however many iterations run, at most two are
            // held besides the divergence.
            if (previous != divergence) ReturnTarget(previous);
            previous = next;
        }
        // The loop bound only the guess before the last, so the final one is bound here for
        // ProjectPass1.
        SetTarget(effect, "PROJECTTARGET", previous);
    }
    D3D11::RenderTarget* result = BorrowTargetLike(*velocity);
    if (DrawInto(effect, context, "ProjectPass1", result)) {
        ReturnTarget(*velocity);
        *velocity = result;
    } else {
        ReturnTarget(result);
    }
    for (const char* semantic : {"PROJECTTARGET", "PROJECT0TARGET", "VELOCITYTARGET"})
        SetTarget(effect, semantic, nullptr);
    // With no iteration done, previous is the divergence itself and must not go back twice.
    if (previous != divergence) ReturnTarget(previous);
    ReturnTarget(divergence);
}

void Fluid2DSolver::DampenVelocities(float rate, D3D11::RenderTarget** velocity, RenderContext* context)
{
    BaseShader* effect = Effect();
    if (!effect || !velocity || !*velocity) return;
    SetGrid(effect, context);
    SetTarget(effect, "VELOCITYTARGET", *velocity);
    // Linear falloff, clamped so that a long step stops the flow rather than reversing it: rate 2
    // at 0.1 s keeps 0.8, while rate 20 would give -1 and keeps 0.
    SetFloat(effect, "DAMPENING", std::clamp(1.0f - Fluid2DStep(context) * rate, 0.0f, 1.0f));
    Replace(effect, context, "DampenVelocities", velocity);
    SetTarget(effect, "VELOCITYTARGET", nullptr);
}

// Carries the target along the velocity and fades it by the damping rate. *target and velocity may
// be the same, since the result is drawn into a new target; the velocity pointer passed in is then
// stale on return.
void Fluid2DSolver::Advect(D3D11::RenderTarget** target, D3D11::RenderTarget* velocity, RenderContext* context,
                           bool wrapped)
{
    BaseShader* effect = Effect();
    if (!effect || !target || !*target || !velocity) return;
    SetInt(effect, "WRAPPED", wrapped ? 1 : 0);
    SetGrid(effect, context);
    SetTarget(effect, "ADVECTTARGET", *target);
    SetTarget(effect, "VELOCITYTARGET", velocity);
    SetFloat(effect, "DAMPENING", std::clamp(1.0f - Fluid2DStep(context) * m_advectionDampingRate, 0.0f, 1.0f));
    Replace(effect, context, wrapped ? "Advect" : "AdvectClamped", target);
    SetTarget(effect, "ADVECTTARGET", nullptr);
    SetTarget(effect, "VELOCITYTARGET", nullptr);
}

void Fluid2DSolver::ApplyVorticity(D3D11::RenderTarget** velocity, RenderContext* context)
{
    BaseShader* effect = Effect();
    if (!effect || !velocity || !*velocity) return;
    SetGrid(effect, context);
    SetFloat(effect, "VORTICITYCONFINEMENTSCALE", m_vorticityConfinementScale);
    SetTarget(effect, "VELOCITYTARGET", *velocity);
    D3D11::RenderTarget* vorticity = BorrowTargetLike(*velocity);
    if (DrawInto(effect, context, "ComputeVorticity", vorticity)) {
        // The second draw writes onto the velocity in place, and Direct3D does not let a texture
        // be input and output at once. The slot keeps the same target.
        SetTarget(effect, "VELOCITYTARGET", nullptr);
        SetTarget(effect, "VORTICITYTARGET", vorticity);
        DrawInto(effect, context, "ApplyVorticity", *velocity);
    }
    SetTarget(effect, "VELOCITYTARGET", nullptr);
    SetTarget(effect, "VORTICITYTARGET", nullptr);
    ReturnTarget(vorticity);
}

void Fluid2DSolver::DiffuseDensities(float rate, D3D11::RenderTarget** density, RenderContext* context)
{
    BaseShader* effect = Effect();
    if (!effect || !density || !*density || !effect->GetTechnique("DiffuseSolveDensities")) return;
    // Grows with the cell count as well as with time and rate. For 1024 x 1024 cells, 0.01 s and
    // rate 0.1, a is about 1.05 and DIFFUSEINVC about 0.19.
    const float a = float(m_width) * float(m_height) * Fluid2DStep(context) * rate * 0.001f;
    SetGrid(effect, context);
    SetFloat(effect, "DIFFUSEA", a);
    SetFloat(effect, "DIFFUSEINVC", 1.0f / (4.0f * a + 1.0f));
    // The undiffused density stays bound through the iterations while the guesses change, so it
    // must survive until they are finished.
    D3D11::RenderTarget* input = *density;
    SetTarget(effect, "DENSITYTARGET", input);
    D3D11::RenderTarget* previous = input;
    for (int32_t k = 0; k < kDiffuseIterations; ++k) {
        D3D11::RenderTarget* next = BorrowTargetLike(input);
        if (!next) break;
        SetTarget(effect, "PROJECTDENSITYTARGET", previous);
        DrawInto(effect, context, "DiffuseSolveDensities", next);
        if (previous != input) ReturnTarget(previous);
        previous = next;
    }
    SetTarget(effect, "PROJECTDENSITYTARGET", nullptr);
    SetTarget(effect, "DENSITYTARGET", nullptr);
    // Not one target could be borrowed, so the density stays undiffused.
    if (previous == input) return;
    ReturnTarget(*density);
    *density = previous;
}

void Fluid2DSolver::NormaliseTarget(D3D11::RenderTarget** target, RenderContext* context)
{
    BaseShader* effect = Effect();
    if (!effect || !target || !*target) return;
    SetTarget(effect, "VELOCITYTARGET", *target);
    SetGrid(effect, context);
    Replace(effect, context, "NormaliseTarget", target);
    SetTarget(effect, "VELOCITYTARGET", nullptr);
}

void Fluid2DSolver::VisualiseTarget(RenderContext* context, D3D11::RenderTarget* target)
{
    BaseShader* effect = Effect();
    if (!effect || !context || !target || !m_fullScreenGeometry || !Select(effect, "VisualiseTarget")) return;
    SetGrid(effect, context);
    SetTarget(effect, "DENSITYTARGET", target);
    // Pushes no target of its own, so the draw lands in whatever the caller has bound; that must
    // not be |target| itself.
    m_fullScreenGeometry->Render(context, effect);
    SetTarget(effect, "DENSITYTARGET", nullptr);
}

} // namespace Tessarine::Fwd
