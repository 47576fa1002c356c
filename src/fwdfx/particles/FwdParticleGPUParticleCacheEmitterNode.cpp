#include "fwdfx/particles/FwdParticleGPUParticleCacheEmitterNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/particles/FwdParticleEmitterMaterial.h"
#include "fwdfx/resources/ParticleDataResources.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

using CacheEmitter = Fwd::ParticleGPUCacheEmitterNode;
const char* const kCacheAttributes = "Attributes";

struct CacheEnvelopeBinding {
    const char* m_group;
    const char* m_property;
    const char* m_default;
    Scenegraph::Envelope CacheEmitter::* m_envelope;
};

const CacheEnvelopeBinding kCacheBindings[] = {
    {kCacheAttributes, "Max Particle Count", "30000", &CacheEmitter::m_maxParticleCount},
    {kCacheAttributes, "Playback Rate", "1", &CacheEmitter::m_playbackRate},
    {kCacheAttributes, "Playback Time Offset", "0", &CacheEmitter::m_playbackTimeOffset},
};

const std::vector<PropertyAnswer>& CacheAnswers()
{
    static const std::vector<PropertyAnswer> answers = {
        {"Particle Cache", 0, {}, {"D963B38A-D37E-49F0-AACF-FC3C047FF29A"}},
        {"Realflow Animation", 0, {}, {"442AF980-738F-4E3D-8601-B47D850A7BBD"}},
        {"Shader", 0, {}, {kShaderResourceType}},
        {"Colour", FXBase::PropertyRequest::WIDGET_COLOUR, {}, {}},
    };
    return answers;
}

} // namespace

FwdParticleGPUParticleCacheEmitterNode::FwdParticleGPUParticleCacheEmitterNode()
    : FwdBaseNode("Particle Cache Emitter")
{
    BindSceneNode(&m_node);
    AddResourceProperty(kCacheAttributes, "Particle Cache", "0", &m_cache);
    AddResourceProperty(kCacheAttributes, "Realflow Animation", "0", &m_realflow);
    for (const CacheEnvelopeBinding& b : kCacheBindings) AddFloatProperty(b.m_group, b.m_property, b.m_default, nullptr);
    AddResourceProperty(kCacheAttributes, "Shader", "0", &m_shader);
    AddParticleEmitterMaterialProperties(*this);
}

FwdParticleGPUParticleCacheEmitterNode::~FwdParticleGPUParticleCacheEmitterNode()
{
    BindSceneNode(nullptr);
}

void FwdParticleGPUParticleCacheEmitterNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    CacheEmitter& node = FXBase::ApplyTargetOf<CacheEmitter>(target, m_node);
    for (const CacheEnvelopeBinding& b : kCacheBindings)
        BindEnvelope(b.m_group, b.m_property, 0, &(node.*b.m_envelope));
    BindParticleEmitterMaterial(*this, node);
    node.m_currentShader = ShaderResource::GetShaderOf(m_shader);
    const auto* cache = dynamic_cast<const FwdParticleCacheResource*>(m_cache);
    node.m_cacheStream = cache ? cache->GetStream() : nullptr;
    const auto* animation = dynamic_cast<const FwdRealflowResource*>(m_realflow);
    node.m_realflow = animation ? animation->GetData() : nullptr;
}

bool FwdParticleGPUParticleCacheEmitterNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return AnswerFromTable(request, CacheAnswers()) || FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
