#pragma once
// A colour ramp: an ordered list of up to 16 colours (its control points)
// served as the ramp and palette textures (ColourRampTexture) and, on the
// processor, as the colour its selection mode picks for the current time.
// Consumers find one through a node input accepting kPrime and take its ramp
// texture, refreshed first, as an image source.
//
// The run-time node does not set its colours: the document node type writes
// all sixteen (and the mode and count) before the first update.

#include "fwd/familybase/ImageSource.h"
#include "fwd/familybase/NodeTypeIds.h"
#include "fwd/shading/ColourRampTexture.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Parameter.h"
#include "scenegraph/modifiers/BaseColourModifierNode.h"

namespace Tessarine::Fwd {

class ColourRampNode : public Scenegraph::WithParameters<ColourRampNode, Scenegraph::BaseColourModifierNode>,
                       public ColourRampTexture,
                       public ImageSource {
public:
    static constexpr uint32_t kPrime = kColourRampPrime;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(BaseColourModifierNode::kTypeId, kPrime);

    enum SelectionMode : int32_t { kIndividualColours = 0, kGradient = 1, kSingleColourSelection = 3 };

    ColourRampNode();
    ~ColourRampNode() override;

    uint32_t GetTypeId() const override { return kTypeId; }
    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    void ProcessFrame(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    // Single colour selection: the selected colour; every other mode: colour 0.
    float* GetColour(float* out) override;
    // As an image source, in a texture slot or an image input alike: the
    // ramp texture, refreshed first, sampled along its row (no transform).
    D3D11::Texture* SlotImage() override;
    D3D11::Texture* InputImage(const RenderContext* context, Core::Matrix44* transform) override;

    // The colour for the context's current time (negative times count as 0):
    //   individual colours  one colour a second, wrapping;
    //   gradient (and 2)    a linear blend from one colour to the next over
    //                       each second, the last blending back to the first;
    //   single selection    the colour "Single Colour Index" rounds to;
    //   any other           colour 0.
    float* GetColourAtTime(const Scenegraph::RenderContext* context, float* out) const;
    float* GetColourAtTime(float time, float* out) const;

    int32_t m_selectionMode = kIndividualColours;
    Scenegraph::Envelope m_singleColourIndex;

private:
    uint32_t SelectedIndex() const;
};

inline constexpr Scenegraph::Parameter<ColourRampNode> kColourRampNodeParameters[] = {
        {&ColourRampNode::m_singleColourIndex, "Single Colour Index"},
};
constexpr const auto& ParametersOf(const ColourRampNode*) { return kColourRampNodeParameters; }

} // namespace Tessarine::Fwd
