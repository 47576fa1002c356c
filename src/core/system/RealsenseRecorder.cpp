/*
 * Moves image pairs from producer threads through a locked queue to one writer thread, which
 * compresses them with LZF and appends them to the recording file. Start lays out a header and a
 * zeroed index, so frame data begins at a fixed offset; Run drains the queue into WriteItem, which
 * notes each stored frame in m_index. Stop joins the thread before going back to fill in the frame
 * count and index. The file belongs to the writer thread until that join, while m_mutex guards the
 * queue, the wake flags and additions to m_index.
 */
#include "core/system/RealsenseRecorder.h"

#include "core/system/DiskScope.h"
#include "core/system/FileStream.h"
#include "core/system/LogMessage.h"

#include <lzf.h>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace Tessarine::Core {

namespace {

// Stores the low byte first whatever the machine's byte order: 640 (0x280) becomes 80 02 00 00.
void PutU32(uint8_t* at, uint32_t value)
{
    for (int i = 0; i < 4; ++i) at[i] = uint8_t(value >> (8 * i));
}

void PutU64(uint8_t* at, uint64_t value)
{
    for (int i = 0; i < 8; ++i) at[i] = uint8_t(value >> (8 * i));
}

} // namespace

RealsenseRecorder::RealsenseRecorder(const char* logSource) : m_logSource(logSource) {}

RealsenseRecorder::~RealsenseRecorder() { Stop(); }

bool RealsenseRecorder::Start(const std::string& path, const char* extension, uint32_t depthWidth,
                              uint32_t depthHeight)
{
    if (m_thread.joinable() || depthWidth == 0 || depthHeight == 0) return false;
    m_path = path + extension;
    {
        DiskScope disk;
        m_kskel = std::make_unique<FileStream>();
        // The skeleton file is created empty; one that cannot be made is
        // left out.
        if (!m_kskel->Create(path + ".kskel", true, false)) m_kskel.reset();
        m_file = std::make_unique<FileStream>();
        if (!m_file->Create(m_path, true, false)) {
            m_file.reset();
            m_kskel.reset();
            TESS_LOG(LogLevel::Warning, m_logSource, "") << "unable to create recording file: " << m_path;
            return false;
        }
    }
    m_width = depthWidth;
    m_height = depthHeight;
    m_index.clear();
    m_fullLogged = false;
    if (!WriteHeader(0)) {
        TESS_LOG(LogLevel::Warning, m_logSource, "") << "unable to write recording file: " << m_path;
        m_file.reset();
        m_kskel.reset();
        return false;
    }
    // Reserves the index with 200 blocks of 24,000 zero bytes, so the first frame lands at 24 +
    // 4,800,000 = kDataOffset and Stop can fill the entries in place.
    const std::vector<uint8_t> zeros(kEntrySize * 1000, 0);
    for (uint32_t written = 0; written < kMaxFrames; written += 1000) m_file->Write(zeros.data(), zeros.size());
    // LZF can enlarge data that does not compress, hence the margin. At 640 x 480 the sum is
    // 1,228,800 + 76,800 + 64 = 1,305,664 bytes and kScratchSize wins; at 1280 x 720 the sum,
    // 3,916,864, does.
    const size_t largest = size_t(depthWidth) * depthHeight * 4;
    const size_t scratch = std::max<size_t>(kScratchSize, largest + largest / 16 + 64);
    m_colourScratch.assign(scratch, 0);
    m_depthScratch.assign(scratch, 0);
    m_stop = false;
    m_signalled = false;
    m_thread = std::thread(&RealsenseRecorder::Run, this);
    m_recording = true;
    return true;
}

bool RealsenseRecorder::WriteHeader(uint32_t frameCount)
{
    uint8_t header[kHeaderSize];
    PutU32(header, kVersion);
    // Colour is stored at the depth size: the header says what is stored.
    PutU32(header + 4, m_width);
    PutU32(header + 8, m_height);
    PutU32(header + 12, m_width);
    PutU32(header + 16, m_height);
    PutU32(header + 20, frameCount);
    // Leaves the position just past the header, where both callers go on to write the index.
    return m_file->Seek(0, Stream::SeekSet) == 0 && m_file->Write(header, kHeaderSize) == kHeaderSize;
}

void RealsenseRecorder::Queue(const uint8_t* colour, uint32_t colourWidth, uint32_t colourHeight,
                              const uint16_t* depth, uint32_t depthWidth, uint32_t depthHeight)
{
    if (!IsRecording()) return;
    Item item;
    // Rows are cropped to the recording's size; missing ones stay 0.
    const auto copy = [this](std::vector<uint8_t>& out, const uint8_t* source, uint32_t width, uint32_t height,
                             uint32_t bytes) {
        out.assign(size_t(m_width) * m_height * bytes, 0);
        // Source and target strides can differ, so rows are copied one by one: from a 1920-pixel
        // colour row a 640-pixel recording takes 2,560 bytes, and the next source row starts 7,680
        // bytes on.
        const size_t row = size_t(std::min(width, m_width)) * bytes;
        for (uint32_t y = 0; y < std::min(height, m_height); ++y)
            std::memcpy(out.data() + size_t(y) * m_width * bytes, source + size_t(y) * width * bytes, row);
    };
    if (colour) copy(item.m_colour, colour, colourWidth, colourHeight, 4);
    if (depth) copy(item.m_depth, reinterpret_cast<const uint8_t*>(depth), depthWidth, depthHeight, 2);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_queue.push_back(std::move(item));
    m_signalled = true;
    m_wake.notify_one();
}

void RealsenseRecorder::Signal()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_signalled = true;
    m_wake.notify_one();
}

void RealsenseRecorder::Run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        // The flag keeps a signal sent while the thread was busy writing from being lost; after
        // 100 ms without one the queue is looked at anyway.
        m_wake.wait_for(lock, std::chrono::milliseconds(100), [this] { return m_stop || m_signalled; });
        m_signalled = false;
        // What is queued is written, also when stopping.
        while (!m_queue.empty()) {
            Item item = std::move(m_queue.front());
            m_queue.pop_front();
            // Compression and disk writes run unlocked so that they do not hold up Queue; the item
            // has already been moved out of the shared queue.
            lock.unlock();
            WriteItem(item);
            lock.lock();
        }
        if (m_stop) return;
    }
}

void RealsenseRecorder::WriteItem(const Item& item)
{
    if (m_index.size() >= kMaxFrames) {
        // The index is full: later frames would land over the frame data.
        if (!m_fullLogged)
            TESS_LOG(LogLevel::Warning, m_logSource, "")
                << "recording stopped at " << kMaxFrames << " frames: " << m_path;
        m_fullLogged = true;
        return;
    }
    const auto compress = [](const std::vector<uint8_t>& image, std::vector<uint8_t>& out) -> uint32_t {
        if (image.empty()) return 0;
        return lzf_compress(image.data(), unsigned(image.size()), out.data(), unsigned(out.size()));
    };
    const uint32_t colourSize = compress(item.m_colour, m_colourScratch);
    const uint32_t depthSize = compress(item.m_depth, m_depthScratch);
    if (colourSize == 0 && depthSize == 0) return;
    IndexEntry entry;
    entry.m_offset = m_file->Tell();
    entry.m_colourSize = colourSize;
    entry.m_depthSize = depthSize;
    if (m_file->Write(m_colourScratch.data(), colourSize) != colourSize ||
        m_file->Write(m_depthScratch.data(), depthSize) != depthSize) {
        TESS_LOG(LogLevel::Warning, m_logSource, "") << "unable to write recording frame: " << m_path;
        // Steps back over a partly written frame so that the next one starts at the same offset.
        m_file->Seek(int64_t(entry.m_offset), Stream::SeekSet);
        return;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_index.push_back(entry);
}

uint32_t RealsenseRecorder::GetFrameCount()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return uint32_t(m_index.size());
}

void RealsenseRecorder::Stop()
{
    if (!m_thread.joinable()) return;
    m_recording = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
        m_wake.notify_one();
    }
    m_thread.join();
    m_kskel.reset();
    // Covers just the entries in use; the rest keep the zeros Start wrote. After the join the
    // index can be read without the lock.
    std::vector<uint8_t> table(m_index.size() * kEntrySize, 0);
    for (size_t i = 0; i < m_index.size(); ++i) {
        uint8_t* at = table.data() + i * kEntrySize;
        PutU64(at, m_index[i].m_offset);
        PutU32(at + 8, kFrameKind);
        PutU32(at + 12, m_index[i].m_colourSize);
        PutU32(at + 16, m_index[i].m_depthSize);
        // The last word is reserved: 0.
    }
    if (!WriteHeader(uint32_t(m_index.size())) || m_file->Write(table.data(), table.size()) != table.size())
        TESS_LOG(LogLevel::Warning, m_logSource, "") << "unable to write recording index: " << m_path;
    m_file->Close();
    m_file.reset();
    std::lock_guard<std::mutex> lock(m_mutex);
    // Drops items whose Queue call passed the recording check but pushed after the thread's last
    // look at the queue; left here, they would open the next recording.
    m_queue.clear();
}

} // namespace Tessarine::Core
