#pragma once
// A GPU particle emitter that gives birth where the density of a linked
// field ("Field Source", a FieldNode) changes steeply: each frame a pass
// over the field's density texture (2D or 3D; density in alpha, colour in
// red, green and blue) lists each dense texel up to four times by the
// steepness around it, and each birth takes a hashed entry of the list and
// a random point of its texel, coloured by the field. As an affector the
// emitter carries its particles along the field's velocity.

#include "core/math/Matrix44.h"
#include "fwd/particles/ParticleEmitterDeclaration.h"
#include "fwd/particles/ParticleGPUEmitterNode.h"
#include "scenegraph/Parameter.h"

namespace Tessarine::D3D11 {
class Texture;
class VolumeTexture;
} // namespace Tessarine::D3D11

namespace Tessarine::Fwd {

class FieldNode;

class ParticleGPUFieldEmitterNode
    : public Scenegraph::WithParameters<ParticleGPUFieldEmitterNode, ParticleGPUEmitterNode> {
public:
    static constexpr const char* kEffectName = "ParticleFieldEmitterShader.fx";
    // Entries of the cell list (4 MiB), whatever the field's size.
    static constexpr uint32_t kMaxCellEntries = 1048576;

    // What the emitter reads of a field: its transform, its density
    // texture (2D, or 3D when m_density3D is set) and its velocity.
    struct FieldSource {
        Core::Matrix44 m_transform;
        D3D11::Texture* m_density2D = nullptr;
        D3D11::VolumeTexture* m_density3D = nullptr;
        D3D11::Texture* m_velocity2D = nullptr;
        D3D11::VolumeTexture* m_velocity3D = nullptr;
        uint32_t m_size[3] = {1, 1, 1};
    };

    ParticleGPUFieldEmitterNode();
    ~ParticleGPUFieldEmitterNode() override;
    ParticleGPUFieldEmitterNode(const ParticleGPUFieldEmitterNode&) = delete;
    ParticleGPUFieldEmitterNode& operator=(const ParticleGPUFieldEmitterNode&) = delete;

    // "Field Source", then the base's inputs.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    void Emit(RenderContext* context, ParticleGPUBufferSet* buffers) override;
    void ApplyAffector(RenderContext* context, ParticleGPUBufferSet* buffers) override;
    float GetEmitterLife() override { return m_life.GetValue(); }
    bool AddMaterial(ParticleGPUBufferSet* buffers) override;

    // The source of the first "Field Source" link when it is an enabled
    // field with a density texture; false otherwise.
    bool ResolveFieldSource(FieldSource& source) const;
    // A field's source (its output copy, else its simulation state);
    // false without a density texture.
    static bool SourceOfField(const FieldNode& field, FieldSource& source);
    // The emission and the velocity step from a given source.
    void EmitFromField(RenderContext* context, ParticleGPUBufferSet* buffers, const FieldSource& source);
    void MoveByField(RenderContext* context, ParticleGPUBufferSet* buffers, const FieldSource& source);
    BaseShader* GetActiveShader();

    Scenegraph::NodeInput m_fieldSource{"Field Source", 1};
    Scenegraph::Envelope m_life;
    Scenegraph::Envelope m_randomness;
    Scenegraph::Envelope m_emissionRate;
    Scenegraph::Envelope m_lifeRandomness;
    Scenegraph::Envelope m_minDensityThreshold;
    Scenegraph::Envelope m_velocityAmount;
    BaseShader* m_shader = nullptr; // custom effect, not owned

private:
    void BindFieldTextures(BaseShader* shader, const FieldSource& source, bool velocities);

    BaseShader* m_classShader = nullptr; // one reference on the shared effect
};

using ParticleGPUFieldEmitterNodeParameter = Scenegraph::Parameter<ParticleGPUFieldEmitterNode>;
inline constexpr ParticleGPUFieldEmitterNodeParameter kParticleGPUFieldEmitterNodeParameters[] = {
        ParticleGPUFieldEmitterNodeParameter{&ParticleGPUFieldEmitterNode::m_life, "Life", "5"}.Feeds("LIFE"),
        ParticleGPUFieldEmitterNodeParameter{&ParticleGPUFieldEmitterNode::m_randomness, "Randomness", "0.5"}.Feeds(
                "RANDOMNESS"),
        ParticleGPUFieldEmitterNodeParameter{&ParticleGPUFieldEmitterNode::m_emissionRate, "Emission Rate", "1"},
        ParticleGPUFieldEmitterNodeParameter{&ParticleGPUFieldEmitterNode::m_lifeRandomness, "Life Randomness", "0.9"}
                .Feeds("LIFERANDOMNESS"),
        ParticleGPUFieldEmitterNodeParameter{&ParticleGPUFieldEmitterNode::m_velocityAmount, "Velocity Amount", "1"}
                .Feeds("VELOCITYSCALE"),
        ParticleGPUFieldEmitterNodeParameter{&ParticleGPUFieldEmitterNode::m_minDensityThreshold,
                                             "Min Density Threshold", "0.25"}
                .Feeds("MINDENSITYTHRESHOLD"),
};
constexpr const auto& ParametersOf(const ParticleGPUFieldEmitterNode*)
{
    return kParticleGPUFieldEmitterNodeParameters;
}

struct ParticleGPUFieldEmitterNodeType : Scenegraph::NodeTypeDeclaration<ParticleGPUFieldEmitterNode> {
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"C6C4189B-DCD8-48BF-AC57-0DFA9688C451",
                                                            "Field Emitter",
                                                            "Field Emitter",
                                                            "Particles::Emitters",
                                                            0x466CFF,
                                                            "FwdParticleGPUFieldEmitterNode"};
    static constexpr const char* kAttributes = "Attributes";
    static constexpr auto kLife = EmitterLifeRows(kAttributes, kParticleGPUFieldEmitterNodeParameters);
    static constexpr Row kParticleEmitterRows[] = {
            kLife.m_rows[0],
            kLife.m_rows[1],
            kLife.m_rows[2],
            kLife.m_rows[3],
            kLife.m_rows[4],
            ParticleEmitterRespawnRow<ParticleGPUFieldEmitterNode>(kAttributes),
            ParticleEmitterShaderRow<ParticleGPUFieldEmitterNode>(kAttributes),
    };
};

} // namespace Tessarine::Fwd
