#pragma once
// "Directional Blur": every pixel becomes the mean of 50 samples taken
// along a line that starts at it and runs one way, transparent black beyond
// the image. "Blur Length" and "Angle" (degrees) set the line; an image
// linked to "Blur Length Image" scales the length per pixel by the mean of
// its RGB, one linked to "Angle Image" adds that mean to the angle (in
// radians, before the effect's factor 6.213). Every instance shares the
// effect "DirectionalBlurShader".

#include "fwd/familybase/ImageNodeInput.h"
#include "fwd/postfx/BaseImagePostProcessNode.h"
#include "scenegraph/NodeTypeDeclaration.h"

namespace Tessarine::Fwd {

class DirectionalBlurNode : public Scenegraph::WithParameters<DirectionalBlurNode, BaseImagePostProcessNode> {
public:
    static constexpr const char* kEffectName = "DirectionalBlurShader.fx";

    DirectionalBlurNode();
    ~DirectionalBlurNode() override;

    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    void ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context) override;

    // The technique for the images present.
    static const char* TechniqueFor(bool lengthImage, bool angleImage);

    BaseShader* GetOwnEffect() const { return m_ownEffect; }

    ImageNodeInput m_angleImage{"Angle Image", 1};
    ImageNodeInput m_blurLengthImage{"Blur Length Image", 1};
    Scenegraph::Envelope m_angle, m_blurLength;

private:
    BaseShader* AcquireOwnEffect();

    BaseShader* m_ownEffect = nullptr; // one reference on the shared effect
};

using DirectionalBlurNodeParameter = Scenegraph::Parameter<DirectionalBlurNode>;
inline constexpr DirectionalBlurNodeParameter kDirectionalBlurNodeParameters[] = {
        DirectionalBlurNodeParameter{&DirectionalBlurNode::m_blurLength, "Blur Length", "0.1"}.Feeds("BLURLENGTH"),
        {&DirectionalBlurNode::m_angle, "Angle"},
};
constexpr const auto& ParametersOf(const DirectionalBlurNode*) { return kDirectionalBlurNodeParameters; }

struct DirectionalBlurNodeType : Scenegraph::NodeTypeDeclaration<DirectionalBlurNode> {
    using N = DirectionalBlurNode;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{
            "613DA65D-6515-40F4-B586-DE0013D54F29", "Directional Blur", "Directional Blur", "Post-FX::Blur", 0x808080,
            "FwdDirectionalBlurPostProcess"};
    static constexpr Row kRows[] = {
            Row::Of("Attributes", kDirectionalBlurNodeParameters, &N::m_blurLength),
            Row::Of("Attributes", kDirectionalBlurNodeParameters, &N::m_angle),
    };
};

} // namespace Tessarine::Fwd
