/*
 * Exports rendered frames by passing them through a named block to a separate encoder process.
 * Begin asks the subclass for a plan of how to capture and read frames, opens the block, starts
 * the encoder and sends a start record. CaptureFrame captures the output and tries to send the
 * oldest finished capture; End sends the remaining ones and an end record, then waits for the
 * process. Each frame or end record has to wait until the encoder has consumed the one before.
 * When that wait fails, m_failed stops further sending. A plan without capture uses neither block
 * nor encoder.
 */
#include "fwdfx/video/VideoProcessExporter.h"

#include "core/renderer/BaseRenderReadbackHandler.h"
#include "core/system/FileStream.h"
#include "core/system/LogMessage.h"
#include "core/system/StringUtils.h"
#include "fwdfx/resources/ResourceReference.h"
#include "platform/os/FileSystem.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <unistd.h>

// The readback handler's operations as the exporters use them:
//   Create(w, h, type)              configure the staging textures
//   CopyFrame()                     capture the output
//   CopyFrameToStaging(alpha)       capture it GPU-compressed
//   CopyFrameToBuffers()            capture it as a variable-size packet
//   WriteFrame(wait, swap)          read the oldest capture as RGBA rows
//   WriteCompressedFrame(wait)      read the oldest compressed capture
//   ReadCompressedFrame(size, wait) read the oldest packet and its size
//   GetFrameData / GetCompressedData
//   ReservedSave(path, w, h)        open the handler's own encoder

namespace Tessarine::FXBase {

namespace {

const char* const kProcessExporterSource = "FXBase\\VideoProcessExporter";
// The slice in which a wait for the encoder looks whether it still lives.
constexpr uint32_t kWaitSliceMs = 50;

// Numbers the exporters of this process, so that two alive at once get different block names.
std::atomic<int32_t> g_exporterCounter{0};

// Guards EncoderProgram, whose callers must hold it. Both are function statics, built on first
// use, so the program can be set even while other sources are still initialising their globals.
std::mutex& EncoderProgramLock()
{
    static std::mutex lock;
    return lock;
}

std::string& EncoderProgram()
{
    static std::string program;
    return program;
}

// Counts 4 x 4 pixel blocks, with partial ones at the right and bottom rounded up: 1921 x 1080
// gives 481 x 270 = 129870 blocks.
uint64_t Blocks(uint32_t width, uint32_t height)
{
    return uint64_t((width + 3) / 4) * uint64_t((height + 3) / 4);
}

} // namespace

// Answers the path on disk for the encoder's output, or an empty string when the path is refused.
// A null extension keeps the one in the path. The extension is replaced first, so that the later
// checks see the name that will really be written.
std::string MakeEncoderOutputPath(const std::string& enginePath, const char* extension)
{
    std::string path = enginePath;
    if (extension) {
        std::string drive, directory, name, oldExtension;
        Core::SplitPath(enginePath, drive, directory, name, oldExtension);
        Core::MakePath(path, drive, directory, name, extension);
    }
    // A document-held path never climbs out of where it points.
    if (!FwdFX::MakeExportPath(path, path, "video export")) return std::string();
    std::string disk = Platform::ResolveNewPath(path);
    // The length is limited here because SendStartRecord copies the path into a record of fixed
    // size without checking it again.
    if (disk.size() >= VideoProcessExporter::kMaxPathBytes) {
        TESS_LOG(Core::LogLevel::Warning, kProcessExporterSource, "") << "unusable export path: " << enginePath.substr(0, 256);
        return std::string();
    }
    return disk;
}

// An empty string brings back the default lookup. A running encoder is not affected; the next
// Begin uses the new program.
void VideoProcessExporter::SetEncoderProgram(const std::string& program)
{
    std::lock_guard<std::mutex> guard(EncoderProgramLock());
    EncoderProgram() = program;
}

std::string VideoProcessExporter::GetEncoderProgram()
{
    {
        std::lock_guard<std::mutex> guard(EncoderProgramLock());
        // Returns a copy made under the lock. The inner scope ends before the file system is
        // asked, so the lock is not held during that call.
        if (!EncoderProgram().empty()) return EncoderProgram();
    }
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return "tessarine-encoder";
    // The default encoder lies beside the running program: "/opt/app/player" gives
    // "/opt/app/tessarine-encoder". When the link cannot be read, the bare name is used instead.
    return (self.parent_path() / "tessarine-encoder").string();
}

// The name is shared by the block and the encoder, which gets it at its start. Counter 0 in
// process 4242 gives "OrvaneVideoProcess0_4242".
VideoProcessExporter::VideoProcessExporter(int32_t type)
    : m_type(type)
{
    // The process id keeps two players exporting at once apart.
    m_name = "OrvaneVideoProcess" + std::to_string(g_exporterCounter.fetch_add(1)) + "_" +
             std::to_string(int64_t(getpid()));
}

VideoProcessExporter::~VideoProcessExporter()
{
    // Whatever End left behind: the block and its signals are removed by the
    // writer, an encoder still running is ended by the process record.
    m_writer.Close();
    if (!m_encoder.HasEnded()) m_encoder.WaitForExit(0);
}

// Both limits are read when a wait begins, so a change also counts for an export already under
// way.
void VideoProcessExporter::SetWaitLimits(uint32_t consumedMs, uint32_t exitMs)
{
    m_consumedTimeoutMs = consumedMs;
    m_exitTimeoutMs = exitMs;
}

bool VideoProcessExporter::Begin(const std::string& path, Core::BaseRenderReadbackHandler* handler, uint32_t width,
                                 uint32_t height, double frameRate, bool alpha, uint32_t codec, uint32_t quality,
                                 uint32_t reserved)
{
    TESS_GUARD_FALSE(handler, Warning, kProcessExporterSource, "handler != 0", "no readback handler");
    TESS_GUARD_FALSE(!m_writer.IsOpen() && !m_encoder.IsRunning(), Warning, kProcessExporterSource, "", "export already begun");
    Plan plan;
    // Set before MakePlan, which may override it: the codec exporter turns it off for the capture.
    // The start record still carries the caller's alpha.
    m_alpha = alpha;
    if (!MakePlan(handler, path, width, height, codec, plan)) return false;
    if (plan.m_capture == Capture::None) {
        // The handler encodes by itself: nothing to hand over.
        m_plan = plan;
        return true;
    }
    // Block sizes are 32-bit, so the 64-bit size from the plan is checked before it is narrowed. A
    // 32768 x 32768 RGBA frame needs 2^32 bytes and is refused.
    TESS_GUARD_FALSE(width > 0 && height > 0 && plan.m_frameBytes + kExtraBlockBytes <= UINT32_MAX, Warning,
                     kProcessExporterSource, "", "frame size " << width << " x " << height << " cannot be exported");
    // Checked before the handler is configured, so a refused path leaves its staging textures as
    // they were.
    const std::string output = MakeEncoderOutputPath(path, plan.m_extension);
    if (output.empty()) return false;

    handler->Create(width, height, plan.m_readbackType);
    m_plan = plan;
    m_outputPath = output;
    m_width = width;
    m_height = height;
    m_reserved = reserved;
    m_frameCounter = 0;
    m_frameBytes = uint32_t(plan.m_frameBytes);
    m_audio.clear();

    // The block has to exist before the encoder starts, since the encoder is given only its name.
    // If the start fails, the block is closed again and Begin can be retried.
    if (!m_writer.Open(m_name, m_frameBytes + kExtraBlockBytes)) return false;
    // One wait in the writer lasts a slice only; WaitForEncoder repeats it up to the full limit.
    m_writer.SetConsumedTimeout(kWaitSliceMs);
    if (!m_encoder.Start(GetEncoderProgram(), m_name)) {
        m_writer.Close();
        return false;
    }
    return SendStartRecord(frameRate, alpha, codec, quality);
}

// Lays out the record as eight 32-bit fields in bytes 0 to 31, the frame rate as a double in bytes
// 32 to 39 and the path from byte 40, with zeros in the rest. Type 5 sends zero for codec and
// quality. As the first record in the block it needs no wait before it.
bool VideoProcessExporter::SendStartRecord(double frameRate, bool alpha, uint32_t codec, uint32_t quality)
{
    uint8_t record[TessarineVideo::VideoStreamWriter::kStartRecordSize] = {};
    const uint32_t fields[8] = {TessarineVideo::VideoStreamWriter::kStartMagic,
                                m_width,
                                m_height,
                                uint32_t(m_type),
                                m_type == 5 ? 0 : codec,
                                m_type == 5 ? 0 : quality,
                                alpha ? 1u : 0u,
                                m_reserved};
    std::memcpy(record, fields, sizeof(fields));
    std::memcpy(record + 32, &frameRate, sizeof(frameRate));
    std::memcpy(record + 40, m_outputPath.data(), m_outputPath.size());
    return m_writer.WriteRaw(record, sizeof(record));
}

// Waits until the encoder has consumed the last record, has ended, or the limit is over. With a
// limit of 1000 ms that is about 20 slices of 50 ms, so a dead encoder is noticed within about one
// slice. Consumption is tested first, so an encoder that took the record and then ended still
// counts as success.
bool VideoProcessExporter::WaitForEncoder()
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_consumedTimeoutMs);
    for (;;) {
        if (m_writer.WaitConsumed()) return true;
        if (m_encoder.HasEnded()) {
            TESS_LOG(Core::LogLevel::Warning, kProcessExporterSource, "") << "the encoder has ended (exit code "
                                                          << m_encoder.GetExitCode() << ")";
            return false;
        }
        if (std::chrono::steady_clock::now() >= until) {
            TESS_LOG(Core::LogLevel::Warning, kProcessExporterSource, "") << "the encoder did not answer within "
                                                          << m_consumedTimeoutMs << " ms";
            return false;
        }
    }
}

// Takes the oldest capture from the handler and passes it to the encoder together with the audio
// gathered so far. Without `wait`, false may simply mean that no capture is ready yet; m_failed
// tells a lost encoder apart from that.
bool VideoProcessExporter::WriteFrame(Core::BaseRenderReadbackHandler* handler, bool wait)
{
    if (!handler || !m_writer.IsOpen()) return false;
    const uint8_t* data = nullptr;
    uint32_t bytes = 0;
    switch (m_plan.m_read) {
    case Read::RgbaSwapped:
    case Read::Rgba:
        if (!handler->WriteFrame(wait, m_plan.m_read == Read::RgbaSwapped)) return false;
        data = handler->GetFrameData();
        // Cannot overflow: Begin has checked the same product in 64 bits.
        bytes = m_width * m_height * 4;
        break;
    case Read::Compressed:
        if (!handler->WriteCompressedFrame(wait)) return false;
        data = handler->GetCompressedData();
        bytes = m_frameBytes;
        break;
    case Read::Stream:
        // Packets vary in size, so the handler reports the size of this one in `bytes`.
        if (!handler->ReadCompressedFrame(bytes, wait)) return false;
        data = handler->GetCompressedData();
        break;
    }
    if (!data) return false;
    // A packet larger than the frame room of the block is no frame of ours.
    TESS_GUARD_FALSE(bytes <= m_frameBytes, Warning, kProcessExporterSource, "", "frame of " << bytes << " bytes refused");

    // Tested after the read, so captures keep leaving the handler even when nothing can be sent.
    // m_failed comes first in the condition, so a lost encoder costs one full wait and not one per
    // frame. The frame number still moves on.
    if (m_failed || !WaitForEncoder()) {
        ++m_frameCounter;
        m_failed = true;
        return false;
    }
    // The size is in bytes: 1600 samples make 6400.
    const uint32_t audioBytes = uint32_t(m_audio.size() * sizeof(int32_t));
    const bool sent = m_writer.WriteFrame(data, m_audio.data(), bytes, audioBytes, m_frameCounter);
    ++m_frameCounter;
    // Cleared whether or not the write worked, so these samples are not sent again with a later
    // frame.
    m_audio.clear();
    return sent;
}

bool VideoProcessExporter::CaptureFrame(Core::BaseRenderReadbackHandler* handler, int32_t, bool)
{
    // Nothing is captured for an export that has not begun.
    if (!handler || !m_writer.IsOpen()) return false;
    bool captured = false;
    switch (m_plan.m_capture) {
    case Capture::None: return false;
    case Capture::Plain: captured = handler->CopyFrame(); break;
    case Capture::Compressed: captured = handler->CopyFrameToStaging(m_alpha); break;
    case Capture::Stream: captured = handler->CopyFrameToBuffers(); break;
    }
    // The result of the write is not passed on: without waiting, the first captures often have no
    // finished readback yet. The return value speaks of the capture alone.
    if (captured) WriteFrame(handler, m_plan.m_waitOnCapture);
    return captured;
}

// Samples gather here until the next frame takes them along. The answer is false in either case,
// so it does not tell whether samples were kept.
bool VideoProcessExporter::AddAudio(const int32_t* samples, uint32_t count)
{
    if (samples && count) m_audio.insert(m_audio.end(), samples, samples + count);
    return false;
}

void VideoProcessExporter::End(Core::BaseRenderReadbackHandler* handler)
{
    // Makes End harmless when called twice, and for a plan in which the handler encodes by itself,
    // as neither block nor encoder is in use then.
    if (!m_writer.IsOpen() && !m_encoder.IsRunning()) return;
    if (!m_failed) {
        // The captures still in flight (at most four), then the end record.
        for (int i = 0; i < 10; ++i) WriteFrame(handler, true);
    }
    if (!m_failed) {
        // The last frame may still be in the block, and the end record would overwrite it without
        // this wait.
        if (WaitForEncoder())
            m_writer.WriteFrame(nullptr, nullptr, 0, 0, TessarineVideo::VideoStreamWriter::kEndIndex);
        else
            m_failed = true;
    }
    // The end record must be consumed too before the block is closed, or the encoder might never
    // see it.
    if (!m_failed && !WaitForEncoder()) m_failed = true;
    // Closed before waiting for the exit. After a failure the encoder gets 50 x 20 = 1000 ms to
    // end, otherwise the exit limit.
    m_writer.Close();
    // An encoder that stopped answering gets no grace beyond a moment.
    if (!m_encoder.HasEnded()) m_encoder.WaitForExit(m_failed ? kWaitSliceMs * 20 : m_exitTimeoutMs);
    // An encoder that could not write the output says so by its exit code.
    if (m_encoder.GetExitCode() != 0)
        TESS_LOG(Core::LogLevel::Warning, kProcessExporterSource, "") << "the encoder ended with code " << m_encoder.GetExitCode()
                                                      << "; " << m_outputPath << " may be missing or incomplete";
}

// Looks the codec up in a table and derives from its row how frames are captured, how they are
// read back and how much room one needs in the block. An unknown codec is refused with a list of
// the valid numbers.
bool CustomQuicktimeVideoProcessExporter::MakePlan(Core::BaseRenderReadbackHandler* handler, const std::string& path,
                                                   uint32_t width, uint32_t height, uint32_t codec, Plan& plan)
{
    struct CodecRow {
        uint32_t m_codec;
        int32_t m_mode;
        uint32_t m_readbackType;
        uint32_t m_blockBytes; // 0: width x height x 4 (x 8 for the stream codecs)
        Capture m_capture;
    };
    // The first character goes into the highest byte, so "h264" is 0x68323634, or 1748121140 as
    // the decimal number of the setting. The array of five makes the compiler refuse codes that
    // are not four characters long, which is why "png " keeps its space.
    constexpr auto fourCC = [](const char (&text)[5]) {
        return uint32_t(uint8_t(text[0])) << 24 | uint32_t(uint8_t(text[1])) << 16 |
               uint32_t(uint8_t(text[2])) << 8 | uint32_t(uint8_t(text[3]));
    };
    static const CodecRow kCodecs[] = {
        {fourCC("dxdi"), 0, 1, 8, Capture::Compressed},  {fourCC("hap1"), 1, 1, 8, Capture::Compressed},
        {fourCC("hapa"), 2, 2, 16, Capture::Compressed}, {fourCC("hapq"), 3, 3, 16, Capture::Compressed},
        {fourCC("h264"), 4, 0, 0, Capture::None},        {fourCC("anim"), 5, 4, 0, Capture::Stream},
        {fourCC("uvan"), 5, 4, 0, Capture::Stream},      {fourCC("jpeg"), 6, 0, 0, Capture::Plain},
        {fourCC("png "), 7, 0, 0, Capture::Plain},       {fourCC("qdc4"), 8, 5, 8, Capture::Compressed},
    };
    const CodecRow* row = nullptr;
    for (const CodecRow& candidate : kCodecs)
        if (candidate.m_codec == codec) row = &candidate;
    if (!row) {
        // Say which setting to choose: "Codec" holds the four-character code
        // as a decimal number, which no author can guess.
        std::string choices;
        for (const CodecRow& candidate : kCodecs) {
            const uint32_t c = candidate.m_codec;
            // Takes the code apart in the same order, highest byte first, to show it as text
            // beside its number.
            const char text[5] = {char(c >> 24), char(c >> 16), char(c >> 8), char(c), 0};
            choices += (choices.empty() ? "" : ", ") + std::to_string(c) + " ('" + text + "')";
        }
        TESS_LOG(Core::LogLevel::Warning, kProcessExporterSource, "")
                << "Quicktime GPU Exporter: invalid codec. \"Codec\" is " << codec << (codec ? "" : " (none chosen)")
                << ": set it to one of " << choices
                << ", or choose another \"Export Type\" (3 writes an image frame sequence without a codec)";
        return false;
    }
    m_mode = row->m_mode;
    if (row->m_capture == Capture::None) {
        // H.264 is left to the handler's own encoder.
        plan.m_capture = Capture::None;
        TESS_GUARD_FALSE(handler->ReservedSave(path.c_str(), width, height), Warning, kProcessExporterSource, "",
                         "the render device has no H.264 encoder of its own");
        return true;
    }
    plan.m_readbackType = row->m_readbackType;
    plan.m_capture = row->m_capture;
    plan.m_extension = ".mov";
    if (row->m_capture == Capture::Stream) {
        // An upper bound, not the real size: 1920 x 1080 reserves 16588800 bytes, and WriteFrame
        // refuses a packet that is larger.
        plan.m_frameBytes = uint64_t(width) * height * 8;
        plan.m_read = Read::Stream;
    } else if (row->m_blockBytes) {
        // An exact size: 1920 x 1080 has 129600 blocks, which makes 1036800 bytes at 8 per block
        // and 2073600 at 16.
        plan.m_frameBytes = Blocks(width, height) * row->m_blockBytes;
        plan.m_read = Read::Compressed;
    } else {
        plan.m_frameBytes = uint64_t(width) * height * 4;
        plan.m_read = Read::Rgba;
    }
    // Makes CaptureFrame ask for compression without alpha, whatever Begin was given.
    m_alpha = false;
    return true;
}

// Kinds 1, 2 and 4 read without waiting, the image sequence waits for the
// GPU, DXV reads BC1 blocks compressed with the alpha flag of Begin.
#define TESS_PLAIN_PLAN(Name, Extension, ReadbackType, WaitOnCapture)                                                 \
    bool Name::MakePlan(Core::BaseRenderReadbackHandler*, const std::string&, uint32_t width, uint32_t height,       \
                        uint32_t, Plan& plan)                                                                        \
    {                                                                                                                \
        plan.m_readbackType = ReadbackType;                                                                          \
        plan.m_frameBytes = uint64_t(width) * height * 4;                                                            \
        plan.m_waitOnCapture = WaitOnCapture;                                                                        \
        plan.m_extension = Extension;                                                                                \
        return true;                                                                                                 \
    }
// Capture and read modes stay at the defaults of Plan. The image sequence passes a null extension,
// so the output keeps the extension of the chosen path, while the other kinds replace it.
TESS_PLAIN_PLAN(QuicktimeVideoProcessExporter, ".mov", 0, false)
TESS_PLAIN_PLAN(AviVideoProcessExporter, ".avi", 0, false)
TESS_PLAIN_PLAN(ImageSeqVideoProcessExporter, nullptr, 0, true)
TESS_PLAIN_PLAN(GifVideoProcessExporter, ".gif", 1, false)
#undef TESS_PLAIN_PLAN

bool DXVVideoProcessExporter::MakePlan(Core::BaseRenderReadbackHandler*, const std::string&, uint32_t width,
                                       uint32_t height, uint32_t, Plan& plan)
{
    plan.m_readbackType = 1;
    // Eight bytes for each 4 x 4 block, so a frame takes an eighth of its RGBA size when both
    // sides are multiples of four.
    plan.m_frameBytes = Blocks(width, height) * 8;
    plan.m_capture = Capture::Compressed;
    plan.m_read = Read::Compressed;
    plan.m_extension = ".dxv";
    return true;
}

// The caller owns the new exporter and must expect null for a number outside 0 to 5.
VideoProcessExporter* CreateVideoProcessExporter(int32_t type)
{
    switch (type) {
    case 0: return new CustomQuicktimeVideoProcessExporter();
    case 1: return new QuicktimeVideoProcessExporter();
    case 2: return new AviVideoProcessExporter();
    case 3: return new ImageSeqVideoProcessExporter();
    case 4: return new GifVideoProcessExporter();
    case 5: return new DXVVideoProcessExporter();
    default: return nullptr;
    }
}

} // namespace Tessarine::FXBase
