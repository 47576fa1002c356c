#pragma once
// The shape of the base value-modifier node types: a run-time modifier node
// that computes one value per frame and applies it to the envelopes it is
// linked to. The node type declares its properties as rows (float
// properties bound to run-time envelopes, integer options copied into
// run-time fields), re-applies them all on every property change and reads
// the run-time output back into "Current Value" every frame.

#include "fxbase/application/Event.h"
#include "fxbase/application/UpdateContext.h"
#include "fxbase/effect/BuiltInNode.h"
#include "fxbase/effect/PropertyChoices.h"
#include "fxbase/effect/PropertyRows.h"
#include "scenegraph/modifiers/BaseModifierNode.h"
#include "scenegraph/Envelope.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

namespace Tessarine::FXBase {

// One property of a value-modifier node type, in registration order.
template <class Runtime> using ModifierProperty = PropertyRow<Runtime>;

template <class Runtime> class ValueModifierNode : public BuiltInNode<Runtime> {
public:
    using Table = std::vector<ModifierProperty<Runtime>>;

    static constexpr int32_t kNodeShape = 5;
    static constexpr int32_t kColour = 0xFFFFAA;

    const char* GetTypeName() const { return m_typeName; }

    void Update(UpdateContext& context) override
    {
        Node::Update(context);
        if constexpr (std::is_base_of_v<Scenegraph::BaseModifierNode, Runtime>) {
            m_currentValue = this->m_runtime.m_value;
            this->ShowCurrentValue(m_currentValue);
        }
    }

    int OnPropertyChanged(Property* property) override { return this->NodeChangedThenApply(property); }

    // The node's own handling, then a reset-state event clears what the
    // run-time node accumulates over frames.
    void OnEvent(Event& event) override
    {
        Node::OnEvent(event);
        if (event.GetType() == EVENT_RESETSTATE) ResetRuntimeState();
    }

    void ApplyProperties(RuntimeNode* node) override
    {
        Runtime* target = this->MatchingTarget(node);
        m_rows->ApplyTo(*this, *target);
        ApplyExtra(target);
    }

    // "Current Value" is read-only and the operations are not animated;
    // the rows answer their drop-downs.
    bool DescribeProperty(PropertyRequest& request) override
    {
        if (PropertyChoices::Asks(request, PropertyRequest::REQUEST_READ_ONLY, "Current Value")) {
            request.m_readOnly = true;
            return true;
        }
        if (request.m_code == PropertyRequest::REQUEST_ANIMATABLE)
            for (const ModifierProperty<Runtime>& entry : m_table)
                if (entry.m_choices && PropertyChoices::IsFor(request, entry.m_name) && IsFixedOption(entry.m_name)) {
                    request.m_animatable = false;
                    return true;
                }
        return DescribePropertyRows(*this, request) || Effect::DescribeProperty(request);
    }

    float m_currentValue = 0.0f;

protected:
    // name: the node's own name; typeName: GetTypeName's answer.
    ValueModifierNode(const char* name, const char* typeName, const Table& table, bool readBack = true)
        : m_typeName(typeName), m_table(table)
    {
        this->SetNodeShape(kNodeShape);
        this->SetColour(kColour);
        if (readBack) this->AddFloatProperty("Attributes", "Current Value", "0", &m_currentValue);
        m_rows = &AddPropertyRows(*this, m_table.data(), m_table.size(), &this->m_runtime);
        this->SetName(name);
    }

    // Types whose run-time node accumulates state clear it here.
    virtual void ResetRuntimeState() {}
    // What a type pushes besides its table.
    virtual void ApplyExtra(Runtime* /*target*/) {}
    // Options whose value is not animatable.
    static bool IsFixedOption(const std::string& name)
    {
        return name == "Modifier Operation" || name == "Combiner Operation";
    }

    const char* m_typeName;
    Table m_table;
    PropertyRowsOf<Runtime>* m_rows = nullptr; // kept by the Effect, reads m_table
};

// The modifier operation every value modifier offers.
template <class Runtime> ModifierProperty<Runtime> ModifierOperationProperty()
{
    return {"Attributes", "Modifier Operation", "0", nullptr, &Runtime::m_operation, PropertyChoices::kOperations, 4};
}

} // namespace Tessarine::FXBase
