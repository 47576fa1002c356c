#pragma once
// A colour ramp painted as an image: it points to the texture of the image
// resource the document chose (not owned) and is taken by consumers in the
// place of a colour ramp's ramp texture, without an update.

#include "fwd/familybase/ImageSource.h"
#include "fwd/familybase/NodeTypeIds.h"
#include "scenegraph/BaseNode.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Parameter.h"

namespace Tessarine::D3D11 {
class Texture;
}

namespace Tessarine::Fwd {

class ColourTextureRampNode : public Scenegraph::WithParameters<ColourTextureRampNode, Scenegraph::BaseNode>,
                              public ImageSource {
public:
    ColourTextureRampNode();
    static constexpr uint32_t kPrime = kColourTextureRampPrime;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(BaseNode::kTypeId, kPrime);

    uint32_t GetTypeId() const override { return kTypeId; }

    D3D11::Texture* GetRampTexture() const { return m_rampTexture; }
    void SetRampTexture(D3D11::Texture* texture) { m_rampTexture = texture; }
    // As an image source, in a texture slot or an image input alike: its
    // image's texture, sampled along its row (no transform).
    D3D11::Texture* SlotImage() override { return m_rampTexture; }
    D3D11::Texture* InputImage(const RenderContext*, Core::Matrix44*) override { return m_rampTexture; }

    Scenegraph::Envelope m_colourSelectionPosition;

private:
    D3D11::Texture* m_rampTexture = nullptr; // the image resource's
};

inline constexpr Scenegraph::Parameter<ColourTextureRampNode> kColourTextureRampNodeParameters[] = {
        {&ColourTextureRampNode::m_colourSelectionPosition, "Colour Selection Position"},
};
constexpr const auto& ParametersOf(const ColourTextureRampNode*) { return kColourTextureRampNodeParameters; }

} // namespace Tessarine::Fwd
