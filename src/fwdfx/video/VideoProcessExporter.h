#pragma once
// Exports rendered frames to a movie or image files through the encoder
// program (tessarine-encoder, beside the running executable): the frames are
// read back from the GPU by the render device's readback handler and handed
// over through a shared-memory block (see VideoStreamWriter), one at a time.
//
//   VideoProcessExporter* exporter = CreateVideoProcessExporter(1);
//   if (exporter->Begin(path, handler, w, h, 30.0, false, codec, quality, 0))
//       for each rendered frame: exporter->CaptureFrame(handler, frame, false);
//   exporter->End(handler);
//   delete exporter;
//
// Every wait for the encoder is bounded, and an encoder that has ended is
// noticed at once: a dead or hung encoder costs an export its frames, never
// the player its life. A failed exporter stays failed.

#include "video/VideoEncoderProcess.h"
#include "video/VideoStreamWriter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tessarine::Core {
class BaseRenderReadbackHandler;
}

namespace Tessarine::FXBase {

class VideoProcessExporter {
public:
    // Room for the audio of a frame, beyond the frame itself.
    static constexpr uint32_t kExtraBlockBytes = 1048584;
    static constexpr uint32_t kMaxPathBytes = 8192;
    static constexpr uint32_t kEncoderExitTimeoutMs = 60000;

    virtual ~VideoProcessExporter();
    VideoProcessExporter(const VideoProcessExporter&) = delete;
    VideoProcessExporter& operator=(const VideoProcessExporter&) = delete;

    // Configures the handler, makes the shared memory, starts the encoder
    // and sends it the start record. False (logged) on any failure.
    virtual bool Begin(const std::string& path, Core::BaseRenderReadbackHandler* handler, uint32_t width,
                       uint32_t height, double frameRate, bool alpha, uint32_t codec, uint32_t quality,
                       uint32_t reserved);
    // Sends what the handler still holds and the end record, then waits
    // (bounded) for the encoder to finish; an encoder still running then is
    // ended.
    virtual void End(Core::BaseRenderReadbackHandler* handler);
    // Reads the oldest captured frame and sends it with the audio collected
    // since the last one. False when there was nothing to read or the
    // encoder did not take the previous record (the frame is lost).
    virtual bool WriteFrame(Core::BaseRenderReadbackHandler* handler, bool wait);
    // Captures the current output and sends the oldest captured frame;
    // answers whether the capture worked.
    virtual bool CaptureFrame(Core::BaseRenderReadbackHandler* handler, int32_t frame, bool notRead);
    // Keeps 32-bit samples for the next frame; answers false.
    virtual bool AddAudio(const int32_t* samples, uint32_t count);

    bool HasFailed() const { return m_failed; }
    int32_t GetType() const { return m_type; }
    const std::string& GetName() const { return m_name; }
    uint32_t GetFrameBytes() const { return m_frameBytes; }
    int32_t GetFrameCounter() const { return m_frameCounter; }
    // The disk path given to the encoder by the last Begin.
    const std::string& GetOutputPath() const { return m_outputPath; }

    // The encoder program; by default "tessarine-encoder" in the folder of
    // the running executable.
    static void SetEncoderProgram(const std::string& program);
    static std::string GetEncoderProgram();
    // How long a record may wait to be taken, and how long End waits for the
    // encoder to finish.
    void SetWaitLimits(uint32_t consumedMs, uint32_t exitMs);

protected:
    enum class Capture { None, Plain, Compressed, Stream };
    enum class Read { RgbaSwapped, Rgba, Compressed, Stream };
    struct Plan {
        uint32_t m_readbackType = 0;
        uint64_t m_frameBytes = 0;
        Capture m_capture = Capture::Plain;
        Read m_read = Read::RgbaSwapped;
        bool m_waitOnCapture = false;
        const char* m_extension = nullptr; // null: the path as given
    };

    explicit VideoProcessExporter(int32_t type);
    // How this exporter captures, reads and names its output; false (logged)
    // when it cannot export with these settings.
    virtual bool MakePlan(Core::BaseRenderReadbackHandler* handler, const std::string& path, uint32_t width,
                          uint32_t height, uint32_t codec, Plan& plan) = 0;

    bool m_alpha = false;

private:
    bool WaitForEncoder();
    bool SendStartRecord(double frameRate, bool alpha, uint32_t codec, uint32_t quality);

    TessarineVideo::VideoStreamWriter m_writer;
    TessarineVideo::VideoEncoderProcess m_encoder;
    std::string m_name;
    std::string m_outputPath;
    int32_t m_type;
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    int32_t m_frameCounter = 0;
    uint32_t m_reserved = 0;
    bool m_failed = false;
    uint32_t m_frameBytes = 0;
    Plan m_plan;
    std::vector<int32_t> m_audio;
    uint32_t m_consumedTimeoutMs = TessarineVideo::VideoStreamWriter::kConsumedTimeoutMs;
    uint32_t m_exitTimeoutMs = kEncoderExitTimeoutMs;
};

// Kind 0: the GPU QuickTime codecs ("dxdi", "hap1", "hapa", "hapq", "h264",
// "anim", "uvan", "jpeg", "png ", "qdc4"); the mode is the codec's place in
// that list with "uvan" sharing the place of "anim", -1 before Begin.
class CustomQuicktimeVideoProcessExporter : public VideoProcessExporter {
public:
    CustomQuicktimeVideoProcessExporter() : VideoProcessExporter(0) {}
    int32_t GetMode() const { return m_mode; }

protected:
    bool MakePlan(Core::BaseRenderReadbackHandler* handler, const std::string& path, uint32_t width, uint32_t height,
                  uint32_t codec, Plan& plan) override;

private:
    int32_t m_mode = -1;
};

// Kinds 1 to 5, each with one way of capturing (see the .cpp).
#define TESS_PLAIN_EXPORTER(Name, Type)                                                                              \
    class Name : public VideoProcessExporter {                                                                       \
    public:                                                                                                          \
        Name() : VideoProcessExporter(Type) {}                                                                       \
                                                                                                                     \
    protected:                                                                                                       \
        bool MakePlan(Core::BaseRenderReadbackHandler* handler, const std::string& path, uint32_t width,             \
                      uint32_t height, uint32_t codec, Plan& plan) override;                                         \
    };
TESS_PLAIN_EXPORTER(QuicktimeVideoProcessExporter, 1)
TESS_PLAIN_EXPORTER(AviVideoProcessExporter, 2)
TESS_PLAIN_EXPORTER(ImageSeqVideoProcessExporter, 3)
TESS_PLAIN_EXPORTER(GifVideoProcessExporter, 4)
TESS_PLAIN_EXPORTER(DXVVideoProcessExporter, 5)
#undef TESS_PLAIN_EXPORTER

// Kinds 0 to 5: GPU QuickTime (by codec), QuickTime, AVI, image sequence,
// animated GIF, DXV. Null for any other number; the caller owns the result.
VideoProcessExporter* CreateVideoProcessExporter(int32_t type);

// The disk path the encoder writes for an engine path: with the extension
// replaced when one is given, made an export path (FwdFX::MakeExportPath);
// empty (logged) when that refuses it or it is too long for the start record.
std::string MakeEncoderOutputPath(const std::string& enginePath, const char* extension);

} // namespace Tessarine::FXBase
