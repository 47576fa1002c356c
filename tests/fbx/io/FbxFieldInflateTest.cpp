// Compressed arrays read back as the values they were made from, whatever zlib level or strategy wrote them, and a
// damaged stream is refused with status 7, the same whether its array is inflated as it is read (a small array, or
// one outside a block), ahead of the read (the large arrays of an entered block) or apart (a long array, on a thread
// of its own); a quit request stops the wait for a long one.
#include "platform/os/QuitRequest.h"
#include "sdk/fbx/io/FbxFieldFile.h"
#include "sdk/fbx/io/FbxFieldInflateAhead.h"
#include "support/FbxMemoryStream.h"
#include "support/HeldProcessors.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

using namespace Tessarine::fbx;

namespace {

enum class Damage { None, FlippedByte, Truncated, OneElementMore, OneElementLess, BadChecksum, BytesAfterTheEnd };

struct InflateRow {
    const char* name;
    int level;
    int strategy;
    Damage damage;
};

const InflateRow kInflateRows[] = {
        {"Stored", 0, Z_DEFAULT_STRATEGY, Damage::None},
        {"Fastest", 1, Z_DEFAULT_STRATEGY, Damage::None},
        {"Default", 6, Z_DEFAULT_STRATEGY, Damage::None},
        {"Best", 9, Z_DEFAULT_STRATEGY, Damage::None},
        {"Filtered", 6, Z_FILTERED, Damage::None},
        {"HuffmanOnly", 6, Z_HUFFMAN_ONLY, Damage::None},
        {"RunLength", 6, Z_RLE, Damage::None},
        {"Fixed", 6, Z_FIXED, Damage::None},
        {"Trailing", 6, Z_DEFAULT_STRATEGY, Damage::BytesAfterTheEnd},
        {"Flipped", 6, Z_DEFAULT_STRATEGY, Damage::FlippedByte},
        {"Truncated", 6, Z_DEFAULT_STRATEGY, Damage::Truncated},
        {"CountTooHigh", 6, Z_DEFAULT_STRATEGY, Damage::OneElementMore},
        {"CountTooLow", 6, Z_DEFAULT_STRATEGY, Damage::OneElementLess},
        {"Checksum", 9, Z_DEFAULT_STRATEGY, Damage::BadChecksum},
};

std::vector<uint8_t> Deflate(const void* bytes, size_t size, int level, int strategy)
{
    z_stream stream{};
    EXPECT_EQ(deflateInit2(&stream, level, Z_DEFLATED, 15, 8, strategy), Z_OK);
    std::vector<uint8_t> out(deflateBound(&stream, static_cast<uLong>(size)));
    stream.next_in = const_cast<Bytef*>(static_cast<const Bytef*>(bytes));
    stream.avail_in = static_cast<uInt>(size);
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// One array of the row's values (doubles, or ints for the odd rows), stored compressed and damaged as the row says.
void AddArray(FbxFieldSection& section, FbxFieldRecord& record, const InflateRow& row, size_t index, uint32_t count)
{
    const bool ints = index % 2 == 1;
    std::vector<uint8_t> raw(count * (ints ? 4u : 8u));
    for (uint32_t n = 0; n < count; ++n) {
        if (ints) {
            const int32_t v = static_cast<int32_t>((n * 7u) % 1000u) - (n % 3 == 2 ? static_cast<int32_t>(n) + 1 : 0);
            std::memcpy(&raw[4u * n], &v, 4);
        } else {
            const double v = 0.1 * std::fmod(n * 7.3, 1.0) * std::fmod(n * 3.1, 1.0) + static_cast<double>(index);
            std::memcpy(&raw[8u * n], &v, 8);
        }
    }
    std::vector<uint8_t> stream = Deflate(raw.data(), raw.size(), row.level, row.strategy);
    uint32_t declared = count;
    switch (row.damage) {
    case Damage::None:
        break;
    case Damage::FlippedByte:
        stream[stream.size() / 2] ^= 0x5A;
        break;
    case Damage::Truncated:
        stream.resize(stream.size() * 3 / 4);
        break;
    case Damage::OneElementMore:
        ++declared;
        break;
    case Damage::OneElementLess:
        --declared;
        break;
    case Damage::BadChecksum:
        stream.back() ^= 1;
        break;
    case Damage::BytesAfterTheEnd:
        stream.insert(stream.end(), {0xDE, 0xAD, 0xBE, 0xEF});
        break;
    }
    FbxFieldValue& value = record.AddValue(ints ? 'i' : 'd');
    value.count = declared;
    value.encoding = 1;
    value.storedSize = stream.size();
    value.data = section.Keep(stream.data(), stream.size());
    // The same elements uncompressed, in the record's second value.
    FbxFieldSection::SetArray(section, record.AddValue(ints ? 'i' : 'd'), ints ? 'i' : 'd', raw.data(), count);
}

// The section written as a binary FBX 7.4 file's bytes.
std::vector<uint8_t> WrittenFile(FbxFieldSection section)
{
    std::vector<FbxFieldSection> sections;
    sections.push_back(std::move(section));
    FbxBinaryWriteOptions options;
    options.version = 7400;
    std::vector<uint8_t> out;
    EXPECT_TRUE(FbxWriteBinaryFieldFile(sections, options, out));
    return out;
}

// The file: per row, a top-level record with an array of smallCount elements, and a "Block" record whose block holds
// an array of largeCount elements per row (the first directly, the others one level deeper, unless flat), every one
// followed by its uncompressed values; beside: one more large array in the block, read by none.
std::vector<uint8_t> InflateFile(const InflateRow* rows, size_t rowCount, uint32_t smallCount, uint32_t largeCount,
                                 bool flat = false, bool beside = false)
{
    FbxFieldSection section;
    section.records.reserve(rowCount + 1);
    for (size_t n = 0; n < rowCount; ++n) {
        FbxFieldRecord& record = section.records.emplace_back();
        record.name = rows[n].name;
        AddArray(section, record, rows[n], n, smallCount);
    }
    FbxFieldRecord& block = section.records.emplace_back();
    block.name = "Block";
    block.hasBlock = true;
    block.children.resize(rowCount + (beside ? 1 : 0));
    for (size_t n = 0; n < rowCount; ++n) {
        FbxFieldRecord& record = block.children[n];
        record.name = rows[n].name;
        if (n == 0 || flat) {
            AddArray(section, record, rows[n], n, largeCount);
            continue;
        }
        record.hasBlock = true;
        FbxFieldRecord& inner = record.children.emplace_back();
        inner.name = "Values";
        AddArray(section, inner, rows[n], n, largeCount);
    }
    if (beside) {
        block.children.back().name = "Beside";
        AddArray(section, block.children.back(), kInflateRows[2], 1, 12000);
    }
    return WrittenFile(std::move(section));
}

std::vector<uint8_t> InflateFile(uint32_t largeCount)
{
    return InflateFile(kInflateRows, std::size(kInflateRows), 200, largeCount);
}

// Reads the current field's two arrays: the compressed one must give the uncompressed one's elements, or (damaged)
// nothing, with status 7 naming the file and the field.
void CheckField(FbxFieldFile& file, FbxErrorState& status, const InflateRow& row, size_t index, const char* where)
{
    SCOPED_TRACE(std::string(row.name) + " " + where);
    status.Clear();
    int count = -1;
    int expected = -1;
    std::vector<uint8_t> got;
    std::vector<uint8_t> wanted;
    if (index % 2 == 1) {
        const int32_t* values = file.FieldReadIntArray(count);
        got.assign(reinterpret_cast<const uint8_t*>(values), reinterpret_cast<const uint8_t*>(values + count));
        const int32_t* stored = file.FieldReadIntArray(expected);
        wanted.assign(reinterpret_cast<const uint8_t*>(stored), reinterpret_cast<const uint8_t*>(stored + expected));
    } else {
        const double* values = file.FieldReadDoubleArray(count);
        got.assign(reinterpret_cast<const uint8_t*>(values), reinterpret_cast<const uint8_t*>(values + count));
        const double* stored = file.FieldReadDoubleArray(expected);
        wanted.assign(reinterpret_cast<const uint8_t*>(stored), reinterpret_cast<const uint8_t*>(stored + expected));
    }
    const bool damaged = row.damage != Damage::None && row.damage != Damage::BytesAfterTheEnd;
    ASSERT_GT(expected, 0);
    if (damaged) {
        EXPECT_EQ(count, 0);
        EXPECT_EQ(status.GetCode(), FbxErrorState::InvalidFile);
        // The message names the file, the field whose array it could not read, the array's byte and why.
        ASSERT_NE(file.CurrentField(), nullptr);
        const std::string message = status.GetMessage();
        // (Its parents' names come first: "Block"/"Flipped"/"Values".)
        EXPECT_EQ(message.rfind("File is corrupted arrays.fbx: record \"", 0), 0u) << message;
        EXPECT_NE(message.find("\"" + file.CurrentField()->name + "\" at byte "), std::string::npos) << message;
        EXPECT_NE(message.find(" does not inflate from its "), std::string::npos) << message;
        // The read keeps its first such message for its end.
        EXPECT_EQ(std::string(file.CorruptArrayMessage()).rfind("File is corrupted arrays.fbx: record \"", 0), 0u);
    } else {
        EXPECT_EQ(count, expected);
        EXPECT_TRUE(got == wanted);
        EXPECT_EQ(status.GetCode(), FbxErrorState::Success);
    }
}

// The file on disk (the corrupted-file message names it), removed when the test ends.
struct InflateFileOnDisk {
    std::filesystem::path path =
            std::filesystem::temp_directory_path() / ("tess_fbx_inflate_" + std::to_string(::getpid())) / "arrays.fbx";
    explicit InflateFileOnDisk(const std::vector<uint8_t>& bytes)
    {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    ~InflateFileOnDisk()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path.parent_path(), ignored);
    }
};

// A file held in memory, read where it lies (GetMemory), named as the file on disk is.
class ArraysInMemoryStream : public TessTest::FbxNamedMemoryStream {
public:
    explicit ArraysInMemoryStream(const std::vector<uint8_t>& bytes)
        : FbxNamedMemoryStream(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                               "arrays.fbx")
    {
    }
    const void* GetMemory(size_t& size) const override
    {
        size = Bytes().size();
        return Bytes().data();
    }
};

// A file whose bytes come into memory while it is read, as an archive entry inflated beside its reader comes: a
// writer thread copies them in pieces, now and then resting, and publishes how far it came; with failAt it stops
// there and fails, the bytes behind left as bytes no file holds (0xFF).
class FillingStream : public TessTest::FbxNamedMemoryStream {
public:
    FillingStream(const std::vector<uint8_t>& bytes, size_t failAt = SIZE_MAX)
        : FbxNamedMemoryStream(std::string_view(), "arrays.fbx"), mSource(bytes), mImage(bytes.size(), 0xFF)
    {
        mWriter = std::thread([this, failAt] {
            constexpr size_t kPiece = 64 * 1024;
            for (size_t at = 0; at < mSource.size(); at += kPiece) {
                const size_t end = std::min(mSource.size(), at + kPiece);
                if (end > failAt) break;
                std::memcpy(mImage.data() + at, mSource.data() + at, end - at);
                {
                    const std::lock_guard<std::mutex> lock(mMutex);
                    mWritten = end;
                }
                mChanged.notify_all();
                if ((at / kPiece) % 8 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            const std::lock_guard<std::mutex> lock(mMutex);
            mEnded = true;
            mChanged.notify_all();
        });
    }
    ~FillingStream() override { mWriter.join(); }

    bool IsFilling() const override { return true; }
    const void* GetMemoryFilling(size_t& size) const override
    {
        size = mImage.size();
        return mImage.data();
    }
    bool WaitForMemory(size_t end) const override
    {
        std::unique_lock<std::mutex> lock(mMutex);
        mChanged.wait(lock, [&] { return mWritten >= end || mEnded; });
        return mWritten >= end;
    }

private:
    const std::vector<uint8_t>& mSource;
    std::vector<uint8_t> mImage;
    mutable std::mutex mMutex;
    mutable std::condition_variable mChanged;
    size_t mWritten = 0;
    bool mEnded = false;
    std::thread mWriter;
};

} // namespace

TEST(FbxFieldInflate, EveryLevelReadsItsValuesAndDamagedStreamsAreRefused)
{
    // 12,000 elements: 96,000 or 48,000 bytes, large enough to be inflated ahead inside the block.
    const InflateFileOnDisk disk(InflateFile(12000));
    // Read in file order, then in reverse (each array's read waits for the one it needs, whatever was begun), then
    // only one in three and the block left early (the arrays inflated ahead and never read are dropped).
    for (const char* order : {"in order", "reversed", "sparse"}) {
        FbxErrorState status;
        FbxFieldFile file(0, &status);
        ASSERT_TRUE(file.OpenFile(disk.path.c_str(), nullptr, nullptr)) << status.GetMessage();
        ASSERT_TRUE(file.OpenProject());
        for (size_t n = 0; n < std::size(kInflateRows); ++n) {
            ASSERT_TRUE(file.FieldReadBegin(kInflateRows[n].name));
            CheckField(file, status, kInflateRows[n], n, "small");
            file.FieldReadEnd();
        }
        ASSERT_TRUE(file.FieldReadBegin("Block"));
        ASSERT_TRUE(file.FieldReadBlockBegin());
        const size_t rows = std::size(kInflateRows);
        for (size_t step = 0; step < rows; ++step) {
            const bool reversed = std::strcmp(order, "reversed") == 0;
            const size_t n = reversed ? rows - 1 - step : step;
            if (std::strcmp(order, "sparse") == 0 && n % 3 != 1) continue;
            const InflateRow& row = kInflateRows[n];
            ASSERT_TRUE(file.FieldReadBeginAt(row.name, 0));
            if (n != 0) {
                ASSERT_TRUE(file.FieldReadBlockBegin());
                ASSERT_TRUE(file.FieldReadBegin("Values"));
            }
            CheckField(file, status, row, n, order);
            // Read once more: the same answer.
            ASSERT_TRUE(n == 0 ? file.FieldReadBeginAt(row.name, 0) : file.FieldReadBeginAt("Values", 0));
            CheckField(file, status, row, n, "again");
            if (n != 0) file.FieldReadBlockEnd();
            if (std::strcmp(order, "sparse") == 0 && n > rows / 2) break;
        }
        file.FieldReadBlockEnd();
        file.FieldReadEnd();
    }
}

namespace {

// Counts the compressed arrays below the records whose elements match zlib's inflate of the same stream, and those
// that do not.
void CompareWithZlib(const std::vector<FbxFieldRecord>& records, int& same, int& different)
{
    for (const FbxFieldRecord& record : records) {
        for (const FbxFieldValue& value : record.values) {
            if (!value.IsArray() || value.encoding != 1) continue;
            std::vector<uint8_t> ours;
            const bool read = FbxFieldArrayBytes(value, ours, nullptr, nullptr);
            uint64_t size = 0;
            std::vector<uint8_t> zlib;
            uLongf produced = 0;
            bool inflated = FbxFieldArraySize(value, size, nullptr, nullptr);
            if (inflated) {
                zlib.resize(static_cast<size_t>(size) + 1);
                produced = static_cast<uLongf>(zlib.size());
                inflated = uncompress(zlib.data(), &produced, value.data, static_cast<uLong>(value.storedSize)) == Z_OK
                           && produced == size;
                zlib.resize(produced);
            }
            if (read == inflated && (!read || ours == zlib)) ++same;
            else ++different;
        }
        CompareWithZlib(record.children, same, different);
    }
}

} // namespace

TEST(FbxFieldInflate, EveryCompressedArrayOfTheFixturesReadsAsZlibInflatesIt)
{
    // The binary FBX files the reader tests read: ours (Blender's, assimp's and written ones) and assimp's models.
    std::vector<std::string> paths;
    for (const std::string& folder : {TessTest::TestDataDir() + "/fbx", std::string("/usr/share/assimp/models/FBX")}) {
        std::error_code missing;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, missing)) {
            std::string extension = entry.path().extension().string();
            std::transform(extension.begin(), extension.end(), extension.begin(), ::tolower);
            if (entry.is_regular_file() && extension == ".fbx") paths.push_back(entry.path().string());
        }
    }
    ASSERT_FALSE(paths.empty());
    int arrays = 0;
    for (const std::string& path : paths) {
        // Either record width (FBX 7.5 files have the wider one); text files and files broken on purpose open in
        // neither.
        for (int variant : {0, 1}) {
            FbxErrorState status;
            FbxFieldFile file(variant, &status);
            if (!file.OpenFile(path.c_str(), nullptr, nullptr)) continue;
            int same = 0, different = 0;
            for (const FbxFieldSection& section : file.Sections()) CompareWithZlib(section.records, same, different);
            EXPECT_EQ(different, 0) << path;
            arrays += same;
            break;
        }
    }
    EXPECT_GT(arrays, 100);
}

// Arrays of 4 MiB of compressed bytes and more are inflated apart, each on a thread of its own over the stream where
// it lies in the file image (held by that thread too): read outside a block (by the reading thread) and inside one beside another large array (claimed by a
// worker or by the read), intact or damaged, they read as the others do. 600,000 doubles stored (level 0) are 4.8 MB.
TEST(FbxFieldInflate, LongArraysInflatedApartReadTheirValuesAndDamagedOnesAreRefused)
{
    const InflateRow rows[] = {
            {"Stored", 0, Z_DEFAULT_STRATEGY, Damage::None},
            {"Flipped", 0, Z_DEFAULT_STRATEGY, Damage::FlippedByte},
            {"CountTooLow", 0, Z_DEFAULT_STRATEGY, Damage::OneElementLess},
    };
    constexpr uint32_t kCount = 600000;
    ASSERT_GE(uint64_t{kCount} * 8, FbxFieldInflateAhead::kApartStoredBytes);
    const InflateFileOnDisk disk(InflateFile(rows, std::size(rows), kCount, kCount, true, true));
    FbxErrorState status;
    FbxFieldFile file(0, &status);
    ASSERT_TRUE(file.OpenFile(disk.path.c_str(), nullptr, nullptr)) << status.GetMessage();
    ASSERT_TRUE(file.OpenProject());
    for (size_t n = 0; n < std::size(rows); ++n) {
        ASSERT_TRUE(file.FieldReadBegin(rows[n].name));
        CheckField(file, status, rows[n], n, "alone");
        file.FieldReadEnd();
    }
    ASSERT_TRUE(file.FieldReadBegin("Block"));
    ASSERT_TRUE(file.FieldReadBlockBegin());
    for (size_t n = 0; n < std::size(rows); ++n) {
        ASSERT_TRUE(file.FieldReadBegin(rows[n].name));
        CheckField(file, status, rows[n], n, "beside a large one");
        file.FieldReadEnd();
    }
    file.FieldReadBlockEnd();
    file.FieldReadEnd();
}

// An array of a block written by BlockFile: its record's name, how it is
// stored, its values' index (CheckField) and its length.
struct BlockEntry {
    const char* name;
    const InflateRow* row;
    size_t index;
    uint32_t count;
};

// A file of one block holding the arrays of `entries`, in their order.
std::vector<uint8_t> BlockFile(std::span<const BlockEntry> entries)
{
    FbxFieldSection section;
    FbxFieldRecord& block = section.records.emplace_back();
    block.name = "Block";
    block.hasBlock = true;
    block.children.resize(entries.size());
    for (size_t n = 0; n < entries.size(); ++n) {
        block.children[n].name = entries[n].name;
        AddArray(section, block.children[n], *entries[n].row, entries[n].index, entries[n].count);
    }
    return WrittenFile(std::move(section));
}

// Reads the block of `file` (the project open) and checks each of its
// arrays, in the entries' order or reversed.
void ReadBlockEntries(FbxFieldFile& file, FbxErrorState& status, std::span<const BlockEntry> entries, bool reversed)
{
    ASSERT_TRUE(file.FieldReadBlockBegin());
    for (size_t step = 0; step < entries.size(); ++step) {
        const BlockEntry& entry = entries[reversed ? entries.size() - 1 - step : step];
        ASSERT_TRUE(file.FieldReadBeginAt(entry.name, 0));
        CheckField(file, status, *entry.row, entry.index, reversed ? "reversed" : "in order");
        file.FieldReadEnd();
    }
    file.FieldReadBlockEnd();
}

// A block whose largest array is long and comes after others (a mesh's normals after its points and polygons)
// begins that one first, beside the budget: read in file order or reversed, from the file or from a stream's memory
// where it lies (the long array's stored bytes then copied for its thread, in parts), every array reads its values,
// and the long one, intact or damaged, reads as it does alone.
TEST(FbxFieldInflate, TheLongestArrayOfABlockBegunFirstReadsAsTheOthersDo)
{
    const InflateRow stored{"Stored", 0, Z_DEFAULT_STRATEGY, Damage::None};
    const InflateRow flipped{"Flipped", 0, Z_DEFAULT_STRATEGY, Damage::FlippedByte};
    const InflateRow packed{"Default", 6, Z_DEFAULT_STRATEGY, Damage::None};
    for (const InflateRow* longest : {&stored, &flipped}) {
        SCOPED_TRACE(longest->name);
        // File order: two arrays inflated ahead, the long one (700,000 doubles stored: 5.6 MB), one more after it.
        const BlockEntry entries[] = {{"Points", &packed, 0, 60000},
                                 {"Polygons", &packed, 1, 90000},
                                 {"Normals", longest, 2, 700000},
                                 {"Indices", &packed, 3, 90000}};
        ASSERT_GE(uint64_t{entries[2].count} * 8, FbxFieldInflateAhead::kApartStoredBytes);
        const std::vector<uint8_t> bytes = BlockFile(entries);
        const InflateFileOnDisk disk(bytes);
        // On two processors no worker stands beside the long array's thread: one begins once that array is done
        // and takes the arrays the reads have not begun.
        for (const uint32_t processors : {0u, 2u}) {
            const std::string held = processors ? "held to two processors" : "on every allowed processor";
            TessTest::RunHeldToProcessors(processors, [&] {
                SCOPED_TRACE(longest->name);
                SCOPED_TRACE(held);
                for (const auto& [reversed, inMemory] :
                     {std::pair{false, false}, {true, false}, {false, true}, {true, true}}) {
                    SCOPED_TRACE(inMemory ? "from memory" : "from the file");
                    FbxErrorState status;
                    FbxFieldFile file(0, &status);
                    ArraysInMemoryStream stream(bytes);
                    if (inMemory) {
                        ASSERT_TRUE(file.OpenStream(&stream, nullptr, nullptr, nullptr)) << status.GetMessage();
                    } else {
                        ASSERT_TRUE(file.OpenFile(disk.path.c_str(), nullptr, nullptr)) << status.GetMessage();
                    }
                    ASSERT_TRUE(file.OpenProject());
                    ASSERT_TRUE(file.FieldReadBegin("Block"));
                    ASSERT_NO_FATAL_FAILURE(ReadBlockEntries(file, status, entries, reversed));
                    file.FieldReadEnd();
                }
            });
        }
    }
}

// A file read as its bytes come (its records as their bytes are there, its large arrays inflated as soon as their
// records are read) reads every array as the whole file does, in either order, a damaged long one refused by its
// read as ever; a file whose bytes stop coming is refused as a file that cannot be opened, not as one corrupted by
// the bytes behind the place its writing stopped, which it never reads.
TEST(FbxFieldInflate, AFileReadAsItsBytesComeReadsItsArraysAsTheWholeFileDoes)
{
    const InflateRow packed{"Default", 6, Z_DEFAULT_STRATEGY, Damage::None};
    const InflateRow stored{"Stored", 0, Z_DEFAULT_STRATEGY, Damage::None};
    const InflateRow flipped{"Flipped", 0, Z_DEFAULT_STRATEGY, Damage::FlippedByte};
    for (const InflateRow* longest : {&stored, &flipped}) {
        SCOPED_TRACE(longest->name);
        const BlockEntry entries[] = {{"Points", &packed, 0, 60000},
                                 {"Polygons", &packed, 1, 90000},
                                 {"Normals", longest, 2, 700000},
                                 {"Indices", &packed, 3, 90000}};
        const std::vector<uint8_t> bytes = BlockFile(entries);
        for (const bool reversed : {false, true}) {
            FbxErrorState status;
            FbxFieldFile file(0, &status);
            FillingStream stream(bytes);
            ASSERT_TRUE(file.OpenStream(&stream, nullptr, nullptr, nullptr)) << status.GetMessage();
            ASSERT_TRUE(file.OpenProject());
            ASSERT_TRUE(file.FieldReadBegin("Block"));
            ASSERT_NO_FATAL_FAILURE(ReadBlockEntries(file, status, entries, reversed));
            file.FieldReadEnd();
        }
    }
    // The writing fails inside the long array's bytes, then inside the last records.
    FbxFieldSection section;
    FbxFieldRecord& block = section.records.emplace_back();
    block.name = "Block";
    block.hasBlock = true;
    block.children.resize(2);
    block.children[0].name = "Normals";
    AddArray(section, block.children[0], stored, 0, 700000);
    block.children[1].name = "Indices";
    AddArray(section, block.children[1], packed, 1, 90000);
    const std::vector<uint8_t> bytes = WrittenFile(std::move(section));
    for (const size_t failAt : {bytes.size() / 2, bytes.size() - 1000}) {
        SCOPED_TRACE(failAt);
        FbxErrorState status;
        FbxFieldFile file(0, &status);
        FillingStream stream(bytes, failAt);
        EXPECT_FALSE(file.OpenStream(&stream, nullptr, nullptr, nullptr));
        EXPECT_EQ(status.GetCode(), FbxErrorState::UnknownError) << status.GetMessage();
        EXPECT_NE(std::string(status.GetMessage()).find("Unable to open file arrays.fbx"), std::string::npos)
                << status.GetMessage();
    }
}

// The count an array declares is told before its read only where its stored bytes back it: a plain array's, a
// compressed one's within kPeekInflateRatio of its stream; not a count its stream cannot hold, nor one that claims
// far more than its stream (memory is not made ready on a damaged count's word), nor a value that is no array.
TEST(FbxFieldInflate, AnArraysCountIsToldAheadOnlyWhereItsStoredBytesBackIt)
{
    FbxFieldSection section;
    const std::vector<double> plain(1000, 0.5);
    FbxFieldRecord& plainRecord = section.records.emplace_back();
    plainRecord.name = "Plain";
    FbxFieldSection::SetArray(section, plainRecord.AddValue('d'), 'd', plain.data(), uint32_t(plain.size()));
    FbxFieldRecord& packed = section.records.emplace_back();
    packed.name = "Compressed";
    AddArray(section, packed, kInflateRows[0], 0, 12000);
    FbxFieldRecord& tooMany = section.records.emplace_back();
    tooMany.name = "CountTooHigh";
    AddArray(section, tooMany, InflateRow{"CountTooHigh", 0, Z_DEFAULT_STRATEGY, Damage::OneElementMore}, 0, 12000);
    const std::vector<double> zeros(200000, 0.0);
    const std::vector<uint8_t> stream = Deflate(zeros.data(), zeros.size() * 8, 9, Z_DEFAULT_STRATEGY);
    FbxFieldRecord& zeroRecord = section.records.emplace_back();
    zeroRecord.name = "Zeros";
    FbxFieldValue& zeroValue = zeroRecord.AddValue('d');
    zeroValue.count = uint32_t(zeros.size());
    zeroValue.encoding = 1;
    zeroValue.storedSize = stream.size();
    zeroValue.data = section.Keep(stream.data(), stream.size());
    FbxFieldRecord& text = section.records.emplace_back();
    text.name = "Text";
    FbxFieldSection::SetText(section, text.AddValue('S'), "not an array");
    const InflateFileOnDisk disk(WrittenFile(std::move(section)));
    FbxErrorState status;
    FbxFieldFile file(0, &status);
    ASSERT_TRUE(file.OpenFile(disk.path.c_str(), nullptr, nullptr)) << status.GetMessage();
    ASSERT_TRUE(file.OpenProject());
    const std::pair<const char*, uint32_t> told[] = {
            {"Plain", 1000}, {"Compressed", 12000}, {"CountTooHigh", 12001}, {"Zeros", 0}, {"Text", 0}};
    for (const auto& [name, count] : told) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(file.FieldReadBegin(name));
        // "CountTooHigh" declares one element more than its stream holds, within what a stream of its size can
        // give: told, and refused when read.
        EXPECT_EQ(file.FieldReadPeekArrayCount(), count);
        file.FieldReadEnd();
    }
}

namespace {

// A zlib stream of 8 x units deflate blocks that inflates slowly: each block brings code tables of its own (a
// code-length code, a literal code of two one-bit symbols, literal 0 and the block's end, and no distance code)
// for one zero byte, so that the inflater builds its tables again every 12 bytes. Eight blocks fill 95 bytes.
std::vector<uint8_t> SlowStream(size_t units)
{
    std::vector<uint8_t> unit;
    uint32_t pending = 0;
    int filled = 0;
    const auto put = [&](uint32_t value, int bits, bool huffman) {
        for (int k = 0; k < bits; ++k) {
            const uint32_t bit = huffman ? (value >> (bits - 1 - k)) & 1u : (value >> k) & 1u;
            pending |= bit << filled;
            if (++filled == 8) {
                unit.push_back(static_cast<uint8_t>(pending));
                pending = 0;
                filled = 0;
            }
        }
    };
    static constexpr int kOrder[18] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1};
    for (int block = 0; block < 8; ++block) {
        put(0, 1, false), put(2, 2, false);                      // not the last; dynamic tables
        put(0, 5, false), put(0, 5, false), put(14, 4, false);   // 257 literal codes, 1 distance code, 18 lengths
        for (const int symbol : kOrder) put(symbol == 18 ? 1 : symbol == 0 || symbol == 1 ? 2 : 0, 3, false);
        put(3, 2, true);                                         // literal 0: one bit ("11": length 1)
        put(0, 1, true), put(138 - 11, 7, false);                // 138 literals of none ("0": 18, repeat zero)
        put(0, 1, true), put(117 - 11, 7, false);                // 117 more
        put(3, 2, true);                                         // the block's end: one bit
        put(2, 2, true);                                         // no distance code ("10": 0)
        put(0, 1, true), put(1, 1, true);                        // literal 0, the end
    }
    EXPECT_EQ(filled, 0);
    std::vector<uint8_t> stream{0x78, 0x01};
    for (size_t n = 0; n < units; ++n) stream.insert(stream.end(), unit.begin(), unit.end());
    // A last, empty stored block and the checksum of the zero bytes.
    const std::vector<uint8_t> zeros(8 * units, 0);
    const uLong adler = adler32(adler32(0, nullptr, 0), zeros.data(), static_cast<uInt>(zeros.size()));
    stream.insert(stream.end(), {0x01, 0x00, 0x00, 0xFF, 0xFF, static_cast<uint8_t>(adler >> 24),
                                 static_cast<uint8_t>(adler >> 16), static_cast<uint8_t>(adler >> 8),
                                 static_cast<uint8_t>(adler)});
    return stream;
}

} // namespace

// A quit request while a long array inflates apart (a stream of 5 MB made to inflate slowly, some 0.4 s) stops the
// read's wait for it, read alone or by a worker beside another large array: the read stops with its quit record
// naming the array's record, and the file closes while the inflate goes on, holding the file image it reads.
TEST(FbxFieldInflate, AQuitRequestStopsTheWaitForALongArrayInflatedApart)
{
    struct QuitRequestScope {
        ~QuitRequestScope() { Tessarine::Platform::ClearQuitRequest(); }
    } scope;
    const std::vector<uint8_t> slow = SlowStream(56000);
    ASSERT_GE(slow.size(), FbxFieldInflateAhead::kApartStoredBytes);
    {
        // A short one inflates: ten units, 80 zero bytes.
        const std::vector<uint8_t> few = SlowStream(10);
        FbxFieldValue value;
        value.type = 'd';
        value.count = 10;
        value.encoding = 1;
        value.storedSize = few.size();
        value.data = few.data();
        std::vector<uint8_t> zeros;
        ASSERT_TRUE(FbxFieldArrayBytes(value, zeros, nullptr, nullptr));
        EXPECT_EQ(zeros, std::vector<uint8_t>(80, 0));
    }
    // The file: "Slow" and "Block" { "Slow", "Beside" }, each "Slow" the stream of 56,000 zero doubles.
    FbxFieldSection section;
    const auto addSlow = [&](FbxFieldRecord& record) {
        record.name = "Slow";
        FbxFieldValue& value = record.AddValue('d');
        value.count = 56000;
        value.encoding = 1;
        value.storedSize = slow.size();
        value.data = section.Keep(slow.data(), slow.size());
    };
    addSlow(section.records.emplace_back());
    FbxFieldRecord& block = section.records.emplace_back();
    block.name = "Block";
    block.hasBlock = true;
    block.children.resize(2);
    addSlow(block.children[0]);
    block.children[1].name = "Beside";
    AddArray(section, block.children[1], kInflateRows[2], 1, 12000);
    const InflateFileOnDisk disk(WrittenFile(std::move(section)));
    for (const bool inBlock : {false, true}) {
        SCOPED_TRACE(inBlock ? "in a block, beside a large one" : "alone");
        FbxErrorState status;
        auto file = std::make_unique<FbxFieldFile>(0, &status);
        ASSERT_TRUE(file->OpenFile(disk.path.c_str(), nullptr, nullptr)) << status.GetMessage();
        ASSERT_TRUE(file->OpenProject());
        if (inBlock) {
            ASSERT_TRUE(file->FieldReadBegin("Block") && file->FieldReadBlockBegin());
        }
        ASSERT_TRUE(file->FieldReadBegin("Slow"));
        std::thread asker([] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            Tessarine::Platform::RequestQuit(0);
        });
        int count = -1;
        file->FieldReadDoubleArray(count);
        asker.join();
        EXPECT_EQ(count, 0);
        EXPECT_EQ(status.GetCode(), FbxErrorState::UnknownError);
        EXPECT_EQ(std::string(status.GetMessage()),
                  std::string("Quit requested: the read of arrays.fbx stopped before record ")
                          + (inBlock ? "\"Block\"/\"Slow\"" : "\"Slow\""));
        file.reset();
        Tessarine::Platform::ClearQuitRequest();
    }
}

namespace {

// The blocks the library's heap handlers made and have not yet been given back, by size; and the most bytes that
// blocks of the watched sizes held at once.
struct HandlerBlocks {
    std::mutex mutex;
    std::map<void*, size_t> live;
    std::vector<size_t> made;
    std::vector<size_t> watched;
    size_t watchedLive = 0;
    size_t watchedPeak = 0;

    bool Watches(size_t bytes) const { return std::find(watched.begin(), watched.end(), bytes) != watched.end(); }
};
HandlerBlocks gHandlerBlocks;

void* HandlerAllocate(size_t bytes)
{
    void* block = MemDefaultAllocate(bytes);
    const std::lock_guard<std::mutex> lock(gHandlerBlocks.mutex);
    gHandlerBlocks.live[block] = bytes;
    gHandlerBlocks.made.push_back(bytes);
    if (gHandlerBlocks.Watches(bytes)) {
        gHandlerBlocks.watchedLive += bytes;
        gHandlerBlocks.watchedPeak = std::max(gHandlerBlocks.watchedPeak, gHandlerBlocks.watchedLive);
    }
    return block;
}

void HandlerRelease(void* block)
{
    {
        const std::lock_guard<std::mutex> lock(gHandlerBlocks.mutex);
        const auto found = gHandlerBlocks.live.find(block);
        if (found != gHandlerBlocks.live.end()) {
            if (gHandlerBlocks.Watches(found->second)) gHandlerBlocks.watchedLive -= found->second;
            gHandlerBlocks.live.erase(found);
        }
    }
    MemDefaultRelease(block);
}

} // namespace

// The arrays' inflated bytes come from the library's heap, however they are inflated (on the spot, ahead of their
// read on a worker, or apart on a thread of their own), and go back to it when the read has done with them: an
// installed handler sees them, and the default one gives a large block's pages back to the system rather than leave
// them in a worker's heap for the next read.
TEST(FbxFieldInflate, InflatedArraysComeFromTheLibrarysHeapAndGoBack)
{
    const InflateRow packed{"Default", 6, Z_DEFAULT_STRATEGY, Damage::None};
    const InflateRow stored{"Stored", 0, Z_DEFAULT_STRATEGY, Damage::None};
    FbxFieldSection section;
    FbxFieldRecord& small = section.records.emplace_back();
    small.name = "Small";
    AddArray(section, small, packed, 0, 200); // inflated as it is read
    FbxFieldRecord& block = section.records.emplace_back();
    block.name = "Block";
    block.hasBlock = true;
    block.children.resize(3);
    block.children[0].name = "Points";
    AddArray(section, block.children[0], packed, 0, 60000); // ahead, on a worker
    block.children[1].name = "Polygons";
    AddArray(section, block.children[1], packed, 1, 90000);
    block.children[2].name = "Normals";
    AddArray(section, block.children[2], stored, 2, 700000); // long: apart
    ASSERT_GE(uint64_t{700000} * 8, FbxFieldInflateAhead::kApartStoredBytes);
    const InflateFileOnDisk disk(WrittenFile(std::move(section)));
    const size_t sizes[] = {200 * 8, 60000 * 8, 90000 * 4, 700000 * 8};

    gHandlerBlocks.live.clear();
    gHandlerBlocks.made.clear();
    MemSetAllocateHandler(&HandlerAllocate);
    MemSetReleaseHandler(&HandlerRelease);
    {
        FbxErrorState status;
        FbxFieldFile file(0, &status);
        ASSERT_TRUE(file.OpenFile(disk.path.c_str(), nullptr, nullptr)) << status.GetMessage();
        ASSERT_TRUE(file.OpenProject());
        ASSERT_TRUE(file.FieldReadBegin("Small"));
        CheckField(file, status, packed, 0, "on the spot");
        file.FieldReadEnd();
        ASSERT_TRUE(file.FieldReadBegin("Block") && file.FieldReadBlockBegin());
        const std::pair<const char*, const InflateRow*> fields[] = {
                {"Points", &packed}, {"Polygons", &packed}, {"Normals", &stored}};
        for (size_t n = 0; n < std::size(fields); ++n) {
            ASSERT_TRUE(file.FieldReadBegin(fields[n].first));
            CheckField(file, status, *fields[n].second, n, fields[n].first);
            file.FieldReadEnd();
        }
        file.FieldReadBlockEnd();
        file.FieldReadEnd();
    }
    MemSetAllocateHandler(MemGetDefaultAllocateHandler());
    MemSetReleaseHandler(MemGetDefaultReleaseHandler());

    const std::lock_guard<std::mutex> lock(gHandlerBlocks.mutex);
    for (const size_t size : sizes) {
        SCOPED_TRACE(size);
        EXPECT_GT(std::count(gHandlerBlocks.made.begin(), gHandlerBlocks.made.end(), size), 0);
        EXPECT_EQ(std::count_if(gHandlerBlocks.live.begin(), gHandlerBlocks.live.end(),
                                [size](const auto& entry) { return entry.second == size; }),
                  0);
    }
}

// A block of many small arrays (an animation's curves) holding twice the budget that holds them inflated ahead: read
// in file order (the workers held back by the budget and woken as the reads take their arrays) or from the last
// (every array the workers have not begun inflated by the read itself), each gives its values, and the arrays
// inflated and not yet read never stand above the budget (and the few the reads hold).
TEST(FbxFieldInflate, ManySmallArraysReadTheirValuesWithinTheBudgetAhead)
{
    const InflateRow packed{"Fastest", 1, Z_DEFAULT_STRATEGY, Damage::None};
    constexpr uint32_t kCount = 6000; // 48,000 bytes a double array, 24,000 an int one
    ASSERT_LT(uint64_t{kCount} * 8, FbxFieldInflateAhead::kMinArrayBytes);
    ASSERT_GE(uint64_t{kCount} * 4, FbxFieldInflateAhead::kMinSmallArrayBytes);
    const size_t records = static_cast<size_t>(FbxFieldInflateAhead::kSmallBudgetBytes * 2 / (kCount * 6)) + 1;
    FbxFieldSection section;
    FbxFieldRecord& block = section.records.emplace_back();
    block.name = "Curves";
    block.hasBlock = true;
    block.children.resize(records);
    for (size_t n = 0; n < records; ++n) {
        block.children[n].name = "C" + std::to_string(n);
        AddArray(section, block.children[n], packed, n, kCount);
    }
    const InflateFileOnDisk disk(WrittenFile(std::move(section)));

    for (const bool reversed : {false, true}) {
        SCOPED_TRACE(reversed ? "from the last" : "in file order");
        {
            const std::lock_guard<std::mutex> lock(gHandlerBlocks.mutex);
            gHandlerBlocks.live.clear();
            gHandlerBlocks.made.clear();
            gHandlerBlocks.watched = {size_t{kCount} * 8, size_t{kCount} * 4};
            gHandlerBlocks.watchedLive = gHandlerBlocks.watchedPeak = 0;
        }
        MemSetAllocateHandler(&HandlerAllocate);
        MemSetReleaseHandler(&HandlerRelease);
        {
            FbxErrorState status;
            FbxFieldFile file(0, &status);
            ASSERT_TRUE(file.OpenFile(disk.path.c_str(), nullptr, nullptr)) << status.GetMessage();
            ASSERT_TRUE(file.OpenProject());
            ASSERT_TRUE(file.FieldReadBegin("Curves") && file.FieldReadBlockBegin());
            for (size_t step = 0; step < records; ++step) {
                const size_t n = reversed ? records - 1 - step : step;
                ASSERT_TRUE(file.FieldReadBegin(("C" + std::to_string(n)).c_str()));
                CheckField(file, status, packed, n, "small");
                file.FieldReadEnd();
            }
            file.FieldReadBlockEnd();
            file.FieldReadEnd();
        }
        MemSetAllocateHandler(MemGetDefaultAllocateHandler());
        MemSetReleaseHandler(MemGetDefaultReleaseHandler());
        const std::lock_guard<std::mutex> lock(gHandlerBlocks.mutex);
        EXPECT_LE(gHandlerBlocks.watchedPeak, FbxFieldInflateAhead::kSmallBudgetBytes + 4 * size_t{kCount} * 8);
        gHandlerBlocks.watched.clear();
    }
}
