#pragma once
// The shape of the base value-modifier node types: a run-time modifier node
// that computes one value per frame and applies it to the envelopes it is
// linked to. The node type registers its properties from a table (float
// properties bound to run-time envelopes, integer options copied into
// run-time fields), re-applies them all on every property change and reads
// the run-time output back into "Current Value" every frame.

#include "fxbase/application/Event.h"
#include "fxbase/application/UpdateContext.h"
#include "fxbase/effect/BuiltInNode.h"
#include "fxbase/effect/PropertyChoices.h"
#include "scenegraph/modifiers/BaseModifierNode.h"
#include "scenegraph/Envelope.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

namespace Tessarine::FXBase {

// One property of a value-modifier node type, in registration order.
template <class Runtime> struct ModifierProperty {
    const char* m_group;
    const char* m_name;
    const char* m_defaultText;
    Scenegraph::Envelope Runtime::*m_envelope; // float properties bound to an envelope
    int32_t Runtime::*m_field;                 // integer options copied into a field
    const PropertyChoice* m_choices = nullptr; // drop-down list of an option
    size_t m_numChoices = 0;
    // Rows with neither envelope nor field: a text property ('S') or a
    // float property bound to no member ('U').
    char m_kind = 0;
};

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
        for (size_t i = 0; i < m_table.size(); ++i) {
            const ModifierProperty<Runtime>& entry = m_table[i];
            if (entry.m_envelope) this->BindEnvelope(entry.m_group, entry.m_name, 0, &(target->*entry.m_envelope));
            if (entry.m_field) target->*entry.m_field = m_ints[i];
        }
        ApplyExtra(target);
    }

    bool DescribeProperty(PropertyRequest& request) override
    {
        if (PropertyChoices::Asks(request, PropertyRequest::REQUEST_READ_ONLY, "Current Value")) {
            request.m_readOnly = true;
            return true;
        }
        for (const ModifierProperty<Runtime>& entry : m_table) {
            if (!entry.m_choices || !PropertyChoices::IsFor(request, entry.m_name)) continue;
            if (request.m_code == PropertyRequest::REQUEST_ANIMATABLE && IsFixedOption(entry.m_name)) {
                request.m_animatable = false;
                return true;
            }
            if (PropertyChoices::AnswerDropDown(request, entry.m_choices, entry.m_numChoices)) return true;
        }
        return Effect::DescribeProperty(request);
    }

    float m_currentValue = 0.0f;

protected:
    // name: the node's own name; typeName: GetTypeName's answer.
    ValueModifierNode(const char* name, const char* typeName, const Table& table, bool readBack = true)
        : m_typeName(typeName), m_table(table), m_floats(table.size(), 0.0f), m_ints(table.size(), 0),
          m_texts(table.size())
    {
        this->SetNodeShape(kNodeShape);
        this->SetColour(kColour);
        if (readBack) this->AddFloatProperty("Attributes", "Current Value", "0", &m_currentValue);
        for (size_t i = 0; i < m_table.size(); ++i) {
            const ModifierProperty<Runtime>& entry = m_table[i];
            if (entry.m_field)
                this->AddIntProperty(entry.m_group, entry.m_name, entry.m_defaultText, &m_ints[i]);
            else if (entry.m_envelope)
                this->AddFloatProperty(entry.m_group, entry.m_name, entry.m_defaultText, &m_floats[i]);
            else if (entry.m_kind == 'S')
                this->AddStringProperty(entry.m_group, entry.m_name, entry.m_defaultText, &m_texts[i]);
            else
                this->AddFloatProperty(entry.m_group, entry.m_name, entry.m_defaultText, nullptr);
        }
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
    std::vector<float> m_floats; // members of the float properties, by table row
    std::vector<int> m_ints;     // members of the integer properties, by table row
    std::vector<std::string> m_texts; // members of the text properties, by table row
};

// The modifier operation every value modifier offers.
template <class Runtime> ModifierProperty<Runtime> ModifierOperationProperty()
{
    return {"Attributes", "Modifier Operation", "0", nullptr, &Runtime::m_operation, PropertyChoices::kOperations, 4};
}

} // namespace Tessarine::FXBase
