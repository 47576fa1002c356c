#pragma once
// Procedural emitter: fills a procedural signed-distance shape with
// particles. The shape is the meshing tree below the root linked to
// "Procedural Root", or, without such a link, the emitter's own meshing
// children. Each frame the embedded generator lists the emission cells of
// the box of the node linked to "Bounding Box" ([-1, 1]^3 without one);
// each birth takes a random listed cell, a random point within it and the
// cell's opacity as its alpha, and is placed by the emitter's transform.
// With "Lighting" on, the new particles are darkened by a pass the
// generator's compiled effect may supply (the built-in one has none).

#include "fwd/particles/MeshingParticleGeneratorNode.h"
#include "fwd/particles/ParticleGPUEmitterNode.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/NodeInput.h"
#include "scenegraph/Parameter.h"

#include <cstdint>

namespace Tessarine::Fwd {

class ParticleGPUProceduralEmitterNode
    : public Scenegraph::WithParameters<ParticleGPUProceduralEmitterNode, ParticleGPUEmitterNode> {
public:
    static constexpr const char* kEffectName = "ParticleProceduralEmitterShader.fx";
    // The alpha distance scale the generator is given.
    static constexpr float kAlphaDistanceScale = 10.0f;

    ParticleGPUProceduralEmitterNode();
    ~ParticleGPUProceduralEmitterNode() override;

    // "Procedural Root", "Bounding Box", then the emitter's.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    // Node's, then the generator made this node's child (once), so that
    // the scene-graph walk reaches it.
    void Initialise(Scenegraph::BaseNode* parent) override;
    void Emit(RenderContext* context, ParticleGPUBufferSet* buffers) override;
    // Only makes the class's effect the one in use when none is set.
    void ApplyAffector(RenderContext* context, ParticleGPUBufferSet* buffers) override;
    // The record's emitter life is "Life".
    bool AddMaterial(ParticleGPUBufferSet* buffers) override;

    // The effect in use: the one set, else the class's.
    BaseShader* GetActiveShader();
    // The tree whose shape is filled: the enabled root of "Procedural
    // Root", else this node.
    Scenegraph::BaseNode* ResolveRoot() const;
    // The world transform of the "Bounding Box" node, identity without one.
    Core::Matrix44 ResolveBox() const;
    MeshingParticleGeneratorNode& GetGenerator() { return m_generator; }

    Scenegraph::NodeInput m_proceduralRoot{"Procedural Root", 1};
    Scenegraph::NodeInput m_boundingBox{"Bounding Box", 1};
    Scenegraph::Envelope m_life;
    Scenegraph::Envelope m_randomness;
    Scenegraph::Envelope m_emissionRate;
    Scenegraph::Envelope m_lifeRandomness;
    Scenegraph::Envelope m_shadowOpacity;
    uint32_t m_lighting = 0;
    uint32_t m_perPixelLighting = 0;
    uint32_t m_perPixelLightingSamples = 4;
    // Set by the node type from its "Shader" resource; not owned.
    BaseShader* m_shader = nullptr;

private:
    void FollowTimeRange();

    BaseShader* m_sharedShader = nullptr; // one reference on the class's
    MeshingParticleGeneratorNode m_generator;
};

using ParticleGPUProceduralEmitterNodeParameter = Scenegraph::Parameter<ParticleGPUProceduralEmitterNode>;
inline constexpr ParticleGPUProceduralEmitterNodeParameter kParticleGPUProceduralEmitterNodeParameters[] = {
        ParticleGPUProceduralEmitterNodeParameter{&ParticleGPUProceduralEmitterNode::m_life, "Life", "5"}.Feeds("LIFE"),
        ParticleGPUProceduralEmitterNodeParameter{&ParticleGPUProceduralEmitterNode::m_randomness, "Randomness", "0.5"}
                .Feeds("RANDOMNESS"),
        ParticleGPUProceduralEmitterNodeParameter{&ParticleGPUProceduralEmitterNode::m_emissionRate, "Emission Rate",
                                                  "1"},
        ParticleGPUProceduralEmitterNodeParameter{&ParticleGPUProceduralEmitterNode::m_lifeRandomness,
                                                  "Life Randomness", "0.9"}
                .Feeds("LIFERANDOMNESS"),
        ParticleGPUProceduralEmitterNodeParameter{&ParticleGPUProceduralEmitterNode::m_shadowOpacity, "Shadow Opacity",
                                                  "1"},
};
constexpr const auto& ParametersOf(const ParticleGPUProceduralEmitterNode*)
{
    return kParticleGPUProceduralEmitterNodeParameters;
}

} // namespace Tessarine::Fwd
