#pragma once
// Image shading: projects the image of the node linked to "Image Node"
// onto the particles (the linked node's own mapping combined with this
// node's local transform) and blends the colour under each particle into
// its shading rgb by "Blend Amount". The image resource of the document is
// kept but not read: the pass takes its image from the input only.

#include "fwd/familybase/ImageNodeInput.h"
#include "fwd/particles/ParticleGPUShadingNode.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Parameter.h"

#include <cstdint>

namespace Tessarine::Fwd {

class ParticleGPUImageShadingNode
    : public Scenegraph::WithParameters<ParticleGPUImageShadingNode, ParticleGPUShadingNode> {
public:
    static constexpr const char* kEffectName = "ParticleImageShadingShader.fx";
    enum ColourBlendMode : int32_t { kMultiply = 0, kAdd = 1, kSubtract = 2, kBlend = 3, kBlendWithAlpha = 4 };
    enum WrapMode : int32_t { kClamp = 0, kRepeat = 1, kMirror = 2, kBorder = 3, kClip = 4 };

    ParticleGPUImageShadingNode();
    ~ParticleGPUImageShadingNode() override;

    // "Image Node", "Affected Emitters", then the node's.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    // Nothing without a texture from the input or an effect.
    void Apply(RenderContext* context, ParticleGPUBufferSet* buffers, int32_t pass) override;
    // The matrix that takes a particle into the image's -1 to 1 square.
    Core::Matrix44 ImageTransformOf(const RenderContext& context, const Core::Matrix44& mapping) const;
    BaseShader* GetEffect();

    ImageNodeInput m_imageNode{"Image Node", 1000};
    Scenegraph::Envelope m_blendAmount;
    D3D11::Texture* m_imageTexture = nullptr; // the document's "Image"; kept, not read by the pass
    int32_t m_colourBlendMode = kMultiply;
    int32_t m_wrapModeX = kClamp;
    int32_t m_wrapModeY = kClamp;
    BaseShader* m_overrideShader = nullptr; // not owned

private:
    BaseShader* m_shader = nullptr; // one reference on the shared effect
};

using ParticleGPUImageShadingNodeParameter = Scenegraph::Parameter<ParticleGPUImageShadingNode>;
inline constexpr ParticleGPUImageShadingNodeParameter kParticleGPUImageShadingNodeParameters[] = {
        ParticleGPUImageShadingNodeParameter{&ParticleGPUImageShadingNode::m_blendAmount, "Blend Amount", "1"}.Feeds(
                "COLOURBLENDAMOUNT"),
};
constexpr const auto& ParametersOf(const ParticleGPUImageShadingNode*)
{
    return kParticleGPUImageShadingNodeParameters;
}

} // namespace Tessarine::Fwd
