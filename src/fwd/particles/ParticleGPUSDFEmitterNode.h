#pragma once
// A GPU particle emitter that fills the inside of an object. Each frame the
// first linked object's triangles become a signed-distance volume
// (SDFMeshGenerator, W x H x D voxels over a cube around the object) and
// every new particle takes the voxel its serial number names (x fastest,
// then y, then z, wrapping round the volume); particles whose voxel lies
// outside the object are not born. Volume sides outside 16-256 are
// refused in favour of 64.

#include "fwd/fields/SDFMeshGenerator.h"
#include "fwd/objectbase/ObjectNodeInput.h"
#include "fwd/particles/ParticleGPUEmitterNode.h"
#include "scenegraph/Parameter.h"

namespace Tessarine::Fwd {

class ParticleGPUSDFEmitterNode : public Scenegraph::WithParameters<ParticleGPUSDFEmitterNode, ParticleGPUEmitterNode> {
public:
    static constexpr const char* kEffectName = "ParticleSDFEmitterShader.fx";
    static constexpr int32_t kMinVolumeSide = 16;
    static constexpr int32_t kMaxVolumeSide = 256;
    static constexpr int32_t kDefaultVolumeSide = 64;

    ParticleGPUSDFEmitterNode();
    ~ParticleGPUSDFEmitterNode() override;
    ParticleGPUSDFEmitterNode(const ParticleGPUSDFEmitterNode&) = delete;
    ParticleGPUSDFEmitterNode& operator=(const ParticleGPUSDFEmitterNode&) = delete;

    // "Object Node", then the base's inputs.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    void Emit(RenderContext* context, ParticleGPUBufferSet* buffers) override;
    void ApplyAffector(RenderContext* context, ParticleGPUBufferSet* buffers) override;
    // True with an enabled object, text or 3D primitive link in its time range.
    bool IsReady(RenderContext* context) override;
    float GetEmitterLife() override { return m_life.GetValue(); }
    // The base record with "Life" and "Life Randomness" as the emitter's life.
    bool AddMaterial(ParticleGPUBufferSet* buffers) override;

    // Emission from one object instance (Emit's work once it has one).
    void EmitFromInstance(RenderContext* context, ParticleGPUBufferSet* buffers, const ObjectInstanceData& instance);
    // The three volume sides, each taken when within 16-256, else 64 with a record.
    void SetVolumeSize(int32_t width, int32_t height, int32_t depth);
    // A side as SetVolumeSize takes it (no record).
    static int32_t ValidVolumeSide(int32_t side);
    // The three sides ("SDF Width", "SDF Height", "SDF Depth") as taken,
    // with a record from `source` for each one replaced.
    static void TakeVolumeSize(const int32_t asked[3], int32_t taken[3], const char* source);
    // The "Shader" resource's effect when set, else the class effect.
    BaseShader* GetActiveShader();

    ObjectNodeInput m_objectNode{"Object Node", 1000};
    Scenegraph::Envelope m_life;
    Scenegraph::Envelope m_randomness;
    Scenegraph::Envelope m_emissionRate;
    Scenegraph::Envelope m_lifeRandomness;
    Scenegraph::Envelope m_particleRadius;
    int32_t m_volumeWidth = kDefaultVolumeSide;
    int32_t m_volumeHeight = kDefaultVolumeSide;
    int32_t m_volumeDepth = kDefaultVolumeSide;
    BaseShader* m_shader = nullptr; // custom effect, not owned

private:
    SDFMeshGenerator m_generator;
    BaseShader* m_classShader = nullptr; // one reference on the shared effect
};

using ParticleGPUSDFEmitterNodeParameter = Scenegraph::Parameter<ParticleGPUSDFEmitterNode>;
inline constexpr ParticleGPUSDFEmitterNodeParameter kParticleGPUSDFEmitterNodeParameters[] = {
        ParticleGPUSDFEmitterNodeParameter{&ParticleGPUSDFEmitterNode::m_life, "Life", "5"}.Feeds("LIFE"),
        ParticleGPUSDFEmitterNodeParameter{&ParticleGPUSDFEmitterNode::m_randomness, "Randomness", "0.5"}.Feeds(
                "RANDOMNESS"),
        ParticleGPUSDFEmitterNodeParameter{&ParticleGPUSDFEmitterNode::m_emissionRate, "Emission Rate", "1"},
        ParticleGPUSDFEmitterNodeParameter{&ParticleGPUSDFEmitterNode::m_lifeRandomness, "Life Randomness", "0.9"}
                .Feeds("LIFERANDOMNESS"),
        ParticleGPUSDFEmitterNodeParameter{&ParticleGPUSDFEmitterNode::m_particleRadius, "Particle Radius", "0.05"}
                .Feeds("PARTICLERADIUS"),
};
constexpr const auto& ParametersOf(const ParticleGPUSDFEmitterNode*) { return kParticleGPUSDFEmitterNodeParameters; }

} // namespace Tessarine::Fwd
