#pragma once
// Particle displacement nodes offset where particles are drawn without
// moving the simulated particles. The system keeps a per-particle
// displacement buffer (four halves: x | z << 16, y | w << 16; xyz the
// offset in the system's space), clears it every frame and, before its
// shading step, calls Displace on each displacement node below it in walk
// order; renderers add the offset to the particle position.
//
// The base selects the emitters whose particles move ("Affected Emitters",
// plus the emitter the node sits under; none means all). Two kinds exist:
// image displacement (the colour of a projected image becomes an offset)
// and mapping displacement (particles move onto a sphere, their x and y
// positions read as angles).

#include "core/system/Ref.h"
#include "fwd/familybase/ImageNodeInput.h"
#include "fwd/familybase/ParticleGPUTypes.h"
#include "fwd/particles/ParticleAffectorDeclaration.h"
#include "fwd/familybase/ParticleGPUTypes.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Node.h"
#include "scenegraph/NodeInput.h"
#include "scenegraph/Parameter.h"

#include <cstdint>

namespace Tessarine::D3D11 {
class Texture;
}

namespace Tessarine::Fwd {

class BaseShader;
class ParticleGPUBufferSet;
class ParticleGPUEmitterNode;
class RenderContext;

class ParticleGPUDisplacementNode : public Scenegraph::Node {
public:
    static constexpr uint32_t kPrime = ParticleGPUKind::kDisplacement;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(Scenegraph::Node::kTypeId, kPrime);

    ParticleGPUDisplacementNode();
    ~ParticleGPUDisplacementNode() override;

    uint32_t GetTypeId() const override { return kTypeId; }

    // Writes this node's offsets into the system's displacement buffer.
    virtual void Displace(RenderContext* context, ParticleGPUBufferSet* buffers) = 0;

    // Bit n for emitter (material record) n of the linked emitters that
    // were evaluated this frame and of the owner emitter; all ones when no
    // bit is set.
    uint64_t GetEmitterMask() const;
    void SetOwnerEmitter(ParticleGPUEmitterNode* emitter) { m_ownerEmitter = emitter; }
    ParticleGPUEmitterNode* GetOwnerEmitter() const { return m_ownerEmitter; }

    // The emitter mask, the read-only particle buffers, the step, the
    // capacity, the dispatch row and the material table into whichever of
    // them the effect declares.
    void BindCommonDisplacementInputs(ParticleGPUBufferSet* buffers, RenderContext* context, BaseShader* effect);
    // Binds the displacement buffer and the common inputs, then runs the
    // effect's "GenerateAffectorColours" over every particle slot.
    void DispatchDisplacement(RenderContext* context, ParticleGPUBufferSet* buffers, BaseShader* effect);

    Scenegraph::NodeInput m_affectedEmitters{"Affected Emitters", 1000};

protected:
    ParticleGPUEmitterNode* m_ownerEmitter = nullptr; // not owned; set by the system's gathering walk
};

class ParticleGPUImageDisplacementNode
    : public Scenegraph::WithParameters<ParticleGPUImageDisplacementNode, ParticleGPUDisplacementNode> {
public:
    static constexpr const char* kEffectName = "ParticleImageDisplacementShader.fx";
    enum ColourBlendMode : int32_t { kMultiply = 0, kAdd = 1, kSubtract = 2, kBlend = 3, kBlendWithAlpha = 4 };
    enum DisplaceColourMode : int32_t { kLuminance = 0, kRGB = 1, kAlpha = 2, kRGBBiased = 3, kBumpXY = 4 };

    ParticleGPUImageDisplacementNode();
    ~ParticleGPUImageDisplacementNode() override;

    // "Image Node", "Affected Emitters", then the node's.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    // Nothing without an image texture or an effect.
    void Displace(RenderContext* context, ParticleGPUBufferSet* buffers) override;
    BaseShader* GetEffect();

    ImageNodeInput m_imageNode{"Image Node", 1000};
    Scenegraph::Envelope m_blendAmount;
    Scenegraph::Envelope m_directionRandomness;
    D3D11::Texture* m_imageTexture = nullptr; // the document's "Image"; kept, not read by the pass
    int32_t m_colourBlendMode = kMultiply;
    int32_t m_displacementMode = 0; // 0 directional, 1 radial; kept, not read by the pass
    int32_t m_displaceColourMode = kLuminance;
    BaseShader* m_overrideShader = nullptr; // not owned

private:
    BaseShader* m_shader = nullptr; // one reference on the shared effect
};

class ParticleGPUMappingDisplacementNode
    : public Scenegraph::WithParameters<ParticleGPUMappingDisplacementNode, ParticleGPUDisplacementNode> {
public:
    static constexpr const char* kEffectName = "ParticleMappingDisplacementShader.fx";
    enum MappingShape : int32_t { kSpherical = 0, kCylindrical = 1, kCubic = 2 };

    ParticleGPUMappingDisplacementNode();
    ~ParticleGPUMappingDisplacementNode() override;

    // The node's transform (in the system's space) places the unit sphere.
    void Displace(RenderContext* context, ParticleGPUBufferSet* buffers) override;
    BaseShader* GetEffect();

    Scenegraph::Envelope m_blendAmount;
    Scenegraph::Envelope m_mappingScaleX;
    Scenegraph::Envelope m_mappingScaleY;
    // Only the sphere is mapped; the other shapes are kept and act as it.
    int32_t m_mappingShape = kSpherical;
    BaseShader* m_overrideShader = nullptr; // not owned

private:
    BaseShader* m_shader = nullptr; // one reference on the shared effect
};

using ParticleGPUImageDisplacementNodeParameter = Scenegraph::Parameter<ParticleGPUImageDisplacementNode>;
inline constexpr ParticleGPUImageDisplacementNodeParameter kParticleGPUImageDisplacementNodeParameters[] = {
        ParticleGPUImageDisplacementNodeParameter{&ParticleGPUImageDisplacementNode::m_blendAmount, "Blend Amount", "1"}
                .Feeds("COLOURBLENDAMOUNT"),
        ParticleGPUImageDisplacementNodeParameter{&ParticleGPUImageDisplacementNode::m_directionRandomness,
                                                  "Direction Randomness"},
};
constexpr const auto& ParametersOf(const ParticleGPUImageDisplacementNode*)
{
    return kParticleGPUImageDisplacementNodeParameters;
}

using ParticleGPUMappingDisplacementNodeParameter = Scenegraph::Parameter<ParticleGPUMappingDisplacementNode>;
inline constexpr ParticleGPUMappingDisplacementNodeParameter kParticleGPUMappingDisplacementNodeParameters[] = {
        ParticleGPUMappingDisplacementNodeParameter{&ParticleGPUMappingDisplacementNode::m_blendAmount, "Blend Amount",
                                                    "1"}
                .Feeds("MAPPINGBLENDAMOUNT"),
        ParticleGPUMappingDisplacementNodeParameter{&ParticleGPUMappingDisplacementNode::m_mappingScaleX,
                                                    "Mapping Scale X", "1"},
        ParticleGPUMappingDisplacementNodeParameter{&ParticleGPUMappingDisplacementNode::m_mappingScaleY,
                                                    "Mapping Scale Y", "1"},
};
constexpr const auto& ParametersOf(const ParticleGPUMappingDisplacementNode*)
{
    return kParticleGPUMappingDisplacementNodeParameters;
}

struct ParticleGPUMappingDisplacementNodeType : Scenegraph::NodeTypeDeclaration<ParticleGPUMappingDisplacementNode> {
    using N = ParticleGPUMappingDisplacementNode;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"90ED6022-EF0D-4DBE-92ED-643ABDB8D88C",
                                                            "Displace To Shape",
                                                            "Displace To Shape Node",
                                                            "Particles::Shading",
                                                            0x509AFF,
                                                            "FwdParticleGPUMappingDisplacementNode"};
    static constexpr Scenegraph::PropertyChoice kMappingShapes[] = {{0, "Spherical"}, {1, "Cylindrical"}, {2, "Cubic"}};
    static constexpr Row kShadingRows[] = {
            Row{kAffectorAttributes, "Mapping Shape", "0"}.Copies(&N::m_mappingShape).NumberedChoices(kMappingShapes),
            Row::Of(kAffectorAttributes, kParticleGPUMappingDisplacementNodeParameters, &N::m_mappingScaleX),
            Row::Of(kAffectorAttributes, kParticleGPUMappingDisplacementNodeParameters, &N::m_mappingScaleY),
            Row::Of(kAffectorAttributes, kParticleGPUMappingDisplacementNodeParameters, &N::m_blendAmount),
            AffectorShaderRow<N>(),
    };
};

} // namespace Tessarine::Fwd
