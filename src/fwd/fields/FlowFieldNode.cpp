/*
 * Builds a grid of velocities anew each frame from the node's children. Render queues a pre-render
 * operation and, when asked, a line preview; the operation then calls UpdateFlowField, which sizes
 * the grid, clears it and lets each active child add to it. The result is a 2D target for a depth
 * of 1 or less and a volume otherwise, and the kind not in use is handed back. ApplyChildren picks
 * the 2D or 3D path by which of the two pointers is set. The effect and the quad are shared
 * between flow fields and given back in the destructor.
 */
#include "fwd/fields/FlowFieldNode.h"

#include "core/math/Colour.h"
#include "d3d11/GPUTimer.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/fields/FieldAffectorNode.h"
#include "fwd/fields/FieldResources.h"
#include "fwd/fields/FieldVelocityAffector.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/familybase/PrimitiveGeometry.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/BoundingBoxDrawer.h"
#include "fwd/render/EffectRenderElement.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderManager.h"

#include <algorithm>

namespace Tessarine::Fwd {

namespace {

BaseShader* g_flowFieldEffect = nullptr;
BaseGeometry* g_flowFieldQuad = nullptr;
namespace Gpu = Platform::Gpu;

bool FlowChildActive(Scenegraph::BaseNode* child, const RenderContext& context)
{
    return child && child->m_enabled && child->IsInRangeAt(context.m_time);
}

// The preview reads the grid the update left: an affector may have put a new
// target in the grid's place after the preview was queued.
bool BindFlowPreviewTexture(void* user, EffectRenderElement*, RenderContext* context, RenderManager*, int32_t,
                            BaseShader*)
{
    // A volume grid leaves the 2D target null, and the preview then gets no texture.
    const auto* node = static_cast<const FlowFieldNode*>(user);
    context->m_materialState.m_textures[MaterialShadingState::kColourTexture] =
        node && node->m_flowTarget2D ? node->m_flowTarget2D->GetTexture() : nullptr;
    return true;
}

} // namespace

void FlowFieldNodePreRender::Execute(RenderContext* context, RenderManager*)
{
    // The node clears this pointer when it is destroyed, so an operation that outlives it does
    // nothing.
    if (m_node) m_node->UpdateFlowField(context);
}

BaseShader* FlowFieldNode::AcquireClassEffect()
{
    // With no device the class effect stays null, and the next Render asks again.
    if (!D3D11::RenderDevice::GetInstance()) return nullptr;
    return TakeShared(g_flowFieldEffect, [] { return BaseShader::CreateFromEmbedded("FlowField.fx").Detach(); });
}

void FlowFieldNode::ReleaseClassEffect(BaseShader*& effect)
{
    ReleaseShared(effect, g_flowFieldEffect);
}

FlowFieldNode::FlowFieldNode()
    : m_preRender(new FlowFieldNodePreRender(this)), m_boundsDrawer(std::make_unique<BoundingBoxDrawer>())
{
    m_boundingBox.AddAcceptedType(Scenegraph::Node::kTypeId);
    // Only the topology and the counts are ever set on this geometry; no vertex data is given to
    // it here.
    m_lineGeometry = new BaseGeometry();
    m_lineGeometry->m_topology = Gpu::PRIMITIVE_TOPOLOGY_LINELIST;
    if (D3D11::RenderDevice::GetInstance())
        m_quad = TakeShared(g_flowFieldQuad, [] { return CreateQuadGeometry(false, false, false); });
}

FlowFieldNode::~FlowFieldNode()
{
    ReleaseFrameResources();
    // Cleared before the release because a render manager may still hold the queued operation and
    // execute it later.
    m_preRender->m_node = nullptr;
    m_preRender->Release();
    m_lineGeometry->Release();
    ReleaseShared(m_quad, g_flowFieldQuad);
    ReleaseClassEffect(m_classEffect);
}

int32_t FlowFieldNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_boundingBox);
    return 1 + Scenegraph::Node::GetNodeInputs(out);
}

void FlowFieldNode::ReleaseFrameResources()
{
    // UpdateFlowField tests these pointers after a return to decide whether to borrow, so it
    // relies on their being null afterwards. The call is also made with pointers that are already
    // null.
    ReturnFieldTarget(m_flowTarget2D);
    ReturnFieldVolume(m_flowVolume);
}

void FlowFieldNode::Render(Scenegraph::RenderContext* baseContext, Scenegraph::BaseRenderManager* baseManager)
{
    auto* context = static_cast<RenderContext*>(baseContext);
    auto* manager = static_cast<RenderManager*>(baseManager);
    if (!m_enabled || !context || !manager) return;
    if (!m_shaderInUse) {
        if (!m_classEffect) m_classEffect = AcquireClassEffect();
        m_shaderInUse = m_classEffect;
    }
    // Queued even without an effect or a preview, because the flow is made by the children and not
    // by this node's own effect.
    manager->AddPreRenderOperation(m_preRender);
    if (m_shaderInUse && m_visualise) QueuePreview(context, manager);
}

void FlowFieldNode::QueuePreview(RenderContext* context, RenderManager* manager)
{
    context->m_world = m_worldMatrix;
    context->UpdateWorldMatrices();
    MaterialShadingState& material = context->m_materialState;
    material.m_textures[MaterialShadingState::kColourTexture] =
        m_flowTarget2D ? m_flowTarget2D->GetTexture() : nullptr;
    material.m_textureNodes[MaterialShadingState::kColourTexture] = nullptr;
    std::fill(material.m_colour, material.m_colour + 4, 1.0f);
    // Truncating divisions, as the effect does them.
    const int32_t lines = (m_height / 4) * (m_width / 4);
    // One line of two vertices for each 4 x 4 block of cells: a 130 x 66 grid gives 32 x 16 = 512
    // lines and 1024 vertices. The sizes may not have been clamped by an update yet, and the max
    // keeps a negative product from wrapping to a huge count. A side shorter than 4 cells gives no
    // lines.
    m_lineGeometry->m_vertexCount = uint32_t(std::max(lines, 0)) * 2;
    m_lineGeometry->m_primitiveCount = uint32_t(std::max(lines, 0));
    EffectRenderElement* element = manager->AddEffectRenderElement(context, m_lineGeometry, m_shaderInUse);
    if (!element) return;
    element->m_techniqueName = "RenderField2D";
    element->m_frustumCull = false;
    element->m_callback = &BindFlowPreviewTexture;
    // A plain pointer without a reference, so the node has to stay alive until the queued element
    // has been drawn.
    element->m_callbackUser = this;
    element->SetInt("FieldWidth", m_width);
    element->SetInt("FieldHeight", m_height);
}

void FlowFieldNode::DrawInViewport(Scenegraph::RenderContext* context)
{
    if (!context || !D3D11::RenderDevice::GetInstance()) return;
    m_boundsDrawer->Draw(static_cast<RenderContext*>(context),
                         m_depth > 1 ? m_boundsDrawer->m_boxLines : m_boundsDrawer->m_squareLines, m_worldMatrix,
                         Core::Colour(1.0f, 1.0f, 1.0f, 1.0f));
}

void FlowFieldNode::UpdateFlowField(RenderContext* context)
{
    if (!context) return;
    // Children's passes may set their own view and projection, so both are put back at the end.
    // The world matrix is not: it stays as the last child left it.
    const Core::Matrix44 savedView = context->m_view, savedProjection = context->m_projection;
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    D3D11::GPUTimer* timer = device ? device->GetGPUTimer() : nullptr;
    // There must be no return between here and EndSection, or the timer's section would stay open.
    if (timer) timer->BeginSection("FlowFieldNodeUpdate", nullptr);

    if (m_depth <= 1) {
        ReturnFieldVolume(m_flowVolume);
        // The clamped size is written back to the members, so later previews use it as well. It
        // also makes the unsigned comparisons below valid, since no side is negative any more.
        m_width = std::clamp(m_width, 1, kMaxSize2D);
        m_height = std::clamp(m_height, 1, kMaxSize2D);
        // A target of the wrong size is handed back first; the null pointer then leads to the
        // borrow below. One of the right size is kept from frame to frame.
        if (m_flowTarget2D &&
            (m_flowTarget2D->GetWidth() != uint32_t(m_width) || m_flowTarget2D->GetHeight() != uint32_t(m_height)))
            ReturnFieldTarget(m_flowTarget2D);
        // Two half-float channels hold a 2D velocity. The volume below takes four, as there is no
        // three-channel 16-bit float format.
        if (!m_flowTarget2D) m_flowTarget2D = BorrowFieldTarget(m_width, m_height, Gpu::FORMAT_R16G16_FLOAT);
    } else {
        ReturnFieldTarget(m_flowTarget2D);
        m_width = std::clamp(m_width, 1, kMaxSize3D);
        m_height = std::clamp(m_height, 1, kMaxSize3D);
        m_depth = std::clamp(m_depth, 1, kMaxSize3D);
        if (m_flowVolume) {
            const Gpu::Texture3DDesc& desc = m_flowVolume->GetDesc();
            if (desc.Width != uint32_t(m_width) || desc.Height != uint32_t(m_height) ||
                desc.Depth != uint32_t(m_depth))
                ReturnFieldVolume(m_flowVolume);
        }
        if (!m_flowVolume)
            m_flowVolume = BorrowFieldVolume(uint32_t(m_width), uint32_t(m_height), uint32_t(m_depth),
                                             Gpu::FORMAT_R16G16B16A16_FLOAT);
    }

    const float savedStep = context->m_deltaTime;
    context->m_world = m_worldMatrix;
    context->UpdateWorldMatrices();
    // With a step of 1 the affectors write plain velocities and not one frame's share: an amount
    // of 3 adds 3, where a step of 1/60 would add 0.05.
    context->m_deltaTime = 1.0f;
    // Only this frame's affectors make the flow.
    ClearFieldVolume(m_flowVolume);
    // Neither clear needs a branch: the pointer of the kind not in use was handed back above.
    ClearFieldTarget(m_flowTarget2D);
    ApplyChildren(context);

    context->m_deltaTime = savedStep;
    if (timer) timer->EndSection();
    context->m_view = savedView;
    context->m_projection = savedProjection;
    // Runs after both matrices are restored, so that what is derived from them matches the
    // caller's view again.
    context->UpdateViewMatrices();
}

void FlowFieldNode::ApplyChildren(RenderContext* context)
{
    for (uint32_t i = 0; i < GetNumChildren(); ++i) {
        Scenegraph::BaseNode* child = GetChild(i);
        if (!FlowChildActive(child, *context)) continue;
        // Affectors place themselves relative to the grid's transform and
        // leave the context's world matrix changed: each starts from the grid's.
        context->m_world = m_worldMatrix;
        context->UpdateWorldMatrices();
        if (child->IsKindOf(FieldAffectorNode::kPrime)) {
            auto* affector = static_cast<FieldAffectorNode*>(child);
            // Post affectors work on a finished image, and a flow field has none to give them.
            if (affector->IsPostAffector()) continue;
            if (m_flowTarget2D) {
                D3D11::RenderTarget* colour = nullptr;
                // The address of the member is passed, so an affector may put another target in
                // the grid's place and the next child then adds to that one. The colour slot holds
                // null, which an affector has to allow for.
                affector->Apply2D(context, &colour, &m_flowTarget2D, 0);
            } else if (m_flowVolume) {
                D3D11::VolumeTexture* density = nullptr;
                affector->Apply3D(context, &density, &m_flowVolume, 0);
            }
        } else if (auto* particles = dynamic_cast<FieldVelocityAffector*>(child); particles && m_flowTarget2D) {
            // The target is passed by value here, so unlike the affectors above this kind cannot
            // replace the grid, only draw into it.
            particles->ApplyToField2D(context, m_flowTarget2D);
        }
    }
}

} // namespace Tessarine::Fwd
