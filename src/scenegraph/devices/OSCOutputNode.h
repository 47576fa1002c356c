#pragma once
// Sends its animated "Value" as an OSC message with one float argument to
// its address, on every update and every frame processing while "Send
// Active" is above 0.5 and the OSC handler exists.

#include "scenegraph/BaseNode.h"
#include "scenegraph/Envelope.h"

#include <string>

namespace Tessarine::Scenegraph {

class OSCOutputNode : public BaseNode {
public:
    OSCOutputNode();
    ~OSCOutputNode() override = default;

    void Update(BaseNode* parent, RenderContext* context, BaseRenderManager* manager) override;
    void ProcessFrame(RenderContext* context, BaseRenderManager* manager) override;
    int32_t GetEnvelopes(EnvelopeList& out) override;

    // Registers a non-empty address with the handler.
    void SetAddress(const std::string& address);
    void Send();

    Envelope m_value;
    Envelope m_sendActive;
    std::string m_address;
    float m_lastSentValue = 0.0f;
};

} // namespace Tessarine::Scenegraph
