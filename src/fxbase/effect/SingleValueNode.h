#pragma once
// A built-in node type whose only property is one animated float in
// "Attributes", bound to one envelope of its run-time node ("Execute Child
// Nodes", "Select Child Node", "State Machine Event").

#include "fxbase/effect/BuiltInNode.h"
#include "scenegraph/Envelope.h"

namespace Tessarine::FXBase {

template <class Runtime, Scenegraph::Envelope Runtime::*EnvelopeMember>
class SingleValueNode : public StandardBuiltInNode<Runtime> {
public:
    void ApplyProperties(RuntimeNode* /*node*/) override
    {
        this->BindEnvelope("Attributes", m_propertyName, 0, &(this->m_runtime.*EnvelopeMember));
    }

    float m_value = 0.0f;

protected:
    SingleValueNode(const char* propertyName, const char* defaultText) : m_propertyName(propertyName)
    {
        this->AddFloatProperty("Attributes", propertyName, defaultText, &m_value);
    }

private:
    const char* m_propertyName;
};

} // namespace Tessarine::FXBase
