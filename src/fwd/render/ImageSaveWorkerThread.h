#pragma once
// A thread that encodes one frame at a time into an image file, so that PNG,
// JPEG, TGA and OpenEXR encoding runs beside the render thread. The read-back
// handler hands it a frame with Submit; the worker encodes it by the file
// name's extension and writes the file Submit created.
//
// One job at a time: Submit waits while the worker still holds the previous
// frame, so no frame is ever overwritten. A worker asked to stop writes the
// frame it holds before its thread ends. A frame that cannot be encoded or
// written leaves no file behind.

#include "core/system/FileStream.h"
#include "core/system/Thread.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace Tessarine::Fwd {

class ImageSaveWorkerThread : public Core::Thread {
public:
    // Buffers for frames of up to width x height pixels; quality is the
    // JPEG quality (1..100, else 90).
    ImageSaveWorkerThread(uint32_t width, uint32_t height, int32_t quality);
    // Asks the thread to stop and waits for it (it writes the frame it holds).
    ~ImageSaveWorkerThread() override;

    // Copies the frame (rows of width x 4 bytes, rowPitch apart) and creates
    // the output file, waiting first while an earlier frame is still being
    // written. False when the frame does not fit the buffers, the file
    // cannot be created, or the worker has stopped.
    bool Submit(const uint8_t* pixels, uint32_t width, uint32_t height, const std::string& fileName,
                uint32_t rowPitch);
    bool IsIdle() const { return m_idle.load(std::memory_order_acquire); }

    void Run() override;

    // The file of an RGBA frame in the format of the name's extension
    // (".png", ".jpg", ".tga", ".exr", any case); false for another
    // extension or a failed encode.
    static bool Encode(const std::string& fileName, const uint8_t* rgba, uint32_t width, uint32_t height,
                       int32_t quality, std::vector<uint8_t>& file);
    // Whether the name's extension is one the workers encode.
    static bool HandlesExtension(const std::string& fileName);

private:
    // Encodes and writes the held frame; deletes the file on failure.
    void WriteHeldFrame();

    std::vector<uint8_t> m_pixels;
    std::vector<uint8_t> m_encoded;
    uint64_t m_bufferSize = 0;
    int32_t m_quality = 90;
    uint32_t m_width = 0;  // of the held frame
    uint32_t m_height = 0;
    Core::FileStream m_file;
    std::string m_fileName;
    std::atomic<bool> m_idle{true};
};

} // namespace Tessarine::Fwd
