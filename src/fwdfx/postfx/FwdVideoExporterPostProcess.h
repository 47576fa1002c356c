#pragma once
// "Video Exporter": the document's exporter node. An export driver (the
// player's export mode through ExportSteps, or any host) calls BeginExport,
// then once per rendered frame ExportFrame, then EndExport; the frames that
// the embedded run-time node copies out of the post-processing chain go to
// a video-process exporter of the "Export Type" (a movie, an image
// sequence or an animated GIF through tessarine-encoder).
//
// "Filename" must be an absolute path with a name and an extension inside
// a folder that exists (IsSourceAvailable tells); a drive is not needed.
// No blend, channel or "Shader" properties: the image passes unchanged.

#include "fwd/postfx/ExportVideoPostProcessNode.h"
#include "fwdfx/postfx/FwdBasePostProcessNode.h"
#include "fxbase/application/ExportVideoProfile.h"
#include "fxbase/effect/DocumentExport.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Tessarine::Core {
class BaseRenderReadbackHandler;
}

namespace Tessarine::FXBase {
class VideoProcessExporter;
}

namespace Tessarine::FwdFX {

// A document-side class for answers of its own (DescribeProperty), values it keeps itself, an apply step of its own.
class FwdVideoExporterPostProcess : public FwdBasePostProcessNode, public FXBase::ExportSteps {
public:
    FwdVideoExporterPostProcess();
    ~FwdVideoExporterPostProcess() override;

    bool Activate() override;
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    bool IsSourceAvailable() const override { return m_targetPathUsable; }
    bool IsExporter() const override { return true; }

    // ---- the exporter contract
    // Properties into the export profile (times from the node's time bar in
    // document time); checks the target path.
    void PrepareExport() override;
    // The profile into the properties, as text; checks the target path.
    void ApplyExportProfile(const FXBase::ExportVideoProfile& profile);
    const FXBase::ExportVideoProfile& GetExportSettings() const { return m_profile; }
    // Ends a running export, then starts one at the driver's frame rate;
    // false (nothing kept, the run-time node not exporting) when the node is
    // off, the target path is not usable, the type makes no exporter or the
    // exporter refuses to begin.
    bool BeginExport(const FXBase::ExportVideoProfile& driverProfile);
    // Writes the frame the run-time node copied out since the last call;
    // false when there is none or the exporter could not write it.
    bool ExportFrame();
    // Finishes the export (waiting, bounded, for the encoder); harmless when
    // none runs.
    void EndExport() override;

    // ExportSteps for the player's export mode: the document's export
    // settings are the driver's.
    bool BeginExport() override;
    void ExportFrame(int32_t frame) override;

    bool IsExporting() const { return m_exporter != nullptr; }
    int32_t GetFrameCounter() const { return m_frameCounter; }
    Fwd::ExportVideoPostProcessNode& GetPostProcess() { return m_node; }

    // The codec number of the "Codec" text: its leading decimal digits, 0
    // when there are none.
    static uint32_t ParseCodec(const std::string& text);

private:
    bool CheckTargetPath();

    FXBase::ExportVideoProfile m_profile;
    std::string m_fileName = "export.mov";
    int32_t m_width = 1280;
    int32_t m_height = 720;
    int32_t m_exportType = 0;
    std::string m_codec;
    int32_t m_quality = 100;
    float m_fps = 30.0f;
    int32_t m_writeAlpha = 1;
    int32_t m_writeAudio = 1;
    int32_t m_audioOffset = 0;
    bool m_targetPathUsable = false;
    std::unique_ptr<FXBase::VideoProcessExporter> m_exporter;
    std::unique_ptr<Core::BaseRenderReadbackHandler> m_handler;
    int32_t m_frameCounter = 0;
    Fwd::ExportVideoPostProcessNode m_node;
};

} // namespace Tessarine::FwdFX
