#include "fwdfx/particles/FwdParticleGPUParticleCacheEmitterNode.h"

#include "fwdfx/particles/FwdParticleEmitterMaterial.h"
#include "fwdfx/resources/ParticleDataResources.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

// The emitter base's table as this emitter's rows see it.
constexpr const auto& kCacheEmitterBaseParameters =
        Fwd::kParticleGPUEmitterNodeParametersOf<Fwd::ParticleGPUCacheEmitterNode>.m_rows;

constexpr const char* kParticleCacheTypes[] = {"D963B38A-D37E-49F0-AACF-FC3C047FF29A", nullptr};
constexpr const char* kRealflowTypes[] = {"442AF980-738F-4E3D-8601-B47D850A7BBD", nullptr};

} // namespace

FwdParticleGPUParticleCacheEmitterNode::FwdParticleGPUParticleCacheEmitterNode()
    : FwdBaseNode("Particle Cache Emitter")
{
    BindSceneNode(&m_node);
    using E = Fwd::ParticleGPUCacheEmitterNode;
    using Self = FwdParticleGPUParticleCacheEmitterNode;
    using Row = FXBase::PropertyRow<E, Self>;
    constexpr const char* kAttributes = "Attributes";
    static const Row kRows[] = {
            Row{kAttributes, "Particle Cache", "0"}.Keeps(&Self::m_cache).Accepts(kParticleCacheTypes),
            Row{kAttributes, "Realflow Animation", "0"}.Keeps(&Self::m_realflow).Accepts(kRealflowTypes),
            Row::Of(kAttributes, kCacheEmitterBaseParameters, &E::m_maxParticleCount).Default("30000"),
            Row{kAttributes, "Playback Rate", "1"}.Drives(&E::m_playbackRate),
            Row{kAttributes, "Playback Time Offset", "0"}.Drives(&E::m_playbackTimeOffset),
            EmitterShaderRow<Row>(kAttributes, &Self::m_shader),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
    AddParticleEmitterMaterialRows(*this, m_node, E::kTypeId);
}

FwdParticleGPUParticleCacheEmitterNode::~FwdParticleGPUParticleCacheEmitterNode()
{
    BindSceneNode(nullptr);
}

void FwdParticleGPUParticleCacheEmitterNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    auto& node = FXBase::ApplyTargetOf<Fwd::ParticleGPUCacheEmitterNode>(target, m_node);
    node.m_currentShader = ShaderResource::GetShaderOf(m_shader);
    const auto* cache = dynamic_cast<const FwdParticleCacheResource*>(m_cache);
    node.m_cacheStream = cache ? cache->GetStream() : nullptr;
    const auto* animation = dynamic_cast<const FwdRealflowResource*>(m_realflow);
    node.m_realflow = animation ? animation->GetData() : nullptr;
}

} // namespace Tessarine::FwdFX
