/*
 * Hands the parent object the morphs whose weights matter and takes them back on the next update.
 * m_handed records exactly what was added, so Update can remove this node's entries from the
 * object's shared list and leave those of other controllers.
 */
#include "fwd/MorphNode.h"

#include "fwd/ObjectAnimationBuffers.h"
#include "fwd/ObjectLayer.h"
#include "fwd/ObjectNode.h"
#include "scenegraph/RenderContext.h"

#include <algorithm>
#include <cmath>

namespace Tessarine::Fwd {

MorphNode::MorphNode() = default;
MorphNode::~MorphNode() = default;

TessarineResource::ObjectLayer* MorphNode::GetParentLayer(Scenegraph::BaseNode* parent)
{
    if (!parent || !parent->IsKindOf(ObjectNode::kTypeId)) return nullptr;
    return static_cast<ObjectNode*>(parent)->GetCurrentLayer();
}

bool MorphNode::IsMorphActive() const
{
    // The threshold below is lower than kMinWeight: a weight of 0.00005 makes the node active, yet
    // Update leaves that morph out.
    if (!GetTargetLayer()) return false;
    for (int32_t i = 0; i < GetNumTargets(); ++i)
        if (std::fabs(GetTarget(i)->m_weight.GetValue()) > 0.00001f) return true;
    return false;
}

void MorphNode::Update(Scenegraph::BaseNode* parent, Scenegraph::RenderContext* context,
                       Scenegraph::BaseRenderManager* manager)
{
    Node::Update(parent, context, manager);
    if (!parent || !parent->IsKindOf(ObjectNode::kTypeId) || !context) return;
    auto* object = static_cast<ObjectNode*>(parent);
    // Done before the checks below, so a node that is disabled or outside its time range withdraws
    // its morphs. Entries match by pointer and weight; if another controller added the same pair,
    // removing either one leaves the same list.
    for (const auto& entry : m_handed) {
        auto at = std::find(object->m_morphs.begin(), object->m_morphs.end(), entry);
        if (at != object->m_morphs.end()) object->m_morphs.erase(at);
    }
    m_handed.clear();
    if (!m_enabled || !m_active || !IsInRangeAt(context->m_absoluteTime)) return;
    SyncMorphTargets(parent);
    const TessarineResource::ObjectLayer* layer = GetTargetLayer();
    if (!layer || !IsMorphActive()) return;
    for (int32_t i = 0; i < GetNumTargets(); ++i) {
        const TessarineResource::MorphTarget* target = GetTarget(i);
        const float weight = target->m_weight.GetValue();
        if (std::fabs(weight) <= kMinWeight) continue;
        // The first morph of exactly the target's name.
        for (const auto& morph : layer->m_morphs) {
            if (!morph || morph->m_name != target->m_name) continue;
            // When the first morph of that name is not of this type, nothing is handed over and
            // later ones of the name are not tried.
            if (auto* gpuMorph = dynamic_cast<Morph*>(morph.get())) m_handed.emplace_back(gpuMorph, weight);
            break;
        }
    }
    object->m_morphs.insert(object->m_morphs.end(), m_handed.begin(), m_handed.end());
}

} // namespace Tessarine::Fwd
