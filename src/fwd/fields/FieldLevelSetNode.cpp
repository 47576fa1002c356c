/*
 * Simulates a level set, a grid of surface distances with a velocity grid, on the GPU. Render only
 * queues the work; UpdateLevelSet later prepares the grids, runs emitters and affectors, advects
 * and repairs the distances, copies them for display, lets post affectors change the copy and
 * hands it to the renderers. 2D and 3D take parallel paths, and 2D also keeps surface particles
 * that correct the distances. The passes draw into borrowed targets that replace their inputs, so
 * pointers to a grid do not stay valid across a pass.
 */
#include "fwd/fields/FieldLevelSetNode.h"

#include "d3d11/DrawIndirectArgumentBuffer.h"
#include "d3d11/GenerateDrawCall.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/deferred/ShadowMapResources.h"
#include "fwd/fields/FieldAffectorNode.h"
#include "fwd/fields/FieldBaseRenderNode.h"
#include "fwd/fields/FieldEmitterNode.h"
#include "fwd/fields/FieldMeshingEmitterNode.h"
#include "fwd/fields/FieldResources.h"
#include "fwd/fields/Fluid2DSolver.h"
#include "fwd/fields/Fluid3DSolver.h"
#include "fwd/fields/FieldVelocityAffector.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/familybase/PrimitiveGeometry.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/FeedParameters.h"
#include "fwd/render/GpuMarker.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderManager.h"
#include "platform/gpu/Context.h"
#include "scenegraph/cameras/BaseCameraNode.h"

#include <algorithm>

namespace Tessarine::Fwd {

namespace Gpu = Platform::Gpu;
using ShadowMapResources::Cache;
using ShadowMapResources::GiveBack;

namespace {

BaseShader* g_levelSetEffect = nullptr;
BaseGeometry* g_levelSetQuad = nullptr;

constexpr uint32_t kMaxDispatchElements = 4194304;

void ClearDistance(D3D11::RenderTarget* target)
{
    if (target) target->Clear(FieldLevelSetNode::kClearedDistance, FieldLevelSetNode::kClearedDistance,
                              FieldLevelSetNode::kClearedDistance, FieldLevelSetNode::kClearedDistance);
}

void ClearDistance(D3D11::VolumeTexture* volume)
{
    if (volume) volume->ClearUnorderedAccessViewFloat(FieldLevelSetNode::kClearedDistance);
}

// A missing target counts as a different size, so callers that must tell the two cases apart test
// for null first.
bool SameSize(const D3D11::RenderTarget* t, int32_t w, int32_t h)
{
    return t && int32_t(t->GetWidth()) == w && int32_t(t->GetHeight()) == h;
}

bool SameSize(const D3D11::VolumeTexture* v, int32_t w, int32_t h, int32_t d)
{
    return v && int32_t(v->GetDesc().Width) == w && int32_t(v->GetDesc().Height) == h &&
           int32_t(v->GetDesc().Depth) == d;
}

// The context's world matrix for a scope, put back at its end.
class LevelSetWorldScope {
public:
    // The old matrix is copied in the initialiser list, before Set overwrites it in the body.
    LevelSetWorldScope(RenderContext* context, const Core::Matrix44& world) : m_context(context), m_saved(context->m_world)
    {
        Set(world);
    }
    ~LevelSetWorldScope() { Set(m_saved); }
    // Changes go through here because the context's derived matrices must be recomputed after its
    // world is replaced. UpdateLevelSet calls it again and again while the saved matrix stays the
    // first one.
    void Set(const Core::Matrix44& world)
    {
        m_context->m_world = world;
        m_context->UpdateWorldMatrices();
    }
    LevelSetWorldScope(const LevelSetWorldScope&) = delete;
    LevelSetWorldScope& operator=(const LevelSetWorldScope&) = delete;

private:
    RenderContext* m_context;
    Core::Matrix44 m_saved;
};

[[maybe_unused]] const bool g_fieldLevelSetParametersListed =
        Scenegraph::ListParameterTable("FieldLevelSetNode", kFieldLevelSetParameters);

} // namespace

void FieldLevelSetPreRender::Execute(RenderContext* context, RenderManager* manager)
{
    // The node's destructor clears this pointer, so an operation that is still held elsewhere then
    // does nothing.
    if (m_node) m_node->UpdateLevelSet(context, manager);
}

void FieldLevelSetPreviewJob::Execute(RenderContext* context, RenderManager*)
{
    // Surface particles exist only for 2D grids, so a 3D level set has nothing to preview.
    if (m_node && !m_node->Is3D()) m_node->DrawSurfaceParticles(context);
}

FieldLevelSetNode::FieldLevelSetNode()
    : m_solver2D(std::make_unique<Fluid2DSolver>()), m_solver3D(std::make_unique<Fluid3DSolver>())
{
    Scenegraph::DeclareParameters(*this, kFieldLevelSetParameters);
    m_preRender = new FieldLevelSetPreRender(this);
    m_previewJob = new FieldLevelSetPreviewJob(this);
}

FieldLevelSetNode::~FieldLevelSetNode()
{
    ReleaseFrameResources();
    // The operations are cut off from the node before their references are dropped, since a queue
    // may keep them alive a little longer.
    m_preRender->m_node = nullptr;
    m_previewJob->m_node = nullptr;
    m_preRender->Release();
    m_previewJob->Release();
    if (m_points) m_points->Release();
    if (m_dispatchArguments) m_dispatchArguments->Release();
    if (m_drawCalls) m_drawCalls->Release();
    ReleaseShared(m_quad, g_levelSetQuad);
    ReleaseShared(m_classShader, g_levelSetEffect);
}

int32_t FieldLevelSetNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    // The bounding box comes first in the list, and the count returned below includes it.
    out.PushBack(&m_boundingBox);
    return 1 + Node::GetNodeInputs(out);
}

BaseShader* FieldLevelSetNode::GetClassShader()
{
    // Made with the first level set that draws on a device.
    if (!m_classShader && D3D11::RenderDevice::GetInstance())
        m_classShader =
                TakeShared(g_levelSetEffect, [] { return BaseShader::CreateFromEmbedded(kEffectName).Detach(); });
    return m_classShader;
}

// An effect set on the node wins over the class effect. The result is null while neither exists,
// so the passes test it before use.
BaseShader* FieldLevelSetNode::EffectInUse() { return m_shaderInUse ? m_shaderInUse : GetClassShader(); }

void FieldLevelSetNode::Render(Scenegraph::RenderContext* sceneContext, Scenegraph::BaseRenderManager* sceneManager)
{
    if (!m_enabled || !sceneContext) return;
    auto* context = static_cast<RenderContext*>(sceneContext);
    auto* manager = static_cast<RenderManager*>(sceneManager);
    if (!m_shaderInUse) m_shaderInUse = GetClassShader();
    // The update runs later as a pre-render operation, when the context may hold another camera,
    // so the one of this traversal is kept for it.
    m_viewCamera = context->m_camera;
    if (!manager) return;
    manager->AddPreRenderOperation(m_preRender);
    // The preview runs after rendering, so that it draws over the scene with the particles the
    // update has left.
    if (m_visualise) manager->AddPostRenderOperation(m_previewJob);
}

void FieldLevelSetNode::ReturnGrids2D()
{
    ReturnFieldTarget(m_distanceTarget2D);
    ReturnFieldTarget(m_velocityTarget2D);
    ReturnFieldTarget(m_displayDistanceTarget2D);
}

void FieldLevelSetNode::ReturnGrids3D()
{
    ReturnFieldVolume(m_distanceVolume);
    ReturnFieldVolume(m_velocityVolume);
    ReturnFieldVolume(m_displayDistanceVolume);
}

// Particles and their count belong together: a count without its buffer would describe particles
// that are gone.
void FieldLevelSetNode::ReturnParticles()
{
    GiveBack(m_particleBuffer);
    GiveBack(m_particleCountBuffer);
}

void FieldLevelSetNode::ReleaseFrameResources()
{
    ReturnGrids2D();
    ReturnGrids3D();
    ReturnParticles();
}

// Each axis is clamped on its own. With doubling, a 400 x 100 x 0 grid gives 512 x 200 x 1, so the
// distance volume can differ in proportions from the velocity volume.
void FieldLevelSetNode::DistanceVolumeSize(int32_t w, int32_t h, int32_t d, bool upRes, int32_t out[3])
{
    const int32_t e = upRes ? 2 : 1;
    // Doubled after the grid's own clamp, then clamped again: never above 512.
    out[0] = std::clamp(w * e, 1, kMaxSize3D);
    out[1] = std::clamp(h * e, 1, kMaxSize3D);
    out[2] = std::clamp(d * e, 1, kMaxSize3D);
}

// One particle for each block of 2 x 2 cells: 256 x 128 cells give 128 x 64 = 8192. An axis of 1
// cell or less gives 0, and then no particles are seeded. Negative sizes are cut to 0 before the
// cast, which would otherwise make them huge.
uint32_t FieldLevelSetNode::ParticleCapacity(int32_t w, int32_t h)
{
    return uint32_t(std::max(w / 2, 0)) * uint32_t(std::max(h / 2, 0));
}

// A child takes part only if it is enabled and the context's time lies in its range. Emitters and
// affectors are tested with this, renderers are not.
bool FieldLevelSetNode::ChildActive(Scenegraph::BaseNode* child, RenderContext* context) const
{
    return child && child->m_enabled && child->IsInRangeAt(context->m_time);
}

void FieldLevelSetNode::PrepareGrids()
{
    if (Is3D()) {
        // The clamped sizes are written back to the members, so the size checks and borrows below
        // use the same numbers as the solvers later.
        m_width = std::clamp(m_width, 1, kMaxSize3D);
        m_height = std::clamp(m_height, 1, kMaxSize3D);
        m_depth = std::clamp(m_depth, 1, kMaxSize3D);
    } else {
        m_width = std::clamp(m_width, 1, kMaxSize2D);
        m_height = std::clamp(m_height, 1, kMaxSize2D);
    }
    // Taken once for both paths. m_needsReset is a one-time request that UpdateLevelSet clears at
    // its end, while m_clearEveryFrame holds for each update.
    const bool reset = m_clearEveryFrame || m_needsReset;
    if (Is3D()) {
        // A level set that has changed from 2D to 3D still holds its old targets here. Only the
        // grids of the current dimension are kept.
        ReturnGrids2D();
        ReturnParticles();
        int32_t size[3];
        DistanceVolumeSize(m_width, m_height, m_depth, m_upResDistance != 0, size);
        // A grid of the wrong size is returned, which leaves the pointer null and makes the borrow
        // below replace it. Only the distances are enlarged by the finer setting; the velocities
        // keep the node's own size.
        if (m_distanceVolume && !SameSize(m_distanceVolume, size[0], size[1], size[2])) ReturnFieldVolume(m_distanceVolume);
        if (m_velocityVolume && !SameSize(m_velocityVolume, m_width, m_height, m_depth)) ReturnFieldVolume(m_velocityVolume);
        if (!m_distanceVolume) {
            m_distanceVolume = BorrowFieldVolume(uint32_t(size[0]), uint32_t(size[1]), uint32_t(size[2]),
                                                 Gpu::FORMAT_R16_FLOAT);
            ClearDistance(m_distanceVolume);
            // Tells UpdateLevelSet that earlier emissions are gone, so that it sets the emitters'
            // emission counts back to 0.
            m_wasCleared = 1;
        }
        if (!m_velocityVolume) {
            m_velocityVolume = BorrowFieldVolume(uint32_t(m_width), uint32_t(m_height), uint32_t(m_depth),
                                                 Gpu::FORMAT_R16G16B16A16_FLOAT);
            // New velocities start at rest. They do not set m_wasCleared, because the surface
            // itself is still there.
            ClearFieldVolume(m_velocityVolume);
        }
        if (reset) {
            ClearDistance(m_distanceVolume);
            ClearFieldVolume(m_velocityVolume);
            // The display copy shows the old surface, so it goes too; the update makes a new one
            // after the simulation.
            ReturnFieldVolume(m_displayDistanceVolume);
            m_wasCleared = 1;
        }
        return;
    }
    ReturnGrids3D();
    if (m_distanceTarget2D && !SameSize(m_distanceTarget2D, m_width, m_height)) ReturnFieldTarget(m_distanceTarget2D);
    if (m_velocityTarget2D && !SameSize(m_velocityTarget2D, m_width, m_height)) ReturnFieldTarget(m_velocityTarget2D);
    if (!m_distanceTarget2D) {
        m_distanceTarget2D = BorrowFieldTarget(m_width, m_height, Gpu::FORMAT_R16_FLOAT);
        ClearDistance(m_distanceTarget2D);
        // The old particles lie on a surface that no longer exists. Without a buffer,
        // GenerateSurfaceParticles2D seeds new ones from the new distances.
        ReturnParticles();
        m_wasCleared = 1;
    }
    if (!m_velocityTarget2D) {
        m_velocityTarget2D = BorrowFieldTarget(m_width, m_height, Gpu::FORMAT_R16G16_FLOAT);
        ClearFieldTarget(m_velocityTarget2D);
    }
    if (reset) {
        ClearDistance(m_distanceTarget2D);
        ClearFieldTarget(m_velocityTarget2D);
        ReturnFieldTarget(m_displayDistanceTarget2D);
        // Seeding is skipped while a particle buffer exists, so a reset that kept it would go on
        // correcting the field with old particles.
        ReturnParticles();
        m_wasCleared = 1;
    }
}

void FieldLevelSetNode::UpdateLevelSet(RenderContext* context, RenderManager*)
{
    if (!context) return;
    // The view, projection and time step are changed during the update and put back by hand at its
    // end. The world is restored by LevelSetWorldScope.
    const Core::Matrix44 savedView = context->m_view, savedProjection = context->m_projection;
    if (m_viewCamera) {
        context->m_view = m_viewCamera->m_view;
        context->m_projection = m_viewCamera->m_projection;
        context->UpdateViewMatrices();
    }
    GpuMarker marker("FieldNodeUpdate");
    PrepareGrids();
    const float savedStep = context->m_deltaTime;
    LevelSetWorldScope world(context, m_worldMatrix);
    const bool volume = Is3D();

    // Emitters also run on a paused frame if the grid is cleared every frame, since it would
    // otherwise stay empty.
    if (context->m_deltaTime > 0.0f || m_clearEveryFrame) {
        // A fixed step replaces the measured one: a rate of 60 gives 1/60 s. Rates below 1 count
        // as 1, which avoids a division by zero and caps the step at one second. A step of 0 is
        // kept, so a pause stays a pause.
        if (m_lockUpdateRate && context->m_deltaTime > 0.0f)
            context->m_deltaTime = 1.0f / std::max(m_lockedUpdateFramerate.GetValue(), 1.0f);
        ReturnFieldTarget(m_displayDistanceTarget2D);
        for (uint32_t i = 0; i < GetNumChildren(); ++i) {
            Scenegraph::BaseNode* child = GetChild(i);
            if (!ChildActive(child, context)) continue;
            if (child->IsKindOf(FieldMeshingEmitterNode::kPrime)) {
                auto* procedural = static_cast<FieldMeshingEmitterNode*>(child);
                // The node's world is set again before each child, because the child before it may
                // have left another one in the context.
                world.Set(m_worldMatrix);
                if (volume) procedural->EmitLevelSet3D(context, &m_distanceVolume);
                else procedural->EmitLevelSet2D(context, &m_distanceTarget2D);
                // This kind of emitter writes distances only, and leaving here keeps it out of the
                // general emitter path with its velocities and emission count.
                continue;
            }
            if (!child->IsKindOf(FieldEmitterNode::kPrime)) continue;
            auto* emitter = static_cast<FieldEmitterNode*>(child);
            // After a clear, an emitter that limits itself by its count has to be able to write
            // its shape again.
            if (m_wasCleared) emitter->m_emissionCount = 0;
            world.Set(m_worldMatrix);
            if (volume) emitter->EmitLevelSet3D(context, &m_distanceVolume, &m_velocityVolume);
            else emitter->EmitLevelSet2D(context, &m_distanceTarget2D, &m_velocityTarget2D);
        }
    }
    // Motion needs a step of time and a surface that lasts. A grid cleared every frame holds only
    // what was just emitted, so affectors and advection are skipped for it.
    if (context->m_deltaTime > 0.0f && !m_clearEveryFrame) {
        for (uint32_t i = 0; i < GetNumChildren(); ++i) {
            Scenegraph::BaseNode* child = GetChild(i);
            if (!ChildActive(child, context)) continue;
            if (child->IsKindOf(FieldAffectorNode::kPrime)) {
                auto* affector = static_cast<FieldAffectorNode*>(child);
                // Post affectors wait for the display copy further down, so that their changes do
                // not feed back into the simulation.
                if (affector->IsPostAffector()) continue;
                world.Set(m_worldMatrix);
                if (volume) affector->Apply3D(context, &m_distanceVolume, &m_velocityVolume, 1);
                else affector->Apply2D(context, &m_distanceTarget2D, &m_velocityTarget2D, 1);
            } else if (auto* particles = dynamic_cast<FieldVelocityAffector*>(child)) {
                if (volume) particles->ApplyToField3D(context, m_velocityVolume);
                else particles->ApplyToField2D(context, m_velocityTarget2D);
            }
        }
        const float dampening = m_velocityDampening.GetValue();
        if (volume && m_distanceVolume && m_velocityVolume) {
            const auto& size = m_distanceVolume->GetDesc();
            // The solver needs both sizes because the distance volume may be finer than the
            // velocity volume that moves it.
            m_solver3D->SetGridSize(uint32_t(m_width), uint32_t(m_height), uint32_t(m_depth), size.Width, size.Height,
                                    size.Depth);
            // Damping would pull the stored distances towards 0, and 0 means surface, so it is
            // turned off for this advection. Velocities are damped in a call of their own.
            m_solver3D->m_dampening = 0.0f;
            m_solver3D->AdvectMacCormackSecondGrid(&m_distanceVolume, m_velocityVolume, context);
            // Damping follows the advection, so the distances are moved by the full velocity of
            // this step and the loss shows from the next one.
            if (dampening > 0.0f) m_solver3D->DampenVelocities(dampening, &m_velocityVolume, context);
            BlendFloor(&m_distanceVolume, m_velocityVolume, context);
        } else if (!volume && m_distanceTarget2D && m_velocityTarget2D) {
            m_solver2D->m_width = uint32_t(m_width);
            m_solver2D->m_height = uint32_t(m_height);
            m_solver2D->m_advectionDampingRate = 0.0f;
            // The order matters: the distances are advected, the particles then follow the same
            // undamped velocity and correct them, and only afterwards are the velocity damped and
            // the distances grown.
            m_solver2D->Advect(&m_distanceTarget2D, m_velocityTarget2D, context, m_wrapAtEdges != 0);
            UpdateSurfaceParticles2D(context);
            if (dampening > 0.0f) m_solver2D->DampenVelocities(dampening, &m_velocityTarget2D, context);
            GrowDistance2D(&m_distanceTarget2D, context);
        }
        // Cleared only after a simulated step. A reset during a pause thus stays noted, and the
        // emission counts are set back once time runs again.
        m_wasCleared = 0;
    }
    world.Set(m_worldMatrix);
    // Repair and seeding also follow a clear on a paused frame, because the emitters have just
    // written new distances then.
    if (context->m_deltaTime > 0.0f || m_clearEveryFrame) {
        if (volume) Reinitialise3D(&m_distanceVolume, context);
        else GenerateSurfaceParticles2D(context);
    }

    // The copy is renewed on each update, even in a pause. Post affectors therefore start from the
    // simulated distances every time and their effect does not build up.
    ReturnFieldTarget(m_displayDistanceTarget2D);
    ReturnFieldVolume(m_displayDistanceVolume);
    if (volume) m_displayDistanceVolume = CopyFieldVolume(m_distanceVolume);
    else m_displayDistanceTarget2D = CopyFieldTarget(m_distanceTarget2D);

    for (uint32_t i = 0; i < GetNumChildren(); ++i) {
        Scenegraph::BaseNode* child = GetChild(i);
        if (!ChildActive(child, context) || !child->IsKindOf(FieldAffectorNode::kPrime)) continue;
        auto* affector = static_cast<FieldAffectorNode*>(child);
        if (!affector->IsPostAffector()) continue;
        world.Set(m_worldMatrix);
        // The test of the copy guards against a failed borrow, in which case post affectors are
        // skipped rather than let loose on the simulated distances.
        if (volume && m_displayDistanceVolume) affector->Apply3D(context, &m_displayDistanceVolume, &m_velocityVolume, 1);
        if (!volume && m_displayDistanceTarget2D)
            affector->Apply2D(context, &m_displayDistanceTarget2D, &m_velocityTarget2D, 1);
    }
    for (uint32_t i = 0; i < GetNumChildren(); ++i) {
        Scenegraph::BaseNode* child = GetChild(i);
        // There is no activity test here: a disabled renderer, or one outside its time range, is
        // still given the current field.
        if (!child || !child->IsKindOf(FieldBaseRenderNode::kPrime)) continue;
        auto* renderer = static_cast<FieldBaseRenderNode*>(child);
        // A renderer below the node already carries the node's transform in
        // its own world matrix: it receives inverse(node) x node, as a field
        // root's renderers do, so that the transform is applied once.
        world.Set(Core::MatrixInverse(nullptr, m_worldMatrix) * m_worldMatrix);
        // If the copy is missing, 3D renderers get the simulated distances instead, while 2D
        // renderers get null.
        if (volume) {
            renderer->SetField3D(context, RenderManager::GetInstance(),
                                 m_displayDistanceVolume ? m_displayDistanceVolume : m_distanceVolume,
                                 m_velocityVolume, 1);
        } else {
            renderer->SetField2D(context, RenderManager::GetInstance(),
                                 m_displayDistanceTarget2D ? m_displayDistanceTarget2D->GetTexture() : nullptr,
                                 m_velocityTarget2D ? m_velocityTarget2D->GetTexture() : nullptr, 1);
        }
    }
    // Later operations share this context, so they must find the camera matrices and the time step
    // as they were, not the locked step or the kept camera.
    context->m_view = savedView;
    context->m_projection = savedProjection;
    context->UpdateViewMatrices();
    context->m_deltaTime = savedStep;
    // The reset request has been met by PrepareGrids and must not clear the grids again on the
    // next update.
    m_needsReset = 0;
}

// ---------------------------------------------------------------- passes

void FieldLevelSetNode::SetSizes(BaseShader* effect, uint32_t w, uint32_t h, uint32_t d)
{
    // No size may be 0 because of the division. The 2D passes therefore pass a depth of 1; a width
    // of 256 gives 0.00390625.
    const float inverse[3] = {1.0f / float(w), 1.0f / float(h), 1.0f / float(d)};
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("INVSDFSIZE")) p->SetFloat3(inverse);
    effect->SetInt("SDFWIDTH", int32_t(w));
    effect->SetInt("SDFHEIGHT", int32_t(h));
    effect->SetInt("SDFDEPTH", int32_t(d));
}

// Runs one pass over the whole target and puts its result into the slot. The caller binds the old
// content as input beforehand and unbinds it afterwards. On false the slot still holds its old
// target.
bool FieldLevelSetNode::Replace2D(RenderContext* context, BaseShader* effect, const char* technique,
                                  D3D11::RenderTarget** slot)
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    D3D11::ShaderTechnique* selected = effect->GetTechnique(technique);
    // The quad is made at the first pass that has a device and shared with the other level sets
    // through g_levelSetQuad.
    if (!m_quad && device) m_quad = TakeShared(g_levelSetQuad, [] { return CreateQuadGeometry(false, false, false); });
    if (!selected || !slot || !*slot || !device || !m_quad) return false;
    // The pass usually reads the slot's current texture, which Direct3D 11 does not allow to be
    // the render target at the same time.
    D3D11::RenderTarget* next = BorrowFieldTargetLike(*slot);
    if (!next) return false;
    effect->SetTechnique(selected);
    if (device->PushRenderTargets(&next, 1, nullptr, false)) {
        m_quad->Render(context, effect);
        device->PopRenderTargets();
    }
    // From here on the slot holds the new target, so a pointer the caller read from it before is
    // out of date.
    ReplaceFieldTarget(slot, next);
    return true;
}

// The volume counterpart of Replace2D, with the same contract: the caller binds the input, and
// false leaves the slot unchanged.
bool FieldLevelSetNode::Replace3D(RenderContext* context, BaseShader* effect, const char* technique,
                                  D3D11::VolumeTexture** slot)
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    D3D11::ShaderTechnique* selected = effect->GetTechnique(technique);
    if (!m_quad && device) m_quad = TakeShared(g_levelSetQuad, [] { return CreateQuadGeometry(false, false, false); });
    if (!selected || !slot || !*slot || !device || !m_quad) return false;
    D3D11::VolumeTexture* next = BorrowFieldVolumeLike(*slot);
    D3D11::RenderTarget* target = next ? next->GetRenderTarget() : nullptr;
    // A volume that cannot be drawn into is useless here, so it is returned before the pass is
    // given up.
    if (!target) {
        ReturnFieldVolume(next);
        return false;
    }
    effect->SetTechnique(selected);
    if (device->PushRenderTargets(&target, 1, nullptr, false)) {
        // The viewport is set by hand to the size of a single slice, with the full depth range
        // from 0 to 1.
        Gpu::Viewport viewport{};
        viewport.Width = float(next->GetDesc().Width);
        viewport.Height = float(next->GetDesc().Height);
        viewport.MaxDepth = 1.0f;
        device->GetRenderTargetStack().SetViewport(viewport);
        // One instance is drawn for each slice, so a depth of 128 draws the quad 128 times in one
        // call and fills the whole volume.
        m_quad->DrawInstanced(context, effect, nullptr, next->GetDesc().Depth);
        device->PopRenderTargets();
    }
    ReplaceFieldVolume(slot, next);
    return true;
}

void FieldLevelSetNode::GenerateSurfaceParticles2D(RenderContext* context)
{
    BaseShader* effect = EffectInUse();
    D3D11::RenderTargetCache* cache = ShadowMapResources::Cache();
    // An existing buffer ends the method at once: particles are carried along by
    // UpdateSurfaceParticles2D, and seeding anew would discard their tracked positions.
    if (m_particleBuffer || !effect || !cache || !m_distanceTarget2D) return;
    D3D11::ShaderTechnique* seed = effect->GetTechnique("GenerateDistanceParticles2D");
    if (!seed) return;
    const uint32_t w = m_distanceTarget2D->GetWidth(), h = m_distanceTarget2D->GetHeight();
    const uint32_t capacity = ParticleCapacity(int32_t(w), int32_t(h));
    // A grid only one cell wide or high has room for no particle, and a buffer of 0 elements
    // cannot be made.
    if (capacity == 0) return;
    // The argument buffer is made once and kept until the node goes. If creation fails the pointer
    // returns to null: seeding goes on, but UpdateSurfaceParticles2D does nothing without it.
    if (!m_dispatchArguments) {
        m_dispatchArguments = new D3D11::DrawIndirectArgumentBuffer();
        if (!m_dispatchArguments->Create(2)) {
            m_dispatchArguments->Release();
            m_dispatchArguments = nullptr;
        }
    }
    D3D11::StructuredBuffer* particles = cache->GetStructuredBuffer(capacity, 16, false, false);
    if (!m_particleCountBuffer) m_particleCountBuffer = cache->GetStructuredBuffer(4, 4, false, false);
    // The new particle buffer is given back on failure. A count buffer that was obtained stays in
    // its member and is used by the next attempt.
    if (!particles || !m_particleCountBuffer) {
        GiveBack(particles);
        return;
    }
    const uint32_t zero[4] = {0, 0, 0, 0};
    // A borrowed buffer may hold old numbers, so the count has to start from 0 before the shader
    // adds particles.
    if (Gpu::Context* gpu = D3D11::RenderDevice::GetGpuContext())
        gpu->ClearUnorderedAccessViewUint(m_particleCountBuffer->GetUnorderedAccessView(), zero);
    effect->SetFloat("THRESHOLD", kSeedThreshold);
    effect->SetFloat("TIMEDELTA", context->m_deltaTime);
    SetSizes(effect, w, h, 1);
    effect->SetTexture("SDFTEXTURE2D", m_distanceTarget2D->GetTexture());
    effect->SetTexture("VELOCITYTEXTURE2D", m_velocityTarget2D ? m_velocityTarget2D->GetTexture() : nullptr);
    auto setUav = [&](const char* semantic, D3D11::StructuredBuffer* buffer) {
        if (D3D11::ShaderParam* p = effect->GetVariableBySemantic(semantic))
            p->SetUnorderedAccessView(buffer ? buffer->GetUnorderedAccessView() : nullptr);
    };
    setUav("RWPARTICLEBUFFER", particles);
    setUav("RWPARTICLECOUNTBUFFER", m_particleCountBuffer);
    effect->SetTechnique(seed);
    // The group counts round up so that the edge cells are reached: a width of 100 gives 107 / 8 =
    // 13 groups, where plain division would give 12.
    effect->DispatchAllPasses(*context, (w + 7) / 8, (h + 7) / 8, 1);
    // Both buffers are read as shader inputs by other passes, which Direct3D 11 refuses while they
    // are still bound for writing.
    setUav("RWPARTICLEBUFFER", nullptr);
    setUav("RWPARTICLECOUNTBUFFER", nullptr);
    effect->SetTexture("SDFTEXTURE2D", nullptr);
    // The member is set last, so that a buffer is visible to the other methods only once the
    // seeding has been issued.
    m_particleBuffer = particles;
}

// Moves the particles with the velocity, sorts them into per-cell lists and redraws the distances
// with their help. If anything it needs is missing, the advected distances stay as they are.
void FieldLevelSetNode::UpdateSurfaceParticles2D(RenderContext* context)
{
    BaseShader* effect = EffectInUse();
    D3D11::RenderTargetCache* cache = ShadowMapResources::Cache();
    if (!m_particleBuffer || !m_particleCountBuffer || !effect || !cache || !m_distanceTarget2D || !m_dispatchArguments)
        return;
    D3D11::ShaderTechnique* update = effect->GetTechnique("UpdateDistanceParticles2D");
    // Both techniques are checked before anything is borrowed, because moving the particles
    // without correcting the distances would be only half a step.
    if (!update || !effect->GetTechnique("UpdateDistanceField2D")) return;
    const uint32_t w = m_distanceTarget2D->GetWidth(), h = m_distanceTarget2D->GetHeight();
    const uint32_t capacity = m_particleBuffer->GetElementCount();
    if (!m_drawCalls) m_drawCalls = new D3D11::GenerateDrawCall();
    // The live particle count is known only to the GPU, so the dispatch arguments are built there
    // from the count buffer. The limit is the smaller of the buffer's capacity and
    // kMaxDispatchElements.
    m_drawCalls->GenerateDispatch(m_dispatchArguments, m_particleCountBuffer, 0, 64,
                                          std::min(capacity, kMaxDispatchElements));
    // Together these form linked lists: the texture holds an entry point for each cell, and the
    // buffer holds one number for each particle. No cell needs a fixed number of slots that way.
    D3D11::StructuredBuffer* list = cache->GetStructuredBuffer(capacity, 4, false, false);
    D3D11::Texture* heads = cache->GetTexture(w, h, Gpu::FORMAT_R32_UINT, Gpu::FORMAT_R32_UINT, 1, true,
                                              Gpu::FORMAT_R32_UINT);
    if (!list || !heads) {
        GiveBack(list);
        GiveBack(heads);
        return;
    }
    // All bits set marks an empty cell. Zero would not do, as it is a valid particle index.
    heads->ClearUnorderedAccessView(0xFFFFFFFFu);
    effect->SetFloat("THRESHOLD", kSeedThreshold);
    effect->SetFloat("TIMEDELTA", context->m_deltaTime);
    SetSizes(effect, w, h, 1);
    effect->SetTexture("VELOCITYTEXTURE2D", m_velocityTarget2D ? m_velocityTarget2D->GetTexture() : nullptr);
    effect->SetStructuredBuffer("PARTICLECOUNTBUFFER", m_particleCountBuffer);
    auto setUav = [&](const char* semantic, Gpu::UnorderedAccessView* view) {
        if (D3D11::ShaderParam* p = effect->GetVariableBySemantic(semantic)) p->SetUnorderedAccessView(view);
    };
    setUav("RWPARTICLEBUFFER", m_particleBuffer->GetUnorderedAccessView());
    setUav("RWPARTICLELISTBUFFER", list->GetUnorderedAccessView());
    setUav("RWPARTICLELISTTEXTURE", heads->GetUnorderedAccessView());
    effect->SetTechnique(update);
    effect->DispatchAllPassesIndirect(*context, m_dispatchArguments);
    // The same three resources are bound as inputs right below, and Direct3D 11 would give the
    // shader nothing for one that is still bound for writing.
    setUav("RWPARTICLEBUFFER", nullptr);
    setUav("RWPARTICLELISTBUFFER", nullptr);
    setUav("RWPARTICLELISTTEXTURE", nullptr);

    effect->SetStructuredBuffer("PARTICLEBUFFER", m_particleBuffer);
    effect->SetStructuredBuffer("PARTICLELISTBUFFER", list);
    effect->SetTexture("PARTICLELISTTEXTURE", heads);
    // Bound here and not earlier, because Replace2D reads this texture while it draws the target
    // that replaces it.
    effect->SetTexture("SDFTEXTURE2D", m_distanceTarget2D->GetTexture());
    Replace2D(context, effect, "UpdateDistanceField2D", &m_distanceTarget2D);
    // The inputs are unbound before the list and heads go back, so the effect keeps no link to
    // resources that others may borrow.
    effect->SetTexture("SDFTEXTURE2D", nullptr);
    effect->SetTexture("PARTICLELISTTEXTURE", nullptr);
    effect->SetStructuredBuffer("PARTICLEBUFFER", nullptr);
    effect->SetStructuredBuffer("PARTICLELISTBUFFER", nullptr);
    GiveBack(list);
    GiveBack(heads);
}

// Takes a single growing step per update, where Reinitialise3D repeats its step up to the set
// number of iterations.
void FieldLevelSetNode::GrowDistance2D(D3D11::RenderTarget** distance, RenderContext* context)
{
    BaseShader* effect = EffectInUse();
    if (!effect || !distance || !*distance) return;
    SetSizes(effect, (*distance)->GetWidth(), (*distance)->GetHeight(), 1);
    effect->SetTexture("SDFTEXTURE2D", (*distance)->GetTexture());
    Replace2D(context, effect, "GrowDistanceField2D", distance);
    effect->SetTexture("SDFTEXTURE2D", nullptr);
}

void FieldLevelSetNode::Reinitialise3D(D3D11::VolumeTexture** distance, RenderContext* context)
{
    BaseShader* effect = EffectInUse();
    // Zero and negative counts end up as 0 and turn the repair off; counts above the limit are cut
    // to it.
    const int32_t n = std::clamp(m_renormaliseIterations, 0, kMaxRenormaliseIterations);
    if (!effect || n == 0 || !distance || !*distance) return;
    if (!effect->GetTechnique("BeginReinitialise") || !effect->GetTechnique("GrowDistanceField")) return;
    const auto& size = (*distance)->GetDesc();
    SetSizes(effect, size.Width, size.Height, size.Depth);
    D3D11::ShaderParam* source = effect->GetVariableBySemantic("SDFTEXTURE");
    // Each pass works on the result of the one before. The input is bound anew every time because
    // Replace3D has put another volume into the slot.
    for (int32_t i = 0; i < n; ++i) {
        if (source) source->SetVolumeTexture(*distance);
        const bool drawn = Replace3D(context, effect, "GrowDistanceField", distance);
        // The old volume has gone out of use and may be borrowed as the next output, so it must
        // not stay bound as an input. If a pass fails, the loop stops with the last good result.
        if (source) source->SetVolumeTexture(nullptr);
        if (!drawn) break;
    }
}

void FieldLevelSetNode::BlendFloor(D3D11::VolumeTexture** distance, D3D11::VolumeTexture* velocity,
                                   RenderContext* context)
{
    BaseShader* effect = EffectInUse();
    const float blend = m_floorBlend.GetValue();
    // A blend this small would hardly change the distances, so the cost of a pass over the whole
    // volume is saved.
    if (!effect || blend < 0.0001f || !distance || !*distance) return;
    const auto& size = (*distance)->GetDesc();
    FeedParameters(effect, *this, kFieldLevelSetParameters);
    // Scaling by the time step makes the blend a rate per second: a value of 3 gives 0.05 per step
    // at 60 steps a second and 0.1 at 30.
    effect->SetFloat("FLOORDISTANCEBLEND", context->m_deltaTime * blend);
    effect->SetFloat("TIMEDELTA", context->m_deltaTime);
    SetSizes(effect, size.Width, size.Height, size.Depth);
    D3D11::ShaderParam* source = effect->GetVariableBySemantic("SDFTEXTURE");
    D3D11::ShaderParam* flow = effect->GetVariableBySemantic("VELOCITYTEXTURE3D");
    if (source) source->SetVolumeTexture(*distance);
    if (flow) flow->SetVolumeTexture(velocity);
    Replace3D(context, effect, "BlendBaseLevelDistanceField", distance);
    // The volume bound here was the slot's old content, which Replace3D has exchanged, so the
    // effect must let go of it.
    if (source) source->SetVolumeTexture(nullptr);
    if (flow) flow->SetVolumeTexture(nullptr);
}

void FieldLevelSetNode::DrawSurfaceParticles(RenderContext* context)
{
    BaseShader* effect = EffectInUse();
    if (!context || !m_particleBuffer || !m_particleCountBuffer || !effect) return;
    D3D11::ShaderTechnique* visualise = effect->GetTechnique("VisualiseSurfaceParticles");
    if (!visualise) return;
    // The point geometry is made at the first preview, so level sets that are not visualised do
    // without it.
    if (!m_points) {
        m_points = new BaseGeometry();
        m_points->m_topology = Gpu::PRIMITIVE_TOPOLOGY_POINTLIST;
    }
    // The number of live particles exists only in a GPU buffer, so one point is drawn for each
    // slot of the buffer and the count is bound for the shader to tell used slots from empty ones.
    m_points->m_vertexCount = m_particleBuffer->GetElementCount();
    m_points->m_primitiveCount = m_points->m_vertexCount;
    effect->SetStructuredBuffer("PARTICLEBUFFER", m_particleBuffer);
    effect->SetStructuredBuffer("PARTICLECOUNTBUFFER", m_particleCountBuffer);
    effect->SetTechnique(visualise);
    m_points->Render(context, effect);
    // The next update binds both buffers for writing, so they must not remain as inputs of this
    // effect.
    effect->SetStructuredBuffer("PARTICLEBUFFER", nullptr);
    effect->SetStructuredBuffer("PARTICLECOUNTBUFFER", nullptr);
}

} // namespace Tessarine::Fwd
