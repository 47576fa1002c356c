/*
 * Passes frames one at a time from a submitting thread to a worker, using the thread's lock and an
 * idle flag. Submit opens the file, copies the pixels and clears the flag; Run polls for a held
 * frame, encodes and writes it, and sets the flag again. The pixel buffer, file and name belong to
 * whichever side holds the lock.
 */
#include "fwd/render/ImageSaveWorkerThread.h"

#include "core/renderer/ExrWriter.h"
#include "core/system/LogMessage.h"
#include "platform/gpu/image/Image.h"
#include "platform/gpu/image/ImageCodecs.h"
#include "platform/os/FileSystem.h"

#include <chrono>
#include <cstring>
#include <strings.h>
#include <thread>

namespace Tessarine::Fwd {

namespace {

constexpr const char* kSource = "ImageSaveWorkerThread";

enum class Kind { None, Png, Jpeg, Tga, Exr };

Kind KindOf(const std::string& fileName)
{
    // The extension keeps its dot: "a.b.PNG" gives ".PNG". A dot in a folder name, as in
    // "out.d/frame", gives ".d/frame", which matches no format.
    const size_t dot = fileName.find_last_of('.');
    if (dot == std::string::npos) return Kind::None;
    const char* ext = fileName.c_str() + dot;
    if (strcasecmp(ext, ".png") == 0) return Kind::Png;
    if (strcasecmp(ext, ".jpg") == 0) return Kind::Jpeg;
    if (strcasecmp(ext, ".tga") == 0) return Kind::Tga;
    if (strcasecmp(ext, ".exr") == 0) return Kind::Exr;
    return Kind::None;
}

} // namespace

// Widening comes before the product, so 65536 x 16384 x 4 = 2^32 does not wrap to zero.
ImageSaveWorkerThread::ImageSaveWorkerThread(uint32_t width, uint32_t height, int32_t quality)
    : m_bufferSize(uint64_t(width) * height * 4), m_quality(quality)
{
    m_pixels.resize(size_t(m_bufferSize));
}

ImageSaveWorkerThread::~ImageSaveWorkerThread()
{
    // The thread must end here, while the members it uses still exist. After the join no other
    // thread touches the frame, so it can be written without the lock.
    RequestStop();
    Join();
    // A frame submitted to a worker that never ran is written here.
    if (!IsIdle()) WriteHeldFrame();
}

bool ImageSaveWorkerThread::HandlesExtension(const std::string& fileName)
{
    return KindOf(fileName) != Kind::None;
}

bool ImageSaveWorkerThread::Encode(const std::string& fileName, const uint8_t* rgba, uint32_t width,
                                   uint32_t height, int32_t quality, std::vector<uint8_t>& file)
{
    file.clear();
    const Kind kind = KindOf(fileName);
    if (kind == Kind::None || !rgba) return false;
    // EXR reads the tightly packed rows directly; the other formats go through an Image, whose
    // rows are filled one by one because their spacing may differ.
    if (kind == Kind::Exr) return Core::EncodeExrRgba8(rgba, width, height, width * 4, file);
    Platform::Gpu::Image image;
    if (!image.Allocate2D(kSource, Platform::Gpu::FORMAT_R8G8B8A8_UNORM, width, height)) return false;
    for (uint32_t y = 0; y < height; ++y) std::memcpy(image.Row(y), rgba + size_t(y) * width * 4, size_t(width) * 4);
    switch (kind) {
    case Kind::Png: return Platform::Gpu::EncodePng(image, file);
    case Kind::Jpeg: return Platform::Gpu::EncodeJpeg(image, file, quality);
    default: return Platform::Gpu::EncodeTga(image, file);
    }
}

bool ImageSaveWorkerThread::Submit(const uint8_t* pixels, uint32_t width, uint32_t height,
                                   const std::string& fileName, uint32_t rowPitch)
{
    // The fit is judged by bytes, not by shape: a worker made for 1920 x 1080 also takes 1080 x
    // 1920.
    if (!pixels || uint64_t(width) * 4 * height > m_bufferSize || rowPitch < width * 4) {
        TESS_LOG(1, kSource, "") << "The frame does not fit the image-save worker: " << fileName;
        return false;
    }
    // Wait for the frame the worker holds to be written.
    for (;;) {
        // The loop is left through the break with the lock still held, so the copy below cannot
        // overlap the worker's reading.
        if (IsStarted() && IsStopRequested()) return false;
        Lock();
        if (IsIdle()) break;
        Unlock();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    bool accepted = false;
    // Creating the file on the caller's thread lets a bad path show in the return value; the
    // worker then stays idle.
    if (m_file.Create(fileName, true, false)) {
        for (uint32_t y = 0; y < height; ++y)
            std::memcpy(m_pixels.data() + size_t(y) * width * 4, pixels + size_t(y) * rowPitch, size_t(width) * 4);
        m_width = width;
        m_height = height;
        m_fileName = fileName;
        // Set last, with release order, so a thread that sees the flag cleared also sees the
        // pixels, size and name.
        m_idle.store(false, std::memory_order_release);
        accepted = true;
    } else {
        TESS_LOG(1, kSource, "") << "Unable to create the image file " << fileName;
    }
    Unlock();
    return accepted;
}

void ImageSaveWorkerThread::WriteHeldFrame()
{
    // A short write counts as a failure, just like a failed encode, and the partial file is
    // deleted.
    bool written = Encode(m_fileName, m_pixels.data(), m_width, m_height, m_quality, m_encoded) &&
                   m_file.Write(m_encoded.data(), m_encoded.size()) == m_encoded.size();
    m_file.Close();
    if (!written) {
        TESS_LOG(1, kSource, "") << "Unable to encode or write the image file " << m_fileName;
        Platform::DeleteFile(m_fileName);
    }
    m_fileName.clear();
    m_idle.store(true, std::memory_order_release);
}

void ImageSaveWorkerThread::Run()
{
    for (;;) {
        Lock();
        const bool held = !IsIdle();
        // The lock is held through the whole encode, so a Submit made meanwhile blocks in Lock.
        if (held) WriteHeldFrame();
        Unlock();
        // Leave only with nothing held: a stop request never drops a frame.
        if (IsStopRequested() && IsIdle()) break;
        if (!held) WaitForStopEvent(1);
    }
}

} // namespace Tessarine::Fwd
