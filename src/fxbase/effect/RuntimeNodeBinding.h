#pragma once
// The document node's view of the run-time scene-graph node its node type
// embeds: the RuntimeNode interface of the document model, answered by a
// Scenegraph::BaseNode. The binding does not own the node. Envelopes and
// inputs are handed out as small views kept by the binding.

#include "fxbase/application/RuntimeNode.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Tessarine::Core {
class Envelope;
class NodeInput;
}

namespace Tessarine::Scenegraph {
class BaseNode;
}

namespace Tessarine::FXBase {

class RuntimeNodeBinding : public RuntimeNode {
public:
    RuntimeNodeBinding() = default;
    explicit RuntimeNodeBinding(Scenegraph::BaseNode* node) : m_node(node) {}
    ~RuntimeNodeBinding() override;

    RuntimeNodeBinding(const RuntimeNodeBinding&) = delete;
    RuntimeNodeBinding& operator=(const RuntimeNodeBinding&) = delete;

    Scenegraph::BaseNode* GetNode() const { return m_node; }
    // Forgets the views of the previous node.
    void SetNode(Scenegraph::BaseNode* node);

    void SetTimeRange(int32_t start, int32_t end) override;
    void SetEnabled(bool enabled) override;
    void SetColourValue(int32_t colour) override;
    uint32_t GetFlags() const override;
    Core::Vector3 GetTranslation() const override;
    uint32_t GetTypeId() const override;
    RuntimeEnvelope* FindEnvelope(const std::string& name) override;
    RuntimeNodeInput* FindNodeInput(const std::string& name) override;
    void GetNodeInputs(std::vector<RuntimeNodeInput*>& inputs) override;
    void GetExposedResourceNames(std::vector<std::string>& names) override;

    // The run-time envelope behind a view this binding handed out.
    static Core::Envelope* GetEnvelope(RuntimeEnvelope* view);

private:
    class EnvelopeView : public RuntimeEnvelope {
    public:
        explicit EnvelopeView(Core::Envelope* envelope);
        const std::string& GetName() const override { return m_name; }
        Core::Envelope* m_envelope;

    private:
        std::string m_name;
    };
    class InputView : public RuntimeNodeInput {
    public:
        explicit InputView(Core::NodeInput* input);
        const std::string& GetName() const override { return m_name; }
        bool HasOwnerEnvelope() const override;
        uint32_t GetFlags() const override;

    private:
        Core::NodeInput* m_input;
        std::string m_name;
    };

    RuntimeEnvelope* ViewOf(Core::Envelope* envelope);
    RuntimeNodeInput* ViewOf(Core::NodeInput* input);

    // The views handed out, made with the first: every node type holds a
    // binding, and many are never asked for a view.
    struct Views {
        std::map<Core::Envelope*, std::unique_ptr<EnvelopeView>> envelopes;
        std::map<Core::NodeInput*, std::unique_ptr<InputView>> inputs;
    };
    Views& TheViews();

    Scenegraph::BaseNode* m_node = nullptr;
    std::unique_ptr<Views> m_views;
};

// A binding that owns its node: the private run-time copies that sub-node
// records hold.
class OwnedRuntimeNodeBinding : public RuntimeNodeBinding {
public:
    explicit OwnedRuntimeNodeBinding(Scenegraph::BaseNode* node) : RuntimeNodeBinding(node) {}
    ~OwnedRuntimeNodeBinding() override;
};

} // namespace Tessarine::FXBase
