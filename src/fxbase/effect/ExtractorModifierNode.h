#pragma once
// "Extractor": outputs one named envelope of the node linked to its run-time
// input "Source Node", scaled and offset. The envelope is found by its exact
// name; until one is found the output is "Offset", and the node looks again
// every frame, on every property change and on every layer change.

#include "fxbase/effect/ValueModifierNode.h"
#include "scenegraph/modifiers/ExtractorModifierNode.h"

#include <string>

namespace Tessarine::FXBase {

class ExtractorModifierNode : public ValueModifierNode<Scenegraph::ExtractorModifierNode> {
public:
    static constexpr const char* kNoSource = "<None>";

    ExtractorModifierNode();

    bool Activate() override;
    void Update(UpdateContext& context) override;
    void OnEvent(Event& event) override;
    std::string GetDescription() const override;
    bool DescribeProperty(PropertyRequest& request) override;

    const std::string& GetSourceEnvelope() const { return m_rows->Values().m_texts[kSourceEnvelopeRow]; }

protected:
    void ApplyExtra(Scenegraph::ExtractorModifierNode* target) override;

private:
    static constexpr size_t kSourceEnvelopeRow = 0;
    // The first node linked to the embedded node's "Source Node", or null.
    Scenegraph::BaseNode* GetSourceNode();
};

} // namespace Tessarine::FXBase
