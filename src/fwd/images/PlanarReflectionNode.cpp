/*
 * Renders the scene a second time through a mirrored view and draws a plane that shows the result.
 * Render borrows a target from the cache, queues the job and adds the plane's element; the job
 * then calls RenderReflection, which fills the target and passes it through the children;
 * MirrorCallback finally draws the plane with that image. The three steps share
 * m_reflectionTarget, m_reflectedViewProjection and m_reflectionRendered, so their order within
 * the frame matters. m_busy is set while the reflected passes run and keeps the mirror out of
 * them.
 */
#include "fwd/images/PlanarReflectionNode.h"

#include "d3d11/DepthStencil.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/Texture.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/images/ImageAffector.h"
#include "fwd/familybase/PrimitiveGeometry.h"
#include "fwd/familybase/BasePostProcessNode.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/EffectRenderElement.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderContextWorldScope.h"
#include "fwd/render/RenderManager.h"
#include "fwd/familybase/VideoProcessingBaseNode.h"
#include "d3d11/ShaderParam.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Resource.h"

#include <algorithm>
#include <cmath>

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_planarReflectionNodeListed =
        Scenegraph::ListParameterTable("PlanarReflectionNode", kPlanarReflectionNodeParameters);

} // namespace

namespace {

// The slot TakeShared fills and ReleaseShared gives back to; a node reaches the effect through its
// own m_defaultShader.
BaseShader* g_mirrorEffect = nullptr;

} // namespace

void PlanarReflectionRenderJob::Execute(RenderContext* context, RenderManager* manager)
{
    // The node is null once it has been destroyed, and a job still held elsewhere then does
    // nothing.
    if (m_node) m_node->RenderReflection(context, manager);
}

PlanarReflectionNode::PlanarReflectionNode()
{
    Scenegraph::DeclareParameters(*this, kPlanarReflectionNodeParameters);
    m_job = new PlanarReflectionRenderJob(this);
    // This may obtain nothing when there is no GPU device yet; Render tries again each frame.
    AcquireShared();
}

PlanarReflectionNode::~PlanarReflectionNode()
{
    // The borrowed target goes back to the cache first, as nothing else in the destructor would
    // unlock it.
    ReturnReflectionTarget();
    if (m_job) {
        // The job is reference counted and may outlive this node, so its back pointer is cleared
        // before the reference is dropped.
        m_job->m_node = nullptr;
        m_job->Release();
        m_job = nullptr;
    }
    // The shader in use is often the shared one, held by a second reference. That one goes first,
    // so that ReleaseShared gives up the node's last hold on the effect.
    SetShader(nullptr);
    ReleaseShared(m_defaultShader, g_mirrorEffect);
    if (m_planeGeometry) m_planeGeometry->Release();
    m_planeGeometry = nullptr;
}

bool PlanarReflectionNode::AcquireShared()
{
    // Without a GPU device nothing can be created, so the answer only tells whether both resources
    // are already there. With one, only what is missing is made, which makes repeated calls cheap.
    if (!D3D11::RenderDevice::GetGpuDevice()) return m_defaultShader && m_planeGeometry;
    if (!m_defaultShader)
        m_defaultShader =
            TakeShared(g_mirrorEffect, [] { return BaseShader::CreateFromEmbedded(kEffectName).Detach(); });
    if (!m_planeGeometry) m_planeGeometry = CreatePlaneGeometry(1, 1, 1.0f, kPlaneXZ, 1.0f);
    return m_defaultShader && m_planeGeometry;
}

void PlanarReflectionNode::SetShader(BaseShader* shader)
{
    // The new reference is taken before the old one is released; setting the shader already in use
    // would otherwise be able to destroy it.
    if (shader) shader->AddRef();
    if (m_shader) m_shader->Release();
    m_shader = shader;
}

void PlanarReflectionNode::ReturnReflectionTarget()
{
    // The cache owns the target and the node merely holds it locked. When the device or its cache
    // is already gone there is nothing to unlock, and the pointer is just dropped.
    if (!m_reflectionTarget) return;
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    if (D3D11::RenderTargetCache* cache = device ? device->GetRenderTargetCache() : nullptr)
        cache->UnlockRenderTarget(m_reflectionTarget);
    m_reflectionTarget = nullptr;
}

int32_t PlanarReflectionNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    // The result counts this input plus those the base class appends after it.
    out.PushBack(&m_reflectedNodes);
    return 1 + Node::GetNodeInputs(out);
}

int32_t PlanarReflectionNode::TargetSize(int32_t requested)
{
    // A request of 0 or less gives 1 and a request of 10000 gives 8192, so the cache is not asked
    // for an empty or oversized target.
    return std::clamp(requested, 1, kMaxTargetSize);
}

Core::Matrix44 PlanarReflectionNode::MakeReflectionMatrix(const float plane[4])
{
    float a = plane[0], b = plane[1], c = plane[2], d = plane[3];
    const float length = std::sqrt(a * a + b * b + c * c);
    // The whole plane is scaled to a unit normal: a plane given with a
    // longer normal is the same plane.
    if (length > 1e-8f) {
        a /= length, b /= length, c /= length;
        d /= length;
    }
    Core::Matrix44 r;
    // Points are row vectors, so the translation stands in the last row. For the plane y = 2,
    // given as (0, 1, 0, -2), a point at y = 5 becomes 5 * (1 - 2) + 4 = -1, as far below the
    // plane as it was above.
    r.SetRows(1 - 2 * a * a, -2 * a * b, -2 * a * c, 0,
              -2 * a * b, 1 - 2 * b * b, -2 * b * c, 0,
              -2 * a * c, -2 * b * c, 1 - 2 * c * c, 0,
              -2 * a * d, -2 * b * d, -2 * c * d, 1);
    return r;
}

bool PlanarReflectionNode::MirrorPlane(const Core::Matrix44& world, float plane[4])
{
    // With row vectors, row 1 of the world matrix is the local Y axis and row 3 the position.
    float n[3] = {world.m[1][0], world.m[1][1], world.m[1][2]};
    const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    // The negated comparison turns away NaN as well as zero, and the second test an infinite
    // length; dividing by any of them would spoil the view matrix.
    if (!(length > 0.0f) || !std::isfinite(length)) return false;
    for (float& v : n) v /= length;
    plane[0] = n[0], plane[1] = n[1], plane[2] = n[2];
    // Chosen so that the node's position lies on the plane: with normal (0, 1, 0) and a height of
    // 2, d is -2.
    plane[3] = -(n[0] * world.m[3][0] + n[1] * world.m[3][1] + n[2] * world.m[3][2]);
    return true;
}

void PlanarReflectionNode::Render(Scenegraph::RenderContext* baseContext, Scenegraph::BaseRenderManager* baseManager)
{
    auto* context = static_cast<RenderContext*>(baseContext);
    auto* manager = static_cast<RenderManager*>(baseManager);
    // Last frame's image is kept until here because the mirror's element reads it after the job
    // has finished. It goes back even when the node is now disabled, so a hidden mirror holds no
    // target.
    ReturnReflectionTarget();
    // Cleared each frame and set again only by RenderReflection; a frame whose reflection fails
    // therefore shows the tint and no stale image.
    m_reflectionRendered = false;
    if (!m_enabled || !context || !manager) return;
    AcquireShared();
    // A shader set from outside stays; the shared effect fills in only when there is none.
    if (!m_shader) SetShader(m_defaultShader);
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    D3D11::RenderTargetCache* cache = device ? device->GetRenderTargetCache() : nullptr;
    if (!m_shader || !cache || !m_planeGeometry) return;
    // The target is single-sampled because the mirror's effect reads it as an ordinary texture;
    // multisampling happens in a separate target that is resolved into this one.
    m_reflectionTarget = cache->GetRenderTarget(TargetSize(m_reflectionWidth), TargetSize(m_reflectionHeight),
                                                Platform::Gpu::FORMAT_R8G8B8A8_UNORM, 1);
    context->m_world = m_worldMatrix;
    context->m_previousWorld = m_previousWorldMatrix;
    context->UpdateWorldMatrices();
    manager->AddPreRenderOperation(m_job);
    EffectRenderElement* element = manager->AddEffectRenderElement(context, m_planeGeometry, m_shader);
    if (!element) return;
    element->m_lit = false;
    element->m_castsShadows = false;
    element->m_blended = true;
    element->m_node = this;
    // MirrorCallback looks the technique up by this name, and SetReflectionParameters uses the
    // same one.
    element->m_techniqueName = "ColorNormal";
    element->m_callback = &MirrorCallback;
    element->m_callbackUser = this;
}

bool PlanarReflectionNode::MirrorCallback(void* user, EffectRenderElement* element, RenderContext* context,
                                          RenderManager* manager, int32_t, BaseShader* effect)
{
    auto* node = static_cast<PlanarReflectionNode*>(user);
    // m_busy is set while the reflected passes run, so the mirror skips itself there; drawing
    // would read the target that is being rendered.
    if (!node || node->m_busy || !element || !element->m_geometry || !effect) return false;
    // Parameters and world matrices have to be in place before the draw states are bound and the
    // plane is drawn. The callback returns false whether or not it has drawn.
    node->SetReflectionParameters(context, effect);
    // The plane has vertex streams only: it draws through its input layout
    // (the element's own draw reads object buffers the plane does not have).
    D3D11::ShaderTechnique* technique = effect->GetTechnique(element->m_techniqueName.c_str());
    if (!technique || !effect->SetTechnique(technique)) return false;
    if (manager) manager->BindDrawStates(effect, *context);
    const_cast<BaseGeometry*>(element->m_geometry)->Render(context, effect);
    return false;
}

void PlanarReflectionNode::SetReflectionParameters(RenderContext* context, BaseShader* effect)
{
    if (!m_reflectionTarget || !effect || !context) return;
    D3D11::ShaderTechnique* technique = effect->GetTechnique("ColorNormal");
    if (!technique) return;
    effect->SetTechnique(technique);
    effect->SetTexture("REFLECTIONBUFFER", m_reflectionTarget->GetTexture());
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("REFLECTWORLDVIEWPROJECTION"))
        p->SetMatrix(m_worldMatrix * m_reflectedViewProjection);
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("REFLECTCOLOUR")) p->SetFloat4(m_colour);
    // Without this frame's reflection the target holds nothing to show.
    effect->SetFloat("REFLECTIONBLENDAMOUNT", m_reflectionRendered ? m_reflectionBlendAmount.GetValue() : 0.0f);
    context->m_world = m_worldMatrix;
    context->UpdateWorldMatrices();
}

void PlanarReflectionNode::RenderReflection(RenderContext* context, RenderManager* manager)
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    D3D11::RenderTargetCache* cache = device ? device->GetRenderTargetCache() : nullptr;
    // The busy test stops a reflection from starting inside itself.
    if (!context || !manager || !cache || !m_reflectionTarget || m_busy) return;
    float plane[4];
    // A node without a usable plane leaves m_reflectionRendered false, which makes the blend
    // amount 0 in SetReflectionParameters.
    if (!MirrorPlane(m_worldMatrix, plane)) return;

    RenderContextMatrixScope matrices(context);
    context->m_world = m_worldMatrix;
    context->UpdateWorldMatrices();
    context->m_activeViewState.Reset();
    context->m_camera = nullptr;

    // The leftmost matrix applies first to row vectors, so the world is mirrored before the
    // unchanged camera view sees it. The product with the projection is kept in a member because
    // the mirror is drawn after this function has returned.
    const Core::Matrix44 reflectedView = MakeReflectionMatrix(plane) * context->m_view;
    context->m_view = reflectedView;
    m_reflectedViewProjection = reflectedView * context->m_projection;

    const int32_t width = int32_t(m_reflectionTarget->GetWidth()), height = int32_t(m_reflectionTarget->GetHeight());
    const uint32_t samples = manager->m_msaa ? std::max(manager->GetMSAASampleCount(), 1u) : 1u;
    D3D11::RenderTarget* colour = m_reflectionTarget;
    D3D11::RenderTarget* multisampled = nullptr;
    if (samples > 1) {
        // When the cache has no multisampled target to give, the passes draw straight into the
        // single-sampled one.
        multisampled = cache->GetRenderTarget(width, height, m_reflectionTarget->GetFormat(), samples);
        if (multisampled) colour = multisampled;
    }
    // The sample count is taken from the colour target in use and not from the wanted number,
    // since D3D11 needs colour and depth to match, also after the fallback above.
    D3D11::DepthStencil* depth = cache->GetDepthStencil(width, height, Platform::Gpu::FORMAT_D24_UNORM_S8_UINT,
                                                        colour->GetSampleCount());
    if (depth) depth->Clear(1.0f);
    const float* clear = context->m_backgroundColour;
    colour->Clear(clear[0], clear[1], clear[2], clear[3]);
    if (device->PushRenderTargets(&colour, 1, depth, false)) {
        context->UpdateViewMatrices();
        m_busy = 1;
        // The old value is put back afterwards instead of 0, so a mirrored rendering already under
        // way keeps its state.
        const int32_t savedMirrored = context->m_mirroredRendering;
        context->m_mirroredRendering = 1;
        if (m_reflectedNodes.GetNumLinks() > 0) {
            // The pass loop is the outer one: pass 0 of all linked nodes is drawn before pass 1 of
            // the first. Empty links are skipped.
            for (int32_t pass = 0; pass <= 1; ++pass)
                for (uint32_t i = 0; i < m_reflectedNodes.GetNumLinks(); ++i)
                    if (Scenegraph::BaseNode* linked = m_reflectedNodes.GetNode(i))
                        manager->RenderNodeElements(context, linked, pass, true, true, true);
        } else {
            for (int32_t pass = 0; pass <= 1; ++pass) {
                manager->GatherPassElements(context, pass);
                manager->RenderBufferedDrawcalls(context, pass);
            }
        }
        context->m_mirroredRendering = savedMirrored;
        m_busy = 0;
        device->PopRenderTargets();
        // Set only when the targets could be bound and the passes have run.
        m_reflectionRendered = true;
    }
    // The resolve comes after the targets are popped and before the children run, because they
    // work on the single-sampled image. The multisampled target is needed no longer and goes back
    // at once.
    if (multisampled) {
        if (Platform::Gpu::Context* gpu = device->GetContext())
            gpu->ResolveSubresource(m_reflectionTarget->GetTexture()->GetTexture(), 0,
                                    multisampled->GetTexture()->GetTexture(), 0, m_reflectionTarget->GetFormat());
        cache->UnlockRenderTarget(multisampled);
    }
    // The member is passed by reference: a child may put another target in its place, and
    // ReturnReflectionTarget later unlocks whichever one is left.
    ProcessByChildren(context, m_reflectionTarget);

    if (depth) cache->UnlockCacheEntry(cache->GetDepthStencilList(), depth);
}

void PlanarReflectionNode::ProcessByChildren(RenderContext* context, D3D11::RenderTarget*& image)
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    D3D11::RenderTargetCache* cache = device ? device->GetRenderTargetCache() : nullptr;
    if (!cache) return;
    for (uint32_t i = 0; i < GetNumChildren(); ++i) {
        Scenegraph::BaseNode* child = GetChild(i);
        // Children run in order, each on the image the previous one left. Disabled children and
        // those outside their time range are passed over.
        if (!child || !child->m_enabled || !child->IsInRangeAt(context->m_time) || !image) continue;
        D3D11::RenderTarget* scratch = nullptr;
        if (auto* affector = dynamic_cast<ImageAffector*>(child)) {
            affector->AffectFinishedImage(context, image, scratch);
            // An affector that works on finished images (a post-affector)
            // changes the reflection in place. What it leaves in the
            // scratch slot goes back.
            if (scratch && scratch != image) cache->UnlockRenderTarget(scratch);
        } else if (child->IsKindOf(VideoProcessingBaseNode::kPrime)) {
            D3D11::RenderTarget* out = nullptr;
            D3D11::RenderTarget* second = nullptr;
            static_cast<VideoProcessingBaseNode*>(child)->Process(context, out, second, image, nullptr);
            if (second) cache->UnlockRenderTarget(second);
            // A new output takes the place of the image, and the old one is unlocked first, so one
            // target stays held. Without an output, or with the same target returned, the image
            // stays as it is.
            if (out && out != image) {
                cache->UnlockRenderTarget(image);
                image = out;
            }
        } else if (child->IsKindOf(BasePostProcessNode::kPrime)) {
            static_cast<BasePostProcessNode*>(child)->ProcessColourBuffer(image, context);
        }
    }
}

} // namespace Tessarine::Fwd
