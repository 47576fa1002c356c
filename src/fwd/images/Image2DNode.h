#pragma once
// The 2D image: a picture put straight onto the screen, whatever the
// camera. Its quad's corners go through the node's transform directly into
// clip space ("Position X"/"Position Y" from -1 to 1, Y up; scale 1 fills
// the view) and it draws without depth through "Image2DShader" (or the
// effect of a shader resource), blended by one of the ten blend codes.
//
// It shares the image plane's picture sources, texture-animation pages,
// aspect rule and inputs (the inherited members) and adds colour
// correction: colour-correction nodes linked to "Colour Correction" multiply
// their colour matrices in link order, a linked colour ramp replaces the
// colour with its colour for the time.

#include "fwd/images/ImagePlaneNode.h"

namespace Tessarine::Fwd {

class BaseShader;

class Image2DNode : public ImagePlaneNode {
public:
    static constexpr uint32_t kPrime = kImage2DPrime;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(Scenegraph::Node::kTypeId, kPrime);
    static constexpr uint32_t kColourCorrectionPrime = 1531;

    Image2DNode();
    ~Image2DNode() override;

    uint32_t GetTypeId() const override { return kTypeId; }
    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    // Node's, the colour's four channels and the colour, then a part of the
    // image plane's table in an order of its own: the channels are an array
    // and the colour a colour envelope, which no table row names.
    int32_t GetEnvelopes(Scenegraph::EnvelopeList& out) override;

    // Where the picture lies in the context's view space, for those that
    // take it as an image: inverse view x world x scale(1 / P[0][0],
    // 1 / P[1][1], 1), P the context's projection. Without a context, the
    // world matrix.
    Core::Matrix44 GetScreenTransform(const RenderContext* context) const;
    // As an image source in an image input: the picture with that
    // placement.
    D3D11::Texture* InputImage(const RenderContext* context, Core::Matrix44* transform) override;

    // The effect to draw with (one reference; null: "Image2DShader").
    void SetEffect(BaseShader* effect);
    BaseShader* GetEffect() const { return m_effect; }
    // The "Alpha Image" and "UV Remap Image" resources' pictures (one
    // reference each; the linked inputs take precedence).
    void SetOwnAlphaTexture(D3D11::Texture* texture);
    void SetOwnRemapTexture(D3D11::Texture* texture);
    D3D11::Texture* GetOwnAlphaTexture() const { return m_ownAlphaTexture; }
    D3D11::Texture* GetOwnRemapTexture() const { return m_ownRemapTexture; }

    // The colour and colour matrix the linked colour nodes give for the
    // context, starting from colour (four floats, changed in place).
    void ApplyColourCorrection(const RenderContext* context, float* colour, Core::Matrix44& matrix);

    Scenegraph::NodeInput m_colourCorrection{"Colour Correction", 1000};

private:
    // One reference on the shared effect and quad, made when missing; false
    // without a device.
    bool TakeSharedResources();

    BaseShader* m_effect = nullptr;          // one reference
    BaseShader* m_defaultEffect = nullptr;   // one reference on the shared one
    BaseGeometry* m_quadGeometry = nullptr;  // one reference on the shared one
    D3D11::Texture* m_ownAlphaTexture = nullptr;
    D3D11::Texture* m_ownRemapTexture = nullptr;
};

} // namespace Tessarine::Fwd
