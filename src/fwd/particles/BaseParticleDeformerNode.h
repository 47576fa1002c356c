#pragma once
// What the particle mesh and bone deformers share: each is a whole GPU
// particle system with an embedded mesh deformer emitter that it hangs
// below itself (with its own time range), a mapping and a weight image that
// weight the deformation, and the shared "ParticleMeshDeformerShader"
// effect, which a document's "Shader" resource may replace. The deformers
// size their particle system to the mesh they are given: a size that
// changes restarts the simulation and skips that call's deformation.

#include "fwd/particles/ParticleGPUNode.h"
#include "scenegraph/NodeInput.h"

#include <memory>

namespace Tessarine::Fwd {

class ParticleGPUMeshDeformerEmitterNode;

class BaseParticleDeformerNode : public ParticleGPUNode {
public:
    // The shared effect (the object effect kParticleMeshDeformer).
    static constexpr const char* kEffectName = "ParticleMeshDeformerShader.fx";

    BaseParticleDeformerNode();
    ~BaseParticleDeformerNode() override;
    BaseParticleDeformerNode(const BaseParticleDeformerNode&) = delete;
    BaseParticleDeformerNode& operator=(const BaseParticleDeformerNode&) = delete;

    // "Mapping", "Weight Image", then the base node's inputs.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    // The embedded emitter becomes a child with the node's time range, then
    // the particle system's initialisation.
    void Initialise(Scenegraph::BaseNode* parent) override;
    // Only while enabled: the emitter as in Initialise, with its effect;
    // then the particle system's frame.
    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;

    // The effect of the deformation; null: the class effect.
    void SetActiveShader(BaseShader* shader) { m_activeShader = shader; }
    // The embedded emitter's effect; null: the emitter's class effect.
    void SetEmitterShader(BaseShader* shader) { m_emitterShader = shader; }
    ParticleGPUMeshDeformerEmitterNode& GetEmitter() { return *m_emitter; }
    // The particle count for `elements` particles: a multiple of 64, at least 64.
    static uint32_t ParticleCapacity(uint32_t elements);

    Scenegraph::NodeInput m_mapping;
    Scenegraph::NodeInput m_weightImage;

protected:
    // The active effect, else the class one (made on first use).
    BaseShader* CurrentShader();
    // The emitter below the node with the node's time range and world
    // matrix, and its effect.
    void AttachEmitter();
    // True when the system already runs with the capacity for `elements`;
    // otherwise the system is (re)sized to it, which starts a fresh
    // simulation, and false.
    bool EnsureCapacity(uint32_t elements);
    // The last "Mapping" link that is a mapping node and the last "Weight
    // Image" link, each in its time range at the context's time; the
    // disabled mapping and no image otherwise.
    void BindMapping(BaseShader* effect, RenderContext* context);
    // The context's world matrix becomes the node's; "WORLD" and
    // "WORLDINVERSE" of the effect follow it (the passes run without the
    // standard bindings, which would put the material's mapping over the
    // deformer's).
    void BindWorld(BaseShader* effect, RenderContext* context);

    std::unique_ptr<ParticleGPUMeshDeformerEmitterNode> m_emitter;

private:
    BaseShader* m_activeShader = nullptr;  // not owned
    BaseShader* m_emitterShader = nullptr; // not owned
    BaseShader* m_classShader = nullptr;   // one user of the shared effect
};

} // namespace Tessarine::Fwd
