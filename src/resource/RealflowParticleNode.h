#pragma once
// The scene node that carries a RealFlow track set and the animated
// settings with which it plays back as particles. It holds data only: the
// renderer's subclass evaluates the tracks and draws them.

#include "core/system/DynamicArray.h"
#include "scenegraph/Node.h"
#include "scenegraph/Parameter.h"

#include <cstdint>

namespace Tessarine::TessarineResource {

class RealflowData;

// One playback of the track set, advanced by the renderer's subclass: the
// tracks from the first one play around the origin, scaled, on the side of
// the mirror plane its normal points to (a zero normal mirrors nothing).
struct RealflowPlaybackInstance {
    float m_origin[3] = {0, 0, 0};
    float m_mirrorNormal[3] = {0, 0, 0};
    float m_scale = 1.0f;
    int32_t m_firstTrack = 0;
    float m_time = 0.0f; // seconds
};

class RealflowParticleNode : public Scenegraph::WithParameters<RealflowParticleNode, Scenegraph::Node> {
public:
    static constexpr uint32_t kPrime = 233;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(Scenegraph::Node::kTypeId, kPrime);

    RealflowParticleNode();
    ~RealflowParticleNode() override;

    uint32_t GetTypeId() const override;
    // Node's envelopes, then the six of this node in the order declared.
    // Node's copy, then the track set (shared, not copied).
    void CopyTo(Scenegraph::BaseNode* destination) override;

    RealflowData* m_data = nullptr; // owned by the RealFlow resource
    Scenegraph::Envelope m_speed;
    Scenegraph::Envelope m_particleSize;
    Scenegraph::Envelope m_particleAlpha;
    Scenegraph::Envelope m_scaleFactor;
    Scenegraph::Envelope m_animStartTime;
    Scenegraph::Envelope m_animEndTime;
    float m_particleColours[3][4] = {{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}};
    int32_t m_instanceLimit = 30;
    int32_t m_particleStep = 10; // every n-th track plays; below 2 acts as 1
    DynamicArray<RealflowPlaybackInstance> m_instances;
};

inline constexpr Scenegraph::Parameter<RealflowParticleNode> kRealflowParticleNodeParameters[] = {
        {&RealflowParticleNode::m_speed, "Speed", "1"},
        {&RealflowParticleNode::m_particleSize, "Particle Size", "1"},
        {&RealflowParticleNode::m_particleAlpha, "Particle Alpha", "1"},
        {&RealflowParticleNode::m_scaleFactor, "Scale Factor", "1"},
        {&RealflowParticleNode::m_animStartTime, "Anim Start Time"},
        {&RealflowParticleNode::m_animEndTime, "Anim End Time", "10"},
};
constexpr const auto& ParametersOf(const RealflowParticleNode*) { return kRealflowParticleNodeParameters; }

} // namespace Tessarine::TessarineResource
