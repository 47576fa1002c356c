#pragma once
// The block stream of a C3D file: 512-byte blocks read one after the other (from a file or from memory), 16-bit
// words and 32-bit reals taken across block boundaries and converted from the processor layout recorded in the
// file (Intel, DEC or MIPS), the header block parsed and written, and the two header words that are only known at
// the end of writing remembered for rewriting.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

namespace Tessarine::fbx {

enum FbxC3dProcessor : int32_t { eC3dIntel = 1, eC3dDec = 2, eC3dMips = 3 };

// One event of the header block.
struct FbxC3dEvent {
    char label[8] = {};
    float time = 0.0f;
    int32_t displayed = 0;
};

// A written 16-bit word and where it went, so that it can be rewritten once its value is known.
struct FbxC3dPatch {
    int32_t offset = 0;
    uint16_t value = 0;
};

// Converts four bytes of a real in place from one processor layout to another.
void ConvertC3dFloat(int32_t from, int32_t to, unsigned char bytes[4]);
// Exchanges the two bytes of a word when exactly one side is big-endian (MIPS).
void SwapC3dWord(int32_t from, int32_t to, unsigned char bytes[2]);
// value rounded up to a power-of-two multiple.
inline int32_t RoundUpToMultiple(int32_t value, int32_t multiple)
{
    return value + ((multiple - 1) & -value);
}

class FbxC3dParameter;

class FbxC3dStream {
public:
    static constexpr int kBlockSize = 512;
    // Events whose times, flags and labels fit in the header block after the count word.
    static constexpr int kMaxHeaderEvents = (kBlockSize - 302) / 9;

    FbxC3dStream() = default;
    virtual ~FbxC3dStream();
    FbxC3dStream(const FbxC3dStream&) = delete;
    FbxC3dStream& operator=(const FbxC3dStream&) = delete;

    // Reads from bytes the caller keeps alive instead of a file (nothing can be written then).
    void BindMemory(const void* bytes, size_t size);
    void BindFile(FILE* file);

    bool GetByte(char& out);
    int32_t GetBytes(char* buffer, int32_t n);
    bool GetWord(unsigned char out[2]);
    bool GetWord(uint16_t& out);
    bool GetFloat(unsigned char out[4]);
    bool GetFloat(float& out);
    bool SkipWord();
    bool SkipFloat();
    int32_t SkipBytes(int32_t n);
    bool SeekBlock(int32_t block, int origin = 0);
    // The byte at offset 515 minus 83; the stream stands at block 0 afterwards (0 when the file is too short).
    int32_t ReadProcessorType(FILE* file);
    int32_t ReadProcessorType();
    bool ReadHeaderBlock(FILE* file);
    bool ReadHeaderBlock();

    bool WriteHeaderBlock(FILE* file);
    void WriteDecFloat(float value);
    void WriteByte(unsigned char value);
    void WriteBytes(const void* bytes, int32_t n);
    void WriteWord(uint16_t value);
    std::unique_ptr<FbxC3dPatch> WriteWordPatched(uint16_t value);
    bool RewritePatch(FbxC3dPatch& patch, uint16_t value);
    int32_t WriteZeros(int32_t n);
    int64_t Tell() const;
    bool Seek(int64_t offset, int origin);
    // False once any write came up short.
    bool WriteOk() const { return !mWriteFailed; }

    // Next parameter record of the section, or null at its end or on a read failure.
    std::unique_ptr<FbxC3dParameter> ReadParameter();
    // The four section bytes, the group POINT and its USED, FRAMES, DATA_START, SCALE, RATE, X_SCREEN, Y_SCREEN
    // and UNITS parameters.
    void WritePointGroup();

    // Bytes of the input from the current position on; -1 when unknown.
    int64_t BytesLeft() const;
    int64_t InputSize() const { return mMemory ? static_cast<int64_t>(mMemorySize) : mFileSize; }

    bool AtEnd() const { return mAtEnd; }
    int32_t BlockNumber() const { return mBlockNumber; }

    // Header fields.
    int32_t parameterBlock = 0;
    int32_t pointCount = 0;
    int32_t analogPerFrame = 0;
    int32_t firstFrame = 0;
    int32_t lastFrame = 0;
    int32_t maxGap = 0;
    float scale = 0.0f;
    int32_t dataStart = 0;
    int32_t analogSamplesPerFrame = 0;
    float rate = 0.0f;
    int32_t eventCount = 0;
    std::vector<FbxC3dEvent> events;

    int32_t pointGroup = 1;
    bool usesPrefixes = false;
    double unitFactor = 0.1;
    int32_t axisMap[3] = {1, 3, 2};

    int32_t fileProcessor = eC3dIntel;
    int32_t hostProcessor = eC3dIntel;

    std::unique_ptr<FbxC3dPatch> word1Patch;
    std::unique_ptr<FbxC3dPatch> dataStartPatch;
    // The DATA_START parameter's value, rewritten with the header word when writing ends.
    std::unique_ptr<FbxC3dPatch> dataStartParamPatch;

protected:
    FILE* mFile = nullptr;

private:
    bool Fill();
    size_t ReadRaw(void* out, size_t n);
    bool SeekRaw(int64_t offset);
    bool Take(unsigned char* out, int size);

    const unsigned char* mMemory = nullptr;
    size_t mMemorySize = 0;
    size_t mMemoryPos = 0;
    int64_t mFileSize = -1;
    bool mWriteFailed = false;

    // Four spare bytes directly in front of the block join a value that straddles two blocks.
    unsigned char mSpareAndBlock[4 + kBlockSize] = {};
    unsigned char* const mBlock = mSpareAndBlock + 4;
    int32_t mPosition = 0;
    int32_t mCount = 0;
    int32_t mBlockNumber = -1;
    bool mAtEnd = false;
};

} // namespace Tessarine::fbx
