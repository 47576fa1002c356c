#pragma once
// Filters the chain's image in the frequency domain: the image becomes a
// grey complex signal, a two-dimensional FFT of the next powers of two
// above its sides transforms it, a compute pass edits the spectrum, the
// inverse transform brings it back and its real part becomes a grey image
// of the input's size and format. The three passes come from the node's
// effect ("GenerateFFTSourceData", "FilterImage", "CopyToScreen"): the
// document's shader when it gives one, else the built-in one. Images
// smaller than 16 on a side are passed on; when the transform cannot be
// made or fails, the input is passed on unchanged.

#include "fwd/familybase/VideoProcessingBaseNode.h"
#include "fwd/video/VideoFilterDeclaration.h"

#include <cstdint>
#include <memory>

namespace Tessarine::D3D11 {
class FFT;
}

namespace Tessarine::Fwd {

class BaseShader;

class VideoFrequencyFilterNode : public VideoProcessingBaseNode {
public:
    static constexpr uint32_t kMinSide = 16;
    static constexpr const char* kEffectName = "VideoFrequencyFilterShader.fx";

    VideoFrequencyFilterNode();
    ~VideoFrequencyFilterNode() override;

    void ProcessImage(RenderContext* context, D3D11::RenderTarget*& outColour, D3D11::RenderTarget* inColour) override;

    // The smallest power of two not below the value (at least 1).
    static uint32_t TransformSide(uint32_t side);
    // The transform of the last frame, null before the first.
    D3D11::FFT* GetTransform() const { return m_fft.get(); }
    int32_t GetTransformBuilds() const { return m_transformBuilds; }

    BaseShader* m_customEffect = nullptr; // the document's shader, not owned

protected:
    // Makes the transform of the size; false when it cannot be made.
    virtual bool MakeTransform(uint32_t width, uint32_t height);

private:
    BaseShader* m_effect = nullptr;    // in use this frame
    BaseShader* m_ownEffect = nullptr; // one reference on the shared built-in effect
    std::unique_ptr<D3D11::FFT> m_fft;
    int32_t m_transformBuilds = 0;
    uint32_t m_failedWidth = 0;
    uint32_t m_failedHeight = 0;
};

struct VideoFrequencyFilterNodeType : Scenegraph::NodeTypeDeclaration<VideoFrequencyFilterNode> {
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"7D5E31D7-9C08-4A2C-8DBF-005C3FF1B33D",
                                                            "Frequency Filter",
                                                            "Video Frequency Filter",
                                                            "Video Processing::Image Processing",
                                                            0xD5CA97,
                                                            "FwdVideoFrequencyFilterNode"};
    static constexpr Row kFilterRows[] = {VideoShaderRow<VideoFrequencyFilterNode>()};
};

} // namespace Tessarine::Fwd
