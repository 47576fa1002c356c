#pragma once
// "Edge Detect": the layer image replaced by its edges, tinted by a colour
// and blended with the image. Three detectors: 0 a luminance difference
// "kernel width" pixels apart, 1 a Sobel operator of 3 x 3, 5 x 5 or 7 x 7
// pixels (Sobel size 0, 1, 2), 2 a Canny-style pair of passes (the signed
// Sobel gradient into an R16G16 image, then non-maximum suppression into an
// 8-bit image). A mode or Sobel size outside these leaves the image as it
// is. Draws with the class-shared "EdgeDetectShader" (or the document's
// replacement), not with the vision operations.

#include "fwd/postfx/BaseImagePostProcessNode.h"
#include "scenegraph/ColourEnvelope.h"

#include <cstdint>

namespace Tessarine::Fwd {

class EdgeDetectPostProcessingNode : public Scenegraph::WithParameters<EdgeDetectPostProcessingNode, BaseImagePostProcessNode> {
public:
    static constexpr const char* kEffectName = "EdgeDetectShader.fx";
    static constexpr int32_t kModeSimple = 0;
    static constexpr int32_t kModeSobel = 1;
    static constexpr int32_t kModeCanny = 2;
    static constexpr int32_t kSobelSizes = 3;

    EdgeDetectPostProcessingNode();
    ~EdgeDetectPostProcessingNode() override;

    void ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context) override;

    // The Sobel technique of a size, null for sizes outside the table.
    static const char* SobelTechnique(int32_t size);
    // The class's own effect (one reference held by this node), null while
    // no device could make it.
    BaseShader* GetOwnEffect() const { return m_ownEffect; }

    Scenegraph::Envelope m_threshold, m_scale, m_colourR, m_colourG, m_colourB, m_colourA;
    // Drives the four channels; listed after the table (a colour is no float row).
    Scenegraph::ColourEnvelope m_colour{"Colour"};
    int32_t m_kernelWidth = 1;
    int32_t m_mode = kModeSimple;
    int32_t m_sobelSize = 0;

private:
    BaseShader* AcquireOwnEffect();
    // Borrows a one-sample target of the size and format, draws the
    // technique into it with the shared quad; null (nothing borrowed) when
    // the technique or a target is missing.
    D3D11::RenderTarget* DrawPass(BaseShader* effect, const char* technique, RenderContext* context, uint32_t width,
                                  uint32_t height, Platform::Gpu::Format format);

    BaseShader* m_ownEffect = nullptr; // one reference on the shared effect
};

using EdgeDetectPostProcessingNodeParameter = Scenegraph::Parameter<EdgeDetectPostProcessingNode>;
inline constexpr EdgeDetectPostProcessingNodeParameter kEdgeDetectPostProcessingNodeParameters[] = {
        EdgeDetectPostProcessingNodeParameter{&EdgeDetectPostProcessingNode::m_threshold, "Threshold", "0.05"}.Feeds(
                "THRESHOLD"),
        EdgeDetectPostProcessingNodeParameter{&EdgeDetectPostProcessingNode::m_scale, "Scale", "10.0"}.Feeds(
                "RESULTSCALE"),
        {&EdgeDetectPostProcessingNode::m_colourR, "Colour R", "1"},
        {&EdgeDetectPostProcessingNode::m_colourG, "Colour G", "1"},
        {&EdgeDetectPostProcessingNode::m_colourB, "Colour B", "1"},
        {&EdgeDetectPostProcessingNode::m_colourA, "Colour A", "1"},
        Scenegraph::ListedBlock<EdgeDetectPostProcessingNode, &EdgeDetectPostProcessingNode::m_colour>(),
};
constexpr const auto& ParametersOf(const EdgeDetectPostProcessingNode*) { return kEdgeDetectPostProcessingNodeParameters; }

} // namespace Tessarine::Fwd
