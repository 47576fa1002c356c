#include "fxbase/effect/Effect.h"

#include "fxbase/application/EffectXmlWriter.h"
#include "fxbase/application/NodeClassRegistry.h"
#include "fxbase/effect/Instance.h"
#include "fxbase/application/RuntimeNode.h"
#include "fxbase/property/CurvePoints.h"
#include "fxbase/property/Property.h"
#include "fxbase/property/PropertyNumber.h"

namespace Tessarine::FXBase {

namespace {

// The names of a run-time node's inputs and, unless ownInputsOnly, of its
// named resources.
void ListRuntimeInputNames(RuntimeNode* node, std::vector<std::string>& names, bool ownInputsOnly)
{
    if (!node) return;
    std::vector<RuntimeNodeInput*> inputs;
    node->GetNodeInputs(inputs);
    for (RuntimeNodeInput* input : inputs) {
        if (input->GetName().empty()) continue;
        if (ownInputsOnly && input->HasOwnerEnvelope()) continue;
        names.push_back(input->GetName());
    }
    if (ownInputsOnly) return;
    std::vector<std::string> resources;
    node->GetExposedResourceNames(resources);
    for (const std::string& name : resources)
        if (!name.empty()) names.push_back(name);
}

PropertyNumber* FindNumber(Effect& effect, const std::string& groupName, const std::string& propertyName)
{
    Property* property = effect.FindProperty(groupName, propertyName);
    if (!property || property->GetKind() != Property::KIND_NUMBER) return nullptr;
    return static_cast<PropertyNumber*>(property);
}

} // namespace

Effect::Effect() = default;

Effect::~Effect() = default;

void Effect::SetDescriptor(const EffectDescriptor& descriptor)
{
    m_descriptor = descriptor;
}

std::string Effect::GetClassId() const
{
    return m_descriptor.m_classId;
}

bool Effect::Save(SaveContext* context)
{
    return EffectXmlWriter::Write(context, *this, GetClassId());
}

bool Effect::Load(LoadContext* context)
{
    return Node::Load(context);
}

bool Effect::Activate()
{
    EvaluateProperties(0.0f, 0.0f);
    Node::Activate();
    return true;
}

RuntimeNode* Effect::GetSceneNode()
{
    return m_sceneNode.GetNode() ? &m_sceneNode : nullptr;
}

void Effect::ListInputNames(std::vector<std::string>& names, bool ownInputsOnly)
{
    ListRuntimeInputNames(GetSceneNode(), names, ownInputsOnly);
    Node::ListInputNames(names, ownInputsOnly);
}

void Effect::ListChildNodeInputNames(std::vector<std::string>& names, ChildNode* record, bool ownInputsOnly)
{
    if (record) ListRuntimeInputNames(record->m_lightwaveNode, names, ownInputsOnly);
}

void Effect::CollectInputSlots(bool ownInputsOnly)
{
    if (RuntimeNode* node = GetSceneNode()) GetInputs().Collect(node, ownInputsOnly);
}

bool Effect::SaveExtra(SaveContext* /*context*/)
{
    return true;
}

Node* Effect::CreateInstance()
{
    Node* node = NodeClassRegistry::GetInstance().CreateInstance(GetClassId(), GetGuid());
    // The new instance stands for this effect.
    if (auto* instance = dynamic_cast<Instance*>(node)) instance->SetSource(this);
    return node;
}

void Effect::BindEnvelope(const std::string& groupName, const std::string& propertyName, int32_t channel,
                          Core::Envelope* envelope)
{
    if (PropertyNumber* number = FindNumber(*this, groupName, propertyName))
        FillEnvelopeFromProperty(number, channel, envelope);
}

void Effect::BindEnvelope(const char* groupName, const char* propertyName, int32_t channel, Core::Envelope* envelope)
{
    BindEnvelope(std::string(groupName ? groupName : ""), std::string(propertyName ? propertyName : ""), channel,
                 envelope);
}

void Effect::BindCurvePoints(const std::string& groupName, const std::string& propertyName, CurvePoints* points)
{
    FillCurvePointsFromProperty(FindNumber(*this, groupName, propertyName), points);
}

void Effect::BindCurvePoints(const char* groupName, const char* propertyName, CurvePoints* points)
{
    BindCurvePoints(std::string(groupName ? groupName : ""), std::string(propertyName ? propertyName : ""), points);
}

int32_t FillEnvelopeFromProperty(PropertyNumber* property, int32_t channel, Core::Envelope* envelope)
{
    if (!property || !envelope) return 0;
    property->FillEnvelope(channel, envelope);
    return 1;
}

void FillCurvePointsFromProperty(PropertyNumber* property, CurvePoints* points)
{
    if (property) property->FillCurvePoints(points);
}

} // namespace Tessarine::FXBase
