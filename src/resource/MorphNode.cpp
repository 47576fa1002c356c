/*
 * Keeps one weight envelope per named morph of the layer a node belongs to, and exposes those
 * weights with the node's other envelopes. Initialise matches the targets to the parent's layer,
 * and lookups go by name.
 */
#include "resource/MorphNode.h"

#include "resource/BaseMorph.h"
#include "resource/ObjectLayer.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace Tessarine::TessarineResource {

// A new target starts at weight 0, both as the envelope's default and as its evaluated value.
MorphTarget::MorphTarget(const std::string& name) : m_name(name), m_weightName(name + " Weight")
{
    m_weight.SetName(m_weightName.c_str());
    m_weight.SetDefault(0.0f);
    m_weight.Evaluate(0.0f);
}

MorphNode::MorphNode() = default;

MorphNode::~MorphNode()
{
    for (MorphTarget* target : m_targets) delete target;
}

void MorphNode::Initialise(Scenegraph::BaseNode* parent)
{
    Node::Initialise(parent);
    SyncMorphTargets(parent);
}

int32_t MorphNode::GetEnvelopes(Scenegraph::EnvelopeList& out)
{
    const int32_t base = Node::GetEnvelopes(out);
    // Morph weights follow the base node's envelopes, in target order.
    for (MorphTarget* target : m_targets) out.PushBack(&target->m_weight);
    return base + m_targets.GetCount();
}

void MorphNode::CopyTo(Scenegraph::BaseNode* destination)
{
    Node::CopyTo(destination);
    if (!destination || destination == this || !destination->IsKindOf(kTypeId)) return;
    auto* other = static_cast<MorphNode*>(destination);
    for (MorphTarget* target : m_targets) {
        // Adding is a no-op for a name the destination already has, so the lookup after it finds
        // either the old target or the new one.
        other->AddMorphTarget(target->m_name.c_str());
        if (MorphTarget* copy = other->FindTarget(target->m_name)) target->m_weight.ShareTrack(&copy->m_weight);
    }
}

MorphTarget* MorphNode::FindTarget(const std::string& name) const
{
    for (MorphTarget* target : m_targets)
        if (target->m_name == name) return target;
    return nullptr;
}

void MorphNode::AddMorphTarget(const char* name)
{
    const std::string text = name ? name : "";
    if (!FindTarget(text)) m_targets.PushBack(new MorphTarget(text));
}

Scenegraph::Envelope* MorphNode::FindMorphEnvelope(const char* name)
{
    MorphTarget* target = FindTarget(name ? name : "");
    return target ? &target->m_weight : nullptr;
}

ObjectLayer* MorphNode::GetParentLayer(Scenegraph::BaseNode*)
{
    return nullptr;
}

void MorphNode::SyncMorphTargets(Scenegraph::BaseNode* parent)
{
    const ObjectLayer* layer = parent ? GetParentLayer(parent) : nullptr;
    // Only the layer pointer is compared, so morphs added later to the same layer are not picked
    // up while targets exist.
    if (layer == m_targetLayer && m_targets.GetCount() > 0) return;
    // Takes ownership of the old targets so that those not carried over are deleted on return.
    // Going from morphs A and B to B and C keeps B with its weight, creates C and deletes A.
    std::vector<std::unique_ptr<MorphTarget>> old;
    for (MorphTarget* target : m_targets) old.emplace_back(target);
    m_targets.SetCount(0);
    if (layer) {
        for (const std::unique_ptr<BaseMorph>& morph : layer->m_morphs) {
            // A layer naming two morphs alike keeps one target for both.
            if (!morph || FindTarget(morph->m_name)) continue;
            // Entries already carried over are null after release, hence the test before the name
            // is read.
            auto kept = std::find_if(old.begin(), old.end(),
                                     [&](const auto& target) { return target && target->m_name == morph->m_name; });
            m_targets.PushBack(kept != old.end() ? kept->release() : new MorphTarget(morph->m_name));
        }
    }
    m_targetLayer = layer;
}

} // namespace Tessarine::TessarineResource
