#pragma once
// The particle emitter: writes the particles of a GPU particle system into
// a field. It draws nothing itself: it owns a point renderer, kept outside
// the scene graph, and has it splat the particles as sprites into the
// field's colour target (and, with "Output Velocities", their motion into
// the velocity target), so particles inject colour, density and motion into
// a simulated fluid.
//
// The particles are seen through the emitter's local square (2D: x and y
// from -1 to 1 span the target) or box (3D: z from -1 to 1 spans the
// slices), with the field's rows and slices laid out as for every other
// emitter: +y towards the first row, -z in the first slice.

#include "fwd/fields/FieldEmitterNode.h"
#include "scenegraph/Parameter.h"
#include "scenegraph/NodeInput.h"

#include <memory>

namespace Tessarine::Fwd {

class ParticleGPUBufferSet;
class ParticleGPUNode;
class ParticleGPUSortedPointRenderNode;

class FieldParticleEmitterNode : public Scenegraph::WithParameters<FieldParticleEmitterNode, FieldEmitterNode> {
public:
    FieldParticleEmitterNode();
    ~FieldParticleEmitterNode() override;

    void Emit2D(RenderContext* context, D3D11::RenderTarget** target, D3D11::RenderTarget** second) override;
    void Emit3D(RenderContext* context, D3D11::VolumeTexture** target, D3D11::VolumeTexture** second) override;
    // Finds the frame's particle system (once per frame, in the scene walk).
    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    // "Particle Node" and "Sprite Transform Node" first.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;

    // The particle system of the frame: the linked system, or the system a
    // linked particle emitter belongs to (whose particles alone are drawn).
    ParticleGPUNode* FindParticleSystem();
    ParticleGPUNode* GetParticleSystem() const { return m_system; }
    ParticleGPUSortedPointRenderNode& GetRenderer() { return *m_renderer; }

    // The 2D emit's view and projection for an emitter world E: view
    // E^-1 x translation (0, 0, 10), an orthographic 2 x 2 projection over
    // depths -100..100. Local +y goes to the target's first rows, as the
    // field's other emitters and its renderer lay out a 2D field.
    static void View2D(const Core::Matrix44& emitterWorld, Core::Matrix44& view, Core::Matrix44& projection);

    Scenegraph::NodeInput m_particleNode{"Particle Node", 1};
    Scenegraph::NodeInput m_spriteTransformNode{"Sprite Transform Node", 1};
    Scenegraph::Envelope m_intensityScale;
    Scenegraph::Envelope m_velocityAmount;
    int32_t m_outputVelocities = 0;

private:
    // Evaluates the renderer against the emitter and runs its frame steps
    // up to drawing; the particle data, or null when there is none yet.
    ParticleGPUBufferSet* BeginRenderer(RenderContext* context);
    void EndRenderer(RenderContext* context);
    // The linked sprite transform node's world, else identity.
    Core::Matrix44 SpriteTransform() const;

    ParticleGPUNode* m_system = nullptr; // not owned; found every frame
    std::unique_ptr<ParticleGPUSortedPointRenderNode> m_renderer;
};

using FieldParticleEmitterParameter = Scenegraph::Parameter<FieldParticleEmitterNode>;
inline constexpr FieldParticleEmitterParameter kFieldParticleEmitterParameters[] = {
        {&FieldParticleEmitterNode::m_intensityScale, "Intensity Scale", "1"},
        {&FieldParticleEmitterNode::m_velocityAmount, "Velocity Amount", "5"},
};
constexpr const auto& ParametersOf(const FieldParticleEmitterNode*) { return kFieldParticleEmitterParameters; }

} // namespace Tessarine::Fwd
