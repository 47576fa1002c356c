/*
 * Adapts one scene-graph node to the effect layer's run-time interfaces, forwarding calls to the
 * bound node and giving neutral results (zero, null, nothing appended) while none is bound.
 * Envelopes and inputs are handed out as view objects that the binding creates on first request,
 * caches by the address of the wrapped object and keeps ownership of. Rebinding drops that cache,
 * so callers have to look their views up again after SetNode.
 */
#include "fxbase/effect/RuntimeNodeBinding.h"

#include "core/system/Envelope.h"
#include "core/system/NodeInput.h"
#include "scenegraph/BaseNode.h"
#include "scenegraph/shading/ExposedResource.h"

namespace Tessarine::FXBase {

RuntimeNodeBinding::EnvelopeView::EnvelopeView(Core::Envelope* envelope)
    : m_envelope(envelope), m_name(envelope->GetName())
{
}

// An input may have no name; the empty string stands in because a std::string cannot be built from
// a null pointer.
RuntimeNodeBinding::InputView::InputView(Core::NodeInput* input)
    : m_input(input), m_name(input->GetName() ? input->GetName() : "")
{
}

bool RuntimeNodeBinding::InputView::HasOwnerEnvelope() const
{
    return m_input->GetOwner() != nullptr;
}

uint32_t RuntimeNodeBinding::InputView::GetFlags() const
{
    return m_input->GetFlag();
}

RuntimeNodeBinding::~RuntimeNodeBinding() = default;

OwnedRuntimeNodeBinding::~OwnedRuntimeNodeBinding()
{
    // SetNode deletes nothing, so this frees just the node still bound at destruction.
    delete GetNode();
}

void RuntimeNodeBinding::SetNode(Scenegraph::BaseNode* node)
{
    // The cached views point into the former node's envelopes and inputs, so view pointers
    // obtained before this call dangle after it.
    m_views.reset();
    m_node = node;
}

RuntimeNodeBinding::Views& RuntimeNodeBinding::TheViews()
{
    if (!m_views) m_views = std::make_unique<Views>();
    return *m_views;
}

void RuntimeNodeBinding::SetTimeRange(int32_t start, int32_t end)
{
    // The range is not remembered: one set while no node is bound does not reach a node bound
    // later.
    if (!m_node) return;
    m_node->SetStartTime(start);
    m_node->SetEndTime(end);
}

void RuntimeNodeBinding::SetEnabled(bool enabled)
{
    if (m_node) m_node->m_active = enabled ? 1u : 0u;
}

// The scene-graph nodes carry no colour of their own.
void RuntimeNodeBinding::SetColourValue(int32_t /*colour*/) {}

uint32_t RuntimeNodeBinding::GetFlags() const
{
    return m_node ? m_node->m_flags : 0u;
}

Core::Vector3 RuntimeNodeBinding::GetTranslation() const
{
    if (!m_node) return Core::Vector3(0.0f, 0.0f, 0.0f);
    const float* m = &m_node->m_worldMatrix.m[0][0];
    // With four floats to a row, flat indices 12 to 14 are row 3, columns 0 to 2, the translation
    // of a row-vector matrix.
    return Core::Vector3(m[12], m[13], m[14]);
}

uint32_t RuntimeNodeBinding::GetTypeId() const
{
    return m_node ? m_node->GetTypeId() : 0u;
}

RuntimeEnvelope* RuntimeNodeBinding::ViewOf(Core::Envelope* envelope)
{
    if (!envelope) return nullptr;
    // The lookup inserts an empty slot for a new envelope and the reference fills it in place, so
    // repeated requests return the same view until the next SetNode.
    std::unique_ptr<EnvelopeView>& view = TheViews().envelopes[envelope];
    if (!view) view = std::make_unique<EnvelopeView>(envelope);
    return view.get();
}

RuntimeNodeInput* RuntimeNodeBinding::ViewOf(Core::NodeInput* input)
{
    if (!input) return nullptr;
    std::unique_ptr<InputView>& view = TheViews().inputs[input];
    if (!view) view = std::make_unique<InputView>(input);
    return view.get();
}

RuntimeEnvelope* RuntimeNodeBinding::FindEnvelope(const std::string& name)
{
    return m_node ? ViewOf(m_node->FindEnvelope(name.c_str())) : nullptr;
}

RuntimeNodeInput* RuntimeNodeBinding::FindNodeInput(const std::string& name)
{
    return m_node ? ViewOf(m_node->FindNodeInput(name.c_str())) : nullptr;
}

void RuntimeNodeBinding::GetNodeInputs(std::vector<RuntimeNodeInput*>& inputs)
{
    if (!m_node) return;
    Scenegraph::NodeInputList list;
    m_node->GetNodeInputs(list);
    // Appends to what the caller's vector already holds, skipping null entries.
    for (uint32_t i = 0; i < list.GetCount(); ++i)
        if (RuntimeNodeInput* view = ViewOf(list[i])) inputs.push_back(view);
}

void RuntimeNodeBinding::GetExposedResourceNames(std::vector<std::string>& names)
{
    if (!m_node) return;
    Scenegraph::ExposedResourceList list;
    m_node->GetExposedResources(list);
    for (uint32_t i = 0; i < list.GetCount(); ++i)
        if (list[i]) names.push_back(list[i]->GetName());
}

Core::Envelope* RuntimeNodeBinding::GetEnvelope(RuntimeEnvelope* view)
{
    // The cast yields null for a null view and for another implementation of the interface.
    auto* envelopeView = dynamic_cast<EnvelopeView*>(view);
    return envelopeView ? envelopeView->m_envelope : nullptr;
}

} // namespace Tessarine::FXBase
