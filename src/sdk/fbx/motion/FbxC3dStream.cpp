/*
 * Reads C3D input through one 512-byte block buffer and writes C3D headers straight to the file.
 * Input passes from ReadRaw (memory or FILE) through Fill or SeekBlock into the block, and the
 * word and real getters take it from there, converting from fileProcessor to hostProcessor.
 * fileProcessor must therefore be right before any words or reals are read, and ReadProcessorType
 * only returns the value without storing it. Writes bypass the block, use little-endian words and
 * DEC reals, and record a failure in mWriteFailed, which stays set.
 */
#include "sdk/fbx/motion/FbxC3dStream.h"

#include "sdk/fbx/motion/FbxC3dParameter.h"
#include "platform/os/ByteReader.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace Tessarine::fbx {

// Reorders the bytes and then corrects the exponent, because a DEC real is worth a quarter of an
// IEEE real with the same bits. Intel 1.0 is 00 00 80 3F; swapping the halves gives 80 3F 00 00,
// and adding one to byte 1 gives the DEC form 80 40 00 00. An unknown pair of processors leaves
// the bytes as they are.
void ConvertC3dFloat(int32_t from, int32_t to, unsigned char bytes[4])
{
    if (from == to) return;
    // Zero (of either sign) is all zero bits in every layout.
    if (bytes[0] == 0 && bytes[2] == 0 && bytes[3] == 0 && (bytes[1] == 0 || bytes[1] == 0x80)) return;
    // perm[k] is the output place of input byte k. Each table is its own inverse, so one table
    // serves both directions.
    static const int kSwapHalves[4] = {2, 3, 0, 1};
    static const int kReverse[4] = {3, 2, 1, 0};
    static const int kSwapPairs[4] = {1, 0, 3, 2};
    const int* perm = nullptr;
    int delta = 0;
    if (from == eC3dIntel && to == eC3dDec) { perm = kSwapHalves; delta = 1; }
    else if (from == eC3dIntel && to == eC3dMips) { perm = kReverse; }
    else if (from == eC3dDec && to == eC3dIntel) { perm = kSwapHalves; delta = -1; }
    else if (from == eC3dDec && to == eC3dMips) { perm = kSwapPairs; delta = -1; }
    else if (from == eC3dMips && to == eC3dIntel) { perm = kReverse; }
    else if (from == eC3dMips && to == eC3dDec) { perm = kSwapPairs; delta = 1; }
    else return;
    unsigned char out[4];
    for (int k = 0; k < 4; ++k) out[perm[k]] = bytes[k];
    // The byte holding the sign and the upper seven exponent bits: one step there is an exponent step of two.
    const int hi = to == eC3dIntel ? 3 : (to == eC3dDec ? 1 : 0);
    out[hi] = static_cast<unsigned char>(out[hi] + delta);
    std::memcpy(bytes, out, 4);
}

// Intel and DEC both store the low byte of a word first, so a pair of those two needs no swap.
void SwapC3dWord(int32_t from, int32_t to, unsigned char bytes[2])
{
    if (from != to && (from == eC3dMips || to == eC3dMips)) std::swap(bytes[0], bytes[1]);
}

FbxC3dStream::~FbxC3dStream() = default;

void FbxC3dStream::BindMemory(const void* bytes, size_t size)
{
    mMemory = static_cast<const unsigned char*>(bytes);
    mMemorySize = bytes ? size : 0;
    // The other methods take a non-null mMemory as the sign of memory mode, so null input still
    // gets a valid pointer, with size 0.
    if (!mMemory) mMemory = reinterpret_cast<const unsigned char*>("");
    mMemoryPos = 0;
    mFile = nullptr;
    mPosition = mCount = 0;
    mBlockNumber = -1;
    mAtEnd = false;
}

// Binding the file already in use changes nothing. For a new file the size is measured by seeking
// to the end, and the caller's position is then restored; if that fails, mFileSize stays -1 and
// BytesLeft reports unknown.
void FbxC3dStream::BindFile(FILE* file)
{
    if (file != mFile) {
        mFile = file;
        mMemory = nullptr;
        mFileSize = -1;
        if (file) {
            const long here = std::ftell(file);
            if (here >= 0 && std::fseek(file, 0, SEEK_END) == 0) {
                mFileSize = std::ftell(file);
                std::fseek(file, here, SEEK_SET);
            }
        }
    }
}

size_t FbxC3dStream::ReadRaw(void* out, size_t n)
{
    if (mMemory) {
        // A seek may leave mMemoryPos beyond the end; the inner min then gives a remainder of 0
        // where the unsigned subtraction would wrap.
        const size_t take = std::min(n, mMemorySize - std::min(mMemoryPos, mMemorySize));
        if (take) std::memcpy(out, mMemory + mMemoryPos, take);
        mMemoryPos += take;
        return take;
    }
    return mFile ? std::fread(out, 1, n, mFile) : 0;
}

bool FbxC3dStream::SeekRaw(int64_t offset)
{
    if (offset < 0) return false;
    if (mMemory) {
        mMemoryPos = static_cast<size_t>(offset);
        return true;
    }
    return mFile && std::fseek(mFile, static_cast<long>(offset), SEEK_SET) == 0;
}

int64_t FbxC3dStream::BytesLeft() const
{
    // Bytes fetched into the block but not yet taken still lie ahead of the reader. With 1000
    // bytes of memory, one block read and 12 bytes taken, this is 488 + 500 = 988.
    if (mMemory) return static_cast<int64_t>(mMemorySize > mMemoryPos ? mMemorySize - mMemoryPos : 0) + (mCount - mPosition);
    if (!mFile || mFileSize < 0) return -1;
    const long here = std::ftell(mFile);
    return here < 0 ? -1 : std::max<int64_t>(0, mFileSize - here) + (mCount - mPosition);
}

// Loads the next block in sequence. A short last block is accepted with a smaller mCount; only a
// read of zero bytes marks the end.
bool FbxC3dStream::Fill()
{
    if (mAtEnd) return false;
    const size_t got = ReadRaw(mBlock, kBlockSize);
    if (got == 0) {
        mAtEnd = true;
        return false;
    }
    mCount = static_cast<int32_t>(got);
    mBlockNumber += 1;
    mPosition = 0;
    return true;
}

// Delivers the whole value or nothing. For a real with 1 byte left, that byte moves to mBlock - 1,
// the next block is loaded, four bytes are copied from mBlock - 1 and mPosition becomes 3. A real
// leaves at most 3 bytes over, which fit the spare bytes.
bool FbxC3dStream::Take(unsigned char* out, int size)
{
    if (mAtEnd) return false;
    const int left = mCount - mPosition;
    if (left >= size) {
        std::memcpy(out, mBlock + mPosition, size);
        mPosition += size;
        return true;
    }
    // Keep the left bytes in the spare bytes just in front of the block, so that they end where the next block
    // begins, and take the value from there.
    std::memmove(mBlock - left, mBlock + mPosition, left);
    if (!Fill() || mCount < size - left) {
        mAtEnd = true;
        return false;
    }
    std::memcpy(out, mBlock - left, size);
    mPosition = size - left;
    return true;
}

bool FbxC3dStream::GetByte(char& out)
{
    if (mPosition >= mCount && !Fill()) return false;
    out = static_cast<char>(mBlock[mPosition++]);
    return true;
}

// Ends the text with a zero byte even after a short read, so buffer must hold n + 1 bytes.
int32_t FbxC3dStream::GetBytes(char* buffer, int32_t n)
{
    int32_t got = 0;
    while (got < n && GetByte(buffer[got])) ++got;
    buffer[got] = '\0';
    return got;
}

bool FbxC3dStream::GetWord(unsigned char out[2])
{
    if (!Take(out, 2)) return false;
    SwapC3dWord(fileProcessor, hostProcessor, out);
    return true;
}

bool FbxC3dStream::GetWord(uint16_t& out)
{
    unsigned char b[2];
    if (!GetWord(b)) return false;
    // The bytes are in little-endian order once SwapC3dWord has put them there.
    out = Platform::ByteReader(b, 2).U16();
    return true;
}

bool FbxC3dStream::GetFloat(unsigned char out[4])
{
    if (!Take(out, 4)) return false;
    ConvertC3dFloat(fileProcessor, hostProcessor, out);
    return true;
}

bool FbxC3dStream::GetFloat(float& out)
{
    unsigned char b[4];
    if (!GetFloat(b)) return false;
    out = Platform::ByteReader(b, 4).F32();
    return true;
}

bool FbxC3dStream::SkipWord()
{
    unsigned char b[2];
    return Take(b, 2);
}

bool FbxC3dStream::SkipFloat()
{
    unsigned char b[4];
    return Take(b, 4);
}

int32_t FbxC3dStream::SkipBytes(int32_t n)
{
    int32_t skipped = 0;
    while (skipped < n) {
        if (mPosition >= mCount && !Fill()) break;
        const int32_t step = std::min(n - skipped, mCount - mPosition);
        mPosition += step;
        skipped += step;
    }
    return skipped;
}

// The block already held is only rewound, the one after a full block is read without a seek, and
// any other is sought. After a short block the source does not stand at a multiple of 512, hence
// the test for a full one. origin is ignored.
bool FbxC3dStream::SeekBlock(int32_t block, int origin)
{
    (void)origin;
    if (block < 0) return false;
    if (block == mBlockNumber && mBlockNumber >= 0) {
        mPosition = 0;
        mAtEnd = mCount == 0;
        return !mAtEnd;
    }
    if (block == mBlockNumber + 1 && mCount == kBlockSize && !mAtEnd) {
        mPosition = mCount;
        return Fill();
    }
    if (!SeekRaw(static_cast<int64_t>(block) * kBlockSize)) return false;
    mAtEnd = false;
    const size_t got = ReadRaw(mBlock, kBlockSize);
    if (got == 0) {
        mAtEnd = true;
        return false;
    }
    mCount = static_cast<int32_t>(got);
    mBlockNumber = block;
    mPosition = 0;
    return true;
}

int32_t FbxC3dStream::ReadProcessorType(FILE* file)
{
    BindFile(file);
    return ReadProcessorType();
}

// Byte 3 of block 1 is 84 for Intel (1), 85 for DEC (2) and 86 for MIPS (3). The return to block 0
// matters because ReadHeaderBlock reads from the current position.
int32_t FbxC3dStream::ReadProcessorType()
{
    int32_t type = 0;
    if (SeekBlock(1)) {
        if (mCount > 3) type = static_cast<int32_t>(mBlock[3]) - 83;
    }
    if (!SeekBlock(0)) return 0;
    return type;
}

bool FbxC3dStream::ReadHeaderBlock(FILE* file)
{
    BindFile(file);
    return ReadHeaderBlock();
}

// The stream must stand at the start of block 0. Fields read before a failure keep their new
// values, but eventCount stays 0 until every event has been read.
bool FbxC3dStream::ReadHeaderBlock()
{
    eventCount = 0;
    events.clear();
    // Word 1 is two bytes in file order whatever the processor.
    const int32_t processor = fileProcessor;
    // With the default Intel host, posing as DEC for one word prevents the swap a MIPS file would
    // get. A word of 0x5002 passes the check and gives parameterBlock 2.
    fileProcessor = eC3dDec;
    uint16_t word = 0;
    const bool gotKey = GetWord(word);
    fileProcessor = processor;
    if (!gotKey || (word & 0xF000) != 0x5000) return false;
    parameterBlock = word & 0x0FFF;

    uint16_t w[5];
    for (uint16_t& v : w)
        if (!GetWord(v)) return false;
    pointCount = w[0];
    analogPerFrame = w[1];
    firstFrame = w[2];
    lastFrame = w[3];
    maxGap = w[4];
    if (lastFrame < firstFrame) return false;

    float value = 0.0f;
    if (!GetFloat(value)) return false;
    // Zero or a positive scale outside 0.001 to 1000 gets a fixed default. A negative scale is
    // kept, since in C3D the sign marks points stored as reals.
    if (value >= 0.0f && !(value > 0.001f && value < 1000.0f)) {
        value = std::bit_cast<float>(0x3E1460AAu);
    }
    scale = value;
    uint16_t start = 0, samples = 0;
    if (!GetWord(start) || !GetWord(samples) || !GetFloat(value)) return false;
    dataStart = start;
    analogSamplesPerFrame = samples;
    rate = (value > 0.001f && value < 1000.0f) ? value : 30.0f;

    // 24 bytes are consumed so far, so the skip ends at 298 and the next two words at 302. That
    // leaves room for (512 - 302) / 9 = 23 events.
    if (SkipBytes(274) != 274) return false;
    uint16_t key = 0, count = 0;
    if (!GetWord(key) || !GetWord(count)) return false;
    // The events are packed behind the count; only those that fit in the rest of the header block are read.
    const int32_t n = std::min<int32_t>(count, kMaxHeaderEvents);
    events.resize(static_cast<size_t>(n));
    for (FbxC3dEvent& e : events)
        if (!GetFloat(e.time)) return false;
    // All times come first, then all flags, then all labels, so the three loops cannot be merged.
    for (FbxC3dEvent& e : events) {
        char flag = 0;
        if (!GetByte(flag)) return false;
        e.displayed = flag == 0 ? 1 : 0;
    }
    for (FbxC3dEvent& e : events)
        if (GetBytes(e.label, 4) != 4) return false;
    eventCount = n;
    return true;
}

void FbxC3dStream::WriteByte(unsigned char value)
{
    if (!mFile || std::fputc(value, mFile) == EOF) mWriteFailed = true;
}

void FbxC3dStream::WriteBytes(const void* bytes, int32_t n)
{
    if (n <= 0) return;
    if (!mFile || std::fwrite(bytes, 1, static_cast<size_t>(n), mFile) != static_cast<size_t>(n)) mWriteFailed = true;
}

void FbxC3dStream::WriteWord(uint16_t value)
{
    const unsigned char b[2] = {static_cast<unsigned char>(value & 0xFF), static_cast<unsigned char>(value >> 8)};
    WriteBytes(b, 2);
}

std::unique_ptr<FbxC3dPatch> FbxC3dStream::WriteWordPatched(uint16_t value)
{
    auto patch = std::make_unique<FbxC3dPatch>();
    patch->offset = static_cast<int32_t>(Tell());
    patch->value = value;
    WriteWord(value);
    return patch;
}

// Leaves the file position just behind the rewritten word, so a caller that wants to append must
// seek first. An earlier failed write also makes this return false.
bool FbxC3dStream::RewritePatch(FbxC3dPatch& patch, uint16_t value)
{
    patch.value = value;
    if (!Seek(patch.offset, SEEK_SET)) {
        mWriteFailed = true;
        return false;
    }
    WriteWord(value);
    return !mWriteFailed;
}

// Gives the same bytes as the Intel to DEC conversion: 1.0f is 0x3F800000 and is written as 80 40
// 00 00. Zero skips the exponent step, and negative zero is written as plain zero.
void FbxC3dStream::WriteDecFloat(float value)
{
    uint32_t v = 0;
    std::memcpy(&v, &value, 4);
    unsigned char out[4] = {static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24),
                            static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)};
    if (out[1] == 0x80) out[1] = 0;
    if (out[0] || out[1] || out[2] || out[3]) out[1] = static_cast<unsigned char>(out[1] + 1);
    WriteBytes(out, 4);
}

// Writes in pieces of at most 512 bytes, so 700 becomes 512 and 188. The return value is n even
// when a write failed.
int32_t FbxC3dStream::WriteZeros(int32_t n)
{
    static const unsigned char kZeros[kBlockSize] = {};
    for (int32_t left = n; left > 0; left -= kBlockSize) WriteBytes(kZeros, std::min<int32_t>(left, kBlockSize));
    return n;
}

int64_t FbxC3dStream::Tell() const
{
    if (mMemory) return static_cast<int64_t>(mMemoryPos) - (mCount - mPosition);
    return mFile ? static_cast<int64_t>(std::ftell(mFile)) : -1;
}

bool FbxC3dStream::Seek(int64_t offset, int origin)
{
    if (mMemory) {
        if (origin != SEEK_SET || offset < 0) return false;
        mMemoryPos = static_cast<size_t>(offset);
        // The buffered block belongs to the old position; emptying it makes the next read fetch
        // from the new offset.
        mPosition = mCount = 0;
        mAtEnd = false;
        return true;
    }
    return mFile && std::fseek(mFile, static_cast<long>(offset), origin) == 0;
}

// Must keep the field order ReadHeaderBlock expects. 0x5002 and 10 are first values whose offsets
// are remembered for RewritePatch. The output ends after 302 bytes plus 9 per event, at most 509,
// and the rest of the block is not filled here.
bool FbxC3dStream::WriteHeaderBlock(FILE* file)
{
    BindFile(file);
    word1Patch = WriteWordPatched(0x5002);
    WriteWord(static_cast<uint16_t>(pointCount));
    WriteWord(static_cast<uint16_t>(analogPerFrame));
    WriteWord(static_cast<uint16_t>(firstFrame));
    WriteWord(static_cast<uint16_t>(lastFrame));
    WriteWord(static_cast<uint16_t>(maxGap));
    WriteDecFloat(scale);
    dataStartPatch = WriteWordPatched(10);
    WriteWord(static_cast<uint16_t>(analogSamplesPerFrame));
    WriteDecFloat(rate);
    WriteZeros(274);
    WriteWord(12345);
    const int32_t n = std::min<int32_t>(std::min<int32_t>(eventCount, static_cast<int32_t>(events.size())),
                                        kMaxHeaderEvents);
    if (n <= 0) {
        WriteWord(0);
        return !mWriteFailed;
    }
    WriteWord(static_cast<uint16_t>(n));
    for (int32_t i = 0; i < n; ++i) WriteDecFloat(events[static_cast<size_t>(i)].time);
    for (int32_t i = 0; i < n; ++i) WriteByte(events[static_cast<size_t>(i)].displayed ? 0 : 1);
    for (int32_t i = 0; i < n; ++i) WriteBytes(events[static_cast<size_t>(i)].label, 4);
    return !mWriteFailed;
}

} // namespace Tessarine::fbx
