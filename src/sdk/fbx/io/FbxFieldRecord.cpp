/*
 * Turns typed field values into numbers, texts and array elements, stores their bytes and compares
 * record trees. A value only points at its bytes: the section's setters copy them into its store
 * first, or the values point into an adopted image. Array reads go in two steps, which callers
 * must keep in order: the size is checked against the stored bytes, then exactly that many bytes
 * are copied or inflated into memory made for them. The tally stands apart, counting records while
 * a parser keeps them and wording the refusal once a limit is passed.
 */
#include "sdk/fbx/io/FbxFieldRecord.h"

#include "sdk/fbx/io/FbxFieldFile.h"

#include <libdeflate.h>

#include <cstring>
#include <memory>

namespace Tessarine::fbx {

int FbxFieldTypeWidth(char type)
{
    switch (type) {
    case 'C':
    case 'Z':
    case 'b':
    case 'c':
        return 1;
    case 'Y':
        return 2;
    case 'I':
    case 'F':
    case 'i':
    case 'f':
        return 4;
    case 'L':
    case 'D':
    case 'l':
    case 'd':
        return 8;
    default:
        return 0;
    }
}

bool FbxFieldTypeIsArray(char type)
{
    return type == 'b' || type == 'c' || type == 'i' || type == 'l' || type == 'f' || type == 'd';
}

bool FbxFieldTypeIsKnown(char type)
{
    // Texts and raw bytes are named apart because their width is 0, the same answer an unknown
    // code gets.
    return FbxFieldTypeIsArray(type) || FbxFieldTypeWidth(type) > 0 || type == 'S' || type == 'R';
}

bool FbxFieldValue::IsNumber() const
{
    return type == 'Y' || type == 'C' || type == 'Z' || type == 'I' || type == 'L' || type == 'F' || type == 'D';
}

// Floating values are cut toward zero and held to the int64 range, since casting a double outside
// it is undefined: 2.9 gives 2, 1e30 gives INT64_MAX.
int64_t FbxFieldValue::AsInt64() const
{
    if (type == 'F' || type == 'D') {
        const double v = scalar.d;
        // Only NaN differs from itself; it has no integer value and reads as 0.
        if (!(v == v)) return 0;
        // The bound as a double is exactly 2^63, one past INT64_MAX, so equality must be caught
        // here too.
        if (v >= 9.2233720368547758e18) return INT64_MAX;
        if (v <= -9.2233720368547758e18) return INT64_MIN;
        return static_cast<int64_t>(v);
    }
    return IsNumber() ? scalar.i : 0;
}

double FbxFieldValue::AsDouble() const
{
    if (type == 'F' || type == 'D') return scalar.d;
    // Integers beyond 2^53 in size may round to the nearest double.
    return IsNumber() ? static_cast<double>(scalar.i) : 0.0;
}

// The reference points into the values vector: the next AddValue may move the elements and leave
// it dangling, so a value is filled before another is added.
FbxFieldValue& FbxFieldRecord::AddValue(char type)
{
    FbxFieldValue& value = values.emplace_back();
    value.type = type;
    return value;
}

uint8_t* FbxFieldSection::Reserve(size_t size)
{
    // A zero size still gets one byte, so the block can be indexed and has an address of its own.
    // The bytes are uninitialised until the caller fills them. Later blocks do not move earlier
    // ones, as the vector holds only their pointers.
    mBlocks.push_back(std::make_unique_for_overwrite<uint8_t[]>(size == 0 ? 1 : size));
    return mBlocks.back().get();
}

const uint8_t* FbxFieldSection::Keep(const void* bytes, size_t size)
{
    uint8_t* block = Reserve(size);
    // Empty input may come with a null pointer, which memcpy must not be given even for zero
    // bytes.
    if (size) std::memcpy(block, bytes, size);
    return block;
}

void FbxFieldSection::AdoptImage(std::unique_ptr<uint8_t[]> image, size_t size)
{
    mImage.bytes = std::shared_ptr<const uint8_t[]>(std::move(image));
    mImage.size = size;
}

void FbxFieldSection::AdoptImage(MemBytes image, size_t size)
{
    // The releaser goes along with the pointer, so whichever holder lets go last, perhaps an
    // inflating thread, returns the memory to the heap it came from.
    mImage.bytes = std::shared_ptr<const uint8_t[]>(image.release(), MemReleaser());
    mImage.size = size;
}

void FbxFieldSection::Clear()
{
    // Values point into the blocks and the image, so the records go with them; a value copied out
    // earlier dangles once its block is freed. The image itself lives on while another holder
    // shares it.
    records.clear();
    mBlocks.clear();
    mImage = FbxFieldImage();
    version = 0;
    unclosedBlocks = false;
}

void FbxFieldSection::SetText(FbxFieldSection& section, FbxFieldValue& value, std::string_view text, bool bare)
{
    value.type = 'S';
    // Only the bare bit changes and the other flags stay: flags of 3 with bare false become 2.
    value.flags = static_cast<uint8_t>(bare ? (value.flags | kFieldValueBare) : (value.flags & ~kFieldValueBare));
    // A reused value may have held a compressed array, so the encoding is reset.
    value.encoding = 0;
    value.count = static_cast<uint32_t>(text.size());
    value.storedSize = text.size();
    value.data = section.Keep(text.data(), text.size());
}

void FbxFieldSection::SetRaw(FbxFieldSection& section, FbxFieldValue& value, const void* bytes, size_t size)
{
    value.type = 'R';
    value.encoding = 0;
    value.count = static_cast<uint32_t>(size);
    value.storedSize = size;
    value.data = section.Keep(bytes, size);
}

void FbxFieldSection::SetArray(FbxFieldSection& section, FbxFieldValue& value, char type, const void* elements,
                               uint32_t count)
{
    const size_t size = static_cast<size_t>(count) * static_cast<size_t>(FbxFieldTypeWidth(type));
    value.type = type;
    value.encoding = 0;
    value.count = count;
    value.storedSize = size;
    value.data = section.Keep(elements, size);
}

namespace {

// Deflate cannot expand data by more than about 1032 times; a stream shorter than this bound can never fill the
// declared array, so it is refused before anything is allocated.
constexpr uint64_t kInflateRatioBound = 1040;

bool ReportCorrupted(FbxErrorState* status, const char* fileName)
{
    if (status) status->SetRefusal(FbxErrorState::InvalidFile, "File is corrupted", {fileName ? fileName : ""}, "");
    return false;
}

} // namespace

bool FbxFieldArraySize(const FbxFieldValue& value, uint64_t& size, FbxErrorState* status, const char* fileName)
{
    size = 0;
    const int width = FbxFieldTypeWidth(value.type);
    if (!value.IsArray() || width == 0) return ReportCorrupted(status, fileName);
    // Widened before multiplying: a 32-bit count times at most 8 stays below 2^35 and cannot
    // overflow.
    const uint64_t bytes = static_cast<uint64_t>(value.count) * static_cast<uint64_t>(width);
    if (value.encoding == 0) {
        if (value.storedSize != bytes) return ReportCorrupted(status, fileName);
    } else if (value.encoding != 1 || bytes > value.storedSize * kInflateRatioBound + 64) {
        return ReportCorrupted(status, fileName);
    }
    size = bytes;
    return true;
}

namespace {

struct DecompressorRelease {
    void operator()(libdeflate_decompressor* decompressor) const { libdeflate_free_decompressor(decompressor); }
};

// The calling thread's decompressor: a few kilobytes of tables, made on the thread's first compressed array and
// kept for its next ones (a file's animation curves are thousands of small arrays).
libdeflate_decompressor* ThreadDecompressor()
{
    // One for each thread, because a libdeflate decompressor must not be used by two threads at
    // once; it is freed when its thread ends.
    thread_local std::unique_ptr<libdeflate_decompressor, DecompressorRelease> decompressor(
            libdeflate_alloc_decompressor());
    return decompressor.get();
}

} // namespace

// The size must be the one FbxFieldArraySize gave for this value: the raw copy relies on that
// check having matched it to the stored bytes.
bool FbxFieldArrayBytesInto(const FbxFieldValue& value, uint8_t* out, uint64_t size, FbxErrorState* status,
                            const char* fileName)
{
    if (value.encoding == 0) {
        if (size > 0) std::memcpy(out, value.data, static_cast<size_t>(size));
        return true;
    }
    // The whole zlib stream in one call, into exactly size bytes: a stream that ends short of them, would write one
    // byte more, breaks off, or whose checksum differs is refused (with no output length asked for, anything but
    // exactly size bytes fails). Bytes after the stream's end are not looked at.
    libdeflate_decompressor* decompressor = ThreadDecompressor();
    if (decompressor == nullptr) return ReportCorrupted(status, fileName);
    // An empty array may come with a null out; the inflater then gets this byte's address with a
    // size of 0, and the stream is still checked.
    uint8_t none = 0;
    const libdeflate_result result =
            libdeflate_zlib_decompress(decompressor, value.data, static_cast<size_t>(value.storedSize),
                                       out ? out : &none, static_cast<size_t>(size), nullptr);
    if (result != LIBDEFLATE_SUCCESS) return ReportCorrupted(status, fileName);
    return true;
}

bool FbxFieldArrayBytes(const FbxFieldValue& value, std::vector<uint8_t>& out, FbxErrorState* status,
                        const char* fileName)
{
    out.clear();
    uint64_t size = 0;
    // Checked before the resize below, so a few stored bytes declaring billions of elements cannot
    // cause a huge allocation.
    if (!FbxFieldArraySize(value, size, status, fileName)) return false;
    if (value.encoding == 0) {
        out.assign(value.data, value.data + size);
        return true;
    }
    out.resize(static_cast<size_t>(size));
    if (!FbxFieldArrayBytesInto(value, out.data(), size, status, fileName)) {
        out.clear();
        return false;
    }
    return true;
}

namespace {

// Encoding and flags are left out, so a compressed array equals a raw one with the same elements,
// and a bare text equals a quoted one. An array that cannot be read equals nothing, itself
// included.
bool ValuesEqual(const FbxFieldValue& a, const FbxFieldValue& b)
{
    if (a.type != b.type) return false;
    if (a.IsArray()) {
        if (a.count != b.count) return false;
        std::vector<uint8_t> x;
        std::vector<uint8_t> y;
        if (!FbxFieldArrayBytes(a, x, nullptr, nullptr) || !FbxFieldArrayBytes(b, y, nullptr, nullptr)) return false;
        return x == y;
    }
    if (a.type == 'S' || a.type == 'R') return a.Text() == b.Text();
    // Compared by bits: a NaN equals the same NaN, while 0.0 and -0.0 differ.
    if (a.type == 'F' || a.type == 'D') return std::memcmp(&a.scalar.d, &b.scalar.d, sizeof(double)) == 0;
    return a.scalar.i == b.scalar.i;
}

} // namespace

// A zero budget lifts both limits. With 64 MiB and 8 KiB an object, 8,192 objects are let in and
// the next one passes the limit.
FbxFieldTally::FbxFieldTally(const FbxFieldBudget& budget)
    : mBudget(budget.bytes),
      mObjectBytes(budget.objectBytes),
      mMostObjects(budget.bytes > 0 && budget.objectBytes > 0 ? budget.bytes / budget.objectBytes : UINT64_MAX),
      mMostBytes(budget.bytes > 0 ? budget.bytes : UINT64_MAX)
{
}

// Reached from AddRecord only once a limit is passed; the false it returns becomes AddRecord's
// answer. When both limits are passed, the objects are named.
bool FbxFieldTally::Passed()
{
    using G = FbxErrorState;
    const std::string budget = "the "
                               + (mBudget >= (1u << 20) ? std::to_string(mBudget >> 20) + " MB"
                                                        : std::to_string(mBudget >> 10) + " KiB")
                               + " budget of an import's objects";
    if (mObjects > mMostObjects)
        mReason = "more than " + G::Grouped(mMostObjects) + " objects, past " + budget + " ("
                  + G::Grouped(mObjectBytes >> 10) + " KiB an object)";
    else
        mReason = "its records take more than " + budget + " (" + G::Grouped(mRecords) + " records and their values)";
    return false;
}

void FbxFieldTally::Refuse(FbxErrorState& status, const FbxPlace& place) const
{
    status.SetRefusal(FbxErrorState::InsufficientMemory, "Out of memory", place, mReason);
}

bool FbxFieldRecordsEqual(const std::vector<FbxFieldRecord>& a, const std::vector<FbxFieldRecord>& b)
{
    if (a.size() != b.size()) return false;
    for (size_t n = 0; n < a.size(); ++n) {
        const FbxFieldRecord& x = a[n];
        const FbxFieldRecord& y = b[n];
        // Order matters at every level, and an empty block differs from none. Record flags and
        // file offsets are not compared.
        if (x.name != y.name || x.values.size() != y.values.size() || x.hasBlock != y.hasBlock) return false;
        for (size_t v = 0; v < x.values.size(); ++v)
            if (!ValuesEqual(x.values[v], y.values[v])) return false;
        if (!FbxFieldRecordsEqual(x.children, y.children)) return false;
    }
    return true;
}

const char* FbxFieldArrayElementName(char type)
{
    switch (type) {
    case 'b':
        return "booleans";
    case 'c':
        return "bytes";
    case 'i':
        return "32-bit integers";
    case 'l':
        return "64-bit integers";
    case 'f':
        return "floats";
    case 'd':
        return "doubles";
    default:
        return "values";
    }
}

std::string FbxFieldObjectName(const FbxFieldRecord& record)
{
    for (size_t n = 0; n < record.values.size() && n < 2; ++n) {
        const FbxFieldValue& value = record.values[n];
        if (value.type != 'S') continue;
        const std::string_view text = value.Text();
        // Either sign is enough: the flag, or a "::" in the text. The text is returned whole, as
        // stored.
        if ((value.flags & kFieldValueObjectName) != 0 || text.find("::") != std::string_view::npos)
            return std::string(text);
    }
    return std::string();
}

} // namespace Tessarine::fbx
