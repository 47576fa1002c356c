#pragma once
// Renders one state at a time. Its states are its active state children in
// child order; it starts in the first, and each frame the first event of
// the current state that fires (in range, "Activate" above 0.5) switches it
// to the first state that lists that event as incoming. It resets when the
// number of active states changes.

#include "core/system/DynamicArray.h"
#include "scenegraph/BaseNode.h"

#include <cstdint>
#include <string>

namespace Tessarine::Scenegraph {

class StateMachineStateNode;

class StateMachineNode : public BaseNode {
public:
    static constexpr uint32_t kPrime = 2053;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(BaseNode::kTypeId, kPrime);

    StateMachineNode();
    ~StateMachineNode() override;

    uint32_t GetTypeId() const override;
    void RenderChildren(BaseNode* parent, RenderContext* context, BaseRenderManager* manager) override;
    // Evaluates the children, then switches state on a fired event.
    void Render(RenderContext* context, BaseRenderManager* manager) override;
    void CollectActiveCamera(float time, BaseCameraNode*& best, int32_t key) override;

    void Reset();
    // Rebuilds the state list; the current state's name, or empty.
    std::string GetCurrentStateName();

    int32_t GetNumStates() const { return m_states.GetCount(); }
    StateMachineStateNode* GetState(int32_t index) const { return m_states[index]; }

    int32_t m_currentState = -1;
    int32_t m_stateTime = 0;

private:
    void RebuildStates();
    void SwitchOnEvents(const RenderContext* context);
    bool HasCurrentState() const { return m_currentState >= 0 && m_currentState < m_states.GetCount(); }

    DynamicArray<StateMachineStateNode*> m_states;
};

} // namespace Tessarine::Scenegraph
