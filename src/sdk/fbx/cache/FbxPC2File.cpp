/*
 * Reads and writes PC2 point caches, keeping one file, or one block of memory, at a time. A read
 * starts with Open or OpenMemory, which pass the 32-byte header through CheckHeader; ReadSample
 * then works out a sample's byte offset and checks it against the stored size before touching the
 * data. A write runs Open, WriteHeader, WriteSample from index 0 upward, then Close, which renames
 * the temporary file over the target. Write errors are remembered in mWriteFailed, so a later
 * Close discards the file. Both open calls begin with Drop, which returns the object to its empty
 * state.
 */
#include "sdk/fbx/cache/FbxPC2File.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <string>

#include "platform/os/ByteReader.h"
#include "platform/os/FileSystem.h"
#include "sdk/fbx/core/FbxErrorState.h"
#include "sdk/fbx/core/FbxFile.h"
#include "sdk/fbx/core/FbxPathTools.h"

namespace Tessarine::fbx {

namespace {

// Written whole, NUL included, so the signature fills bytes 0 to 11 and the version follows at
// byte 12.
constexpr char kSignature[12] = {'P', 'O', 'I', 'N', 'T', 'C', 'A', 'C', 'H', 'E', '2', '\0'};

// Writes the lowest byte first whatever the host's order: 258 (0x102) becomes 02 01 00 00.
// Shifting the unsigned copy keeps negative values well defined, so -1 becomes FF FF FF FF.
void StoreInt32(unsigned char* bytes, int32_t value)
{
    const uint32_t bits = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<unsigned char>(bits >> (8 * i));
}

void StoreFloat(unsigned char* bytes, float value)
{
    uint32_t bits;
    // Copying the bits avoids reading a float through an integer pointer, which the language does
    // not allow. 1.0f has the bits 0x3F800000 and is stored as 00 00 80 3F.
    std::memcpy(&bits, &value, sizeof(bits));
    StoreInt32(bytes, static_cast<int32_t>(bits));
}

// A float as the refusals print it: "0", "0.5", "nan".
std::string Shown(float value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%g", double(value));
    return text;
}

// Known at compile time. It lets samples be read and written as one block where a float in memory
// already has the file's byte order.
constexpr bool kLittleEndianHost = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;

} // namespace

FbxPC2File::~FbxPC2File() { Drop(); }

void FbxPC2File::Drop()
{
    // The stream is closed before its temporary file is removed, and the removal test has to come
    // before mWriting and mTempPath are cleared. After Close the temporary path is empty, so the
    // destructor removes nothing.
    if (mStream != nullptr) std::fclose(mStream);
    mStream = nullptr;
    if (mWriting && !mTempPath.IsEmpty()) FbxFileTools::Remove(mTempPath.GetChars());
    mTempPath.Clear();
    mTargetPath.Clear();
    mMemory = nullptr;
    mMemorySize = 0;
    mWriting = false;
    mWriteFailed = false;
    mVersion = mPointCount = mSampleCount = mSamplesWritten = 0;
    mStartFrame = mSampleRate = 0.0f;
    mError.clear();
    mName.clear();
}

// Stores the message and returns false, so a check can refuse and return in one statement. Data
// opened from memory has no name, and its messages start directly with the header or sample.
bool FbxPC2File::Refuse(uint64_t at, const std::string& where, const std::string& why)
{
    mError = (mName.empty() ? std::string() : mName + ": ") + where + " at byte " + FbxErrorState::Grouped(at) + ": " + why;
    return false;
}

bool FbxPC2File::CheckHeader(const unsigned char* header, uint64_t fileSize)
{
    using G = FbxErrorState;
    // Must come first: the caller's bytes may be fewer than 32, and the checks below read up to
    // byte 31.
    if (fileSize < uint64_t(kHeaderSize))
        return Refuse(0, "header", "the " + std::to_string(kHeaderSize) + "-byte header runs past the end of the file ("
                                           + G::Grouped(fileSize) + " bytes)");
    // The twelfth byte is not looked at: the signature is the C text in the first eleven.
    if (std::memcmp(header, kSignature, 11) != 0) return Refuse(0, "header", "no POINTCACHE2 signature");
    // The fields go straight into the members before they are judged. Both callers call Drop after
    // a refusal, which sets them back to zero.
    Platform::ByteReader in(header, size_t(kHeaderSize));
    mVersion = in.I32At(12);
    mPointCount = in.I32At(16);
    mStartFrame = in.F32At(20);
    mSampleRate = in.F32At(24);
    mSampleCount = in.I32At(28);
    if (mVersion != 1) return Refuse(12, "header", "version " + std::to_string(mVersion) + " is not 1");
    if (mPointCount <= 0) return Refuse(16, "header", "point count " + std::to_string(mPointCount) + " is not above 0");
    // Written as a negated comparison so that a NaN rate is refused too; "rate <= 0" would let it
    // through.
    if (!(mSampleRate > 0.0f)) return Refuse(24, "header", "sample rate " + Shown(mSampleRate) + " is not above 0");
    if (mSampleCount <= 0)
        return Refuse(28, "header", "sample count " + std::to_string(mSampleCount) + " is not above 0");
    // The first sample must be there: nothing is sized from the header beyond the file's own bytes. Later
    // samples are checked when they are read.
    const uint64_t sampleBytes = uint64_t(mPointCount) * kBytesPerPoint;
    // With 100 points a sample takes 1,200 bytes, so the file must hold at least 1,232. The
    // product is formed in 64 bits because a large point count times 12 does not fit in 32.
    if (fileSize < uint64_t(kHeaderSize) + sampleBytes)
        return Refuse(uint64_t(kHeaderSize), "sample 0",
                      G::Grouped(mPointCount) + " points (" + G::Grouped(sampleBytes)
                              + " bytes) run past the end of the file (" + G::Grouped(fileSize) + " bytes)");
    return true;
}

bool FbxPC2File::Open(const char* path, bool write)
{
    // Opening again releases whatever the object held before.
    Drop();
    // LastError stays empty for an empty path, a file that does not open and one that is not a
    // regular file; the header checks are what fill it.
    if (path == nullptr || *path == '\0') return false;
    if (!write) {
        mStream = FbxFileTools::OpenFile(path, "rb");
        if (mStream == nullptr) return false;
        // Set before the header is checked so that Refuse can put the file name in front of its
        // message.
        mName = FbxPathTools::GetFileName(path).GetChars();
        struct stat info {};
        unsigned char header[kHeaderSize] = {};
        bool ok = ::fstat(::fileno(mStream), &info) == 0 && S_ISREG(info.st_mode);
        if (ok) {
            const uint64_t size = static_cast<uint64_t>(info.st_size);
            // A short file is read only as far as it goes. With 10 bytes, want is 10, the read
            // succeeds and CheckHeader reports the size instead of the call failing without a
            // reason.
            const size_t want = size < uint64_t(kHeaderSize) ? size_t(size) : sizeof(header);
            ok = std::fread(header, 1, want, mStream) == want && CheckHeader(header, size);
        }
        if (!ok) {
            // Drop clears mError, so the reason is saved around it for LastError.
            const std::string error = mError;
            Drop();
            mError = error;
            return false;
        }
        // ReadSample checks offsets against this size for streams as well as for memory. It is
        // taken once, at opening.
        mMemorySize = static_cast<uint64_t>(info.st_size);
        return true;
    }
    // Written beside the target and renamed over it by Close.
    FbxText folder = FbxPathTools::GetFolderName(path);
    // A bare file name has no folder part, so the temporary file goes into the current directory.
    // Sharing the target's folder keeps the final rename within one file system.
    if (folder.IsEmpty()) folder = ".";
    FbxText temporary;
    const int descriptor = FbxPathTools::CreateTempFile(folder.GetChars(), "pc2w", temporary);
    if (descriptor < 0) return false;
    // The finished file keeps the permissions of the file it replaces; a new one is readable by everyone.
    struct stat existing {};
    // The mask keeps the permission bits and drops the file type: a mode of 0100640 gives 0640.
    const std::string disk = Platform::ResolvePath(path);
    ::fchmod(descriptor, ::stat(disk.c_str(), &existing) == 0 ? (existing.st_mode & 07777) : 0644);
    // On success the stream owns the descriptor and fclose releases it. On failure both the
    // descriptor and the temporary file must be released here, since mTempPath is not set yet and
    // Drop would not find the file.
    mStream = ::fdopen(descriptor, "wb");
    if (mStream == nullptr) {
        ::close(descriptor);
        FbxFileTools::Remove(temporary.GetChars());
        return false;
    }
    mWriting = true;
    mWriteFailed = false;
    mTargetPath = path;
    mTempPath = temporary;
    return true;
}

bool FbxPC2File::OpenMemory(const void* data, uint64_t size)
{
    Drop();
    if (data == nullptr) return false;
    if (!CheckHeader(static_cast<const unsigned char*>(data), size)) {
        const std::string error = mError;
        Drop();
        mError = error;
        return false;
    }
    // Stored only after the header has passed, so IsOpen stays false for refused data. The block
    // remains the caller's, and nothing here frees it.
    mMemory = static_cast<const unsigned char*>(data);
    mMemorySize = size;
    return true;
}

bool FbxPC2File::WriteHeader(int32_t pointCount, int32_t sampleCount, float startFrame, float sampleRate)
{
    // Zero counts are accepted here although CheckHeader refuses them on reading. The negated
    // comparison also turns away a NaN rate.
    if (pointCount < 0 || sampleCount < 0 || !(sampleRate > 0.0f) || mStream == nullptr || !mWriting) return false;
    mVersion = 1;
    mPointCount = pointCount;
    mStartFrame = startFrame;
    mSampleRate = sampleRate;
    mSampleCount = sampleCount;
    unsigned char header[kHeaderSize];
    std::memcpy(header, kSignature, sizeof(kSignature));
    StoreInt32(header + 12, mVersion);
    StoreInt32(header + 16, mPointCount);
    StoreFloat(header + 20, mStartFrame);
    StoreFloat(header + 24, mSampleRate);
    StoreInt32(header + 28, mSampleCount);
    mSamplesWritten = 0;
    if (std::fwrite(header, 1, sizeof(header), mStream) != sizeof(header)) {
        mWriteFailed = true;
        return false;
    }
    return true;
}

bool FbxPC2File::ReadSample(int32_t sampleIndex, float* buffer, int32_t& pointCount)
{
    // Cleared first so that LastError speaks of this call alone. The refusals for a bad index, a
    // differing point count or a null buffer leave it empty.
    mError.clear();
    if (!IsOpen() || mWriting || sampleIndex < 0 || sampleIndex >= mSampleCount) return false;
    // A caller may pass 0 first, receive the header's count, allocate three floats per point and
    // call again.
    if (pointCount != mPointCount) {
        pointCount = mPointCount;
        return false;
    }
    if (buffer == nullptr) return false;
    const uint64_t bytes = uint64_t(mPointCount) * kBytesPerPoint;
    // With 100 points, sample 2 starts at 32 + 2 x 1,200 = 2,432. The test below subtracts only
    // after the offset is known to lie within the size, so the unsigned difference cannot wrap.
    const uint64_t offset = uint64_t(kHeaderSize) + uint64_t(sampleIndex) * bytes;
    const std::string where = "sample " + std::to_string(sampleIndex);
    // A sample the file does not hold whole is refused.
    if (offset > mMemorySize || mMemorySize - offset < bytes)
        return Refuse(offset, where,
                      FbxErrorState::Grouped(bytes) + " bytes run past the end of the file ("
                              + FbxErrorState::Grouped(mMemorySize) + " bytes)");
    const size_t count = static_cast<size_t>(bytes / 4);
    if (mMemory != nullptr) {
        Platform::ByteReader in(mMemory + offset, static_cast<size_t>(bytes));
        in.LeArray(buffer, count);
        return true;
    }
    // Seeking on each call lets samples be read in any order. The sample is read as a single item,
    // so a partial read counts as a failure, though the buffer may already have been changed.
    if (::fseeko(mStream, static_cast<off_t>(offset), SEEK_SET) != 0
        || std::fread(buffer, static_cast<size_t>(bytes), 1, mStream) != 1)
        return Refuse(offset, where, "the file could not be read");
    if (!kLittleEndianHost) {
        // Read in place; each float is decoded from its own four bytes.
        auto* raw = reinterpret_cast<const uint8_t*>(buffer);
        for (size_t i = 0; i < count; ++i) buffer[i] = Platform::ByteReader::DecodeLe<float>(raw + i * 4);
    }
    return true;
}

bool FbxPC2File::WriteSample(int32_t sampleIndex, const float* buffer)
{
    if (mStream == nullptr || !mWriting || (buffer == nullptr && mPointCount > 0)) return false;
    // Samples are appended without seeking, so their position in the file depends on this order.
    // Before WriteHeader the sample count is 0 and every index is refused.
    if (sampleIndex != mSamplesWritten || sampleIndex >= mSampleCount) return false;
    const size_t bytes = size_t(mPointCount) * size_t(kBytesPerPoint);
    if (bytes > 0) {
        if (kLittleEndianHost) {
            // The flag outlasts this call: even if the caller ignores the false result, Close will
            // not replace the target.
            if (std::fwrite(buffer, bytes, 1, mStream) != 1) {
                mWriteFailed = true;
                return false;
            }
        } else {
            unsigned char value[4];
            for (size_t i = 0; i < bytes / 4; ++i) {
                StoreFloat(value, buffer[i]);
                if (std::fwrite(value, 4, 1, mStream) != 1) {
                    mWriteFailed = true;
                    return false;
                }
            }
        }
    }
    ++mSamplesWritten;
    return true;
}

bool FbxPC2File::Close()
{
    bool ok = true;
    if (mStream != nullptr) {
        // Closing flushes what is still buffered, so a full disk may show up only here. The result
        // therefore counts towards success, and the rename waits for it.
        ok = std::fclose(mStream) == 0;
        mStream = nullptr;
    }
    if (mWriting && !mTempPath.IsEmpty()) {
        // The rename is attempted only when the close and all earlier writes succeeded. If any of
        // the three fails, the temporary file is removed.
        ok = ok && !mWriteFailed && FbxFileTools::Rename(mTempPath.GetChars(), mTargetPath.GetChars());
        if (!ok) FbxFileTools::Remove(mTempPath.GetChars());
        mTempPath.Clear();
    }
    // The header values and the last error are left in place and stay readable after Close, until
    // the next open call.
    mWriting = false;
    mMemory = nullptr;
    mMemorySize = 0;
    return ok;
}

} // namespace Tessarine::fbx
