#pragma once
// The resource of every moving-image asset: AVI, QuickTime and MP4 movies,
// DXV and QDV files and numbered still-image sequences. Load picks the reader
// by the extension and, for QuickTime containers, by the codec inside: the
// codecs the GPU decodes (DXV, HAP, "qdc4"), DXV and QDV files and image
// sequences are decoded ahead by a prefetcher; other movies play through the
// QuickTime reader. A "Video Loader" node plays the prefetcher when there is
// one, else the active video.
//
// An offline resource reads its file from the disk alone and, when the file
// is no longer at its saved path, looks for it beside the current document.
// Each open is told so itself; no process-wide switch is touched, so the
// prefetcher's worker never reads through a changing archive.

#include "fxbase/application/Resource.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Tessarine::Core {
class BaseTexture;
class Video;
} // namespace Tessarine::Core
namespace Tessarine::TessarineVideo {
class MovFile;
}
namespace Tessarine::D3D11 {
class AviVfw;
class DXVFile;
class ImageSequence;
class QDV16File;
class Quicktime;
class VideoStreamPrefetcher;
} // namespace Tessarine::D3D11
namespace Tessarine::Fwd {
class VisionProcessingUtils;
}

namespace Tessarine::FwdFX {

// What GetVideoInfo writes; the caller's other fields stay as they were.
struct VideoInfo {
    int32_t m_width = 0;
    int32_t m_height = 0;
    double m_frameRate = 0.0;
    int32_t m_reserved = 0;
    int32_t m_length = 0; // hundredths of a second, rounded up
    int32_t m_frameCount = 0;
};

// The layout of an image strip: columns x rows tiles of half-size frames.
struct ImageStripLayout {
    uint32_t m_tileWidth = 0;
    uint32_t m_tileHeight = 0;
    uint32_t m_columns = 1;
    uint32_t m_rows = 1;
    uint32_t m_frames = 0; // frames shown: the first min(count, columns x rows)
    uint64_t StripWidth() const { return uint64_t(m_tileWidth) * m_columns; }
    uint64_t StripHeight() const { return uint64_t(m_tileHeight) * m_rows; }
};

class VideoResource : public FXBase::Resource {
public:
    static const char* const kTypeId;
    static const char* const kVideoLoaderClassId;
    // No side of an image strip is larger.
    static constexpr uint32_t kMaxStripSide = 16384;

    explicit VideoResource(FXBase::ResourceImporter* importer);
    ~VideoResource() override;

    // Opens the file (see the file comment). frameRate, when given, is the
    // frame rate of an image sequence. False for an unknown extension or a
    // file no reader opens; the path is kept either way.
    bool Load(const std::string& path, bool offline, bool alpha, const float* frameRate);

    std::string GetTypeId() const override { return kTypeId; }
    // The path without its drive, with " <Failed to load>" when not loaded.
    std::string GetName() const override;
    std::string GetTypeName() const override { return "Video"; }
    std::string GetInfo() const override;
    std::string GetNodeClassId() const override { return kVideoLoaderClassId; }
    void ConfigureNode(FXBase::Node* node) override;
    void ListActions(std::vector<FXBase::ResourceAction>& actions) override;
    void RunAction(const std::string& name, void* ownerWindow) override;
    bool IsLoaded() const override;

    bool GetVideoInfo(VideoInfo& info) const;
    // What a node plays: the prefetcher's frames, seen as a video, when there
    // is a prefetcher (its source is then read by its worker alone), else the
    // active video; null when nothing loaded.
    Core::Video* GetPlayableVideo();
    // The texture showing the frame: fetched from the prefetcher (null while
    // it is not decoded yet), else made current on the active video.
    Core::BaseTexture* GetFrameTexture(int32_t frame);
    // Draws the frame into the current render target: frames in scaled
    // YCoCg (HAP Q) through their colour conversion, texel for pixel, others
    // with the render device's quad drawer at the target's size, point
    // sampled. Bit 0 of flags first packs the frame's texture coordinates as
    // UV animation (12-bit, v flipped) and draws that instead. False when
    // nothing was drawn.
    bool DrawFrame(int32_t frame, uint32_t flags);
    // True when the prefetcher's frames are in scaled YCoCg and need
    // converting when drawn.
    bool IsYCoCg() const;

    // Writes an image strip of the frames to the path (".png" or ".dds",
    // else DDS); false, with a record, when there is nothing to show, the
    // strip would be too large or a picture cannot be made or written.
    bool GenerateImageStrip(const std::string& path);
    // Re-encodes the QuickTime, AVI or image-sequence video into a
    // two-channel QDV file (its frames' red and green compressed on the GPU);
    // frames that cannot be read or compressed are skipped. False when there
    // is no such video, nothing could be written or the file is unusable.
    bool ConvertToQDV(const std::string& path);
    // The layout for frames of width x height; false (with the strip's size
    // in the layout) when it is too large to make.
    static bool LayoutImageStrip(uint32_t width, uint32_t height, uint32_t frameCount, ImageStripLayout& layout);

    const std::string& GetPath() const { return m_path; }
    Core::Video* GetActiveVideo() const { return m_active; }
    D3D11::VideoStreamPrefetcher* GetPrefetcher() const { return m_prefetcher.get(); }
    TessarineVideo::MovFile* GetContainer() const { return m_container.get(); }
    D3D11::ImageSequence* GetImageSequence() const { return m_sequence.get(); }

private:
    std::string FindFile(const std::string& path, bool offline) const;
    bool LoadContainer(const std::string& path, bool offline);
    bool LoadImageSequence(const std::string& path, bool offline, const float* frameRate);
    void ReleaseVideos();
    double GetFrameRate() const;

    std::unique_ptr<D3D11::Quicktime> m_quicktime;
    std::unique_ptr<D3D11::AviVfw> m_avi;
    std::unique_ptr<D3D11::DXVFile> m_dxv;
    std::unique_ptr<D3D11::QDV16File> m_qdv;
    std::unique_ptr<D3D11::ImageSequence> m_sequence;
    std::unique_ptr<TessarineVideo::MovFile> m_container;
    Core::Video* m_active = nullptr;
    // Reads one of the readers above on its worker: made after and released
    // before them.
    std::unique_ptr<D3D11::VideoStreamPrefetcher> m_prefetcher;
    // Plays the prefetcher's frames: made on first use, released before it.
    std::unique_ptr<Core::Video> m_prefetchedVideo;
    std::string m_path;
    std::unique_ptr<Fwd::VisionProcessingUtils> m_vision;
};

} // namespace Tessarine::FwdFX
