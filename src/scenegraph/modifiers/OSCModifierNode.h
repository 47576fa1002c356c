#pragma once
// Hands on one argument of the latest OSC message received at an address
// (integers as controller values over 127), scaled and offset.

#include "scenegraph/modifiers/BaseModifierNode.h"
#include "scenegraph/Parameter.h"

#include <string>

namespace Tessarine::Scenegraph {

class OSCModifierNode : public WithParameters<OSCModifierNode, BaseModifierNode> {
public:
    OSCModifierNode();
    ~OSCModifierNode() override = default;

    void ApplyToEnvelope(RenderContext* context, BaseNode* owner, Envelope* envelope, float ownerTime,
                         bool flag) override;

    // Registers the address with the OSC handler when there is one; the
    // old address stays registered.
    void SetAddress(const char* address);
    // Reads the handler: 0 without handler, address or registration; the
    // last value when no message arrived.
    void RefreshReceivedValue();

    Envelope m_scale;
    Envelope m_offset;
    std::string m_address;
    int32_t m_argumentIndex = 0;
    float m_receivedValue = 0.0f;
};

using OSCModifierNodeParameter = Parameter<OSCModifierNode>;
inline constexpr OSCModifierNodeParameter kOSCModifierNodeParameters[] = {
        OSCModifierNodeParameter{&OSCModifierNode::m_scale, "Scale", "1"},
        OSCModifierNodeParameter{&OSCModifierNode::m_offset, "Offset", "0"},
};
constexpr const auto& ParametersOf(const OSCModifierNode*) { return kOSCModifierNodeParameters; }

} // namespace Tessarine::Scenegraph
