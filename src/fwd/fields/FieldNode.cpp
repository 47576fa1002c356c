/*
 * Keeps a 2D or 3D field of colour and velocity and advances it once per frame. Render only queues
 * jobs; the pre-render job calls UpdateField, which readies the textures, collects the nodes
 * below, applies affectors and the fluid step, runs the emitters, copies the result, applies the
 * post list to the copy and hands it to the renderers. The colour or density and velocity textures
 * carry the simulation from one update to the next, while the output copy is remade each time. The
 * textures are borrowed from a cache and go back on a resize, on a switch between 2D and 3D, or
 * when the node is destroyed.
 */
#include "fwd/fields/FieldNode.h"
#include "fwd/fields/FlowFieldNode.h"

#include "core/math/Colour.h"
#include "d3d11/GPUTimer.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/EmbeddedEffects.h"
#include "fwd/fields/BaseObjectDeformerNode.h"
#include "fwd/fields/FieldAffectorNode.h"
#include "fwd/fields/FieldBaseRenderNode.h"
#include "fwd/fields/FieldEmitterNode.h"
#include "fwd/fields/FieldMeshingEmitterNode.h"
#include "fwd/fields/FieldResources.h"
#include "fwd/fields/Fluid2DSolver.h"
#include "fwd/fields/Fluid3DSolver.h"
#include "fwd/generators/BaseGeneratorNode.h"
#include "fwd/fields/FieldVelocityAffector.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/familybase/PrimitiveGeometry.h"
#include "fwd/familybase/BasePostProcessNode.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/BoundingBoxDrawer.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderManager.h"
#include "fwd/familybase/VideoProcessingBaseNode.h"
#include "platform/gpu/GpuTypes.h"
#include "scenegraph/cameras/BaseCameraNode.h"

#include <algorithm>

namespace Tessarine::Fwd {

namespace {

// One quad shared by all field nodes through TakeShared and ReleaseShared.
BaseGeometry* g_fieldQuad = nullptr;

// Mode 0 stores four channels, mode 2 two and other modes one, all as 16-bit floats. FluidStep
// relies on mode 2 having a second channel, which it fades at the cooling rate.
Platform::Gpu::Format ColourFormat(int32_t mode)
{
    if (mode == 0) return Platform::Gpu::FORMAT_R16G16B16A16_FLOAT;
    if (mode == 2) return Platform::Gpu::FORMAT_R16G16_FLOAT;
    return Platform::Gpu::FORMAT_R16_FLOAT;
}

// Enabled and in its time range at the context's time.
bool FieldNodeActive(const Scenegraph::BaseNode* node, const RenderContext* context)
{
    // A null node counts as inactive, and without a context the range is tested at time 0.
    return node && node->m_enabled && node->IsInRangeAt(context ? context->m_time : 0.0f);
}

bool IsFieldAffector(const Scenegraph::BaseNode* node)
{
    return node->IsKindOf(FieldAffectorNode::kPrime);
}

bool IsPostFieldAffector(Scenegraph::BaseNode* node)
{
    // The type test must come first, since the cast is only valid for a field affector. The node
    // must not be null.
    return IsFieldAffector(node) && static_cast<FieldAffectorNode*>(node)->IsPostAffector();
}

void SetFieldWorld(RenderContext* context, const Core::Matrix44& world)
{
    // The matrices derived from the world matrix are stale until the update call, so the two
    // always go together here.
    context->m_world = world;
    context->UpdateWorldMatrices();
}

bool SameSize(const D3D11::RenderTarget* target, int32_t width, int32_t height)
{
    return target->GetWidth() == uint32_t(width) && target->GetHeight() == uint32_t(height);
}

bool SameSize(const D3D11::VolumeTexture* volume, int32_t width, int32_t height, int32_t depth)
{
    const auto& desc = volume->GetDesc();
    return desc.Width == uint32_t(width) && desc.Height == uint32_t(height) && desc.Depth == uint32_t(depth);
}

// An image-processing node's pass over the target in the slot: a result
// that differs replaces it; the second result goes back to the cache.
void ProcessFieldImage(VideoProcessingBaseNode* video, RenderContext* context, D3D11::RenderTarget** slot)
{
    D3D11::RenderTarget* result = nullptr;
    D3D11::RenderTarget* extra = nullptr;
    video->Process(context, result, extra, *slot, nullptr);
    // The extra result may be the same texture as the slot or the main result; returning it then
    // would give the cache a texture still in use.
    if (extra && extra != *slot && extra != result) ReturnFieldTarget(extra);
    if (result && result != *slot) ReplaceFieldTarget(slot, result);
}

[[maybe_unused]] const bool g_fieldParametersListed = Scenegraph::ListParameterTable("FieldNode", kFieldParameters);

} // namespace

void FieldNodePreRender::Execute(RenderContext* context, RenderManager* manager)
{
    // The link is null once the field node is gone, and a job still queued then does nothing.
    if (m_node) m_node->UpdateField(context, manager);
}

void FieldPreviewJob::Execute(RenderContext* context, RenderManager*)
{
    // Tested when the job runs and not when it is queued, because the field may have become 3D or
    // lost its target in between. Only 2D fields have a preview.
    if (!m_node || m_node->Is3D() || !m_node->m_velocityTarget2D || !context) return;
    m_node->DrawVelocityPreview(context);
}

FieldNode::FieldNode()
    : m_solver2D(std::make_unique<Fluid2DSolver>()), m_solver3D(std::make_unique<Fluid3DSolver>()),
      m_boundsDrawer(std::make_unique<BoundingBoxDrawer>())
{
    m_boundingBox.AddAcceptedType(Scenegraph::Node::kPrime);
    Scenegraph::DeclareParameters(*this, kFieldParameters);
    // The node holds one reference on each job and releases it in the destructor.
    m_preRender = new FieldNodePreRender(this);
    m_previewJob = new FieldPreviewJob(this);
    if (D3D11::RenderDevice::GetInstance()) {
        // The field draws nothing with its class effect (its passes are the
        // solvers'): a build without it runs the same, without a log record.
        if (FindEmbeddedEffect(kEffectName)) m_classShader = FlowFieldNode::AcquireClassEffect();
        m_quad = TakeShared(g_fieldQuad, [] { return CreateQuadGeometry(false, false, false); });
    }
}

FieldNode::~FieldNode()
{
    ReleaseFrameResources();
    // A queued job may outlive the node: cut its link before giving up our reference.
    if (m_preRender) m_preRender->m_node = nullptr;
    if (m_previewJob) m_previewJob->m_node = nullptr;
    for (RenderJob* job : {static_cast<RenderJob*>(m_preRender), static_cast<RenderJob*>(m_previewJob)})
        if (job) job->Release();
    // This may be a plain alias of the class effect, so it is cleared before that effect is
    // released.
    if (m_shaderInUse == m_classShader) m_shaderInUse = nullptr;
    FlowFieldNode::ReleaseClassEffect(m_classShader);
    ReleaseShared(m_quad, g_fieldQuad);
}

int32_t FieldNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    const int32_t count = Node::GetNodeInputs(out);
    out.PushBack(&m_boundingBox);
    return count + 1;
}

Core::Matrix44 FieldNode::FieldTransform() const
{
    // A linked bounding box replaces the node's own transform entirely; the two are not combined
    // here.
    if (m_boundingBox.GetNumLinks() > 0)
        if (Scenegraph::BaseNode* linked = m_boundingBox.GetNode(0); linked && linked->IsKindOf(Scenegraph::Node::kPrime))
            return static_cast<Scenegraph::Node*>(linked)->m_worldMatrix;
    return m_worldMatrix;
}

void FieldNode::ReleaseFrameResources()
{
    ReturnFieldTarget(m_colourTarget2D);
    ReturnFieldTarget(m_outputTarget2D);
    ReturnFieldTarget(m_velocityTarget2D);
    ReturnFieldVolume(m_densityVolume);
    ReturnFieldVolume(m_outputVolume);
    ReturnFieldVolume(m_velocityVolume);
}

D3D11::Texture* FieldNode::InputImage(const RenderContext*, Core::Matrix44*)
{
    // Null for a 3D field and before the first update, as only the 2D path makes this target.
    return m_outputTarget2D ? m_outputTarget2D->GetTexture() : nullptr;
}

void FieldNode::Render(Scenegraph::RenderContext* sceneContext, Scenegraph::BaseRenderManager* sceneManager)
{
    if (!m_enabled || !sceneContext) return;
    auto* context = static_cast<RenderContext*>(sceneContext);
    auto* manager = static_cast<RenderManager*>(sceneManager);
    if (!m_shaderInUse) m_shaderInUse = m_classShader;
    // The update runs later as a job, when the context may hold another camera, so the one seen
    // during the scene walk is kept for it.
    m_viewCamera = context->m_camera;
    if (!manager) return;
    manager->AddPreRenderOperation(m_preRender);
    if (m_visualise) manager->AddPostRenderOperation(m_previewJob);
}

void FieldNode::DrawInViewport(Scenegraph::RenderContext* sceneContext)
{
    if (!sceneContext || !D3D11::RenderDevice::GetInstance()) return;
    auto* context = static_cast<RenderContext*>(sceneContext);
    const Core::Colour white(1.0f, 1.0f, 1.0f, 1.0f);
    const Core::Matrix44 field = FieldTransform();
    // A drawer made before the device makes its shapes at its first draw.
    if (!m_boundsDrawer->m_boxLines) m_boundsDrawer->Draw(context, nullptr, field, white);
    // A 3D field is outlined as a box and a 2D field as a square.
    m_boundsDrawer->Draw(context, m_depth > 1 ? m_boundsDrawer->m_boxLines : m_boundsDrawer->m_squareLines, field,
                         white);
}

// ---- collection

void FieldNode::CollectFieldNodes(Scenegraph::BaseNode* node, RenderContext* context)
{
    if (!node) return;
    const uint32_t count = node->GetNumChildren();
    // Field affectors and particle affectors share one list, so they are applied in child order
    // whatever their kind. Post affectors are left for the last list.
    for (uint32_t i = 0; i < count; ++i) {
        Scenegraph::BaseNode* child = node->GetChild(i);
        if (!FieldNodeActive(child, context)) continue;
        if ((IsFieldAffector(child) && !IsPostFieldAffector(child)) || child->IsKindOf(kParticleAffectorPrime))
            m_affectors.PushBack(child);
    }
    for (uint32_t i = 0; i < count; ++i) {
        Scenegraph::BaseNode* child = node->GetChild(i);
        if (!FieldNodeActive(child, context)) continue;
        // RunEmitters tells these three kinds apart with the same tests, so a new kind has to be
        // added in both places.
        if (child->IsKindOf(FieldEmitterNode::kPrime) || BaseGeneratorNode::FromNode(child) ||
            child->IsKindOf(kMeshingEmitterPrime))
            m_emitters.PushBack(child);
    }
    // Renderers are taken without the active test, so one outside its time range still receives
    // the field.
    for (uint32_t i = 0; i < count; ++i)
        if (Scenegraph::BaseNode* child = node->GetChild(i); child && child->IsKindOf(FieldBaseRenderNode::kPrime))
            m_renderers.PushBack(child);
    // Post affectors, image passes and deformers go into one list because each works on the result
    // of the one before it.
    for (uint32_t i = 0; i < count; ++i) {
        Scenegraph::BaseNode* child = node->GetChild(i);
        if (!FieldNodeActive(child, context)) continue;
        // Object deformers only as the root's own children: deeper ones
        // belong to the objects they sit under.
        if (IsPostFieldAffector(child) || child->IsKindOf(kVideoProcessingPrime) || child->IsKindOf(kPostProcessPrime)
            || (node == this && child->IsKindOf(BaseObjectDeformerNode::kPrime)))
            m_postAffectors.PushBack(child);
    }
    // Descends only after this level is listed: with children A and B, and C under A, the order is
    // A, B, C. Each child is entered whether or not it is active itself.
    for (uint32_t i = 0; i < count; ++i) CollectFieldNodes(node->GetChild(i), context);
}

// ---- resources

void FieldNode::PrepareResources2D(uint32_t colourFormat)
{
    // A field that was 3D until now gives its volumes back, so only one set of textures is held at
    // a time.
    ReturnFieldVolume(m_densityVolume);
    ReturnFieldVolume(m_outputVolume);
    ReturnFieldVolume(m_velocityVolume);
    // The clamped size is written back to the members, so later steps and the solver see the size
    // actually used.
    m_width = std::clamp(m_width, 1, kMaxSize2D);
    m_height = std::clamp(m_height, 1, kMaxSize2D);
    // A texture of another size is returned and its contents are dropped. The null tests below
    // rely on the return clearing the pointer.
    if (m_colourTarget2D && !SameSize(m_colourTarget2D, m_width, m_height)) ReturnFieldTarget(m_colourTarget2D);
    if (m_velocityTarget2D && !SameSize(m_velocityTarget2D, m_width, m_height)) ReturnFieldTarget(m_velocityTarget2D);
    if (!m_colourTarget2D) {
        m_colourTarget2D = BorrowFieldTarget(m_width, m_height, Platform::Gpu::Format(colourFormat));
        // A texture from the cache can still hold earlier contents, so it is cleared before the
        // simulation reads it.
        ClearFieldTarget(m_colourTarget2D);
        // Tells RunEmitters to set the emission counts back to 0, so the emitters start afresh
        // with the empty field.
        m_wasCleared = 1;
    }
    if (!m_velocityTarget2D) {
        m_velocityTarget2D = BorrowFieldTarget(m_width, m_height, Platform::Gpu::FORMAT_R16G16_FLOAT);
        ClearFieldTarget(m_velocityTarget2D);
    }
    if (m_clearEveryFrame || m_needsReset) {
        ClearFieldTarget(m_colourTarget2D);
        ClearFieldTarget(m_velocityTarget2D);
        ReturnFieldTarget(m_outputTarget2D);
        m_wasCleared = 1;
    }
}

void FieldNode::PrepareResources3D(uint32_t colourFormat)
{
    ReturnFieldTarget(m_colourTarget2D);
    ReturnFieldTarget(m_outputTarget2D);
    ReturnFieldTarget(m_velocityTarget2D);
    m_width = std::clamp(m_width, 1, kMaxSize3D);
    m_height = std::clamp(m_height, 1, kMaxSize3D);
    // At least 2, so the depth test in UpdateField keeps choosing the 3D branch.
    m_depth = std::clamp(m_depth, 2, kMaxSize3D);
    if (m_densityVolume && !SameSize(m_densityVolume, m_width, m_height, m_depth)) ReturnFieldVolume(m_densityVolume);
    if (m_velocityVolume && !SameSize(m_velocityVolume, m_width, m_height, m_depth))
        ReturnFieldVolume(m_velocityVolume);
    if (!m_densityVolume) {
        m_densityVolume = BorrowFieldVolume(m_width, m_height, m_depth, Platform::Gpu::Format(colourFormat));
        ClearFieldVolume(m_densityVolume);
        m_wasCleared = 1;
    }
    if (!m_velocityVolume) {
        // Velocity needs a third component in 3D, hence four channels where the 2D target has two.
        m_velocityVolume = BorrowFieldVolume(m_width, m_height, m_depth, Platform::Gpu::FORMAT_R16G16B16A16_FLOAT);
        ClearFieldVolume(m_velocityVolume);
    }
    if (m_clearEveryFrame || m_needsReset) {
        ClearFieldVolume(m_densityVolume);
        ClearFieldVolume(m_velocityVolume);
        ReturnFieldVolume(m_outputVolume);
        m_wasCleared = 1;
    }
}

// ---- the update

void FieldNode::UpdateField(RenderContext* context, RenderManager* manager)
{
    if (!context) return;
    // The camera and time step are changed for the update and restored at its end, so nothing
    // between may return early; that would also leave the timer section open.
    Scenegraph::CameraState savedCamera;
    context->GetCameraState(savedCamera);
    if (m_viewCamera) {
        context->m_view = m_viewCamera->m_view;
        context->m_projection = m_viewCamera->m_projection;
        context->UpdateViewMatrices();
    }
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    D3D11::GPUTimer* timer = device ? device->GetGPUTimer() : nullptr;
    if (timer) timer->BeginSection("FieldNodeUpdate", nullptr);

    const uint32_t colourFormat = ColourFormat(m_densityFieldMode);
    // A depth of 1 or less before clamping is a 2D field.
    if (m_depth <= 1) PrepareResources2D(colourFormat);
    else PrepareResources3D(colourFormat);

    const float savedStep = context->m_deltaTime;
    const Core::Matrix44 field = FieldTransform();
    SetFieldWorld(context, field);

    // The lists hold plain pointers into the tree and are rebuilt on each update, so nodes removed
    // since the last one are not touched.
    m_emitters.SetCount(0);
    m_affectors.SetCount(0);
    m_postAffectors.SetCount(0);
    m_renderers.SetCount(0);
    CollectFieldNodes(this, context);

    float step = context->m_deltaTime;
    // With a step of 0 the simulation stands still, but the output copy, post list and renderers
    // below still run, so changes to post effects show while paused.
    if (step > 0.0f || m_clearEveryFrame) {
        if (m_lockUpdateRate && step > 0.0f) {
            // A locked rate replaces the real step: a rate of 50 gives 0.02 however long the frame
            // took. Rates below 1 count as 1, which avoids a division by zero.
            step = 1.0f / std::max(m_lockedUpdateFramerate.GetValue(), 1.0f);
            context->m_deltaTime = step;
        }
        ReturnFieldTarget(m_outputTarget2D);
        // When the field is cleared every frame there is nothing to move or fade, so only the
        // emitters run.
        if (step > 0.0f && !m_clearEveryFrame) {
            ApplyAffectors(context, field);
            FluidStep(context, step);
        }
        // Emitting after the fluid step lets new material appear in this update's output before it
        // is first moved or faded.
        RunEmitters(context, field);
        // Reset only once the emitters have run, so a clear made while paused still reaches them
        // at the next step.
        m_wasCleared = 0;
    }

    SetFieldWorld(context, field);
    // The post list changes this copy and not the working texture, so its colour effects do not
    // build up in the simulation.
    MakeOutputCopy();
    ApplyPostList(context, field);
    SetFieldWorld(context, field);
    SendToRenderers(context, manager, field);

    if (timer) timer->EndSection();
    context->SetCameraState(savedCamera);
    context->UpdateViewMatrices();
    context->m_deltaTime = savedStep;
    // PrepareResources has already honoured the reset request, so it is dropped here and lasts one
    // update.
    m_needsReset = 0;
}

void FieldNode::ApplyAffectors(RenderContext* context, const Core::Matrix44& field)
{
    for (int32_t i = 0; i < m_affectors.GetCount(); ++i) {
        Scenegraph::BaseNode* node = m_affectors[i];
        if (!FieldNodeActive(node, context)) continue;
        if (IsFieldAffector(node)) {
            auto* affector = static_cast<FieldAffectorNode*>(node);
            if (affector->IsPostAffector()) continue;
            // Set again for each affector, because the one before may have left another world
            // matrix in the context.
            SetFieldWorld(context, field);
            if (Is3D()) affector->Apply3D(context, &m_densityVolume, &m_velocityVolume, 0);
            else affector->Apply2D(context, &m_colourTarget2D, &m_velocityTarget2D, 0);
        } else if (auto* particles = dynamic_cast<FieldVelocityAffector*>(node)) {
            // Particle affectors change only the velocity; the next fluid step carries the colour
            // along with it.
            if (Is3D()) {
                if (m_velocityVolume) particles->ApplyToField3D(context, m_velocityVolume);
            } else if (m_velocityTarget2D) {
                particles->ApplyToField2D(context, m_velocityTarget2D);
            }
        }
    }
}

void FieldNode::RunEmitters(RenderContext* context, const Core::Matrix44& field)
{
    for (int32_t i = 0; i < m_emitters.GetCount(); ++i) {
        Scenegraph::BaseNode* node = m_emitters[i];
        SetFieldWorld(context, field);
        if (node->IsKindOf(FieldEmitterNode::kPrime)) {
            auto* emitter = static_cast<FieldEmitterNode*>(node);
            // After a clear, counts from the old contents no longer apply.
            if (m_wasCleared) emitter->m_emissionCount = 0;
            if (Is3D()) {
                emitter->Emit3D(context, &m_densityVolume, &m_velocityVolume);
            } else {
                emitter->Emit2D(context, &m_colourTarget2D, &m_velocityTarget2D);
                // Only field emitters in 2D have their children applied as image effects. These
                // work on the whole colour target, so they also change what earlier emitters
                // wrote.
                ApplyEmitterChildren2D(emitter, context);
            }
        } else if (BaseGeneratorNode* generator = BaseGeneratorNode::FromNode(node)) {
            // Generators write colour or density only and leave the velocity as it is.
            if (Is3D()) generator->Emit3D(context, &m_densityVolume);
            else generator->Emit2D(context, &m_colourTarget2D);
        } else if (node->IsKindOf(kMeshingEmitterPrime)) {
            auto* emitter = static_cast<FieldMeshingEmitterNode*>(node);
            if (Is3D()) emitter->Emit3D(context, &m_densityVolume);
            else emitter->Emit2D(context, &m_colourTarget2D);
        }
    }
}

void FieldNode::ApplyEmitterChildren2D(Scenegraph::BaseNode* emitter, RenderContext* context)
{
    for (uint32_t i = 0; i < emitter->GetNumChildren(); ++i) {
        Scenegraph::BaseNode* child = emitter->GetChild(i);
        // The target is tested on each round because an image pass may replace the texture in the
        // slot.
        if (!FieldNodeActive(child, context) || !m_colourTarget2D) continue;
        if (child->IsKindOf(kVideoProcessingPrime))
            ProcessFieldImage(static_cast<VideoProcessingBaseNode*>(child), context, &m_colourTarget2D);
        else if (child->IsKindOf(kPostProcessPrime))
            static_cast<BasePostProcessNode*>(child)->ProcessColourBuffer(m_colourTarget2D, context);
    }
}

void FieldNode::FluidStep(RenderContext* context, float)
{
    // The context passed to the solvers already carries this update's step in its delta time, with
    // the locked rate applied.
    const float fade = m_colourFade.GetValue();
    const float dampening = m_velocityDampening.GetValue();
    if (!Is3D()) {
        if (!m_colourTarget2D || !m_velocityTarget2D) return;
        m_solver2D->m_width = uint32_t(m_width);
        m_solver2D->m_height = uint32_t(m_height);
        m_solver2D->m_advectionDampingRate = fade;
        // The colour slot goes in by address and the velocity by value: advection moves the colour
        // along the velocity, which is dampened only afterwards.
        m_solver2D->Advect(&m_colourTarget2D, m_velocityTarget2D, context, m_wrapAtEdges != 0);
        if (dampening > 0.0f) m_solver2D->DampenVelocities(dampening, &m_velocityTarget2D, context);
        return;
    }
    if (!m_densityVolume || !m_velocityVolume) return;
    // Both size triples are equal, as PrepareResources3D gives the density and velocity volumes
    // the same size.
    m_solver3D->SetGridSize(uint32_t(m_width), uint32_t(m_height), uint32_t(m_depth), uint32_t(m_width),
                            uint32_t(m_height), uint32_t(m_depth));
    m_solver3D->m_dampening = fade;
    // One fade per channel, all equal unless mode 2 replaces the second: a colour fade of 0.5 and
    // a cooling rate of 0.2 give 0.5, 0.2, 0.5, 0.5.
    float fades[4] = {fade, fade, fade, fade};
    if (m_densityFieldMode == 2) {
        // The updraft is added whole every update (not scaled by the step).
        const float direction[3] = {0.0f, m_updraftVelocity.GetValue(), 0.0f};
        // Added before advection, so the density already moves with the updraft in this update.
        m_solver3D->AddUpdraftVelocity(context, direction, m_densityVolume, m_velocityVolume);
        fades[1] = m_temperatureCoolingRate.GetValue();
    }
    m_solver3D->AdvectMacCormack(&m_densityVolume, m_velocityVolume, context, fades);
    if (dampening > 0.0f) m_solver3D->DampenVelocities(dampening, &m_velocityVolume, context);
}

void FieldNode::DrawVelocityPreview(RenderContext* context)
{
    m_solver2D->VisualiseTarget(context, m_velocityTarget2D);
}

void FieldNode::MakeOutputCopy()
{
    // Both old copies go back first, so a field that changed between 2D and 3D does not keep the
    // other kind.
    ReturnFieldTarget(m_outputTarget2D);
    ReturnFieldVolume(m_outputVolume);
    if (Is3D()) m_outputVolume = CopyFieldVolume(m_densityVolume);
    else m_outputTarget2D = CopyFieldTarget(m_colourTarget2D);
}

void FieldNode::ApplyPostList(RenderContext* context, const Core::Matrix44& field)
{
    for (int32_t i = 0; i < m_postAffectors.GetCount(); ++i) {
        Scenegraph::BaseNode* node = m_postAffectors[i];
        if (IsFieldAffector(node)) {
            auto* affector = static_cast<FieldAffectorNode*>(node);
            if (!FieldNodeActive(node, context) || !affector->IsPostAffector()) continue;
            SetFieldWorld(context, field);
            if (Is3D()) {
                // Velocity has no output copy: post affectors get the live volume, and what they
                // write to it stays in the simulation.
                if (m_outputVolume) affector->Apply3D(context, &m_outputVolume, &m_velocityVolume, 0);
            } else if (m_outputTarget2D) {
                affector->Apply2D(context, &m_outputTarget2D, &m_velocityTarget2D, 0);
            }
        } else if (node->IsKindOf(kVideoProcessingPrime)) {
            // Image-processing nodes work on 2D targets, so a 3D field passes them over.
            if (!Is3D() && m_outputTarget2D)
                ProcessFieldImage(static_cast<VideoProcessingBaseNode*>(node), context, &m_outputTarget2D);
        } else if (node->IsKindOf(kPostProcessPrime)) {
            auto* effect = static_cast<BasePostProcessNode*>(node);
            if (Is3D()) {
                // Post effects take a 3D field through their own volume entry point, which is also
                // given the velocity.
                if (m_outputVolume) effect->ApplyToVolume(context, &m_outputVolume, &m_velocityVolume);
            } else if (m_outputTarget2D) {
                effect->ProcessColourBuffer(m_outputTarget2D, context);
            }
        } else if (node->IsKindOf(BaseObjectDeformerNode::kPrime)) {
            // Object deformers warp the output copy as images (volumes in 3D).
            auto* deformer = static_cast<BaseObjectDeformerNode*>(node);
            if (Is3D()) {
                if (m_outputVolume) deformer->Deform3D(context, m_outputVolume);
            } else if (m_outputTarget2D) {
                deformer->Deform2D(context, m_outputTarget2D);
            }
        }
    }
}

void FieldNode::SendToRenderers(RenderContext* context, RenderManager* manager, const Core::Matrix44& field)
{
    // The field's transform relative to this node: the identity without a linked box. With the
    // node moved by (1, 0, 0) and the box by (4, 0, 0), it is a move by (3, 0, 0).
    const Core::Matrix44 relative = Core::MatrixInverse(nullptr, m_worldMatrix) * field;
    for (int32_t i = 0; i < m_renderers.GetCount(); ++i) {
        auto* renderer = static_cast<FieldBaseRenderNode*>(m_renderers[i]);
        SetFieldWorld(context, relative);
        if (Is3D()) {
            // Without an output copy the working density volume is shown instead, lacking the post
            // effects.
            renderer->SetField3D(context, manager, m_outputVolume ? m_outputVolume : m_densityVolume, m_velocityVolume,
                                 0);
        } else {
            // In 2D there is no such fallback, so a renderer must be ready for a null colour or
            // velocity texture.
            D3D11::Texture* colour = m_outputTarget2D ? m_outputTarget2D->GetTexture() : nullptr;
            D3D11::Texture* velocity = m_velocityTarget2D ? m_velocityTarget2D->GetTexture() : nullptr;
            renderer->SetField2D(context, manager, colour, velocity, 0);
        }
    }
}

} // namespace Tessarine::Fwd
