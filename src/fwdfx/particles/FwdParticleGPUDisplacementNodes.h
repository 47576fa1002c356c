#pragma once
// The document side of the particle displacement nodes and the particle
// modulator. "Image Displacement" (a modifier) and "Displace To Shape" push
// their "Attributes" into their embedded run-time displacement nodes;
// "Modulator" pushes its source channel, mapping and blend amount into its
// embedded modulator, which affectors read through their modulator inputs.
// Displace To Shape and Modulator carry the "Transform" that places the
// mapping shape and the projection.

#include "fwd/particles/ParticleGPUDisplacementNode.h"
#include "fwd/particles/ParticleGPUModulatorNode.h"
#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/base/FwdBaseModifier.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/particles/FwdParticleShadingTypeOf.h"
#include "fwdfx/postfx/PostEffectImages.h"

#include <cstdint>

namespace Tessarine::FwdFX {

// The displacement nodes are shading-shaped: the affectors' colour, the
// blend amount and the shader override handed over.
struct ImageDisplacementValues : ParticleShadingValues {
    FXBase::Resource* m_image = nullptr;
};

// A class of its own: the image resource it keeps and hands over in its own apply step.
class FwdParticleGPUImageDisplacementNode
    : public ParticleShadingTypeOf<FwdParticleGPUImageDisplacementNode, Fwd::ParticleGPUImageDisplacementNode,
                                   ImageDisplacementValues> {
public:
    using N = Fwd::ParticleGPUImageDisplacementNode;
    using V = ImageDisplacementValues;
    static constexpr const char* kClassId = "CBE00685-51C4-40D2-8EB8-E2B72CEAF350";
    static constexpr const char* kImageTypes[] = {kPostEffectImageResourceType, nullptr};
    static constexpr FXBase::PropertyChoice kDisplacementModes[] = {{0, "Directional"}, {1, "Radial"}};
    static constexpr FXBase::PropertyChoice kColourModes[] = {
            {0, "Luminance"}, {1, "RGB"}, {2, "Alpha"}, {3, "RGB Biased"}, {4, "Bump XY"}};
    static constexpr FXBase::PropertyChoice kBlendModes[] = {
            {0, "Multiply"}, {1, "Add"}, {2, "Subtract"}, {3, "Blend"}, {4, "Blend with Alpha"}};
    static constexpr Row kRows[] = {
            Row{kAttributes, "Image", "0"}.Keeps(&V::m_image).Accepts(kImageTypes),
            Row{kAttributes, "Displacement Mode", "0"}
                    .Copies(&N::m_displacementMode)
                    .NumberedChoices(kDisplacementModes),
            Row{kAttributes, "Displacement Colour Mode", "0"}
                    .Copies(&N::m_displaceColourMode)
                    .NumberedChoices(kColourModes),
            Row{kAttributes, kBlendMode, "0"}.Copies(&N::m_colourBlendMode).NumberedChoices(kBlendModes),
            BlendAmountRow(Fwd::kParticleGPUImageDisplacementNodeParameters),
            ShaderRow(),
    };

    N& GetDisplacementNode() { return m_node; }
    void ApplyProperties(FXBase::RuntimeNode* target) override
    {
        ApplyShading(target).m_imageTexture = PostEffectImageTexture(m_image);
    }
};

using FwdParticleGPUMappingDisplacementNode =
        DeclaredNodeType<Fwd::ParticleGPUMappingDisplacementNodeType, PlacedParticleShadingTypeOf>;

struct ModulatorValues {
    int32_t m_sourceChannel = 0;
    int32_t m_mappingType = 0;
};

// A class of its own: the lists it keeps and pushes in its own apply step.
class FwdParticleGPUModulatorNode
    : public NodeTypeOf<FwdParticleGPUModulatorNode, FwdBaseNode, Fwd::ParticleGPUModulatorNode, ModulatorValues> {
public:
    using N = Fwd::ParticleGPUModulatorNode;
    using V = ModulatorValues;
    using Row = FXBase::PropertyRow<N, V>;
    static constexpr const char* kClassId = "2D3D9A0B-DA81-4594-9B4E-FE56CCF5BDAF";
    static constexpr const char* kAttributes = "Attributes";
    static constexpr FXBase::PropertyChoice kSourceChannels[] = {
            {0, "Position"}, {1, "Velocity"}, {2, "Life"}, {3, "Time"}};
    static constexpr FXBase::PropertyChoice kMappingTypes[] = {{0, "Planar XY"}, {1, "Planar XZ"}, {2, "Spherical"}};
    static constexpr Row kRows[] = {
            Row{kAttributes, "Source Channel", "0"}.Keeps(&V::m_sourceChannel).NumberedChoices(kSourceChannels),
            Row{kAttributes, "Mapping Type", "0"}.Keeps(&V::m_mappingType).NumberedChoices(kMappingTypes),
            Row::Of(kAttributes, Fwd::kParticleGPUModulatorNodeParameters, &N::m_blendAmount),
    };

    FwdParticleGPUModulatorNode() { SetColour(FwdParticleAffectorSettings::kNodeColour); }

    // The rows' values, then the two lists (a negative value from a document
    // reads as the first entry).
    void ApplyProperties(FXBase::RuntimeNode* target) override
    {
        FwdBaseNode::ApplyProperties(target);
        N& node = FXBase::ApplyTargetOf<N>(target, m_node);
        node.m_sourceType = m_sourceChannel > 0 ? uint32_t(m_sourceChannel) : 0u;
        node.m_mappingType = m_mappingType > 0 ? uint32_t(m_mappingType) : 0u;
    }

    N& GetModulatorNode() { return m_node; }
};

} // namespace Tessarine::FwdFX
