#pragma once
// "Capture Image File" at run time: writes the layer's image to image files
// while the show runs, once every "Capture Rate" seconds (0: every frame)
// while "Capture Enabled" is 0.5 or more. The image itself passes unchanged.
//
// Names are engine paths: "<folder>\<prefix><n>.<ext>" with n at least four
// digits, counted past every file that exists, or "<folder>\<prefix>.<ext>"
// for a fixed name. An empty folder gives the bare name (the current
// folder), never the disk's root; the node type puts the document's folder
// here when its "Directory" is empty. Formats: 0 BMP, 1 JPEG, 3 PNG; any
// other is refused with one record. A write that fails is recorded once per
// name and tried again at the next capture; a name with a ".." piece is not
// written (recorded the same way). The capture stalls the frame:
// copy, read-back, encoding and the write run on the render thread.

#include "core/system/Ref.h"
#include "fwd/postfx/BaseImagePostProcessNode.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Parameter.h"

#include <cstdint>
#include <string>

namespace Tessarine::D3D11 {
class Texture;
}

namespace Tessarine::Fwd {

class CaptureFramePostProcessNode
    : public Scenegraph::WithParameters<CaptureFramePostProcessNode, BaseImagePostProcessNode> {
public:
    // The image file formats the node writes, by their numbers.
    static constexpr int32_t kFormatBmp = 0, kFormatJpeg = 1, kFormatPng = 3;

    CaptureFramePostProcessNode();
    ~CaptureFramePostProcessNode() override;

    // The base's; the countdown goes back to 0 while the node is off or out
    // of its time range, so it captures at once when it comes back.
    void RenderNode(Scenegraph::BaseNode* parent, Scenegraph::RenderContext* context,
                    Scenegraph::BaseRenderManager* manager) override;
    void ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context) override;
    bool IsFrameExporter() override { return true; }

    // "png", "jpg", "bmp" for the three formats; empty for any other.
    static const char* GetExtension(int32_t format);
    // The numbered and the fixed file name for the current settings.
    std::string MakeNumberedFileName(int32_t number) const;
    std::string MakeFixedFileName() const;

    int32_t GetCounter() const { return m_counter; }
    double GetTimer() const { return m_timer; }
    D3D11::Texture* GetStaging() const { return m_staging; }

    Scenegraph::Envelope m_captureEnabled, m_captureRate;
    std::string m_folder;
    std::string m_prefix = "screenshot_";
    bool m_autoNumber = true;
    bool m_overwrite = true;
    bool m_writeAlpha = true;
    int32_t m_imageFileFormat = kFormatPng;

private:
    // The name of this capture (empty: nothing is written).
    std::string NextFileName();
    // Encodes the staging copy and writes it; a failure is recorded once
    // per name.
    void WriteStaging(const std::string& name);
    std::string JoinName(const std::string& stem) const;

    int32_t m_counter = 0;
    double m_timer = 0.0;
    Core::Ref<D3D11::Texture> m_staging;
    std::string m_failedName;   // the last name whose write failed
    int32_t m_refusedFormat = -1; // the last format refused, recorded once
};

inline constexpr Scenegraph::Parameter<CaptureFramePostProcessNode> kCaptureFramePostProcessNodeParameters[] = {
        {&CaptureFramePostProcessNode::m_captureEnabled, "Capture Enabled", "1"},
        {&CaptureFramePostProcessNode::m_captureRate, "Capture Rate"},
};
constexpr const auto& ParametersOf(const CaptureFramePostProcessNode*)
{
    return kCaptureFramePostProcessNodeParameters;
}

} // namespace Tessarine::Fwd
