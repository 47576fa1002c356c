#pragma once
// The image emitter: stamps a 2D image into a field's colour (in a 3D
// field into every slice, each sampling the image through the emitter's
// local transform at its own depth), its alpha scaled by "Amount" and
// blended with the blend mode. The image comes from the first linked
// image-producing node, else from the document's "Colour Image"; without
// either the colour is zero.

#include "fwd/fields/FieldEmitterNode.h"
#include "fwd/familybase/ImageNodeInput.h"
#include "scenegraph/Parameter.h"

namespace Tessarine::D3D11 {
class Texture;
}

namespace Tessarine::Fwd {

class FieldImageEmitterNode : public Scenegraph::WithParameters<FieldImageEmitterNode, FieldEmitterNode> {
public:
    static constexpr const char* kEffectName = "FieldImageEmitterShader.fx";
    FieldImageEmitterNode();
    ~FieldImageEmitterNode() override;

    void Emit2D(RenderContext* context, D3D11::RenderTarget** target, D3D11::RenderTarget** second) override;
    void Emit3D(RenderContext* context, D3D11::VolumeTexture** target, D3D11::VolumeTexture** second) override;
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;

    ImageNodeInput m_imageNode{"Image Node", Scenegraph::NodeInput::kMaxLinks};
    Scenegraph::Envelope m_amount;
    int32_t m_blendMode = 1;
    // The document's "Colour Image" texture, or null.
    D3D11::Texture* m_fallbackTexture = nullptr;
    // The document's "Shader", or null for the class's own effect.
    BaseShader* m_effectInUse = nullptr;

private:
    // Selects the technique and sets the variables; null: draw nothing.
    BaseShader* Prepare(RenderContext* context, const char* technique);

    BaseShader* m_defaultEffect = nullptr; // one reference on the class effect
};

using FieldImageEmitterParameter = Scenegraph::Parameter<FieldImageEmitterNode>;
inline constexpr FieldImageEmitterParameter kFieldImageEmitterParameters[] = {
        FieldImageEmitterParameter{&FieldImageEmitterNode::m_amount, "Amount", "1"}.Feeds("AMOUNT"),
};
constexpr const auto& ParametersOf(const FieldImageEmitterNode*) { return kFieldImageEmitterParameters; }

} // namespace Tessarine::Fwd
