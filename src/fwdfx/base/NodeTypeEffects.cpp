#include "fwdfx/base/NodeTypeEffects.h"

#include "fwd/generators/PlasmaGeneratorNode.h"
#include "fwd/particles/ParticleGPUForceAffectorNode.h"
#include "fwd/particles/ParticleGPULifeColourAffectorNode.h"
#include "fwd/particles/ParticleGPUPrimitiveEmitterNode.h"
#include "fwd/particles/ParticleGPUSortedPointRenderNode.h"
#include "fwd/particles/ParticleGPUTurbulenceAffectorNode.h"
#include "fwd/particles/ParticleGPUVortexAffectorNode.h"
#include "fwd/render/BaseShader.h"
#include "fwdfx/NodeTypeTable.h"
#include "fwdfx/generators/FwdPlasmaGeneratorNode.h"
#include "fwdfx/geometry/FwdTextNode.h"
#include "fwdfx/layers/FwdNodeHierarchy.h"
#include "fwdfx/particles/FwdParticleGPUForceAffectorNode.h"
#include "fwdfx/particles/FwdParticleGPUNode.h"
#include "fwdfx/particles/FwdParticleGPUPrimitiveEmitterNode.h"
#include "fwdfx/particles/FwdParticleGPUShadingNodes.h"
#include "fwdfx/particles/FwdParticleGPUSortedPointRenderNode.h"
#include "fwdfx/particles/FwdParticleGPUTurbulenceAffectorNode.h"
#include "fwdfx/particles/FwdParticleGPUVortexAffectorNode.h"
#include "fxbase/application/Document.h"
#include "fxbase/application/Node.h"
#include "fxbase/application/Scene.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <string>

namespace Tessarine::FwdFX {

namespace {

struct NodeTypeEffects {
    const char* classId;
    std::initializer_list<const char*> effects;
};

// The shared object passes' effects (ObjectComputePass) are named by file.
const NodeTypeEffects kNodeTypeEffects[] = {
    {FwdTextNode::kClassId, {"TextGeneratorShader.fx", "ObjectDeformShader.fx"}},
    {FwdParticleGPUNode::kClassId, {"ParticleUpdateShader.fx"}},
    {FwdParticleGPUPrimitiveEmitterNode::kClassId, {Fwd::ParticleGPUPrimitiveEmitterNode::kEffectName}},
    {FwdParticleGPUVortexAffectorNode::kClassId, {Fwd::ParticleGPUVortexAffectorNode::kEffectName}},
    {FwdParticleGPUTurbulenceAffectorNode::kClassId, {Fwd::ParticleGPUTurbulenceAffectorNode::kEffectName}},
    {FwdParticleGPUForceAffectorNode::kClassId, {Fwd::ParticleGPUForceAffectorNode::kEffectName}},
    {FwdParticleGPULifeColourAffectorNode::kClassId, {Fwd::ParticleGPULifeColourAffectorNode::kEffectName}},
    {FwdParticleGPUSortedPointRenderNode::kClassId, {Fwd::ParticleGPUSortedPointRenderNode::kEffectName}},
    {FwdPlasmaGeneratorNode::kClassId, {Fwd::PlasmaGeneratorNode::kEffectName}},
};

// A deferred root lights, shadows and composites its layer through these.
const std::initializer_list<const char*> kDeferredRootEffects = {
    "DeferredLighting.fx", "DeferredLightingShadows.fx", "DeferredLightingCompositing.fx", "TileShadowEffect.fx",
    "OrderIndependentTransparencyEffect.fx"};

} // namespace

std::vector<const char*> ListNodeTypeEffects(FXBase::Node* node)
{
    std::vector<const char*> effects;
    if (!node) return effects;
    if (const auto* root = dynamic_cast<const FwdNodeHierarchy*>(node)) {
        if (root->IsDeferred()) effects.assign(kDeferredRootEffects.begin(), kDeferredRootEffects.end());
        return effects;
    }
    const std::string classId = node->GetClassId();
    for (const NodeTypeEffects& type : kNodeTypeEffects)
        if (classId == type.classId) effects.assign(type.effects.begin(), type.effects.end());
    return effects;
}

std::vector<std::pair<const char*, const char*>> ListNodeTypeEffectTable()
{
    std::vector<std::pair<const char*, const char*>> table;
    // The root's class id as the catalogue gives it.
    const auto root = std::find_if(std::begin(kNodeTypeRows), std::end(kNodeTypeRows), [](const NodeTypeRow& row) {
        return std::strcmp(row.m_className, "FwdNodeHierarchy") == 0;
    });
    for (const char* effect : kDeferredRootEffects) table.emplace_back(root->m_classId, effect);
    for (const NodeTypeEffects& type : kNodeTypeEffects)
        for (const char* effect : type.effects) table.emplace_back(type.classId, effect);
    return table;
}

int32_t StartNodeTypeEffectCompiles(FXBase::Document* document)
{
    if (!document) return 0;
    std::vector<const char*> effects;
    std::vector<FXBase::Node*> nodes;
    for (int32_t s = 0; s < document->GetNumScenes(); ++s) {
        nodes.clear();
        document->GetScene(s)->CollectNodes(nodes);
        for (FXBase::Node* node : nodes)
            for (const char* effect : ListNodeTypeEffects(node))
                if (std::none_of(effects.begin(), effects.end(),
                                 [effect](const char* e) { return std::strcmp(e, effect) == 0; }))
                    effects.push_back(effect);
    }
    int32_t started = 0;
    for (const char* effect : effects)
        if (Fwd::BaseShader::StartEmbeddedCompile(effect)) ++started;
    return started;
}

} // namespace Tessarine::FwdFX
