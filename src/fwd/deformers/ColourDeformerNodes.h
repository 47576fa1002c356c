#pragma once
// Deformers that paint rather than move: they rewrite the mesh's colour
// buffer (RGBA, eight bits per channel), blending a new colour into the old
// one by the falloff and "Blend Amount".
//   ColourRampDeformerNode  derives one number per vertex (texture u or v,
//                           a coordinate or the distance in falloff space,
//                           4D fractal noise, the vertex index x 0.01, the
//                           weight-map factor), scales, offsets and shapes it
//                           (clamp, repeat, sine) and reads the linked
//                           colour ramp there (transparent black without
//                           one).
//   ColourMapDeformerNode   projects the "Image" input through its mapping
//                           onto the mesh and takes the premultiplied image
//                           colour with full alpha; nothing without an image.
// Their particle kernels change nothing; their effects have no 2D or 3D
// technique.

#include "fwd/deformers/BaseObjectDeformerNode.h"
#include "fwd/familybase/NoiseTextures.h"
#include "fwd/familybase/ImageNodeInput.h"
#include "scenegraph/Parameter.h"

namespace Tessarine::Fwd {

class ColourRampDeformerNode : public Scenegraph::WithParameters<ColourRampDeformerNode, BaseObjectDeformerNode> {
public:
    static constexpr const char* kEffectName = "ColourRampDeformerShader.fx";
    enum SourceChannel : int32_t {
        kTextureU, kTextureV, kPositionX, kPositionY, kPositionZ, kDistance, kFractalNoise, kVertexIndex, kWeightmap,
    };
    enum ModulateFunction : int32_t { kClamp, kRepeat, kSine };

    ColourRampDeformerNode();
    ~ColourRampDeformerNode() override;

    // "Colour Ramp", "Mask Image", then the base's.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    void DeformMesh(RenderContext* context, const DeformerBuffers& buffers) override;
    void DeformMeshIndirect(RenderContext* context, const DeformerBuffers& buffers,
                            D3D11::DrawIndirectArgumentBuffer* indirect) override;
    void DeformParticles(RenderContext* context, ParticleGPUBufferSet* buffers) override;

    Scenegraph::NodeInput m_colourRamp{"Colour Ramp", 1000};
    ImageNodeInput m_maskImage{"Mask Image", 1000};
    Scenegraph::Envelope m_noiseSize, m_lacunarity, m_gain, m_sourceScale, m_sourceOffset;
    int32_t m_sourceChannel = kTextureU;
    int32_t m_modulateFunction = kClamp;

protected:
    void BindParameters(RenderContext* context, BaseShader* effect) override;

private:
    void Paint(RenderContext* context, const DeformerBuffers& buffers, D3D11::DrawIndirectArgumentBuffer* indirect);

    NoiseTextures m_noiseTextures;
};

class ColourMapDeformerNode : public BaseObjectDeformerNode {
public:
    static constexpr const char* kEffectName = "ColourMapDeformerShader.fx";

    ColourMapDeformerNode();
    ~ColourMapDeformerNode() override;

    // "Image", "Mask Image", then the base's.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    void DeformMesh(RenderContext* context, const DeformerBuffers& buffers) override;
    void DeformMeshIndirect(RenderContext* context, const DeformerBuffers& buffers,
                            D3D11::DrawIndirectArgumentBuffer* indirect) override;
    void DeformParticles(RenderContext* context, ParticleGPUBufferSet* buffers) override;

    ImageNodeInput m_image{"Image", 1000};
    ImageNodeInput m_maskImage{"Mask Image", 1000};

protected:
    void BindParameters(RenderContext* context, BaseShader* effect) override;

private:
    void Paint(RenderContext* context, const DeformerBuffers& buffers, D3D11::DrawIndirectArgumentBuffer* indirect);

};

using ColourRampDeformerParameter = Scenegraph::Parameter<ColourRampDeformerNode>;
inline constexpr ColourRampDeformerParameter kColourRampDeformerNodeParameters[] = {
        ColourRampDeformerParameter{&ColourRampDeformerNode::m_noiseSize, "Noise Size", "1"}.Feeds("NOISESCALE"),
        ColourRampDeformerParameter{&ColourRampDeformerNode::m_lacunarity, "Lacunarity", "2"}.Feeds("LACUNARITY"),
        ColourRampDeformerParameter{&ColourRampDeformerNode::m_gain, "Gain", "0.5"}.Feeds("GAIN"),
        ColourRampDeformerParameter{&ColourRampDeformerNode::m_sourceScale, "Source Scale", "1"}.Feeds("SOURCESCALE"),
        ColourRampDeformerParameter{&ColourRampDeformerNode::m_sourceOffset, "Source Offset"}.Feeds("SOURCEOFFSET"),
};
constexpr const auto& ParametersOf(const ColourRampDeformerNode*) { return kColourRampDeformerNodeParameters; }

} // namespace Tessarine::Fwd
