/*
 * Advances a grid of water cells with compute passes and refracts a colour buffer through the
 * result. The state and the normal map persist between calls; Step creates them when missing, and
 * forces act only on a state that already exists. Each force and velocity update goes through
 * RunIntoNewState, which reads the current state and swaps in a newly borrowed texture, so a
 * pointer from GetStateTexture goes stale after it. ApplyDisplacement reads the normal map as Step
 * last left it.
 */
#include "fwd/fields/WaterGPUHeightfieldSolver.h"

#include "core/math/Matrix44.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/Texture.h"
#include "fwd/fields/FluidPassSupport.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/familybase/PrimitiveGeometry.h"
#include "fwd/postfxbase/PostEffectPasses.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/GpuMarker.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"
#include "platform/gpu/Context.h"

#include <algorithm>
#include <cmath>

namespace Tessarine::Fwd {

namespace Gpu = Platform::Gpu;
using FluidPass::SetFloat;
using FluidPass::SetFloat2;

namespace {

BaseShader* g_waterEffect = nullptr;

constexpr Gpu::Format kWaterFormat = Gpu::FORMAT_R32G32B32A32_FLOAT;

// Rounds up to whole groups of 8 between the limits: 5 becomes 16, 100 becomes 107 / 8 * 8 = 104,
// and 5000 becomes 4096. Both limits are multiples of 8, so clamping keeps the result one.
uint32_t WaterGridSide(uint32_t size)
{
    size = std::max(size, WaterGPUHeightfieldSolver::kMinGridSize);
    size = (size + 7u) / 8u * 8u;
    return std::min(size, WaterGPUHeightfieldSolver::kMaxGridSize);
}

// Direct3D 11 does not let a texture be sampled while it is still bound for unordered access, so
// without this the next pass would read nothing from the texture just written.
void WaterUnbindUnorderedViews()
{
    if (Gpu::Context* gpu = D3D11::RenderDevice::GetGpuContext()) {
        Gpu::UnorderedAccessView* none[8] = {};
        gpu->CSSetUnorderedAccessViews(0, 8, none, nullptr);
    }
}

} // namespace

WaterGPUHeightfieldSolver::WaterGPUHeightfieldSolver() : m_fullScreenGeometry(CreateFullScreenTriangleGeometry()) {}

WaterGPUHeightfieldSolver::~WaterGPUHeightfieldSolver()
{
    ReleaseTextures();
    if (m_fullScreenGeometry) m_fullScreenGeometry->Release();
    ReleaseShared(m_classShader, g_waterEffect);
}

// The class effect is made on demand once a device exists; while it is null, later calls try
// again, and callers must test the result.
BaseShader* WaterGPUHeightfieldSolver::Effect()
{
    if (m_shaderOverride) return m_shaderOverride;
    if (!m_classShader && D3D11::RenderDevice::GetGpuDevice())
        m_classShader = TakeShared(g_waterEffect, [] { return BaseShader::CreateFromEmbedded(kEffectName).Detach(); });
    return m_classShader;
}

void WaterGPUHeightfieldSolver::ReleaseTextures()
{
    PostEffectPasses::GiveBack(m_state);
    PostEffectPasses::GiveBack(m_normalMap);
}

// Textures that already have the rounded size are kept, so asking for 100 and then 104 does not
// disturb the water.
void WaterGPUHeightfieldSolver::SetGridSize(uint32_t width, uint32_t height)
{
    m_width = WaterGridSide(width);
    m_height = WaterGridSide(height);
    for (D3D11::Texture** held : {&m_state, &m_normalMap})
        if (*held && ((*held)->GetWidth() != m_width || (*held)->GetHeight() != m_height))
            PostEffectPasses::GiveBack(*held);
}

// When one operand is NaN, fmax returns the other, so a NaN length becomes kMinimumLength too.
float WaterGPUHeightfieldSolver::EffectiveLength() const
{
    // A cell length of 0 (or below, or NaN) would make the wave term 0 / 0.
    return std::fmax(m_length, kMinimumLength);
}

float WaterGPUHeightfieldSolver::ClampedStep(float dt) const
{
    // The negated comparison also turns a NaN dt into 0.
    if (!(dt > 0.0f)) return 0.0f;
    // The stable step: at most half a cell per update at the wave speed. A
    // speed of 0 moves no wave and bounds nothing.
    const float speed = std::fabs(m_speed);
    if (!(speed > 0.0f)) return speed == 0.0f ? dt : 0.0f;
    // With length 0.01 and speed 1 the bound is 0.005, so a dt of 0.016 becomes 0.005; the excess
    // is dropped, not carried over to the next call.
    return std::min(dt, 0.5f * EffectiveLength() / speed);
}

D3D11::Texture* WaterGPUHeightfieldSolver::BorrowGridTexture() const
{
    D3D11::RenderTargetCache* cache = FluidPass::Cache();
    return cache ? cache->GetTexture(m_width, m_height, kWaterFormat, kWaterFormat, 1, true, kWaterFormat) : nullptr;
}

bool WaterGPUHeightfieldSolver::EnsureTextures()
{
    // A borrowed texture may hold an earlier user's contents, hence the clear. If the second
    // borrow fails the first stays held, and the next call looks only for the missing one.
    for (D3D11::Texture** held : {&m_state, &m_normalMap}) {
        if (*held) continue;
        *held = BorrowGridTexture();
        if (!*held) return false;
        (*held)->ClearUnorderedAccessViewFloat(0.0f, 0.0f, 0.0f, 0.0f);
    }
    return true;
}

void WaterGPUHeightfieldSolver::SetCommon(BaseShader* effect) const
{
    SetFloat2(effect, "GRIDSIZE", float(m_width), float(m_height));
    SetFloat(effect, "ASPECTRATIO", m_aspectRatio);
}

void WaterGPUHeightfieldSolver::Dispatch(BaseShader* effect, RenderContext* context) const
{
    effect->DispatchAllPasses(*context, (m_width + kGroupSize - 1) / kGroupSize,
                              (m_height + kGroupSize - 1) / kGroupSize, 1);
    WaterUnbindUnorderedViews();
}

// The pass cannot sample the texture it writes, so the result needs a second one. On a false
// return m_state is still the old texture.
bool WaterGPUHeightfieldSolver::RunIntoNewState(BaseShader* effect, RenderContext* context, const char* technique)
{
    if (!m_state || !context || !FluidPass::Select(effect, technique)) return false;
    D3D11::Texture* next = BorrowGridTexture();
    if (!next) return false;
    SetCommon(effect);
    effect->SetTexture("STATETEXTURE", m_state);
    PostEffectPasses::SetUAV(effect, "RWSTATETEXTURE", next);
    Dispatch(effect, context);
    // The effect lets go of both textures before the old one returns to the cache, where another
    // user may borrow it.
    PostEffectPasses::SetUAV(effect, "RWSTATETEXTURE", static_cast<D3D11::Texture*>(nullptr));
    effect->SetTexture("STATETEXTURE", nullptr);
    PostEffectPasses::GiveBack(m_state);
    m_state = next;
    return true;
}

void WaterGPUHeightfieldSolver::AddForces(RenderContext* context, D3D11::Texture* force)
{
    BaseShader* effect = Effect();
    if (!effect || !m_state) return;
    effect->SetTexture("FORCETEXTURE", force);
    RunIntoNewState(effect, context, "AddForces");
    effect->SetTexture("FORCETEXTURE", nullptr);
}

void WaterGPUHeightfieldSolver::AddForcePosition(RenderContext* context, float x, float y, float radius,
                                                 float strength)
{
    BaseShader* effect = Effect();
    if (!effect || !m_state) return;
    // The shader gets the reciprocal radius: 0.25 is passed as 4, and the lower clamp keeps a
    // radius of 0 from dividing by zero.
    const float info[4] = {x, y, 1.0f / std::clamp(radius, 0.00001f, 10000.0f), strength};
    FluidPass::SetFloat4(effect, "FORCEINFO", info);
    RunIntoNewState(effect, context, "AddForcePosition");
}

void WaterGPUHeightfieldSolver::Step(RenderContext* context, float dt, bool updateNormals,
                                     D3D11::Texture* collision, const Core::Matrix44* collisionTransform)
{
    BaseShader* effect = Effect();
    if (!effect || !context) return;
    // Emptying both pointers makes EnsureTextures below borrow and clear new textures.
    if (context->m_time < kRestartTime) ReleaseTextures();
    dt = ClampedStep(dt);
    if (!EnsureTextures()) return;
    SetFloat(effect, "TIMEDELTA", dt);
    const float length = EffectiveLength();
    // With dt 0.1, speed 2 and length 0.5 this is 0.1 * 4 / 0.25 = 1.6. ClampedStep uses the same
    // effective length, which holds dt times this value to about 0.25.
    SetFloat(effect, "DTC2H2", dt * m_speed * m_speed / (length * length));
    SetFloat(effect, "ZSCALE", m_heightScale);
    SetFloat(effect, "VELOCITYDAMPENING", m_dampingFactor);
    effect->SetTexture("COLLISIONTEXTURE", collision);
    SetFloat(effect, "COLLISIONTEXTUREAMOUNT", collision ? 1.0f : 0.0f);
    Core::Matrix44 transform;
    // Identity is sent when no transform is given, so a matrix from an earlier call does not
    // linger in the effect.
    transform.SetIdentity();
    if (collisionTransform) transform = *collisionTransform;
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("COLLISIONTEXTURETRANSFORM")) p->SetMatrix(transform);
    {
        GpuMarker marker("UpdateWaterVelocity");
        // The second round reads what the first wrote, because RunIntoNewState replaces m_state.
        for (int iteration = 0; iteration < 2; ++iteration) RunIntoNewState(effect, context, "UpdateVelocity");
    }
    effect->SetTexture("COLLISIONTEXTURE", nullptr);
    // Comes after the velocity updates and binds m_state anew, so the normals follow the newest
    // heights. Without updateNormals the map keeps its previous contents.
    if (updateNormals && FluidPass::Select(effect, "UpdateNormalMap")) {
        GpuMarker marker("UpdateWaterNormalMap");
        SetCommon(effect);
        effect->SetTexture("STATETEXTURE", m_state);
        PostEffectPasses::SetUAV(effect, "RWNORMALMAPTEXTURE", m_normalMap);
        Dispatch(effect, context);
        PostEffectPasses::SetUAV(effect, "RWNORMALMAPTEXTURE", static_cast<D3D11::Texture*>(nullptr));
        effect->SetTexture("STATETEXTURE", nullptr);
    }
}

// On success colourBuffer is redirected to the new target, and other copies of the old pointer
// must not be used any more. On each early return the caller keeps its buffer unchanged.
void WaterGPUHeightfieldSolver::ApplyDisplacement(RenderContext* context, D3D11::RenderTarget*& colourBuffer,
                                                  float displacement, float brightness, float blend)
{
    BaseShader* effect = Effect();
    if (!effect || !context || !colourBuffer || !effect->GetTechnique("DisplaceTarget")) return;
    GpuMarker marker("ApplyWaterDisplacement");
    D3D11::RenderTarget* output =
            FluidPass::BorrowTarget(colourBuffer->GetWidth(), colourBuffer->GetHeight(), colourBuffer->GetFormat());
    if (!output) return;
    SetFloat(effect, "DISPLACEMENTAMOUNT", displacement);
    SetFloat(effect, "BRIGHTNESS", brightness);
    SetFloat(effect, "BLENDAMOUNT", blend);
    effect->SetTexture("NORMALMAPTEXTURE", m_normalMap);
    FluidPass::SetTarget(effect, "WATERCOLOURBUFFER", colourBuffer);
    const bool drawn = PostEffectPasses::DrawPass(effect, "DisplaceTarget", m_fullScreenGeometry, context, &output, 1);
    FluidPass::SetTarget(effect, "WATERCOLOURBUFFER", nullptr);
    effect->SetTexture("NORMALMAPTEXTURE", nullptr);
    if (!drawn) {
        FluidPass::ReturnTarget(output);
        return;
    }
    FluidPass::ReturnTarget(colourBuffer);
    colourBuffer = output;
}

} // namespace Tessarine::Fwd
