#pragma once
// Sends its animated "Value" as an OSC message with one float argument to
// its address, on every update and every frame processing while "Send
// Active" is above 0.5 and the OSC handler exists.

#include "scenegraph/BaseNode.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Parameter.h"

#include <string>

namespace Tessarine::Scenegraph {

class OSCOutputNode : public WithParameters<OSCOutputNode, BaseNode> {
public:
    OSCOutputNode();
    ~OSCOutputNode() override = default;

    void Update(BaseNode* parent, RenderContext* context, BaseRenderManager* manager) override;
    void ProcessFrame(RenderContext* context, BaseRenderManager* manager) override;

    // Registers a non-empty address with the handler.
    void SetAddress(const std::string& address);
    void Send();

    Envelope m_value;
    Envelope m_sendActive;
    std::string m_address;
    float m_lastSentValue = 0.0f;
};

using OSCOutputNodeParameter = Parameter<OSCOutputNode>;
inline constexpr OSCOutputNodeParameter kOSCOutputNodeParameters[] = {
        OSCOutputNodeParameter{&OSCOutputNode::m_value, "Value", "0"},
        OSCOutputNodeParameter{&OSCOutputNode::m_sendActive, "Send Active", "1"},
};
constexpr const auto& ParametersOf(const OSCOutputNode*) { return kOSCOutputNodeParameters; }

} // namespace Tessarine::Scenegraph
