/*
 * Declares the two painting deformers and describes them to the node type system. Each has a
 * direct and an indirect mesh call that share a private Paint, and a BindParameters override that
 * feeds its shader. The ramp deformer's envelopes take their names, defaults and shader variables
 * from one parameter table, while its node type's rows tie document properties to the same
 * members. The image deformer needs neither table nor rows, since its strength is an envelope
 * inherited from the base.
 */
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

#include "fwd/fields/BaseObjectDeformerNode.h"
#include "fwd/familybase/NoiseTextures.h"
#include "fwd/familybase/ImageNodeInput.h"
#include "scenegraph/NodeTypeDeclaration.h"
#include "scenegraph/Parameter.h"

namespace Tessarine::Fwd {

// Passing the class to WithParameters ties it to its parameter table, which can only be defined
// after the class because it holds pointers to members.
class ColourRampDeformerNode : public Scenegraph::WithParameters<ColourRampDeformerNode, BaseObjectDeformerNode> {
public:
    static constexpr const char* kEffectName = "ColourRampDeformerShader.fx";
    // The values go to the shader unchanged as SOURCECHANNEL and are repeated as plain numbers in
    // kSourceChannels. Order therefore matters: a new entry placed before kDistance would turn its
    // 5 into 6, and neither the shader nor the choice list would follow.
    enum SourceChannel : int32_t {
        kTextureU, kTextureV, kPositionX, kPositionY, kPositionZ, kDistance, kFractalNoise, kVertexIndex, kWeightmap,
    };
    // Sent as MODULATEFUNCTION, under the same rule: 0, 1 and 2 must keep agreeing with
    // kModulateFunctions and the shader.
    enum ModulateFunction : int32_t { kClamp, kRepeat, kSine };

    ColourRampDeformerNode();
    ~ColourRampDeformerNode() override;

    // "Colour Ramp", "Mask Image", then the base's.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    void DeformMesh(RenderContext* context, const DeformerBuffers& buffers) override;
    // For callers that supply the amount of work as indirect arguments; the direct call passes
    // null in their place.
    void DeformMeshIndirect(RenderContext* context, const DeformerBuffers& buffers,
                            D3D11::DrawIndirectArgumentBuffer* indirect) override;
    void DeformParticles(RenderContext* context, ParticleGPUBufferSet* buffers) override;

    // Only the first link is used, and only if it is a colour ramp node.
    Scenegraph::NodeInput m_colourRamp{"Colour Ramp", 1000};
    ImageNodeInput m_maskImage{"Mask Image", 1000};
    // Declared bare here; the constructor names them from kColourRampDeformerNodeParameters. An
    // envelope added to this line needs a row in that table too.
    Scenegraph::Envelope m_noiseSize, m_lacunarity, m_gain, m_sourceScale, m_sourceOffset;
    // This default and the next one equal the "0" given in the matching property rows.
    int32_t m_sourceChannel = kTextureU;
    int32_t m_modulateFunction = kClamp;

protected:
    // Multiplies the context's time by the animation rate in place, so the caller has to restore
    // it. Two calls without a restore would scale twice: at a rate of 0.5, time 8 becomes 4 and
    // then 2.
    void BindParameters(RenderContext* context, BaseShader* effect) override;

private:
    // Common path of both mesh calls; a null indirect pointer means a direct run.
    void Paint(RenderContext* context, const DeformerBuffers& buffers, D3D11::DrawIndirectArgumentBuffer* indirect);

    NoiseTextures m_noiseTextures;
};

// Derives straight from the base because it adds no envelopes: the constructor renames the
// inherited blend envelope to "Displacement Amount" and uses it as the strength.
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

    // Required for painting a mesh: Paint returns early when it yields no texture.
    ImageNodeInput m_image{"Image", 1000};
    ImageNodeInput m_maskImage{"Mask Image", 1000};

protected:
    void BindParameters(RenderContext* context, BaseShader* effect) override;

private:
    void Paint(RenderContext* context, const DeformerBuffers& buffers, D3D11::DrawIndirectArgumentBuffer* indirect);

};

using ColourRampDeformerParameter = Scenegraph::Parameter<ColourRampDeformerNode>;
// Each row joins a member, its envelope name, its default as text and the shader variable it
// feeds. "Source Offset" gives no default text. The first envelope is "Noise Size" here but feeds
// NOISESCALE, and its document property is called "Noise Scale", so the three names must not be
// mixed up.
inline constexpr ColourRampDeformerParameter kColourRampDeformerNodeParameters[] = {
        ColourRampDeformerParameter{&ColourRampDeformerNode::m_noiseSize, "Noise Size", "1"}.Feeds("NOISESCALE"),
        ColourRampDeformerParameter{&ColourRampDeformerNode::m_lacunarity, "Lacunarity", "2"}.Feeds("LACUNARITY"),
        ColourRampDeformerParameter{&ColourRampDeformerNode::m_gain, "Gain", "0.5"}.Feeds("GAIN"),
        ColourRampDeformerParameter{&ColourRampDeformerNode::m_sourceScale, "Source Scale", "1"}.Feeds("SOURCESCALE"),
        ColourRampDeformerParameter{&ColourRampDeformerNode::m_sourceOffset, "Source Offset"}.Feeds("SOURCEOFFSET"),
};
// Overload chosen by the pointer's type alone; the pointer is never read, so a null one will do.
constexpr const auto& ParametersOf(const ColourRampDeformerNode*) { return kColourRampDeformerNodeParameters; }

struct ColourRampDeformerNodeType : Scenegraph::NodeTypeDeclaration<ColourRampDeformerNode> {
    using N = ColourRampDeformerNode;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"C2C618BA-A3CE-4C3D-A939-CD1C91BB952B",
                                                            "Colour Ramp Deformer",
                                                            "Colour Ramp Deformer",
                                                            "Deformers",
                                                            0xD5CA97,
                                                            "FwdColourRampDeformerNode"};
    static constexpr Scenegraph::NodeTypeNaming kNaming = Scenegraph::NodeTypeNaming::kDocumentNode;
    static constexpr uint32_t kApplyTypeId = BaseObjectDeformerNode::kTypeId;
    // The numbers must equal the SourceChannel values, because the chosen one is copied straight
    // into m_sourceChannel. Choosing "Distance" stores 5, which is kDistance.
    static constexpr Scenegraph::PropertyChoice kSourceChannels[] = {
            {0, "Texture Coordinate U"}, {1, "Texture Coordinate V"}, {2, "Position X"},
            {3, "Position Y"},           {4, "Position Z"},           {5, "Distance"},
            {6, "Fractal Noise"},        {7, "Vertex Index"},         {8, "Weightmap Channel"}};
    static constexpr Scenegraph::PropertyChoice kModulateFunctions[] = {{0, "Clamp"}, {1, "Repeat"}, {2, "Sine"}};
    // Integer choices are copied into plain members, while the other rows drive envelopes. The
    // defaults for scale, noise, lacunarity and gain repeat those in the parameter table, so
    // change both together. m_animationRate is inherited, which is why it has a row here but no
    // entry in that table.
    static constexpr Row kRows[] = {
            Row{"Attributes", "Source Channel", "0"}.Copies(&N::m_sourceChannel).NumberedChoices(kSourceChannels),
            Row{"Attributes", "Source Scale", "1"}.Drives(&N::m_sourceScale),
            Row{"Attributes", "Source Offset", "0"}.Drives(&N::m_sourceOffset),
            Row{"Attributes", "Modulate Function", "0"}
                    .Copies(&N::m_modulateFunction)
                    .NumberedChoices(kModulateFunctions),
            Row{"Attributes", "Noise Scale", "1"}.Drives(&N::m_noiseSize),
            Row{"Attributes", "Lacunarity", "2"}.Drives(&N::m_lacunarity),
            Row{"Attributes", "Gain", "0.5"}.Drives(&N::m_gain),
            Row{"Attributes", "Animation Rate", "1"}.Drives(&N::m_animationRate),
    };
};

// Adds no property rows of its own, only the identity, the naming and the type it applies to.
struct ColourMapDeformerNodeType : Scenegraph::NodeTypeDeclaration<ColourMapDeformerNode> {
    using N = ColourMapDeformerNode;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"51C5074A-F9C1-40C8-9869-C50A04FCA70C",
                                                            "Colour Map Deformer",
                                                            "Colour Map Deformer",
                                                            "Deformers",
                                                            0xD5CA97,
                                                            "FwdColourMapDeformerNode"};
    static constexpr Scenegraph::NodeTypeNaming kNaming = Scenegraph::NodeTypeNaming::kDocumentNode;
    static constexpr uint32_t kApplyTypeId = BaseObjectDeformerNode::kTypeId;
};

} // namespace Tessarine::Fwd
