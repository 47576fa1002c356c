#pragma once
// The common shape of the built-in node types: a node type that embeds one
// run-time scene-graph node of class Runtime (built after the Effect base
// and before any property is registered, destroyed before the Effect base)
// and the patterns of activation, property-change handling and pushing that
// the types share.

#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/Effect.h"
#include "fxbase/effect/RuntimeNodeBinding.h"
#include "fxbase/property/Property.h"

namespace Tessarine::FXBase {

template <class Runtime> class BuiltInNode : public Effect {
public:
    Runtime& GetRuntime() { return m_runtime; }

protected:
    BuiltInNode() { BindSceneNode(&m_runtime); }
    ~BuiltInNode() override { BindSceneNode(nullptr); }

    // The run-time node behind node when it is of the type's run-time class,
    // else the embedded one (instances push into their own copy this way).
    Runtime* MatchingTarget(RuntimeNode* node)
    {
        if (auto* binding = dynamic_cast<RuntimeNodeBinding*>(node))
            if (auto* target = dynamic_cast<Runtime*>(binding->GetNode())) return target;
        return &m_runtime;
    }

    // Effect's activation, then the values pushed into the own run-time node.
    bool ActivateAndApply()
    {
        Effect::Activate();
        ApplyProperties(GetSceneNode());
        return true;
    }
    // Properties evaluated at time 0 and pushed, without the Effect's or the
    // Node's activation.
    bool EvaluateAndApply()
    {
        EvaluateProperties(0.0f, 0.0f);
        ApplyProperties(GetSceneNode());
        return true;
    }
    // Push first, then the Node's handling of the changed property.
    int ApplyThenNodeChanged(Property* property)
    {
        ApplyProperties(GetSceneNode());
        return Node::OnPropertyChanged(property);
    }
    // The Node's handling first, then the push.
    int NodeChangedThenApply(Property* property)
    {
        const int result = Node::OnPropertyChanged(property);
        ApplyProperties(GetSceneNode());
        return result;
    }
    // The time bar and active flag, as Node::Update writes them.
    void WriteTimeBar()
    {
        if (RuntimeNode* node = GetSceneNode()) {
            node->SetTimeRange(m_time.GetStart(), m_time.GetEnd());
            node->SetEnabled(m_visible);
        }
    }
    // Shows a value the node computed in its "Current Value" property.
    // The property is found once: the node keeps its groups for its life.
    void ShowCurrentValue(float value)
    {
        if (!m_shownValue) m_shownValue = FindProperty("Attributes", "Current Value");
        if (m_shownValue) m_shownValue->ShowValue(value);
    }
    // Drag step 0.01 for every property of the type.
    static bool AnswerDragStep(PropertyRequest& request)
    {
        if (request.m_code != PropertyRequest::REQUEST_DRAG_STEP || !request.m_property) return false;
        request.m_dragStep = 0.01f;
        return true;
    }

    Runtime m_runtime;

private:
    Property* m_shownValue = nullptr; // "Current Value", once found
};

// The most common form: activation and property changes push first (the
// Effect's activation, then ApplyProperties; ApplyProperties, then the
// Node's handling), and every property drags in steps of 0.01.
template <class Runtime> class StandardBuiltInNode : public BuiltInNode<Runtime> {
public:
    bool Activate() override { return this->ActivateAndApply(); }
    int OnPropertyChanged(Property* property) override { return this->ApplyThenNodeChanged(property); }
    bool DescribeProperty(PropertyRequest& request) override
    {
        return this->AnswerDragStep(request) || Effect::DescribeProperty(request);
    }
};

} // namespace Tessarine::FXBase
