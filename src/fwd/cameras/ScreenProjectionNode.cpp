/*
 * Each node's Render puts the node on the list of one shared job, and optionally adds a wireframe
 * element to the scene. The job later calls back ApplyMapping on the listed nodes, which draws
 * with the world matrix, effect and quad of the node that is called. Job, effect and quad sit in
 * file-level pointers, with one reference held by each node that took them. Effect and quad need a
 * GPU device, so they are asked for again at each use instead of only in the constructor.
 */
#include "fwd/cameras/ScreenProjectionNode.h"

#include "core/system/NCAMManager.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/Texture.h"
#include "fwd/cameras/ScreenProjectionRenderJob.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/familybase/PrimitiveGeometry.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/EffectRenderElement.h"
#include "fwd/render/FeedParameters.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderLayer.h"
#include "fwd/render/RenderManager.h"
#include "fwd/render/RenderPass.h"
#include "scenegraph/cameras/BaseCameraNode.h"

#include <iterator>

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_screenProjectionNodeListed =
        Scenegraph::ListParameterTable("ScreenProjectionNode", kScreenProjectionNodeParameters);

} // namespace

namespace {

// These slots are what TakeShared and ReleaseShared work on. A node keeps its own copy of each
// pointer, and that copy stands for its one reference.
BaseShader* g_screenProjectionEffect = nullptr;
BaseGeometry* g_screenProjectionQuad = nullptr;
ScreenProjectionRenderJob* g_screenProjectionJob = nullptr;

constexpr float kScreenDegreesToRadians = 0.017453292519943295f;

} // namespace

ScreenProjectionNode::ScreenProjectionNode()
{
    Scenegraph::NameParameters(*this, kScreenProjectionNodeParameters);
    m_cameraNode.AddAcceptedType(Scenegraph::BaseCameraNode::kTypeId);
    for (Scenegraph::Envelope* e :
         {&m_borderSize, &m_outputX0, &m_outputX1, &m_outputY0, &m_outputY1, &m_outputRotation})
        e->Evaluate(0.0f);
    // The job needs no device, so it is taken here once. AcquireShared may still leave the effect
    // and quad null.
    m_job = TakeShared(g_screenProjectionJob, [] { return new ScreenProjectionRenderJob(); });
    AcquireShared();
}

ScreenProjectionNode::~ScreenProjectionNode()
{
    // The job holds plain node pointers and outlives this node while other nodes have references.
    // Left in the list, this node would be called by Execute after its destruction.
    if (m_job) m_job->RemoveNode(this);
    ReleaseShared(m_job, g_screenProjectionJob);
    // The effect in use may be the shared one: its reference goes first.
    m_effect.Reset();
    ReleaseShared(m_builtInEffect, g_screenProjectionEffect);
    ReleaseShared(m_quad, g_screenProjectionQuad);
}

ScreenProjectionRenderJob* ScreenProjectionNode::GetSharedJob() { return g_screenProjectionJob; }

bool ScreenProjectionNode::AcquireShared()
{
    // Nothing can be created without a device, so the answer is just whether both objects are
    // already held.
    if (!D3D11::RenderDevice::GetGpuDevice()) return m_builtInEffect && m_quad;
    // The null tests keep the node at one reference per object, however often this runs.
    if (!m_builtInEffect)
        m_builtInEffect =
            TakeShared(g_screenProjectionEffect, [] { return BaseShader::CreateFromEmbedded(kEffectName).Detach(); });
    if (!m_quad) m_quad = TakeShared(g_screenProjectionQuad, [] { return CreateQuadGeometry(false, false, false); });
    return m_builtInEffect && m_quad;
}

void ScreenProjectionNode::SetEffect(BaseShader* effect) { m_effect = Core::Ref<BaseShader>::Share(effect); }

BaseShader* ScreenProjectionNode::EffectInUse()
{
    // A node built before the device existed gets its effect and quad here. The call is needed
    // with a project's effect too, because the quad also comes from it.
    AcquireShared();
    return m_effect ? m_effect.Get() : m_builtInEffect;
}

int32_t ScreenProjectionNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_cameraNode);
    out.PushBack(&m_outsideAreaImage);
    // The 2 counts the inputs pushed above, so it must change with them.
    return 2 + Node::GetNodeInputs(out);
}

Core::Matrix44 ScreenProjectionNode::OutputTransform() const
{
    const float x0 = m_outputX0.GetValue(), x1 = m_outputX1.GetValue();
    const float y0 = m_outputY0.GetValue(), y1 = m_outputY1.GetValue();
    Core::Matrix44 place;
    // The quad runs from -1 to 1, so the scale is half the rectangle's size and the offset is its
    // centre. X0 = 0 and X1 = 1 give scale 0.5 and offset 0.5: corner -1 lands on 0 and corner 1
    // on 1. X0 greater than X1 gives a negative scale and mirrors the part.
    place.SetScale((x1 - x0) * 0.5f, (y1 - y0) * 0.5f, 1.0f);
    place.m[3][0] = (x0 + x1) * 0.5f;
    place.m[3][1] = (y0 + y1) * 0.5f;
    Core::Matrix44 rotation;
    rotation.SetRotationZ(m_outputRotation.GetValue() * kScreenDegreesToRadians);
    // The translation sits in row 3, so vectors multiply from the left and the left factor acts
    // first. Swapped, the finished rectangle would turn about the output's centre instead of the
    // image turning before it is fitted.
    return rotation * place;
}

bool ScreenProjectionNode::WantsCamera(const Scenegraph::RenderContext* context) const
{
    const uint32_t links = m_cameraNode.GetNumLinks();
    if (links == 0) return true;
    // The camera is tested for null first, so an empty link can't match a context that has no
    // camera.
    for (uint32_t i = 0; i < links; ++i)
        if (context && context->m_camera && m_cameraNode.GetNode(i) == context->m_camera) return true;
    return false;
}

void ScreenProjectionNode::Render(Scenegraph::RenderContext* baseContext, Scenegraph::BaseRenderManager* baseManager)
{
    if (!m_enabled || !baseContext || !baseManager) return;
    auto* context = static_cast<RenderContext*>(baseContext);
    auto* manager = static_cast<RenderManager*>(baseManager);
    BaseShader* effect = EffectInUse();
    if (!effect) return;
    context->m_world = m_worldMatrix;
    context->UpdateWorldMatrices();
    if (m_showGeometry && m_quad) {
        // Drawn over the lit frame in the blended pass, never into the
        // G-buffer.
        if (EffectRenderElement* element = manager->AddEffectRenderElement(context, m_quad, effect)) {
            element->m_node = this;
            element->m_callback = &DrawGeometryElement;
            element->m_callbackUser = this;
            element->m_blended = true;
            element->m_frustumCull = false;
            element->m_castsShadows = false;
            element->AddPassOverride(1, nullptr);
        }
    }
    // This comes after the wireframe, which therefore shows even with the output off or for a
    // camera that is not linked.
    if (!m_outputEnabled || !WantsCamera(context) || !m_job) return;
    RenderPass* pass = manager->GetRenderPass(1);
    if (!pass) return;
    // A usage count of 0 is taken as "not queued yet". The first node then drops the list left by
    // the previous run, since Execute doesn't empty it, and queues the job. Later nodes only
    // append, so the job is not queued once per node.
    if (m_job->GetUsageCount() == 0) {
        m_job->ClearNodes();
        pass->AddPostRenderJob(m_job);
    }
    m_job->AddNode(this);
}

// Render stores this node as both the element's node and its callback user. The result is false
// whether or not something was drawn.
bool ScreenProjectionNode::DrawGeometryElement(void* node, EffectRenderElement*, RenderContext* context,
                                               RenderManager*, int32_t, BaseShader*)
{
    if (node) static_cast<ScreenProjectionNode*>(node)->RenderGeometry(context);
    return false;
}

void ScreenProjectionNode::RenderGeometry(RenderContext* context)
{
    BaseShader* effect = EffectInUse();
    if (!context || !effect || !m_quad) return;
    context->m_world = m_worldMatrix;
    context->UpdateWorldMatrices();
    D3D11::ShaderTechnique* technique = effect->GetTechnique("RenderGeometry");
    // A project's effect may lack this technique; the wireframe is then left out.
    if (!technique) return;
    effect->SetTechnique(technique);
    m_quad->Render(context, effect);
}

void ScreenProjectionNode::ApplyMapping(RenderContext* context, RenderManager* manager)
{
    BaseShader* effect = EffectInUse();
    if (!context || !manager || !effect || !m_quad || manager->GetRenderLayerCount() == 0) return;
    // Execute replaces the composition buffer only after its loop, so each node of the job reads
    // the same untouched frame.
    RenderLayer* layer = manager->GetRenderLayer(0);
    D3D11::RenderTarget* frame = layer ? layer->GetCompositionBuffer() : nullptr;
    if (!frame) return;
    // The nodes of a job are drawn with one context, which still holds the matrices of whichever
    // was drawn before.
    context->m_world = m_worldMatrix;
    context->UpdateWorldMatrices();
    context->UpdateViewMatrices();
    effect->SetTexture("INPUTBUFFER", frame->GetTexture());
    D3D11::Texture* outside = nullptr;
    if (Core::NCAMManager::GetManager())
        outside = m_outsideAreaImage.GetTextureAndTransform(context, nullptr);
    effect->SetTexture("OUTSIDEAREATEXTURE", outside);
    effect->SetInt("USEOUTSIDEAREATEXTURE", outside ? 1 : 0);
    // Only "Border Size" names a shader semantic in the table. The output rectangle and rotation
    // reach the shader as one matrix, set next.
    FeedParameters(effect, *this, kScreenProjectionNodeParameters);
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("OUTPUTTRANSFORM")) p->SetMatrix(OutputTransform());
    if (D3D11::ShaderTechnique* technique = effect->GetTechnique("ApplyMapping")) {
        effect->SetTechnique(technique);
        m_quad->Render(context, effect);
    }
    // The frame is the layer's: it may not stay bound as an input.
    effect->SetTexture("INPUTBUFFER", nullptr);
    effect->SetTexture("OUTSIDEAREATEXTURE", nullptr);
}

} // namespace Tessarine::Fwd
