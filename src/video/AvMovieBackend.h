#pragma once
// The interface between the engine and its libav movie module. libavformat,
// libavcodec and libswscale (and the hundred libraries they bring) are
// loaded only when the first movie in another codec is opened: the decoder
// lives in a module of its own (libtessarine-libav.so, beside the player)
// that AvMovieDecoder loads with dlopen. The module and the engine are built
// together, so the interface is plain C++ with a version number checked when
// the module is loaded.

#include <cstdint>
#include <memory>
#include <string>

namespace Tessarine::Core { class Stream; }

namespace Tessarine::TessarineVideo {

enum class AvMoviePixelOrder {
    Bgra, // bytes blue, green, red, alpha
    Argb, // bytes alpha, red, green, blue
};

enum class AvMovieOpenResult {
    Opened,
    NotAMovie, // no readable container, no video stream or no decoder for it
    NoFrames,  // a video stream without samples
};

// One movie decoder of the module; see AvMovieDecoder for what each call does.
class AvMovieBackend {
public:
    virtual ~AvMovieBackend() = default;
    virtual AvMovieOpenResult Open(std::unique_ptr<Core::Stream> stream) = 0;
    virtual void Close() = 0;
    virtual int32_t GetWidth() const = 0;
    virtual int32_t GetHeight() const = 0;
    virtual int32_t GetFrameCount() const = 0;
    virtual double GetFrameRate() const = 0;
    virtual double GetFrameTime(int32_t frame) const = 0;
    virtual int32_t GetFrameAtTime(double seconds) const = 0;
    virtual int64_t GetTimeScale() const = 0;
    virtual std::string GetCodecName() const = 0;
    virtual bool HasAlpha() const = 0;
    virtual bool DecodeFrame(int32_t frame, uint8_t* destination, int64_t pitch, AvMoviePixelOrder order) = 0;
};

// Raised whenever the interface above changes.
constexpr uint32_t AvMovieBackendVersion = 1;
constexpr const char* AvMovieModuleName = "libtessarine-libav.so";
// The module's one exported function: a new decoder, or null when the
// version differs from the module's own.
constexpr const char* AvMovieFactoryName = "TessarineCreateAvMovieBackend";
using AvMovieFactory = AvMovieBackend* (*)(uint32_t version);

} // namespace Tessarine::TessarineVideo
