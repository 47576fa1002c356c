/*
 * Steps a rigid-body solver once per queued job and draws its bodies through a render element.
 * Render queues the job and registers the element; the job later initialises or steps the solver,
 * and DrawBodies is called back to draw. Both reach the solver through raw pointers to the node,
 * so the node's lifetime matters to each.
 */
#include "fwd/fields/RigidBodySolverNode.h"

#include "fwd/render/BaseShader.h"
#include "fwd/render/EffectRenderElement.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderManager.h"

namespace Tessarine::Fwd {

namespace {
// DrawBodies compares the pass type it is given with kGBufferPass, so these values must agree with
// the render manager's pass numbers.
constexpr int32_t kForwardPass = 0;
constexpr int32_t kGBufferPass = -5;
} // namespace

void RigidBodySolverRenderJob::Execute(RenderContext* context, RenderManager*)
{
    if (!m_node || !context) return;
    RigidBodySolverShader& solver = m_node->GetSolver();
    // Starts over near the beginning of the timeline, and also when there are no bodies yet, so
    // that Step has buffers to work on at any start time.
    if (context->m_time < RigidBodySolverNode::kRestartTime || !solver.GetBodies()) solver.InitRigidBodies(context);
    solver.Step(context, nullptr, nullptr, nullptr);
}

RigidBodySolverNode::RigidBodySolverNode() : m_renderJob(new RigidBodySolverRenderJob(this)) {}

RigidBodySolverNode::~RigidBodySolverNode()
{
    // The job is reference counted and may outlive the node in a render queue. Clearing its
    // pointer makes a late Execute return at once.
    if (m_renderJob) m_renderJob->m_node = nullptr;
}

int32_t RigidBodySolverNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_staticObjects);
    out.PushBack(&m_dynamicObjects);
    // The 2 counts the inputs pushed above and must change with them.
    return 2 + BaseNode::GetNodeInputs(out);
}

void RigidBodySolverNode::ReleaseFrameResources()
{
    m_solver.ReleaseBuffers();
    BaseNode::ReleaseFrameResources();
}

void RigidBodySolverNode::Render(Scenegraph::RenderContext* sceneContext, Scenegraph::BaseRenderManager* sceneManager)
{
    auto* context = static_cast<RenderContext*>(sceneContext);
    auto* manager = static_cast<RenderManager*>(sceneManager);
    if (!m_enabled || !context || !manager) return;
    // Queued before the effect is checked, so the simulation still advances when there is no
    // element to draw.
    manager->AddPreRenderOperation(m_renderJob.Get());
    BaseShader* effect = m_solver.Effect();
    EffectRenderElement* element = effect ? manager->AddEffectRenderElement(context, nullptr, effect) : nullptr;
    if (!element) return;
    element->m_node = this;
    element->m_blended = false;
    element->m_depthSorted = false;
    element->m_castsShadows = false;
    element->m_frustumCull = false;
    // Drawn in the forward pass, or into the G-buffer as light of its own.
    element->AddPassOverride(kForwardPass, effect->GetTechnique("VisualiseRigidBodies"));
    element->AddPassOverride(kGBufferPass, effect->GetTechnique("VisualiseRigidBodiesGBuffer"));
    element->m_callback = &DrawBodies;
    // The callback gets this back as its untyped user pointer, which DrawBodies casts to the node
    // type.
    element->m_callbackUser = this;
}

bool RigidBodySolverNode::DrawBodies(void* user, EffectRenderElement*, RenderContext* context, RenderManager*,
                                     int32_t passType, BaseShader*)
{
    if (!user || !context) return false;
    // Only the G-buffer pass selects the G-buffer technique; any other pass type falls back to the
    // forward one. The names must match those registered in Render.
    static_cast<RigidBodySolverNode*>(user)->m_solver.Visualise(
        context, passType == kGBufferPass ? "VisualiseRigidBodiesGBuffer" : "VisualiseRigidBodies");
    return false;
}

} // namespace Tessarine::Fwd
