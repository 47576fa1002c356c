#pragma once
// A scene of rigid boxes: runs a rigid-body solver of its own every frame
// and draws its bodies. Its bodies start as the solver's test scene (27
// unit boxes falling onto the ground) at the first frame, whenever the time
// goes back below 0.01 and after its frame resources were given back. The
// step runs in a pre-render job (RigidBodySolverRenderJob); the bodies are
// drawn by an effect element of the node.

#include "core/system/Ref.h"
#include "fwd/fields/RigidBodySolverShader.h"
#include "fwd/objectbase/ObjectNodeInput.h"
#include "fwd/render/RenderJob.h"
#include "scenegraph/BaseNode.h"
#include "scenegraph/NodeInput.h"

#include <cstdint>

namespace Tessarine::Fwd {

class BaseShader;
class EffectRenderElement;
class RenderManager;
class RigidBodySolverNode;

class RigidBodySolverRenderJob : public RenderJob {
public:
    static constexpr int32_t kPriority = 1000;

    explicit RigidBodySolverRenderJob(RigidBodySolverNode* node) : m_node(node) {}
    int32_t GetPriority() override { return kPriority; }
    // Starts the test scene when the time is below 0.01 or there are no
    // bodies, then steps the solver without affectors or colliders.
    void Execute(RenderContext* context, RenderManager* manager) override;

    RigidBodySolverNode* m_node = nullptr; // not owned; cleared by the node's destructor
};

class RigidBodySolverNode : public Scenegraph::BaseNode {
public:
    static constexpr float kRestartTime = 0.01f;

    RigidBodySolverNode();
    ~RigidBodySolverNode() override;

    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    // Gives the bodies back: the next frame starts the test scene again.
    void ReleaseFrameResources() override;
    // "Static Objects", "Dynamic Objects", then the base's.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;

    RigidBodySolverShader& GetSolver() { return m_solver; }
    RigidBodySolverRenderJob* GetRenderJob() const { return m_renderJob.Get(); }

    ObjectNodeInput m_staticObjects{"Static Objects", 1000};
    Scenegraph::NodeInput m_dynamicObjects{"Dynamic Objects", 1000};

private:
    static bool DrawBodies(void* user, EffectRenderElement* element, RenderContext* context, RenderManager* manager,
                           int32_t passType, BaseShader* effect);

    RigidBodySolverShader m_solver;
    Core::Ref<RigidBodySolverRenderJob> m_renderJob;
};

} // namespace Tessarine::Fwd
