#pragma once
// A GPU particle emitter of a simple shape (sphere, box, cylinder, plane,
// circle, 2D grid, 3D grid or point) placed by the node's transform, through
// the effect "ParticlePrimitiveEmitterShader" (one shared default for the
// class, or a replacement the document chooses). Besides emitting, it keeps
// acting on its live particles in the first affector pass: it drags them
// along with its own motion ("Parent Transform Weight") and gives them back
// their emission velocity ("Emission Velocity").

#include "fwd/particles/ParticleGPUEmitterNode.h"
#include "scenegraph/Parameter.h"

namespace Tessarine::Fwd {

class EditorObjectRenderer;

class ParticleGPUPrimitiveEmitterNode
    : public Scenegraph::WithParameters<ParticleGPUPrimitiveEmitterNode, ParticleGPUEmitterNode> {
public:
    static constexpr const char* kEffectName = "ParticlePrimitiveEmitterShader.fx";
    static constexpr uint32_t kPrime = 3037;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(ParticleGPUEmitterNode::kTypeId, kPrime);

    enum EmitterType : uint32_t {
        kSphere = 0, kBox = 1, kCylinder = 2, kPlane = 3, kGrid2D = 4, kGrid3D = 5, kPoint = 6, kCircle = 7,
        kEmitterTypeCount = 8
    };
    enum NormalDirection : uint32_t { kEmitterShape = 0, kEmitterMotion = 1, kEmitterFacing = 2 };

    // Emissions of this many particles or fewer are dispatched directly
    // (no copy of the GPU-written argument words).
    static constexpr uint32_t kDirectDispatchLimit = 192;

    ParticleGPUPrimitiveEmitterNode();
    ~ParticleGPUPrimitiveEmitterNode() override;

    uint32_t GetTypeId() const override { return kTypeId; }
    // The editor's outline of the shape at its size: a sphere (also a small
    // one for the point), a box (also for the 3D grid), a cylinder, a grid
    // of the xz plane (plane and 2D grid) or a circle in that plane.
    void DrawInViewport(Scenegraph::RenderContext* context) override;
    EditorObjectRenderer* GetEditorRenderer() const { return m_editorRenderer.Get(); }

    void Emit(RenderContext* context, ParticleGPUBufferSet* buffers) override;
    // sourceList: pairs of uint (dead particle to fill, parent particle it
    // starts from); arguments: the dispatch words over its entries.
    void EmitFromParticles(RenderContext* context, ParticleGPUBufferSet* buffers, D3D11::StructuredBuffer* sourceList,
                           D3D11::DrawIndirectArgumentBuffer* arguments) override;
    bool CanEmitFromParticles() override { return true; }
    void ApplyAffector(RenderContext* context, ParticleGPUBufferSet* buffers) override;
    bool ActsInAffectorPass(int32_t passType) override;
    // "Life".
    float GetEmitterLife() override;
    // The base record with "Life" as the emitter life.
    bool AddMaterial(ParticleGPUBufferSet* buffers) override;

    // The replacement effect when one is set, else the shared default (null
    // when that cannot be made).
    BaseShader* GetActiveShader();
    // The position and velocity techniques of an emitter type; the sphere's
    // for a type out of range.
    static const char* PositionTechnique(uint32_t type);
    static const char* VelocityTechnique(uint32_t type);

    Scenegraph::Envelope m_life;
    Scenegraph::Envelope m_randomness;
    Scenegraph::Envelope m_randomOffset;
    Scenegraph::Envelope m_emissionRate;
    Scenegraph::Envelope m_lifeRandomness;
    Scenegraph::Envelope m_size;
    Scenegraph::Envelope m_parentTransformRandomness;
    Scenegraph::Envelope m_emissionVelocity;

    uint32_t m_emitterType = kSphere;
    BaseShader* m_shader = nullptr; // replacement effect, not owned
    uint32_t m_repeatableRandoms = 1;
    uint32_t m_uniformDistribution = 0;
    uint32_t m_emitOnSurface = 0;
    uint32_t m_normalDirectionMode = kEmitterShape;
    float m_parentTransformLifeCoeffs[4] = {1, 1, 1, 1};
    float m_motionDirection[3] = {0, 0, 0}; // smoothed direction of the emitter's motion
    float m_previousPosition[3] = {0, 0, 0};

private:
    void SetConstants(RenderContext* context, ParticleGPUBufferSet* buffers, BaseShader* shader);
    // Smooths the direction in which the emitter moved since the last call.
    void UpdateMotionDirection(RenderContext* context);
    void BindParticleBuffers(BaseShader* shader, ParticleGPUBufferSet* buffers);

    BaseShader* m_defaultShader = nullptr; // one reference on the shared default
    Core::Ref<EditorObjectRenderer> m_editorRenderer; // shares the editor's line primitives
};

using ParticleGPUPrimitiveEmitterNodeParameter = Scenegraph::Parameter<ParticleGPUPrimitiveEmitterNode>;
inline constexpr ParticleGPUPrimitiveEmitterNodeParameter kParticleGPUPrimitiveEmitterNodeParameters[] = {
        ParticleGPUPrimitiveEmitterNodeParameter{&ParticleGPUPrimitiveEmitterNode::m_life, "Life", "5"}.Feeds("LIFE"),
        ParticleGPUPrimitiveEmitterNodeParameter{&ParticleGPUPrimitiveEmitterNode::m_randomness, "Randomness"}.Feeds(
                "RANDOMNESS"),
        ParticleGPUPrimitiveEmitterNodeParameter{&ParticleGPUPrimitiveEmitterNode::m_randomOffset, "Random Offset"}
                .Feeds("RANDOMOFFSET"),
        ParticleGPUPrimitiveEmitterNodeParameter{&ParticleGPUPrimitiveEmitterNode::m_emissionRate, "Emission Rate",
                                                 "1"},
        ParticleGPUPrimitiveEmitterNodeParameter{&ParticleGPUPrimitiveEmitterNode::m_lifeRandomness, "Life Randomness",
                                                 "0.9"}
                .Feeds("LIFERANDOMNESS"),
        ParticleGPUPrimitiveEmitterNodeParameter{&ParticleGPUPrimitiveEmitterNode::m_size, "Size", "1"}.Feeds("SIZE"),
        ParticleGPUPrimitiveEmitterNodeParameter{&ParticleGPUPrimitiveEmitterNode::m_parentTransformRandomness,
                                                 "Parent Transform Randomess"}
                .Feeds("PARENTTRANSFORMRANDOMNESS"),
        ParticleGPUPrimitiveEmitterNodeParameter{&ParticleGPUPrimitiveEmitterNode::m_emissionVelocity,
                                                 "Emission Velocity"}
                .Feeds("INITIALVELOCITYAMOUNT"),
        Scenegraph::Inherited<ParticleGPUPrimitiveEmitterNode>(
                &ParticleGPUPrimitiveEmitterNode::m_parentTransformWeight, "PARENTTRANSFORMWEIGHT"),
};
constexpr const auto& ParametersOf(const ParticleGPUPrimitiveEmitterNode*)
{
    return kParticleGPUPrimitiveEmitterNodeParameters;
}

} // namespace Tessarine::Fwd
