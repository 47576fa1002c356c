/*
 * Opens a video or image-sequence resource by its extension and serves its frames to playback,
 * drawing and conversion. Load first drops what an earlier load left, then sets up a reader, a
 * prefetcher working on a reader, or both; m_active borrows the reader that also plays by itself
 * and stays null when only the container and its prefetcher are in use. Playback and drawing
 * prefer the prefetcher and fall back to m_active. The conversions bypass the prefetcher and pull
 * pixels on the CPU from the QuickTime, AVI or image-sequence reader, bringing them to one RGBA
 * layout before encoding.
 */
#include "fwdfx/video/VideoResource.h"

#include "core/renderer/Video.h"
#include "core/system/FileStream.h"
#include "core/system/LogMessage.h"
#include "core/system/StringUtils.h"
#include "core/math/Colour.h"
#include "core/math/Vector2.h"
#include "d3d11/DrawTexturedQuad.h"
#include "core/system/Ref.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/Texture.h"
#include "fwd/postfx/QDTCompressionPostProcess.h"
#include "fwd/render/RenderContext.h"
#include "fwd/familybase/VisionProcessingUtils.h"
#include "fwdfx/resources/ResourceReference.h"
#include "fxbase/application/Document.h"
#include "fxbase/application/FileDialog.h"
#include "fxbase/application/Node.h"
#include "fxbase/application/ResourceHelpers.h"
#include "platform/gpu/image/ImageCodecs.h"
#include "d3d11/StructuredBuffer.h"
#include "video/MovFile.h"
#include "video/QDVFileWriter.h"
#include "video/d3d11/AviVfw.h"
#include "video/d3d11/DXVFile.h"
#include "video/d3d11/ImageSequence.h"
#include "video/d3d11/QDV16File.h"
#include "video/d3d11/Quicktime.h"
#include "video/d3d11/VideoStreamPrefetcher.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace Tessarine::FwdFX {

const char* const VideoResource::kTypeId = "B74168AF-AF38-4280-A424-AED06B84F300";
const char* const VideoResource::kVideoLoaderClassId = "5C8AF616-ED13-4b88-A967-91ED9186E18F";

namespace {

const char* const kVideoResourceSource = "FwdFX\\VideoResource";
namespace Gpu = Platform::Gpu;

// Codecs of a QuickTime container that the prefetcher decodes.
bool IsGpuCodec(const std::string& lowerCodec)
{
    // The match is exact and the list is lower case, so the caller has to lower the name first, as
    // LoadContainer does.
    static const char* const kCodecs[] = {"dxdi", "hap1", "hap", "hapq", "hap alpha", "hapy", "hapm", "hap5", "qdc4"};
    for (const char* codec : kCodecs)
        if (lowerCodec == codec) return true;
    return false;
}

// Expects the extension in lower case and with its dot, which is the form Load prepares.
bool IsImageExtension(const std::string& lower)
{
    return lower == ".png" || lower == ".jpg" || lower == ".tga" || lower == ".tif" || lower == ".dds" ||
           lower == ".hdr" || lower == ".bmp" || lower == ".exr";
}

bool OpensOnDisk(const std::string& path)
{
    Core::FileStream file;
    return file.OpenDirect(path, true, false);
}

// The image file kind a conversion writes for the target's extension.
bool EncodeByExtension(const std::string& path, const Gpu::Image& image, std::vector<uint8_t>& file)
{
    const std::string extension = Core::ToLower(Core::GetExtension(path));
    if (extension == ".tga" || extension == ".tif") return Gpu::EncodeTiff(image, file);
    if (extension == ".jpg") return Gpu::EncodeJpeg(image, file);
    if (extension == ".png") return Gpu::EncodePng(image, file);
    if (extension == ".bmp") return Gpu::EncodeBmp(image, file);
    return Gpu::EncodeDds(image, file);
}

// Takes the path as the document knows it and lets MakeExportPath turn it into the one written; a
// refused path writes nothing.
bool WriteImageFile(const std::string& documentPath, const Gpu::Image& image)
{
    std::string path;
    if (!MakeExportPath(documentPath, path, "video conversion")) return false;
    std::vector<uint8_t> bytes;
    Core::FileStream file;
    // The order of these tests matters: the picture is encoded in memory before the file is
    // created, so an encoder failure leaves a file already at that path untouched. A short write
    // counts as a failure too.
    if (!EncodeByExtension(path, image, bytes) || !file.Create(path, true, false) ||
        file.Write(bytes.data(), bytes.size()) != bytes.size()) {
        TESS_LOG(Core::LogLevel::Warning, kVideoResourceSource, "") << "unable to write " << path;
        return false;
    }
    return true;
}

// One frame as red, green, blue, alpha rows, top row first.
bool FramePixels(D3D11::Quicktime* quicktime, D3D11::AviVfw* avi, D3D11::ImageSequence* sequence, int32_t frame,
                 uint32_t width, uint32_t height, std::vector<uint8_t>& rgba)
{
    // Callers hand in the same buffer for each frame, so after the first one this normally
    // allocates nothing. On a false return its content is not a usable picture.
    rgba.resize(size_t(width) * height * 4);
    const size_t rowBytes = size_t(width) * 4;
    if (quicktime) {
        // The reader is moved to the frame before its pixels are asked for. The frame number alone
        // selects the picture; 25 and 0.04 are a matching playback rate and time step, as 1 / 25 =
        // 0.04.
        if (!quicktime->SetFrame(float(frame), 25.0f, 0.04f, false)) return false;
        const uint8_t* argb = quicktime->GetFramePixels(frame);
        if (!argb) return false;
        for (size_t i = 0; i < rgba.size(); i += 4) {
            // The source bytes run alpha, red, green, blue, so the pixel 255, 10, 20, 30 becomes
            // 10, 20, 30, 255.
            rgba[i] = argb[i + 1];
            rgba[i + 1] = argb[i + 2];
            rgba[i + 2] = argb[i + 3];
            rgba[i + 3] = argb[i];
        }
        return true;
    }
    if (avi) {
        // Blue, green, red, alpha rows, the bottom one first.
        const uint8_t* bgra = avi->GetFramePixels(frame);
        if (!bgra) return false;
        for (uint32_t y = 0; y < height; ++y) {
            // Turns the picture upright: with a height of 4, target row 0 reads source row 3 and
            // target row 3 reads source row 0. Source rows are taken as tightly packed, four bytes
            // a pixel.
            const uint8_t* source = bgra + size_t(height - 1 - y) * rowBytes;
            uint8_t* target = rgba.data() + size_t(y) * rowBytes;
            for (size_t x = 0; x < rowBytes; x += 4) {
                target[x] = source[x + 2];
                target[x + 1] = source[x + 1];
                target[x + 2] = source[x];
                target[x + 3] = source[x + 3];
            }
        }
        return true;
    }
    if (!sequence) return false;
    const uint32_t format = sequence->GetFormat();
    const bool bgr = format == Gpu::FORMAT_B8G8R8A8_UNORM || format == Gpu::FORMAT_B8G8R8A8_UNORM_SRGB;
    const bool rgb = format == Gpu::FORMAT_R8G8B8A8_UNORM || format == Gpu::FORMAT_R8G8B8A8_UNORM_SRGB;
    // Just the 8-bit four-channel formats can be brought to RGBA by a copy and a swap. Anything
    // else, such as a float or block-compressed format, is refused here, before a frame is
    // decoded.
    if (!bgr && !rgb) {
        TESS_LOG(Core::LogLevel::Warning, kVideoResourceSource, "") << "frames of format " << format << " cannot be converted";
        return false;
    }
    const uint8_t* pixels = sequence->GetFiles().DecodeFramePixels(frame);
    if (!pixels) return false;
    // Copies width * height * 4 bytes, so the size passed in must be the sequence's own; the
    // callers take it from the same video object.
    std::memcpy(rgba.data(), pixels, rgba.size());
    if (bgr)
        for (size_t i = 0; i < rgba.size(); i += 4) std::swap(rgba[i], rgba[i + 2]);
    return true;
}

// The prefetcher's frames as a video: each frame asked for is requested
// with the one after it and taken once decoded. Frames in scaled YCoCg
// (HAP Q) are converted into a picture of the video's size, so that whoever
// shows the texture sees RGB.
class PrefetchedVideo : public Core::Video {
public:
    // Borrows the prefetcher, which has to outlive this object; ReleaseVideos therefore destroys
    // this object first. Size and rate are copied once, so a new load needs a new PrefetchedVideo.
    PrefetchedVideo(D3D11::VideoStreamPrefetcher* prefetcher, const VideoInfo& info) : m_prefetcher(prefetcher)
    {
        m_frameCount = prefetcher->GetFrameCount();
        m_width = info.m_width;
        m_height = info.m_height;
        m_frameRate = float(info.m_frameRate);
    }

    bool SetFrame(float frame, float /*playbackRate*/, float /*timeStep*/, bool loop) override
    {
        // Refuses an empty video, which would otherwise divide by zero in the modulo below, and a
        // NaN or infinite frame, which has no integer value.
        if (m_frameCount <= 0 || !std::isfinite(frame)) return false;
        // The clamp keeps the value in a range that converts exactly to an integer type. With 10
        // frames and looping, frame -1 gives (-1 % 10 + 10) % 10 = 9; without looping, 12.7 is
        // floored to 12 and then held at 9.
        int64_t index = int64_t(std::floor(std::clamp(frame, -1e9f, 1e9f)));
        index = loop ? ((index % m_frameCount) + m_frameCount) % m_frameCount
                     : std::clamp<int64_t>(index, 0, m_frameCount - 1);
        m_prefetcher->RequestFrames(uint32_t(index), 2);
        const int32_t slot = m_prefetcher->FetchFrame(uint32_t(index), true);
        if (slot < 0) return false; // the frame shown before stays
        D3D11::Texture* texture = m_prefetcher->GetTexture(slot);
        // A picture is converted once per frame number: asking again for the frame shown reuses
        // m_converted through the branch below. A failed conversion sets m_convertedFrame to -1,
        // which no index equals, so the next request tries again.
        if (texture && m_prefetcher->IsYCoCg() && int32_t(index) != m_convertedFrame) {
            texture = Convert(texture) ? m_converted->GetTexture() : nullptr;
            m_convertedFrame = texture ? int32_t(index) : -1;
        } else if (texture && m_prefetcher->IsYCoCg()) {
            texture = m_converted->GetTexture();
        }
        m_texture = texture;
        m_currentFrame = int32_t(index);
        return true;
    }
    uint8_t* GetFramePixels(int32_t /*frame*/) override { return nullptr; }
    Core::BaseTexture* GetTexture() override { return m_texture; }
    Core::BaseTexture* GetBackTexture() override { return m_texture; }

private:
    bool Convert(D3D11::Texture* texture)
    {
        if (m_width <= 0 || m_height <= 0) return false;
        // The target is made on first use and kept for later frames. When its creation fails the
        // reference is reset, so that the next call tries again rather than drawing into a
        // half-made target.
        if (!m_converted) {
            m_converted = Core::Ref<D3D11::RenderTarget>(new D3D11::RenderTarget());
            if (!m_converted->Create(uint32_t(m_width), uint32_t(m_height), Gpu::FORMAT_R8G8B8A8_UNORM, 1)) {
                m_converted.Reset();
                return false;
            }
        }
        if (!m_vision) m_vision = std::make_unique<Fwd::VisionProcessingUtils>();
        Fwd::RenderContext context;
        return m_vision->CopyFromHAPQ(m_converted, texture, &context, false, false);
    }

    D3D11::VideoStreamPrefetcher* m_prefetcher;
    Core::BaseTexture* m_texture = nullptr;
    Core::Ref<D3D11::RenderTarget> m_converted;
    std::unique_ptr<Fwd::VisionProcessingUtils> m_vision;
    int32_t m_convertedFrame = -1;
};

} // namespace

VideoResource::VideoResource(FXBase::ResourceImporter* importer)
    : Resource(importer)
{
}

VideoResource::~VideoResource()
{
    ReleaseVideos();
}

void VideoResource::ReleaseVideos()
{
    // The prefetcher's worker reads one of the readers: it goes first.
    m_prefetchedVideo.reset();
    m_prefetcher.reset();
    // Points into one of the readers released below and owns nothing, so it is cleared before they
    // go.
    m_active = nullptr;
    m_quicktime.reset();
    m_container.reset();
    m_dxv.reset();
    m_avi.reset();
    m_sequence.reset();
    m_qdv.reset();
}

// Looks for a moved offline file near the current document. For D:\media\clip.mov and a document
// in E:\show, it tries E:\show\clip.mov, then E:\media\clip.mov: both on the document's drive, the
// document's folder first. Without a document name or a hit the path comes back unchanged, and the
// open that follows reports the failure.
std::string VideoResource::FindFile(const std::string& path, bool offline) const
{
    if (!offline || OpensOnDisk(path)) return path;
    const FXBase::Document* document = FXBase::Document::GetCurrentDocument();
    if (!document || document->GetFileName().empty()) return path;
    std::string drive, directory, name, extension;
    Core::SplitPath(path, drive, directory, name, extension);
    std::string documentDrive, documentDirectory, documentName, documentExtension;
    Core::SplitPath(document->GetFileName(), documentDrive, documentDirectory, documentName, documentExtension);
    for (const std::string& folder : {documentDirectory, directory}) {
        std::string candidate;
        Core::MakePath(candidate, documentDrive, folder, name, extension);
        if (OpensOnDisk(candidate)) return candidate;
    }
    return path;
}

// The old video is released before anything is checked, so even an unsupported extension leaves
// the resource empty. The path is remembered on failure as well, since GetName shows it; after an
// offline search it is the path found, not the one requested.
bool VideoResource::Load(const std::string& requested, bool offline, bool alpha, const float* frameRate)
{
    ReleaseVideos();
    const std::string extension = Core::ToLower(Core::GetExtension(requested));
    const bool known = extension == ".avi" || extension == ".dxv" || extension == ".mov" || extension == ".mp4" ||
                       extension == ".qdv" || IsImageExtension(extension);
    if (!known) {
        m_path = requested;
        return false;
    }
    // An offline file is read from the disk by every open of this load:
    // each reader is told so, no process-wide switch changes.
    const std::string path = FindFile(requested, offline);
    bool loaded = false;
    if (extension == ".avi") {
        m_avi = std::make_unique<D3D11::AviVfw>();
        loaded = m_avi->OpenFile(path, alpha, !offline, offline);
        if (loaded) m_active = m_avi.get();
        else m_avi.reset();
    } else if (extension == ".dxv") {
        m_dxv = std::make_unique<D3D11::DXVFile>();
        loaded = m_dxv->Open(path.c_str(), 0, offline);
        if (loaded) {
            m_prefetcher = std::make_unique<D3D11::VideoStreamPrefetcher>();
            // A prefetcher that cannot start is dropped but the load still succeeds: playback then
            // goes through m_active, the reader itself.
            if (!m_prefetcher->InitFromDXVFile(&m_dxv->GetReader())) m_prefetcher.reset();
            m_active = m_dxv.get();
        } else {
            m_dxv.reset();
        }
    } else if (extension == ".qdv") {
        m_qdv = std::make_unique<D3D11::QDV16File>();
        loaded = m_qdv->Open(path.c_str(), 0, offline);
        if (loaded) {
            m_prefetcher = std::make_unique<D3D11::VideoStreamPrefetcher>();
            if (!m_prefetcher->InitFromQDVFile(&m_qdv->GetReader())) m_prefetcher.reset();
            m_active = m_qdv.get();
        } else {
            m_qdv.reset();
        }
    } else if (extension == ".mov" || extension == ".mp4") {
        loaded = LoadContainer(path, offline);
    } else {
        loaded = LoadImageSequence(path, offline, frameRate);
    }
    m_path = path;
    return loaded;
}

bool VideoResource::LoadContainer(const std::string& path, bool offline)
{
    auto container = std::make_unique<TessarineVideo::MovFile>();
    if (container->Open(path, offline) && IsGpuCodec(Core::ToLower(container->GetCodecName()))) {
        // Declared inside the block so that, when InitFromMovFile fails, the prefetcher is
        // destroyed before the container it was given.
        auto prefetcher = std::make_unique<D3D11::VideoStreamPrefetcher>();
        if (prefetcher->InitFromMovFile(container.get())) {
            // Moving the unique_ptr leaves the MovFile at the same address, so the pointer the
            // prefetcher received stays valid. m_active remains null on this path, which is why
            // GetVideoInfo has a branch for the container.
            m_container = std::move(container);
            m_prefetcher = std::move(prefetcher);
            return true;
        }
    }
    // Reached when the file did not open, has another codec or could not be prefetched. The
    // container lets go of the file before the QuickTime reader opens the same path.
    container.reset();
    m_quicktime = std::make_unique<D3D11::Quicktime>();
    if (!m_quicktime->Open(path.c_str(), 0, offline)) {
        m_quicktime.reset();
        return false;
    }
    m_active = m_quicktime.get();
    return true;
}

bool VideoResource::LoadImageSequence(const std::string& path, bool offline, const float* frameRate)
{
    m_sequence = std::make_unique<D3D11::ImageSequence>();
    const bool opened = m_sequence->Open(path.c_str(), 0, offline);
    if (!opened) {
        m_sequence.reset();
        return false;
    }
    // A null pointer keeps the rate the sequence has after opening. The override is applied before
    // the prefetcher is set up from the sequence.
    if (frameRate) m_sequence->SetFrameRate(*frameRate);
    if (m_sequence->m_width != 0) {
        m_prefetcher = std::make_unique<D3D11::VideoStreamPrefetcher>();
        if (!m_prefetcher->InitFromImageSequence(m_sequence.get())) m_prefetcher.reset();
    }
    m_active = m_sequence.get();
    return true;
}

bool VideoResource::IsLoaded() const
{
    return m_quicktime || m_prefetcher || m_container || m_dxv || m_avi;
}

std::string VideoResource::GetName() const
{
    std::string name = Core::GetPathWithoutDrive(m_path);
    if (!IsLoaded()) name += " <Failed to load>";
    return name;
}

// Prefers the active reader and falls back to the container. With neither it returns false and
// leaves info as the caller passed it.
bool VideoResource::GetVideoInfo(VideoInfo& info) const
{
    double rate = 0.0;
    int32_t frames = 0;
    if (m_active) {
        info.m_width = m_active->m_width;
        info.m_height = m_active->m_height;
        rate = m_active->m_frameRate;
        frames = m_active->m_frameCount;
    } else if (m_container) {
        info.m_width = int32_t(m_container->GetWidth());
        info.m_height = int32_t(m_container->GetHeight());
        rate = m_container->GetFrameRate();
        frames = int32_t(std::min<uint64_t>(m_container->GetFrameCount(), INT32_MAX));
    } else {
        return false;
    }
    info.m_frameRate = rate;
    info.m_reserved = 0;
    // The length is in hundredths of a second, rounded up: 100 frames at 30 per second give
    // 333.33, stored as 334. Taking off 1e-9 keeps rounding noise just above a whole number from
    // adding one. A rate of zero or less gives length 0 instead of a division by zero.
    const double length = rate > 0.0 ? std::ceil(double(frames) / rate * 100.0 - 1e-9) : 0.0;
    info.m_length = int32_t(std::clamp(length, 0.0, 2147483647.0));
    info.m_frameCount = frames;
    return true;
}

// Without a prefetcher this is the reader itself, or null when nothing is loaded. Otherwise one
// wrapper is made on the first call and reused; the resource keeps ownership, and the pointer is
// good until the next load or the destructor.
Core::Video* VideoResource::GetPlayableVideo()
{
    if (!m_prefetcher) return m_active;
    if (!m_prefetchedVideo) {
        VideoInfo info;
        GetVideoInfo(info);
        m_prefetchedVideo = std::make_unique<PrefetchedVideo>(m_prefetcher.get(), info);
    }
    return m_prefetchedVideo.get();
}

// Falls back to 30 when there is no video to ask; a loaded video's rate is passed on as it is,
// even when it is 0.
double VideoResource::GetFrameRate() const
{
    VideoInfo info;
    return GetVideoInfo(info) ? info.m_frameRate : 30.0;
}

std::string VideoResource::GetInfo() const
{
    VideoInfo info;
    if (!GetVideoInfo(info)) return std::string();
    char text[128];
    std::snprintf(text, sizeof(text), "%d x %d @ %.2f, %d Frames", info.m_width, info.m_height, info.m_frameRate,
                  info.m_frameCount);
    return text;
}

// Fills in a video loader node and ignores null, instances and other classes. The node stores the
// resource's reference number rather than its path.
void VideoResource::ConfigureNode(FXBase::Node* node)
{
    if (!node || node->IsInstance() || node->GetClassId() != kVideoLoaderClassId) return;
    char rate[64];
    std::snprintf(rate, sizeof(rate), "%f", GetFrameRate());
    FXBase::SetNodePropertyText(node, "Attributes", "Video", std::to_string(GetReferenceNumber(this)));
    FXBase::SetNodePropertyText(node, "Attributes", "Frame Rate", rate);
}

void VideoResource::ListActions(std::vector<FXBase::ResourceAction>& actions)
{
    // These texts are also the keys RunAction compares with, so a renamed action must change in
    // both places.
    for (const char* name : {"Generate Image Strip", "Convert to Image Sequence", "Convert to 2 Channel .QDV"})
        actions.push_back({name, 1});
}

void VideoResource::RunAction(const std::string& name, void* ownerWindow)
{
    static const char kImageFilter[] = "Image Files (*.png,*.dds)\0*.png;*.dds\0All Files (*.*)\0*.*\0";
    static const char kQdvFilter[] = "QDV Files (*.qdv)\0*.qdv\0All Files (*.*)\0*.*\0";
    // The filter contains null characters between its parts. Building the string from an explicit
    // size keeps them, where a plain conversion would stop at the first; minus one drops just the
    // terminator the language adds to the literal.
    const std::string imageFilter(kImageFilter, sizeof(kImageFilter) - 1);
    std::string path;
    FXBase::FileDialog& dialog = FXBase::FileDialog::Get();
    if (name == "Generate Image Strip") {
        if (dialog.ShowSave(ownerWindow, imageFilter, "Generate Image Strip", ".png", path)) GenerateImageStrip(path);
    } else if (name == "Convert to Image Sequence") {
        if (!dialog.ShowSave(ownerWindow, imageFilter, "Convert to Image Sequence", ".png", path)) return;
        D3D11::Quicktime* quicktime = m_quicktime.get();
        D3D11::AviVfw* avi = quicktime ? nullptr : m_avi.get();
        Core::Video* video = quicktime ? static_cast<Core::Video*>(quicktime) : avi;
        if (!video || video->m_frameCount <= 0) return;
        std::string drive, directory, fileName, extension;
        Core::SplitPath(path, drive, directory, fileName, extension);
        Gpu::Image image;
        if (!image.Allocate2D("Convert to Image Sequence", Gpu::FORMAT_R8G8B8A8_UNORM, uint32_t(video->m_width),
                              uint32_t(video->m_height)))
            return;
        std::vector<uint8_t> rgba;
        // A frame that cannot be decoded is skipped and leaves a gap in the numbering, while a
        // failed write ends the whole conversion. Frame 7 saved as clip.png becomes clip0007.png.
        for (int32_t frame = 0; frame < video->m_frameCount; ++frame) {
            if (!FramePixels(quicktime, avi, nullptr, frame, image.width, image.height, rgba)) continue;
            for (uint32_t y = 0; y < image.height; ++y)
                std::memcpy(image.Row(y), rgba.data() + size_t(y) * image.width * 4, size_t(image.width) * 4);
            char number[16];
            std::snprintf(number, sizeof(number), "%04d", frame);
            std::string target;
            Core::MakePath(target, drive, directory, fileName + number, extension);
            if (!WriteImageFile(target, image)) return;
        }
    } else if (name == "Convert to 2 Channel .QDV") {
        if (!dialog.ShowSave(ownerWindow, std::string(kQdvFilter, sizeof(kQdvFilter) - 1), "Convert to .QDV", ".qdv",
                             path))
            return;
        ConvertToQDV(path);
    }
}

// Decodes each frame on the CPU, compresses it on the GPU, reads corners and blocks back and
// appends both to the file. A frame failing on the way is left out and the ones after it move up.
// False means no frame got through, the file could not be made or finishing it failed.
bool VideoResource::ConvertToQDV(const std::string& requested)
{
    D3D11::Quicktime* quicktime = m_quicktime.get();
    D3D11::AviVfw* avi = quicktime ? nullptr : m_avi.get();
    D3D11::ImageSequence* sequence = quicktime || avi ? nullptr : m_sequence.get();
    Core::Video* video = quicktime ? static_cast<Core::Video*>(quicktime)
                         : avi     ? static_cast<Core::Video*>(avi)
                                   : sequence;
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    if (!video || video->m_frameCount <= 0 || video->m_width <= 0 || video->m_height <= 0 || !device) return false;
    std::string path;
    if (!MakeExportPath(requested, path, "video conversion")) return false;
    const uint32_t width = uint32_t(video->m_width), height = uint32_t(video->m_height);
    // Each frame's pixels go through one texture to the compressor; the
    // read-back copies are kept for every frame.
    Core::Ref<D3D11::Texture> frame(new D3D11::Texture());
    if (!frame->Create(width, height, 1, Gpu::FORMAT_R8G8B8A8_UNORM, true, nullptr, 0, Gpu::Format(0), false,
                       Gpu::Format(0)))
        return false;
    Fwd::QDTCompressionPostProcess compressor;
    Fwd::RenderContext context;
    Core::Ref<D3D11::Texture> corners;
    Core::Ref<D3D11::StructuredBuffer> blocks;
    std::vector<uint8_t> rgba, cornerBytes, blockBytes;
    std::unique_ptr<TessarineVideo::QDVFileWriter> writer;
    for (int32_t i = 0; i < video->m_frameCount; ++i) {
        void* mapped = nullptr;
        uint32_t pitch = 0;
        // Pixels are decoded before the texture is locked, so a frame skipped for lack of pixels
        // leaves no lock behind.
        if (!FramePixels(quicktime, avi, sequence, i, width, height, rgba) || !frame->Lock(0, &mapped, &pitch))
            continue;
        // Rows are copied one at a time because the mapped pitch may exceed the packed row: a
        // width of 100 needs 400 bytes, but the driver may space rows further apart.
        for (uint32_t y = 0; y < height; ++y)
            std::memcpy(static_cast<uint8_t*>(mapped) + size_t(y) * pitch, rgba.data() + size_t(y) * width * 4,
                        size_t(width) * 4);
        frame->Unlock(0);
        if (!compressor.CompressToStaging(corners, blocks, frame, &context)) continue;
        const uint32_t across = corners->GetWidth(), down = corners->GetHeight();
        const size_t rowBytes = size_t(across) * 4;
        cornerBytes.resize(rowBytes * down);
        if (!corners->LockRead(0, &mapped, &pitch, true)) continue;
        for (uint32_t y = 0; y < down; ++y)
            std::memcpy(cornerBytes.data() + y * rowBytes, static_cast<const uint8_t*>(mapped) + size_t(y) * pitch,
                        rowBytes);
        corners->Unlock(0);
        const void* blockData = blocks->LockRead(true);
        if (!blockData) continue;
        blockBytes.assign(static_cast<const uint8_t*>(blockData),
                          static_cast<const uint8_t*>(blockData) +
                              size_t(blocks->GetElementCount()) * blocks->GetElementSize());
        blocks->Unlock();
        // The file is created with the first compressed frame, since the corner and block sizes it
        // needs are known only then. If no frame gets this far, no file is made.
        if (!writer) {
            writer = std::make_unique<TessarineVideo::QDVFileWriter>();
            // The rate is stored as a whole number. The small addition before truncation lets a
            // rate a hair below one, such as 29.9995, become 30 rather than 29.
            if (!writer->Create(path, width, height, across, down, blocks->GetElementCount(),
                                blocks->GetElementSize(), uint32_t(video->m_frameRate + 0.001f), 0)) {
                TESS_LOG(Core::LogLevel::Warning, kVideoResourceSource, "") << "unable to write " << path;
                return false;
            }
        }
        if (!writer->AddFrame(cornerBytes.data(), blockBytes.data())) break;
    }
    return writer && writer->Finish();
}

// Tiles are half the video's size, rounded down, so a side of 1 gives a tile side of 0, which
// GenerateImageStrip rejects. The layout is filled in even when the answer is false, and the
// caller's message uses its size.
bool VideoResource::LayoutImageStrip(uint32_t width, uint32_t height, uint32_t frameCount, ImageStripLayout& layout)
{
    layout = ImageStripLayout();
    layout.m_tileWidth = width / 2;
    layout.m_tileHeight = height / 2;
    const uint64_t tileWidth = layout.m_tileWidth, tileHeight = layout.m_tileHeight;
    if (frameCount >= 2) {
        // Doubling stops before a side passes the limit: a strip that cannot
        // take every frame shows the first ones that fit.
        while (uint64_t(layout.m_columns) * layout.m_rows < frameCount) {
            // Doubles the side that is behind, columns first on a tie: from a 1 x 1 grid, 10
            // frames lead to 2 x 1, 2 x 2, 4 x 2 and 4 x 4. If the preferred side would pass the
            // limit, the other one grows instead.
            const bool rowsFit = uint64_t(layout.m_rows) * 2 * tileHeight <= kMaxStripSide;
            const bool columnsFit = uint64_t(layout.m_columns) * 2 * tileWidth <= kMaxStripSide;
            if (layout.m_rows < layout.m_columns && rowsFit) layout.m_rows *= 2;
            else if (columnsFit) layout.m_columns *= 2;
            else if (rowsFit) layout.m_rows *= 2;
            else break;
        }
    }
    layout.m_frames = uint32_t(std::min<uint64_t>(frameCount, uint64_t(layout.m_columns) * layout.m_rows));
    // At most 536870912 pixels are accepted, which at four bytes each is 2 GiB. The side checks
    // are still needed, because a single tile can exceed the limit without any doubling.
    return layout.StripWidth() * layout.StripHeight() < 536870913ull && layout.StripWidth() <= kMaxStripSide &&
           layout.StripHeight() <= kMaxStripSide;
}

bool VideoResource::GenerateImageStrip(const std::string& path)
{
    D3D11::Quicktime* quicktime = m_quicktime.get();
    D3D11::AviVfw* avi = quicktime ? nullptr : m_avi.get();
    D3D11::ImageSequence* sequence = quicktime || avi ? nullptr : m_sequence.get();
    Core::Video* video = quicktime ? static_cast<Core::Video*>(quicktime)
                         : avi     ? static_cast<Core::Video*>(avi)
                                   : sequence;
    if (!video || video->m_width <= 0 || video->m_height <= 0 || video->m_frameCount <= 0) return false;
    const uint32_t width = uint32_t(video->m_width), height = uint32_t(video->m_height);
    ImageStripLayout layout;
    if (!LayoutImageStrip(width, height, uint32_t(video->m_frameCount), layout) || layout.m_tileWidth == 0 ||
        layout.m_tileHeight == 0) {
        TESS_LOG(Core::LogLevel::Warning, kVideoResourceSource, "")
            << "Video too large for image strip. Image strip would be " << layout.StripWidth() << " x "
            << layout.StripHeight();
        return false;
    }
    Gpu::Image strip;
    if (!strip.Allocate2D("Generate Image Strip", Gpu::FORMAT_R8G8B8A8_UNORM, uint32_t(layout.StripWidth()),
                          uint32_t(layout.StripHeight())))
        return false;
    std::vector<uint8_t> rgba;
    for (uint32_t i = 0; i < layout.m_frames; ++i) {
        if (!FramePixels(quicktime, avi, sequence, int32_t(i), width, height, rgba)) continue;
        // Tiles fill row by row. With 4 columns of 960 x 540 tiles, frame 5 is in column 1 of row
        // 1 and starts at x 960, y 540.
        const uint32_t left = (i % layout.m_columns) * layout.m_tileWidth;
        const uint32_t top = (i / layout.m_columns) * layout.m_tileHeight;
        // Halves the picture by taking every second pixel of every second row, without blending.
        // The test on y / 2 drops the last row of an odd height: 5 rows give a tile of 2, fed by
        // rows 0 and 2, and row 4 would run into the tile below. Columns work the same way.
        for (uint32_t y = 0; y / 2 < layout.m_tileHeight && y < height; y += 2) {
            uint8_t* row = strip.Row(top + y / 2);
            const uint8_t* source = rgba.data() + size_t(y) * width * 4;
            for (uint32_t x = 0; x / 2 < layout.m_tileWidth && x < width; x += 2)
                std::memcpy(row + size_t(left + x / 2) * 4, source + size_t(x) * 4, 4);
        }
    }
    return WriteImageFile(path, strip);
}

// Negative numbers mean frame 0. Prefetched frames come back as decoded, so a scaled YCoCg one is
// not yet RGB here, unlike in PrefetchedVideo; DrawFrame does that conversion itself. Null when no
// slot is ready or nothing is loaded.
Core::BaseTexture* VideoResource::GetFrameTexture(int32_t frame)
{
    if (frame < 0) frame = 0;
    if (m_prefetcher) {
        m_prefetcher->RequestFrames(uint32_t(frame), 2);
        const int32_t slot = m_prefetcher->FetchFrame(uint32_t(frame), true);
        return slot >= 0 ? m_prefetcher->GetTexture(slot) : nullptr;
    }
    if (!m_active) return nullptr;
    m_active->SetFrame(float(frame), 25.0f, 0.04f, false);
    return m_active->GetTexture();
}

bool VideoResource::DrawFrame(int32_t frame, uint32_t flags)
{
    auto* texture = dynamic_cast<D3D11::Texture*>(GetFrameTexture(frame));
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    if (!texture || !device) return false;
    if (!m_vision) m_vision = std::make_unique<Fwd::VisionProcessingUtils>();
    Fwd::RenderContext context;
    D3D11::RenderTarget* packed = nullptr;
    // Bit 0 of the flags draws the packed form of the frame. If packing yields no target, the
    // frame is drawn unpacked.
    if ((flags & 1) != 0) {
        packed = m_vision->CompressUVAnimation(texture, &context, 0.0f, 1, true);
        if (packed) texture = packed->GetTexture();
    }
    bool drawn = false;
    if (IsYCoCg()) {
        drawn = m_vision->CopyFromHAPQ(nullptr, texture, &context, false, false);
    } else if (D3D11::DrawTexturedQuad* quad = device->GetQuadDrawer()) {
        quad->DrawQuad(texture, Core::Vector2(1.0f, 1.0f), Core::Vector2(0.0f, 0.0f), false,
                       Core::Colour(0.0f, 0.0f, 0.0f, 0.0f));
        drawn = true;
    }
    // The packed target belongs to the render target cache and is given back only after the draw
    // that samples it; every path past the packing step has to reach this line.
    if (packed) device->GetRenderTargetCache()->UnlockRenderTarget(packed);
    return drawn;
}

bool VideoResource::IsYCoCg() const
{
    return m_prefetcher && m_prefetcher->IsYCoCg();
}

} // namespace Tessarine::FwdFX
