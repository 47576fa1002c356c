/*
 * Keeps one float property per morph target and binds each to the target's weight envelope.
 * RebuildWeightProperties reconciles the records with the run-time node's targets, or with the
 * saved name list while there are none; it runs at construction, when the list changes and on
 * every update. Records are matched by name, so a weight survives targets being reordered.
 */
#include "fwdfx/deformers/FwdMorphNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/property/Property.h"
#include "fxbase/property/PropertyGroup.h"
#include "fxbase/property/PropertyNumber.h"

#include <algorithm>

namespace Tessarine::FwdFX {

namespace {

const char* const kMorphAttributes = "Attributes";

std::string WeightPropertyName(const std::string& morph)
{
    return morph + " : Weight";
}

} // namespace

FwdMorphNode::FwdMorphNode()
{
    // Not rows: a weight property is made on the fly for each morph target.
    AddResourceProperty(kMorphAttributes, "Shader", "0", &m_shader);
    // Bound before the rebuild below, which reads m_morphNames.
    AddStringProperty(kMorphAttributes, "Morph Names", "", &m_morphNames);
    RebuildWeightProperties();
}

std::vector<std::string> FwdMorphNode::GetWeightNames() const
{
    std::vector<std::string> names;
    for (const auto& record : m_records) names.push_back(record->m_name);
    return names;
}

FwdMorphNode::WeightRecord* FwdMorphNode::AddRecord(const std::string& name)
{
    auto record = std::make_unique<WeightRecord>();
    record->m_name = name;
    // The property keeps the address of m_value, so records are held by unique_ptr: the vector may
    // grow or be reordered without moving the value.
    record->m_property = AddFloatProperty(kMorphAttributes, WeightPropertyName(name), "0", &record->m_value);
    m_records.push_back(std::move(record));
    return m_records.back().get();
}

void FwdMorphNode::RebuildWeightProperties()
{
    if (m_node.GetNumTargets() == 0) {
        // The list only fills an empty set; existing records stay as they are until targets
        // appear.
        if (m_morphNames.empty() || !m_records.empty()) return;
        size_t start = 0;
        while (start <= m_morphNames.size()) {
            // Without a further ';' the end is clamped to the string's length. "Smile;Blink;"
            // gives 0 to 5 and 6 to 11, then an empty piece at 12 that is skipped, and start 13
            // ends the loop.
            const size_t end = std::min(m_morphNames.find(';', start), m_morphNames.size());
            if (end > start) AddRecord(m_morphNames.substr(start, end - start));
            start = end + 1;
        }
        return;
    }
    std::vector<std::unique_ptr<WeightRecord>> old = std::move(m_records);
    m_records.clear();
    for (int32_t i = 0; i < m_node.GetNumTargets(); ++i) {
        const std::string& name = m_node.GetTarget(i)->m_name;
        // Records already moved out are null, hence the check on r. Two targets sharing a name
        // therefore take two different records, in order.
        auto kept = std::find_if(old.begin(), old.end(), [&](const auto& r) { return r && r->m_name == name; });
        if (kept != old.end()) m_records.push_back(std::move(*kept));
        else AddRecord(name);
    }
    FXBase::PropertyGroup* group = FindGroup(kMorphAttributes);
    for (auto& record : old) {
        if (!record) continue;
        if (group && record->m_property) group->RemoveAndReleaseProperty(record->m_property);
        record->m_property = nullptr;
        // What is left in old has no target any more. The record is kept rather than freed because
        // its property was given the address of m_value.
        m_retired.push_back(std::move(record));
    }
    std::string names;
    for (const auto& record : m_records) names += record->m_name + ";";
    // The comparison avoids rewriting the property on every update, and an all-empty result never
    // erases the saved list.
    if (!names.empty() && names != m_morphNames) {
        if (FXBase::Property* property = FindProperty(kMorphAttributes, "Morph Names")) property->FromString(names);
        m_morphNames = names;
    }
}

void FwdMorphNode::Update(FXBase::UpdateContext& context)
{
    FwdBaseModifier::Update(context);
    // Must precede the binding loop, so that new targets have a property to bind and removed ones
    // are gone.
    RebuildWeightProperties();
    for (const auto& record : m_records) {
        if (Scenegraph::Envelope* weight = m_node.FindMorphEnvelope(record->m_name.c_str()))
            BindEnvelope(kMorphAttributes, WeightPropertyName(record->m_name), 0, weight);
    }
}

void FwdMorphNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    m_node.SetMorphEffect(ShaderResource::GetShaderOf(m_shader));
}

bool FwdMorphNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    static const std::vector<PropertyAnswer> kAnswers = {{"Shader", 0, {}, {kShaderResourceType}}};
    if (AnswerFromTable(request, kAnswers)) return true;
    return FwdBaseModifier::DescribeProperty(request);
}

int FwdMorphNode::OnPropertyChanged(FXBase::Property* property)
{
    if (property && property->GetName() == "Morph Names") {
        // Evaluated first so that the rebuild sees the new text in m_morphNames.
        EvaluateProperties(0.0f, 0.0f);
        RebuildWeightProperties();
    }
    return FwdBaseModifier::OnPropertyChanged(property);
}

} // namespace Tessarine::FwdFX
