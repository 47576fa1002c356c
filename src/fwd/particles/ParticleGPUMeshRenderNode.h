#pragma once
// Mesh renderer: one copy of a mesh at every live particle. It draws
// nothing itself. Each frame its pre-render job turns the particles into
// a buffer of 4x4 instance transforms (and, with "Use Colours", one colour
// each); the mesh elements of the object nodes placed below the renderer
// or linked to "Object Node" then draw their meshes instanced, one
// instance per transform, through their clone-instance context.
//
//   RenderChildren  (scene traversal) the children render with the last
//                   frame's instance buffers in the context's clone slots,
//                   so the elements they queue are instanced; nothing
//                   before the first frame's transforms exist;
//   pre-render job  (priority 30,000; post list of pass -5, else a
//                   pre-render operation) the transforms of this frame,
//                   then every collected element's clone slots point at
//                   them.
//
// No render element of its own.

#include "core/system/DynamicArray.h"
#include "fwd/particles/ParticleGPURenderNode.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Parameter.h"
#include "scenegraph/NodeInput.h"

#include <cstdint>

namespace Tessarine::D3D11 {
class StructuredBuffer;
}

namespace Tessarine::Fwd {

class MeshRenderElement;
struct CloneInstanceContext;

class ParticleGPUMeshRenderNode : public Scenegraph::WithParameters<ParticleGPUMeshRenderNode, ParticleGPURenderNode> {
public:
    static constexpr const char* kEffectName = "ParticleMeshRenderShader.fx";
    enum RotationMode : int32_t { kRotationNone = 0, kMotionDirection = 1, kNormal = 2 };
    static constexpr int32_t kJobPriority = 30000;

    ParticleGPUMeshRenderNode();
    ~ParticleGPUMeshRenderNode() override;

    // "Object Node", then the family's.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    // Every pass but 1 (no element is queued, so nobody asks).
    bool WantsRenderPass(int32_t passType) override { return passType != kMainPass; }
    // Disabled: nothing. Otherwise the active effect (own when none), the
    // buffer pointer cleared and both jobs queued, at every call.
    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    void RenderChildren(Scenegraph::BaseNode* parent, Scenegraph::RenderContext* context,
                        Scenegraph::BaseRenderManager* manager) override;
    void ExecutePreRender(RenderContext* context, RenderManager* manager) override;
    // The transform, colour, rotation and count buffers go back to the cache.
    void ReleaseFrameResources() override;

    // This frame's instance buffers (null before the first evaluation).
    D3D11::StructuredBuffer* GetTransformBuffer() const { return m_transformBuffer; }
    D3D11::StructuredBuffer* GetColourBuffer() const { return m_colourBuffer; }
    D3D11::StructuredBuffer* GetRotationBuffer() const { return m_rotationBuffer; }
    D3D11::StructuredBuffer* GetInstanceCountBuffer() const { return m_instanceCountBuffer; }

    Scenegraph::NodeInput m_objectNode{"Object Node", 1000};
    Scenegraph::Envelope m_particleSize;
    Scenegraph::Envelope m_sizeRandomness;
    Scenegraph::Envelope m_rotationRandomness;
    Scenegraph::Envelope m_animationSpeed;
    Scenegraph::Envelope m_animationSpeedRandomness;
    Scenegraph::Envelope m_velocityRotationSpeed;
    float m_particleScaleCoeffs[4] = {1.0f, 1.0f, 1.0f, 1.0f}; // not drawn
    float m_sizeRandomisationCoeffs[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    int32_t m_useColours = 0;
    int32_t m_rotationMode = kMotionDirection;

protected:
    BaseShader* GetOwnShader() override;
    const char* GetLogSource() const override { return "ParticleGPUMeshRenderNode"; }

private:
    // The instance buffers of this frame into a clone-instance context.
    void FillCloneSlots(CloneInstanceContext& clones) const;
    // Points the mesh elements the node queued (or its children did) at
    // this frame's instance buffers.
    void PatchMeshElements(RenderManager* manager, Scenegraph::BaseNode* node);
    void BindParameters(RenderContext* context, BaseShader* effect, D3D11::StructuredBuffer* previousRotations);

    BaseShader* m_ownShader = nullptr; // one reference on the class effect
    DynamicArray<MeshRenderElement*> m_elementList;
    D3D11::StructuredBuffer* m_transformBuffer = nullptr;     // borrowed, capacity x 64 bytes, counter
    D3D11::StructuredBuffer* m_colourBuffer = nullptr;        // borrowed, capacity x 16 bytes
    D3D11::StructuredBuffer* m_rotationBuffer = nullptr;      // borrowed, capacity x 16 bytes
    D3D11::StructuredBuffer* m_instanceCountBuffer = nullptr; // borrowed, 4 x 4 bytes
};

using ParticleGPUMeshRenderNodeParameter = Scenegraph::Parameter<ParticleGPUMeshRenderNode>;
inline constexpr ParticleGPUMeshRenderNodeParameter kParticleGPUMeshRenderNodeParameters[] = {
        ParticleGPUMeshRenderNodeParameter{&ParticleGPUMeshRenderNode::m_particleSize, "Particle Size", "1"}.Feeds(
                "PARTICLESIZE"),
        ParticleGPUMeshRenderNodeParameter{&ParticleGPUMeshRenderNode::m_rotationRandomness, "Rotation Randomness"}
                .Feeds("ROTATIONRANDOMNESS"),
        ParticleGPUMeshRenderNodeParameter{&ParticleGPUMeshRenderNode::m_sizeRandomness, "Size Randomness"}.Feeds(
                "SIZERANDOMISATION"),
        ParticleGPUMeshRenderNodeParameter{&ParticleGPUMeshRenderNode::m_animationSpeed, "Animation Speed", "1"},
        ParticleGPUMeshRenderNodeParameter{&ParticleGPUMeshRenderNode::m_animationSpeedRandomness,
                                           "Animation Speed Randomness", "0.3"}
                .Feeds("ANIMATIONSPEEDRANDOMNESS"),
        ParticleGPUMeshRenderNodeParameter{&ParticleGPUMeshRenderNode::m_velocityRotationSpeed,
                                           "Velocity Rotation Speed"}
                .Feeds("VELOCITYROTATIONSPEED"),
        Scenegraph::Inherited<ParticleGPUMeshRenderNode>(&ParticleGPUMeshRenderNode::m_luminanceRandomness,
                                                         "LUMINANCERANDOMNESS"),
};
constexpr const auto& ParametersOf(const ParticleGPUMeshRenderNode*) { return kParticleGPUMeshRenderNodeParameters; }

} // namespace Tessarine::Fwd
