#pragma once
// The in-memory record model of an FBX field file, shared by its binary and ASCII forms.
//
// A section is a list of records (fields). A record has a name, a list of typed values and, optionally, a nested
// block of records. Every value carries one of the binary form's type codes:
//
//   scalars  'Y' int16   'C' bool (one byte)   'Z' one byte (a character)   'I' int32   'L' int64
//            'F' float   'D' double            'S' text (bytes, no terminator)            'R' raw bytes
//   arrays   'b' bool (one byte each)  'c' bytes  'i' int32  'l' int64  'f' float  'd' double
//
// Value bytes (texts, raw bytes, arrays) are not owned by the value: they live in the section, either in the file
// image the binary reader loaded or in the section's own store (FbxFieldSection::Keep). They stay valid as long as
// the section. Array bytes are little-endian elements, packed; an array read from a binary file may still be
// zlib-compressed (encoding 1): FbxFieldArrayBytes gives its elements.
//
// The ASCII form (FbxFieldFileAscii.cpp) parses into and prints from this model through the two functions declared
// at the end of this file:
//   - a quoted text becomes 'S', a bare token (letters, e.g. `Shading: Y`) 'S' with kFieldValueBare set;
//   - a number becomes 'L' when it is an integer that fits 64 bits, else 'D';
//   - an FBX 7 array `*N { a: ... }` becomes 'd' when one of its numbers is not an integer, else 'l' (the typed
//     array reads of an ASCII file convert between numeric array kinds); an FBX 6 plain list stays scalars;
//   - base64 raw bytes are decoded on read by the container, so the parser keeps them as 'S' (or 'R' when it knows);
//   - comments are dropped on parse; written comments are records with kFieldRecordComment set (name = the text).

#include "sdk/fbx/core/FbxErrorState.h"
#include "sdk/fbx/core/FbxMemory.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Tessarine::fbx {

// Bytes per element of an array code ('b' 'c' 'i' 'l' 'f' 'd'), per scalar of a fixed-size scalar code
// ('Y' 'C' 'Z' 'I' 'L' 'F' 'D'); 0 for 'S', 'R' and unknown codes.
int FbxFieldTypeWidth(char type);
// True for the array codes b c i l f d.
bool FbxFieldTypeIsArray(char type);
// True for every code listed above.
bool FbxFieldTypeIsKnown(char type);
// What the elements of an array code are, as messages name them ("doubles", "32-bit integers").
const char* FbxFieldArrayElementName(char type);

// FbxFieldValue::flags
constexpr uint8_t kFieldValueBare = 1; // an ASCII bare token ('S'), printed without quotes

struct FbxFieldValue {
    char type = 'I';
    uint8_t flags = 0;
    // Arrays: 0 raw elements at data, 1 zlib stream of storedSize bytes at data.
    uint8_t encoding = 0;
    // Arrays: element count. 'S' and 'R': byte count (also in storedSize).
    uint32_t count = 0;
    // Bytes at data.
    uint64_t storedSize = 0;
    // 'S', 'R' and arrays.
    const uint8_t* data = nullptr;
    // Scalars: integer codes (and 'C', 'Z') in i, 'F' and 'D' in d.
    union {
        int64_t i;
        double d;
    } scalar{0};

    std::string_view Text() const { return {reinterpret_cast<const char*>(data), static_cast<size_t>(storedSize)}; }
    bool IsArray() const { return FbxFieldTypeIsArray(type); }
    bool IsNumber() const;
    // Scalars as numbers (0 for texts, raw bytes and arrays).
    int64_t AsInt64() const;
    double AsDouble() const;
};

// FbxFieldRecord::flags
constexpr uint8_t kFieldRecordComment = 1; // an ASCII comment line (name = the text after ';')

struct FbxFieldRecord {
    std::string name;
    std::vector<FbxFieldValue> values;
    // The nested block; hasBlock tells an empty block `{ }` from none.
    std::vector<FbxFieldRecord> children;
    bool hasBlock = false;
    uint8_t flags = 0;
    // Where the record starts in a binary file (0 for text files and records made in memory; files past 4 GiB
    // keep UINT32_MAX): the messages of a refused read name it.
    uint32_t at = 0;

    FbxFieldValue& AddValue(char type);
};

// The object a record stands for, as messages name it: its "class::name" text among its first two values (the
// FBX 7 form puts its number first), in either form's binary spelling; empty for other records.
std::string FbxFieldObjectName(const FbxFieldRecord& record);

// Waits until the first `end` bytes of a file are there (a file still being written by another thread); false when
// they never will be.
using FbxFieldBytesWait = std::function<bool(uint64_t end)>;

// A binary file's image, which its values' bytes point into, shared with the threads that read them (a long
// array's inflate may outlive the read that began it: it keeps the image alive).
struct FbxFieldImage {
    std::shared_ptr<const uint8_t[]> bytes;
    uint64_t size = 0;

    // Whether the n bytes at data lie inside the image.
    bool Holds(const uint8_t* data, uint64_t n) const
    {
        const auto begin = reinterpret_cast<uintptr_t>(bytes.get());
        const auto at = reinterpret_cast<uintptr_t>(data);
        return bytes && at >= begin && at - begin <= size && n <= size - (at - begin);
    }
};

// One section of a file: its version number and its top-level records, with the storage of their value bytes.
class FbxFieldSection {
public:
    FbxFieldSection() = default;
    FbxFieldSection(const FbxFieldSection&) = delete;
    FbxFieldSection& operator=(const FbxFieldSection&) = delete;
    FbxFieldSection(FbxFieldSection&&) noexcept = default;
    FbxFieldSection& operator=(FbxFieldSection&&) noexcept = default;

    // Copies bytes into the section's store; the pointer stays valid as long as the section.
    const uint8_t* Keep(const void* bytes, size_t size);
    // A store block of that size for the caller to fill.
    uint8_t* Reserve(size_t size);
    // Takes ownership of a buffer (the binary reader's file image).
    void Adopt(std::unique_ptr<uint8_t[]> block) { mBlocks.push_back(std::move(block)); }
    // Takes ownership of the binary reader's file image of size bytes, held as Image() shares it.
    void AdoptImage(std::unique_ptr<uint8_t[]> image, size_t size);
    // The same for an image from the library's heap.
    void AdoptImage(MemBytes image, size_t size);
    const FbxFieldImage& Image() const { return mImage; }
    void Clear();

    // Appenders that copy the bytes into the store.
    static void SetText(FbxFieldSection& section, FbxFieldValue& value, std::string_view text, bool bare = false);
    static void SetRaw(FbxFieldSection& section, FbxFieldValue& value, const void* bytes, size_t size);
    // count elements of the array code's width, packed little-endian.
    static void SetArray(FbxFieldSection& section, FbxFieldValue& value, char type, const void* elements,
                         uint32_t count);

    int version = 0;
    std::vector<FbxFieldRecord> records;
    // Set by the binary reader when a nested block of the section ends at its record's end offset without the null
    // record that closes it (assimp writes every block so). Such a writer's empty block and a record without one
    // are the same bytes: the reads of the container then enter any record as a block, empty when it holds none.
    bool unclosedBlocks = false;

private:
    std::vector<std::unique_ptr<uint8_t[]>> mBlocks;
    FbxFieldImage mImage;
};

// The packed little-endian elements of an array value (inflated when compressed) into out, count x width bytes.
// False (status 7 "File is corrupted %s" with the file name) when a stream does not inflate into exactly that
// many bytes. A stream too short to ever inflate to count x width bytes is refused before anything is allocated.
bool FbxFieldArrayBytes(const FbxFieldValue& value, std::vector<uint8_t>& out, FbxErrorState* status,
                        const char* fileName);
// The byte size of an array value's elements (count x width), checked as FbxFieldArrayBytes checks it (false and
// status 7 when the value cannot give them), before anything is allocated.
bool FbxFieldArraySize(const FbxFieldValue& value, uint64_t& size, FbxErrorState* status, const char* fileName);
// FbxFieldArrayBytes into memory of the caller's holding the size FbxFieldArraySize gave (nothing else written).
bool FbxFieldArrayBytesInto(const FbxFieldValue& value, uint8_t* out, uint64_t size, FbxErrorState* status,
                            const char* fileName);

// What the record tree of one read may take: the import's memory budget in bytes (0: no bound), of which an
// object (a record of a top-level "Objects" block) stands for objectBytes, and which the records and values
// themselves (their own bytes, not the file's bytes they point into) may fill at most.
struct FbxFieldBudget {
    uint64_t bytes = 0;
    uint64_t objectBytes = 8 * 1024;
};

// One read's records and objects against its budget, counted by the parsers of both forms as they keep records:
// a file past it is refused as soon as the record that passes it is met, before the rest is kept.
class FbxFieldTally {
public:
    explicit FbxFieldTally(const FbxFieldBudget& budget);

    // A record about to be kept, with the values known so far (AddValues adds those met later), an object when
    // `object`: false once the objects or the records' bytes pass the budget.
    bool AddRecord(bool object, uint64_t values = 0)
    {
        ++mRecords;
        mObjects += object ? 1 : 0;
        mBytes += sizeof(FbxFieldRecord) + values * sizeof(FbxFieldValue);
        return (mObjects <= mMostObjects && mBytes <= mMostBytes) || Passed();
    }
    void AddValues(uint64_t values) { mBytes += values * sizeof(FbxFieldValue); }
    // The records counted so far (the steps of a read's quit checks).
    uint64_t Records() const { return mRecords; }
    // Once AddRecord answered false: the status set to status 2 "Out of memory" at the place, with what passed.
    void Refuse(FbxErrorState& status, const FbxPlace& place) const;

private:
    bool Passed();

    uint64_t mBudget;
    uint64_t mObjectBytes;
    uint64_t mMostObjects;
    uint64_t mMostBytes;
    uint64_t mRecords = 0;
    uint64_t mObjects = 0;
    uint64_t mBytes = 0;
    std::string mReason;
};

// Compares two record trees value by value (arrays by their elements, inflated); for tests and round trips.
bool FbxFieldRecordsEqual(const std::vector<FbxFieldRecord>& a, const std::vector<FbxFieldRecord>& b);

// ---- The ASCII form (defined in FbxFieldFileAscii.cpp) ----

struct FbxFieldAsciiOptions {
    // The file version being written (7000 and later: arrays as `*N { a: ... }`; before: plain lists).
    int fileVersion = 7400;
    // The longer line limits of the FBX 7 form.
    bool longLines = false;
};

// Parses an ASCII field file into out.records (out.version is left to the caller); false with status 7
// "File is corrupted %s" (with fileName) on a malformed text. Numbers are parsed without the locale.
// Held to the budget: status 2 "Out of memory" at the record that passes it.
bool FbxParseAsciiFieldFile(const char* bytes, size_t size, FbxFieldSection& out, FbxErrorState& status,
                            const char* fileName, const FbxFieldBudget& budget = {});
// Appends the ASCII text of the section's records to out. Numbers are printed without the locale.
bool FbxPrintAsciiFieldFile(const FbxFieldSection& section, const FbxFieldAsciiOptions& options, std::string& out,
                            FbxErrorState& status);

} // namespace Tessarine::fbx
