/*
 * Checks how FbxFieldFile writes and reads FBX containers in the binary and the text form, through
 * disk paths, streams and byte buffers. Input comes from the FieldWrite calls, from
 * FbxFieldSection trees turned into bytes by FbxWriteBinaryFieldFile, or from hand-made bytes and
 * text, and a reader then has its values, status codes and messages compared. Reading keeps one
 * order: open, OpenProject, FieldReadBegin, the value reads, FieldReadEnd, with
 * FieldReadBlockBegin and FieldReadBlockEnd around nested fields. The malformed cases cut or patch
 * good files at known byte offsets. Disk tests share one temporary folder, so a file name used
 * again replaces the earlier file.
 */
#include "sdk/fbx/core/FbxMemoryFile.h"
#include "sdk/fbx/io/FbxFieldFile.h"
#include "support/FbxMemoryStream.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

using namespace Tessarine::fbx;

namespace {

// A folder of this test run's files, removed when the program ends.
struct ContainerTempFolder {
    // The folder name ends in the process id, so two runs on one machine at the same time neither
    // share files nor delete each other's. The initialiser runs before the constructor body, which
    // can therefore use the path already.
    std::filesystem::path path =
            std::filesystem::temp_directory_path() / ("tess_fbx_container_" + std::to_string(::getpid()));
    ContainerTempFolder() { std::filesystem::create_directories(path); }
    ~ContainerTempFolder()
    {
        // The error_code form of remove_all reports a failure through its argument. The other form
        // throws, and an exception leaving a destructor, which is noexcept by default, would end
        // the program.
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

// Joins a name to the run's folder without creating the file. The local static makes the folder at
// the first call and removes it when the program exits, so a run that never asks for a path
// creates nothing. An empty name gives the folder itself, which EnginePathsMapToTheDisk uses as a
// path that is not a file.
std::string ContainerTempPath(const char* name)
{
    static ContainerTempFolder folder;
    return (folder.path / name).string();
}

// Stream-buffer iterators skip no whitespace and stop at no zero byte, so the result is the file
// byte for byte. A file that cannot be opened gives an empty vector, not an error, so a caller
// that needs the file has to check for emptiness.
std::vector<uint8_t> ContainerFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Opens bytes through a memory file object.
bool ContainerOpenBytes(FbxFieldFile& file, std::vector<uint8_t> bytes, FbxFileHeaderRecord* header = nullptr)
{
    // The access object and the byte buffer are locals that end with this call, while the tests
    // read fields afterwards. They rely on OpenFileObject having taken what it needs by the time
    // it returns.
    FbxMemoryFileAccess access;
    bytes.push_back(0); // a non-empty buffer even for zero bytes
    // The length leaves out the added byte: for no input the vector holds one byte and Attach gets
    // a real pointer with length 0, where data() of an empty vector could be null.
    if (!access.Attach(bytes.data(), bytes.size() - 1)) return false;
    return file.OpenFileObject(&access, nullptr, header);
}

// Serialises one section of records in the binary form.
std::vector<uint8_t> ContainerBinary(FbxFieldSection&& section, uint32_t version)
{
    // The section is moved into a list of one, so the caller's section has to be assigned anew
    // before it is used again, as TruncationAtEveryByte does.
    std::vector<FbxFieldSection> sections;
    sections.push_back(std::move(section));
    FbxBinaryWriteOptions options;
    options.version = version;
    std::vector<uint8_t> out;
    // EXPECT and not ASSERT, because a fatal gtest assertion returns without a value and so
    // compiles only in a void function.
    EXPECT_TRUE(FbxWriteBinaryFieldFile(sections, options, out));
    return out;
}

// Overwrites four bytes and never grows the buffer, so at + 4 must not pass its size. memcpy
// allows an unaligned position and keeps the host's byte order, which has to be little-endian to
// match the binary form.
void ContainerPut32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) { std::memcpy(&bytes[at], &value, 4); }

// A file of every value kind, written through the field writes.
void ContainerWriteAllKinds(FbxFieldFile& file)
{
    // These values show up a lost width or sign: 400000 does not fit 16 bits, 1 << 40 does not fit
    // 32, 1e300 does not fit a float, and 255 would turn negative in a signed byte.
    const int32_t ints[] = {1, -2, 3, 400000};
    const int64_t longs[] = {-5, 1ll << 40};
    const float floats[] = {0.5f, -1.25f, 3.0f};
    const double doubles[] = {0.1, -2.5, 1e300, 4.0, 5.0, 6.0};
    const bool bools[] = {true, false, true};
    const uint8_t bytes[] = {0, 1, 2, 255};
    // EveryValueKindRoundTrips reads these ten values back in this order. A value added or moved
    // here has to be matched there in the count of 10, the string of type codes and the switch.
    file.FieldWriteBegin("Scalars");
    file.FieldWriteShort(-300);
    file.FieldWriteChar('W');
    file.FieldWriteInt(-70000);
    file.FieldWriteBool(true);
    file.FieldWriteInt64(-(1ll << 50));
    file.FieldWriteFloat(1.5f);
    file.FieldWriteDouble(0.1);
    file.FieldWriteString("text \"quoted\"");
    // Given as class, two colons, name. The binary form stores the name first, and the reader
    // gives this spelling back.
    file.FieldWriteObjectName("Model::Cube");
    file.FieldWriteRawBytes(bytes, sizeof(bytes));
    file.FieldWriteEnd();
    file.FieldWriteBegin("Arrays");
    // The block belongs to the field Arrays, which is still open. Begin and end calls pair up like
    // brackets: the six children first, then the block's end, then the field's.
    file.FieldWriteBlockBegin();
    file.FieldWriteBegin("i");
    file.FieldWriteIntArray(4, ints);
    file.FieldWriteEnd();
    file.FieldWriteBegin("l");
    file.FieldWriteInt64Array(2, longs);
    file.FieldWriteEnd();
    file.FieldWriteBegin("f");
    file.FieldWriteFloatArray(3, floats);
    file.FieldWriteEnd();
    file.FieldWriteBegin("d");
    // Three elements of two doubles, 16 bytes apart: packed as 6 doubles.
    file.FieldWriteDoubleArray(3, doubles, 2, 16);
    file.FieldWriteEnd();
    file.FieldWriteBegin("b");
    file.FieldWriteBoolArray(3, bools);
    file.FieldWriteEnd();
    file.FieldWriteBegin("c");
    file.FieldWriteByteArray(4, bytes);
    file.FieldWriteEnd();
    file.FieldWriteBlockEnd();
    file.FieldWriteEnd();
}

// A file version with the FbxFieldFile variant that opens it in binary form: 0 goes with 7400 and
// 1 with 7500.
struct ContainerVersionRow {
    uint32_t version;
    int variant;
};

} // namespace

TEST(FbxFieldFileBinary, EveryValueKindRoundTrips)
{
    for (const ContainerVersionRow row : {ContainerVersionRow{7400, 0}, ContainerVersionRow{7500, 1}}) {
        SCOPED_TRACE(row.version);
        const std::string path = ContainerTempPath("kinds.fbx");
        FbxErrorState status;
        FbxFieldFile writer(row.variant, &status);
        // Arrays are compressed from 16 bytes on, which puts the small ones on both sides of the
        // limit: 4 ints and 2 int64 values take exactly 16 bytes and 6 doubles take 48, while 3
        // floats take 12.
        writer.SetCompressMinSize(16);
        FbxFileHeaderRecord header;
        header.fileVersion = static_cast<int32_t>(row.version);
        header.creator = "Tessarine test";
        header.creationTimeStampValid = true;
        header.year = 2026;
        header.millisecond = 7;
        header.valid = true;
        header.text1 = "Producer Perspective";
        header.value1 = 640;
        // The two flags ask for the binary form and for no encryption. LimitsAndErrors shows an
        // open being refused when encryption is asked for.
        ASSERT_TRUE(writer.OpenForWriteWithHeader(path.c_str(), nullptr, true, false, &header));
        ContainerWriteAllKinds(writer);
        ASSERT_TRUE(writer.CloseFile());

        FbxFieldFile reader(row.variant, &status);
        FbxFileHeaderRecord read;
        // The open itself fills the header record, before any section is made current.
        ASSERT_TRUE(reader.OpenFile(path.c_str(), nullptr, &read)) << status.GetMessage();
        EXPECT_TRUE(reader.IsBinary());
        EXPECT_EQ(reader.HeaderVersion(), static_cast<int>(row.version));
        EXPECT_EQ(read.fileVersion, static_cast<int>(row.version));
        EXPECT_STREQ(read.creator.GetChars(), "Tessarine test");
        EXPECT_TRUE(read.creationTimeStampValid);
        EXPECT_EQ(read.year, 2026);
        EXPECT_EQ(read.millisecond, 7);
        EXPECT_TRUE(read.valid);
        EXPECT_STREQ(read.text1.GetChars(), "Producer Perspective");
        EXPECT_EQ(read.value1, 640u);
        // The reader keeps the file's name without its folder.
        EXPECT_STREQ(reader.OpenedFileName(), "kinds.fbx");

        ASSERT_TRUE(reader.OpenProject());
        EXPECT_EQ(reader.GetFileVersion(), static_cast<int>(row.version));
        ASSERT_TRUE(reader.FieldReadBegin("Scalars"));
        EXPECT_EQ(reader.FieldValueCount(), 10);
        const char codes[] = "YCIILFDSSR";
        // A peek leaves the value cursor alone and a typed read moves it on by one. The switch has
        // to make exactly one read per pass, or the codes that follow would be compared out of
        // step.
        for (int n = 0; n < 10; ++n) {
            EXPECT_EQ(reader.FieldReadPeekType(), codes[n]) << n;
            switch (n) {
            case 0:
                EXPECT_EQ(reader.FieldReadInt16(), -300);
                break;
            case 1:
                EXPECT_EQ(reader.FieldReadCharacter(), 'W');
                break;
            case 2:
                EXPECT_EQ(reader.FieldReadInt(), -70000);
                break;
            case 3:
                EXPECT_TRUE(reader.FieldReadBool());
                break;
            case 4:
                EXPECT_EQ(reader.FieldReadInt64(), -(1ll << 50));
                break;
            case 5:
                EXPECT_EQ(reader.FieldReadFloat(), 1.5f);
                break;
            case 6:
                EXPECT_EQ(reader.FieldReadDouble(), 0.1);
                break;
            case 7:
                EXPECT_STREQ(reader.FieldReadText(), "text \"quoted\"");
                break;
            case 8:
                EXPECT_STREQ(reader.FieldReadText(), "Model::Cube");
                break;
            case 9: {
                int length = 0;
                const auto* bytes = static_cast<const uint8_t*>(reader.FieldReadBytes(length));
                ASSERT_EQ(length, 4);
                EXPECT_EQ(bytes[3], 255);
                break;
            }
            }
        }
        // Past the last value: neutral answers.
        EXPECT_EQ(reader.FieldReadPeekType(), 'S');
        // The S peeked above is also the code of real text, so it cannot mark the end;
        // FieldValueCount tells how many reads have a value behind them. The text read gives an
        // empty string here, not null.
        EXPECT_EQ(reader.FieldReadInt(), 0);
        EXPECT_STREQ(reader.FieldReadText(), "");
        reader.FieldReadEnd();

        ASSERT_TRUE(reader.FieldReadBegin("Arrays"));
        ASSERT_TRUE(reader.FieldReadBlockBegin());
        int count = 0;
        ASSERT_TRUE(reader.FieldReadBegin("i"));
        const int32_t* ints = reader.FieldReadIntArray(count);
        ASSERT_EQ(count, 4);
        EXPECT_EQ(ints[3], 400000);
        reader.FieldReadEnd();
        ASSERT_TRUE(reader.FieldReadBegin("l"));
        const int64_t* longs = reader.FieldReadInt64Array(count);
        ASSERT_EQ(count, 2);
        EXPECT_EQ(longs[1], 1ll << 40);
        reader.FieldReadEnd();
        ASSERT_TRUE(reader.FieldReadBegin("f"));
        EXPECT_EQ(reader.FieldReadFloatArray(count)[1], -1.25f);
        EXPECT_EQ(count, 3);
        reader.FieldReadEnd();
        ASSERT_TRUE(reader.FieldReadBegin("d"));
        // A binary array of another kind answers nothing.
        reader.FieldReadIntArray(count);
        EXPECT_EQ(count, 0);
        reader.FieldReadEnd();
        // Ending the first visit marked d as read, so a plain begin would no longer find it.
        // Asking by index reaches a field whether or not it was read before.
        ASSERT_TRUE(reader.FieldReadBeginAt("d", 0));
        const double* doubles = reader.FieldReadDoubleArray(count);
        ASSERT_EQ(count, 6);
        // Packed from elements of two values 16 bytes apart: every element is taken whole.
        EXPECT_EQ(doubles[2], 1e300);
        EXPECT_EQ(doubles[5], 6.0);
        reader.FieldReadEnd();
        ASSERT_TRUE(reader.FieldReadBegin("b"));
        const bool* bools = reader.FieldReadBoolArray(count);
        ASSERT_EQ(count, 3);
        EXPECT_TRUE(bools[0]);
        EXPECT_FALSE(bools[1]);
        reader.FieldReadEnd();
        ASSERT_TRUE(reader.FieldReadBegin("c"));
        EXPECT_EQ(reader.FieldReadByteArray(count)[3], 255);
        reader.FieldReadEnd();
        reader.FieldReadBlockEnd();
        reader.FieldReadEnd();

        // Arrays of 16 bytes or more were compressed; the others stored raw.
        const FbxFieldRecord& arrays = reader.Sections()[0].records.back();
        ASSERT_EQ(arrays.children.size(), 6u);
        EXPECT_EQ(arrays.children[0].values[0].encoding, 1); // 16 bytes of ints
        EXPECT_EQ(arrays.children[2].values[0].encoding, 0); // 12 bytes of floats
        EXPECT_EQ(arrays.children[3].values[0].encoding, 1);
        // This ends the reading position but keeps the parsed records, which the rewrite below
        // takes from Sections().
        reader.CloseProject();

        // The written object name is stored as name, 0x00 0x01, class.
        const std::vector<uint8_t> bytes = ContainerFileBytes(path);
        // The length of 11 (4 + 2 + 5) has to be given, since a string built from the pointer
        // alone would stop at the zero byte after Cube.
        const std::string stored("Cube\x00\x01Model", 11);
        EXPECT_NE(std::search(bytes.begin(), bytes.end(), stored.begin(), stored.end()), bytes.end());
        EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 20), "Kaydara FBX Binary  ");

        // Reading and writing the model again gives the same bytes.
        std::vector<uint8_t> again;
        FbxBinaryWriteOptions options;
        options.version = row.version;
        ASSERT_TRUE(FbxWriteBinaryFieldFile(reader.Sections(), options, again));
        // The options above name no compression limit, yet the compressed arrays match: a record
        // carries its encoding and stored bytes with it, and they are written out as they stand.
        EXPECT_EQ(again, bytes);
    }
}

TEST(FbxFieldFileBinary, VariantRefusesTheOtherRecordWidth)
{
    // The rows lie on both sides of the change at 7500: variant 0 opens 7300 and 7400, variant 1
    // opens 7500 and 7700, and the two crossed rows are refused.
    struct Row {
        uint32_t version;
        int variant;
        bool opens;
    } rows[] = {{7300, 0, true}, {7400, 0, true}, {7500, 0, false}, {7400, 1, false}, {7500, 1, true}, {7700, 1, true}};
    for (const Row& row : rows) {
        // Joins both inputs into one number for the failure trace, so version 7400 with variant 1
        // prints as 74001.
        SCOPED_TRACE(row.version * 10 + row.variant);
        FbxFieldSection section;
        section.records.emplace_back().name = "Top";
        section.records[0].AddValue('I').scalar.i = 5;
        const std::vector<uint8_t> bytes = ContainerBinary(std::move(section), row.version);
        // The preamble alone decides: the version it names is refused as the whole file is, and an accepted one
        // opens a file of no records.
        {
            FbxErrorState status;
            FbxFieldFile file(row.variant, &status);
            const std::vector<uint8_t> preamble(bytes.begin(), bytes.begin() + kFbxBinaryPreambleSize);
            EXPECT_EQ(ContainerOpenBytes(file, preamble), row.opens);
            // Checks both directions at once: a refusal must set this code, and an accepted
            // preamble must not.
            EXPECT_EQ(status.GetCode() == FbxErrorState::UnsupportedFileVersion, !row.opens);
        }
        FbxErrorState status;
        FbxFieldFile file(row.variant, &status);
        EXPECT_EQ(ContainerOpenBytes(file, bytes), row.opens);
        if (!row.opens) {
            EXPECT_EQ(status.GetCode(), FbxErrorState::UnsupportedFileVersion);
            continue;
        }
        ASSERT_TRUE(file.OpenProject());
        EXPECT_EQ(file.FieldReadIntField("Top", -1), 5);
        EXPECT_EQ(file.FieldReadIntField("Top", -1), -1); // read already
    }
}

TEST(FbxFieldFileBinary, TimesAreTicksFrom2001AndSecondsBefore)
{
    // One and a half seconds in ticks. The older files store seconds as a double, so they have to
    // keep the fraction to give the same ticks back.
    const FbxTickTime time(FbxTickTime::kTicksPerSecond * 3 / 2);
    struct Row {
        uint32_t version;
        // D stands for seconds as a double and L for 64-bit ticks. The change comes between 2000
        // and 2001, one step after IsVersion2000OrLater turns true, so 2000 is the row where that
        // flag is set and times are still seconds.
        char code;
    } rows[] = {{1999, 'D'}, {2000, 'D'}, {2001, 'L'}, {2002, 'L'}, {7400, 'L'}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.version);
        const std::string path = ContainerTempPath("time.fbx");
        FbxFieldFile writer(0, nullptr);
        ASSERT_TRUE(writer.OpenForWrite(path.c_str(), nullptr, static_cast<int>(row.version), true, false));
        writer.FieldWriteTimeField("T", time);
        // The span runs from 1.5 to 3 seconds, so a stop mixed up with the start would show in the
        // comparison below.
        writer.FieldWriteTimeSpanField("Span", FbxTickTimeSpan(time, FbxTickTime(time.Get() * 2)));
        ASSERT_TRUE(writer.CloseFile());
        FbxFieldFile reader(0, nullptr);
        ASSERT_TRUE(reader.OpenFile(path.c_str(), nullptr, nullptr));
        EXPECT_EQ(reader.IsVersion2000OrLater(), row.version >= 2000);
        ASSERT_TRUE(reader.OpenProject());
        ASSERT_TRUE(reader.FieldReadBegin("T"));
        EXPECT_EQ(reader.FieldReadPeekType(), row.code);
        EXPECT_EQ(reader.FieldReadTime().Get(), time.Get());
        reader.FieldReadEnd();
        FbxTickTimeSpan span;
        reader.FieldReadTimeSpanField(span, "Span");
        EXPECT_EQ(span.GetStop().Get(), time.Get() * 2);
        // Starts at 5 so that the change to 0 can be seen: a missing time field sets the target,
        // whereas FieldReadDouble3Field with a null default leaves it alone.
        FbxTickTime absent(5);
        reader.FieldReadTimeField(absent, "Missing");
        EXPECT_EQ(absent.Get(), 0);
    }
}

TEST(FbxFieldFileCursor, RepeatedNamesVisitInFileOrder)
{
    FbxFieldSection section;
    const char* names[] = {"A", "B", "A", "C", "A", "B"};
    // The top level becomes A=0, B=1, A=2, C=3, A=4, B=5, the value being the position in the
    // file, and C also gets a block with its own A=100. A wrong visit then shows by its number
    // which record was read.
    for (int n = 0; n < 6; ++n) {
        FbxFieldRecord& record = section.records.emplace_back();
        record.name = names[n];
        record.AddValue('I').scalar.i = n;
        if (n == 3) {
            record.hasBlock = true;
            record.children.emplace_back().name = "A";
            record.children[0].AddValue('I').scalar.i = 100;
        }
    }
    FbxFieldFile file(0, nullptr);
    ASSERT_TRUE(ContainerOpenBytes(file, ContainerBinary(std::move(section), 7400)));
    ASSERT_TRUE(file.OpenProject());
    EXPECT_FALSE(file.OpenProject()); // a section is current already
    EXPECT_EQ(file.CurrentProjectIndex(), 0);
    // Only the current level is counted, so the A inside C's block is not among the three.
    EXPECT_EQ(file.FieldInstanceCount("A"), 3);
    EXPECT_EQ(file.FieldInstanceCount("Z"), 0);
    // Begin without end finds the same field again.
    ASSERT_TRUE(file.FieldReadBegin("A"));
    // FieldReadEnd is what marks a field as read, so this second begin lands on A=0 again and not
    // on A=2.
    ASSERT_TRUE(file.FieldReadBegin("A"));
    EXPECT_EQ(file.FieldReadInt(), 0);
    file.FieldReadEnd();
    // Index access marks the third A read; the plain begin then finds the second.
    ASSERT_TRUE(file.FieldReadBeginAt("A", 2));
    EXPECT_EQ(file.FieldReadInt(), 4);
    file.FieldReadEnd();
    // Indexes start at 0, so 3 is one past the last of the three.
    EXPECT_FALSE(file.FieldReadBeginAt("A", 3));
    // A=0 and A=4 have been read by now, which leaves A=2. After that no unread A remains and the
    // next call gives its default.
    EXPECT_EQ(file.FieldReadIntField("A", -1), 2);
    EXPECT_EQ(file.FieldReadIntField("A", -1), -1);
    EXPECT_EQ(file.FieldReadIntField("B", -1), 1);
    // The nested block has its own cursor; leaving it keeps the parent's state.
    ASSERT_TRUE(file.FieldReadBegin("C"));
    EXPECT_EQ(file.FieldValueCount(), 1);
    // Inside the block no field is current at first and names are looked up among the children, so
    // A is found as 100 although every A of the top level has been read. After FieldReadBlockEnd
    // the field C is current again with its value still unread, and gives 3.
    ASSERT_TRUE(file.FieldReadBlockBegin());
    EXPECT_FALSE(file.FieldReadBlockBegin()); // no current field
    EXPECT_EQ(file.FieldReadIntField("A", -1), 100);
    file.FieldReadBlockEnd();
    EXPECT_EQ(file.FieldReadInt(), 3);
    file.FieldReadEnd();
    EXPECT_EQ(file.FieldReadIntField("B", -1), 5);
    // A field without a block cannot be entered.
    file.FieldReadRewindBlock();
    // The rewind above makes the fields of this level unread again, so this is A=0 once more. The
    // failed block begin leaves it current, and its value can still be read.
    ASSERT_TRUE(file.FieldReadBegin("A"));
    EXPECT_FALSE(file.FieldReadBlockBegin());
    EXPECT_EQ(file.FieldReadInt(), 0);
    file.FieldReadEnd();
    EXPECT_EQ(file.FieldReadIntField("A", -1), 2);
    file.CloseProject();
    // Without a current section the index is -1, and the field calls below answer 0 or false.
    EXPECT_EQ(file.CurrentProjectIndex(), -1);
    EXPECT_EQ(file.FieldValueCount(), 0);
    EXPECT_FALSE(file.FieldReadBegin("A"));
}

TEST(FbxFieldFileCursor, WholeFieldReadsAndDefaults)
{
    FbxFieldSection section;
    FbxFieldRecord& v = section.records.emplace_back();
    v.name = "V";
    // V gets two values while the read below asks for three. The third comes out as 0.0 and not as
    // the fallback's 9, because the default stands in only for a field that is missing altogether.
    for (double d : {1.0, 2.0}) v.AddValue('D').scalar.d = d;
    FbxFieldRecord& t = section.records.emplace_back();
    t.name = "Name";
    FbxFieldSection::SetText(section, t.AddValue('S'), "abc");
    FbxFieldFile file(0, nullptr);
    ASSERT_TRUE(ContainerOpenBytes(file, ContainerBinary(std::move(section), 7400)));
    ASSERT_TRUE(file.OpenProject());
    double out[4] = {9, 9, 9, 9};
    const double fallback[3] = {7, 8, 9};
    file.FieldReadDouble3Field("V", out, fallback);
    EXPECT_EQ(out[0], 1.0);
    EXPECT_EQ(out[2], 0.0); // missing value
    out[0] = 5;
    file.FieldReadDouble3Field("Missing", out, nullptr);
    EXPECT_EQ(out[0], 5.0); // null default: unchanged
    // Here the default is not null, so the missing field gives 7, 8 and 9 in place of what out
    // held.
    file.FieldReadDoublesField("Missing", out, fallback, 3);
    EXPECT_EQ(out[2], 9.0);
    EXPECT_STREQ(file.FieldReadTextField("Name", "x"), "abc");
    EXPECT_STREQ(file.FieldReadTextField("Name", "x"), "x");
    EXPECT_EQ(file.FieldReadCharField("Missing", 'q'), 'q');
}

TEST(FbxFieldFileSections, ExtensionSectionsAndReadOnlyInputs)
{
    const std::string path = ContainerTempPath("sections.fbx");
    FbxFieldFile writer(0, nullptr);
    ASSERT_TRUE(writer.OpenForWrite(path.c_str(), nullptr, 7400, true, false));
    // Opening for writing already makes the main section current, so the first field needs no
    // OpenProject. Once that section is closed, OpenProject starts an extension section, and a
    // second call fails while that one is current.
    writer.FieldWriteIntField("Main", 1);
    writer.CloseProject();
    EXPECT_TRUE(writer.OpenProject());
    EXPECT_FALSE(writer.OpenProject());
    writer.FieldWriteIntField("Extra", 2);
    writer.CloseProject();
    ASSERT_TRUE(writer.CloseFile());

    FbxErrorState status;
    FbxFieldFile reader(0, &status);
    ASSERT_TRUE(reader.OpenFile(path.c_str(), nullptr, nullptr));
    EXPECT_EQ(reader.ExtensionSectionCount(), 1);
    EXPECT_EQ(reader.SectionVersion(1), 7400);
    // Section 0 is the main one, so with one extension the valid numbers are 0 and 1. A number
    // past them gives version 0.
    EXPECT_EQ(reader.SectionVersion(2), 0);
    ASSERT_TRUE(reader.OpenProject());
    EXPECT_EQ(reader.FieldInstanceCount("Extra"), 0);
    reader.CloseProject();
    // This call counts the extensions alone, so its 0 is section 1 for CurrentProjectIndex and
    // SectionVersion.
    ASSERT_TRUE(reader.OpenExtensionSection(0));
    EXPECT_EQ(reader.CurrentProjectIndex(), 1);
    EXPECT_EQ(reader.FieldReadIntField("Extra", -1), 2);
    reader.CloseProject();
    // A file being read is never written back into: refused without an error.
    status.SetError(FbxErrorState::UnknownError, "earlier");
    EXPECT_FALSE(reader.CreateExtensionSection(true));
    // The status held an error before the call, so a code of 0 shows that the refused call cleared
    // it.
    EXPECT_EQ(status.GetCode(), 0);
    reader.FieldWriteBegin("Summary");
    reader.FieldWriteInt(1);
    reader.FieldWriteEnd();
    EXPECT_EQ(status.GetCode(), 0);
    reader.Close();
    // A new object takes the count from the disk, so it would show an extension that the calls
    // above had added to the file.
    FbxFieldFile again(0, nullptr);
    ASSERT_TRUE(again.OpenFile(path.c_str(), nullptr, nullptr));
    EXPECT_EQ(again.ExtensionSectionCount(), 1);
}

TEST(FbxFieldFileWrite, AFileDestroyedWhileOpenIsWrittenWhole)
{
    // The same two-section file written in each form and finished by Close, CloseFile or the destructor: the bytes
    // are the same, footer and section table included.
    for (const bool binary : {true, false}) {
        SCOPED_TRACE(binary ? "binary" : "text");
        std::vector<std::vector<uint8_t>> results;
        for (int finish = 0; finish < 3; ++finish) {
            // Passes of one form write to the same path, so the bytes have to be collected before
            // the next pass replaces the file.
            const std::string path = ContainerTempPath(binary ? "finish.fbx" : "finish-text.fbx");
            {
                // Declared before the writer and so destroyed after it: in the third pass the
                // writer's destructor finishes the file while the status it was given still
                // exists. It starts with an error, and the check below shows that constructing the
                // writer clears it.
                FbxErrorState status(FbxErrorState::UnknownError);
                FbxFieldFile writer(0, &status);
                EXPECT_EQ(status.GetCode(), 0);
                ASSERT_TRUE(writer.OpenForWrite(path.c_str(), nullptr, 7400, binary, false));
                writer.FieldWriteIntField("Main", 1);
                writer.CloseProject();
                // The extension section is still open when the file is finished, so each way of
                // finishing has to end the section as well. The text form gets the main section
                // alone.
                if (binary) {
                    ASSERT_TRUE(writer.OpenProject());
                    writer.FieldWriteIntField("Extra", 2);
                }
                // The third pass makes neither call and leaves the work to the destructor at the
                // end of this scope.
                if (finish == 0) {
                    EXPECT_TRUE(writer.Close());
                } else if (finish == 1) {
                    EXPECT_TRUE(writer.CloseFile());
                }
            }
            results.push_back(ContainerFileBytes(path));
            FbxFieldFile reader(0, nullptr);
            ASSERT_TRUE(reader.OpenFile(path.c_str(), nullptr, nullptr)) << finish;
            EXPECT_EQ(reader.ExtensionSectionCount(), binary ? 1 : 0);
            ASSERT_TRUE(reader.OpenProject());
            EXPECT_EQ(reader.FieldReadIntField("Main", -1), 1);
        }
        ASSERT_FALSE(results[0].empty());
        EXPECT_EQ(results[1], results[0]);
        EXPECT_EQ(results[2], results[0]);
    }
}

TEST(FbxFieldFileWrite, LimitsAndErrors)
{
    FbxErrorState status;
    FbxFieldFile file(0, &status);
    // Nothing has been opened for writing, so there is no name to report and the message ends in
    // its trailing space.
    EXPECT_FALSE(file.WritePreamble());
    EXPECT_STREQ(status.GetMessage(), "Unable to create file ");
    EXPECT_FALSE(file.OpenForWrite("/nonexistent-folder/x.fbx", nullptr, 7400, true, false));
    EXPECT_EQ(status.GetCode(), FbxErrorState::UnknownError);
    // Encrypted files have no cipher here: refused plainly.
    const std::string path = ContainerTempPath("limits.fbx");
    EXPECT_FALSE(file.OpenForWrite(path.c_str(), nullptr, 7400, true, true));
    EXPECT_NE(std::string(status.GetMessage()).find("Encrypted"), std::string::npos);

    // Opened as text, so the limits checked next are those of the text form: 762 bytes with
    // ordinary lines, 2688 with long ones.
    ASSERT_TRUE(file.OpenForWrite(path.c_str(), nullptr, 7400, false, false));
    EXPECT_EQ(file.RawDataLimit(), 762);
    file.SetLongAsciiLines(true);
    EXPECT_EQ(file.RawDataLimit(), 2688);
    status.Clear();
    file.FieldWriteInt(3); // no field open
    EXPECT_STREQ(status.GetMessage(), "Write field error : Field not opened");
    file.FieldWriteBegin("Raw");
    // 3000 bytes pass even the larger limit of 2688. The refused write adds no value and leaves
    // the field open, so after the write of 100 bytes the record holds exactly one value.
    std::vector<uint8_t> big(3000);
    status.Clear();
    EXPECT_FALSE(file.FieldWriteRawBytes(big.data(), static_cast<int64_t>(big.size())));
    EXPECT_STREQ(status.GetMessage(), "Raw data size too large for current file mode");
    EXPECT_TRUE(file.FieldWriteRawBytes(big.data(), 100));
    file.FieldWriteEnd();
    EXPECT_EQ(file.Sections()[0].records.back().values.size(), 1u);
    file.Close();

    // A folder opens as a file on Linux but is not one.
    FbxFieldFile folder(0, &status);
    EXPECT_FALSE(folder.OpenFile(std::filesystem::temp_directory_path().c_str(), nullptr, nullptr));
    EXPECT_EQ(status.GetCode(), FbxErrorState::UnknownError);

    int major = 0;
    int minor = 0;
    int revision = 0;
    // 7512 splits into 7, 5 and 12: the thousands, the hundreds and the last two digits. One sum
    // checks all three, 70000 + 500 + 12 = 70512.
    SplitFileVersion(7512, major, minor, revision);
    EXPECT_EQ(major * 10000 + minor * 100 + revision, 70512);
}

// ---- Malformed input ----

TEST(FbxFieldFileMalformed, TruncationAtEveryByte)
{
    // A small tree with several kinds of places for a cut to fall: a nested block, a number, a
    // text, an array, and a record that has a name and nothing else.
    FbxFieldSection section;
    FbxFieldRecord& top = section.records.emplace_back();
    top.name = "Objects";
    top.hasBlock = true;
    FbxFieldRecord& mesh = top.children.emplace_back();
    mesh.name = "Geometry";
    mesh.AddValue('L').scalar.i = 42;
    FbxFieldSection::SetText(section, mesh.AddValue('S'), "Geometry::Mesh");
    const double points[] = {1, 2, 3, 4};
    FbxFieldSection::SetArray(section, mesh.AddValue('d'), 'd', points, 4);
    mesh.hasBlock = true;
    mesh.children.emplace_back().name = "Empty";
    for (uint32_t version : {7400u, 7500u}) {
        // The move leaves the section unusable, so the end of the loop puts a new one in its
        // place. The 7400 pass therefore cuts the full tree, and the 7500 pass a file with the
        // single record Second.
        const std::vector<uint8_t> bytes = ContainerBinary(std::move(section), version);
        for (size_t cut = 0; cut < bytes.size(); ++cut) {
            FbxErrorState status;
            FbxFieldFile file(version >= 7500 ? 1 : 0, &status);
            const bool opened = ContainerOpenBytes(file, {bytes.begin(), bytes.begin() + static_cast<long>(cut)});
            // A cut need not fail: one right after the preamble leaves a file of no records, which
            // opens. What is required is that a refusal is InvalidFile and says where the read
            // stopped.
            if (!opened) {
                ASSERT_EQ(status.GetCode(), FbxErrorState::InvalidFile) << cut;
                ASSERT_NE(std::string(status.GetMessage()).find("File is corrupted"), std::string::npos);
                // Every cut names the byte where the read stopped, a header cut between top-level records too.
                ASSERT_NE(std::string(status.GetMessage()).find("byte "), std::string::npos)
                        << cut << ": " << status.GetMessage();
            }
        }
        FbxFieldFile whole(version >= 7500 ? 1 : 0, nullptr);
        EXPECT_TRUE(ContainerOpenBytes(whole, bytes));
        section = FbxFieldSection();
        section.records.emplace_back().name = "Second";
    }
}

TEST(FbxFieldFileMalformed, LengthsOutsideTheFileAreRefused)
{
    FbxFieldSection section;
    FbxFieldRecord& record = section.records.emplace_back();
    record.name = "Node";
    record.hasBlock = true;
    record.children.emplace_back().name = "Child";
    const double points[] = {1, 2};
    FbxFieldSection::SetArray(section, record.children[0].AddValue('d'), 'd', points, 2);
    const std::vector<uint8_t> good = ContainerBinary(std::move(section), 7400);
    // Layout (version 7400): Node at 27 (13-byte header, name 4), Child at 44 (13 + 5), its array at 62:
    // type byte, count, encoding, stored size.
    // The message names the refused record, with its parents, and the byte where its record or value begins.
    struct Row {
        const char* what;
        // Position of the four bytes to overwrite. A record header begins with its end offset, has
        // the value count 4 bytes on and the size of its values 8 bytes on, so for Child at 44
        // that size is at 52. In the array at 62 the count is at 63, the encoding at 67 and the
        // stored size at 71.
        size_t at;
        // The two huge counts need their byte size worked out in 64 bits: 2^31 doubles of 8 bytes
        // make 17,179,869,184, which would wrap to 0 in 32 bits and pass for a small array.
        uint32_t value;
        // The message after its fixed start, compared whole. Its numbers follow from the layout:
        // Child's values take 13 + 16 = 29 bytes and end at 91, and the 13-byte null record
        // closing the block takes Node's end to 104. Changed wording or layout needs these strings
        // changed too.
        const char* where;
    } rows[] = {
            {"end offset before the record", 27, 20,
             "record \"Node\" at byte 27: its end offset 20 is not past its start"},
            {"end offset past the file", 27, 1u << 30,
             "record \"Node\" at byte 27: its end offset 1,073,741,824 lies past the end of the file (284 bytes)"},
            {"child end past the parent", 44, static_cast<uint32_t>(good.size()),
             "record \"Node\"/\"Child\" at byte 44: its end offset 284 lies past its parent's end (byte 104)"},
            {"values past the record", 52, 1000,
             "record \"Node\"/\"Child\" at byte 44: its values of 1,000 bytes run past its end (29 bytes)"},
            {"count 2^31", 63, 0x80000000u,
             "record \"Node\"/\"Child\" at byte 62: array of 2,147,483,648 doubles stored as is needs "
             "17,179,869,184 bytes, not 16"},
            {"count x width overflowing", 63, 0xFFFFFFFFu,
             "record \"Node\"/\"Child\" at byte 62: array of 4,294,967,295 doubles stored as is needs "
             "34,359,738,360 bytes, not 16"},
            {"stored size past the bytes", 71, 1u << 20,
             "record \"Node\"/\"Child\" at byte 62: array of 2 doubles stored in 1,048,576 bytes runs past its "
             "values' end (16 bytes left)"},
            {"unknown encoding", 67, 7,
             "record \"Node\"/\"Child\" at byte 62: array of 2 doubles has the unknown encoding 7"},
            {"value count past the value bytes", 31, 1000,
             "record \"Node\" at byte 27: 1,000 values cannot fit in 0 bytes"},
    };
    // Stops the test if the layout has moved, since the offsets in the rows would then hit other
    // bytes.
    ASSERT_EQ(good[62], 'd');
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // A fresh copy for each row keeps it to one wrong field at a time.
        std::vector<uint8_t> bytes = good;
        ContainerPut32(bytes, row.at, row.value);
        FbxErrorState status;
        FbxFieldFile file(0, &status);
        EXPECT_FALSE(ContainerOpenBytes(file, bytes));
        EXPECT_EQ(status.GetCode(), FbxErrorState::InvalidFile);
        EXPECT_EQ(std::string(status.GetMessage()), std::string("File is corrupted: ") + row.where);
    }
    // Read from a stream that knows its file's name, the message names the file too.
    {
        struct NamedStream : TessTest::FbxMemoryStream {
            using TessTest::FbxMemoryStream::FbxMemoryStream;
            // The stream's name goes into the message as given, folder included. A file opened by
            // path is named without its folder, as the broken text file in
            // VersionTimesArraysAndBytes shows.
            const char* GetFileName() const override { return "models\\walls.fbx"; }
        };
        std::vector<uint8_t> bytes = good;
        ContainerPut32(bytes, 67, 7);
        NamedStream stream(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        FbxErrorState status;
        FbxFieldFile file(0, &status);
        EXPECT_FALSE(file.OpenStream(&stream, nullptr, nullptr, nullptr));
        EXPECT_STREQ(status.GetMessage(), "File is corrupted models\\walls.fbx: record \"Node\"/\"Child\" at byte 62: "
                                          "array of 2 doubles has the unknown encoding 7");
    }
    // An unknown value code.
    std::vector<uint8_t> bytes = good;
    // Replaces the type byte of the array; the message gives 'q' by its code, 0x71.
    bytes[62] = 'q';
    FbxErrorState status;
    FbxFieldFile file(0, &status);
    EXPECT_FALSE(ContainerOpenBytes(file, bytes));
    EXPECT_STREQ(status.GetMessage(),
                 "File is corrupted: record \"Node\"/\"Child\" at byte 62: the unknown value type 0x71");
}

TEST(FbxFieldFileMalformed, DeepNestingIsRefused)
{
    for (int depth : {200, 10000}) {
        SCOPED_TRACE(depth);
        // Nested records, each closed by its null record, built from the inside out.
        std::vector<uint8_t> bytes(27, 0);
        // Copied by count, since the preamble contains zero bytes: 20 of text, then 0, 0x1a and 0
        // make 23. The version follows at 23 and the first record at 27.
        std::memcpy(bytes.data(), "Kaydara FBX Binary  \0\x1a\0", 23);
        ContainerPut32(bytes, 23, 7400);
        const size_t recordSize = 13 + 1 + 13; // header, name "N", null record of the block
        const size_t start = bytes.size();
        // The 13 zero bytes beyond the nested records are the null record that ends the top level.
        bytes.resize(start + recordSize * static_cast<size_t>(depth) + 13, 0);
        for (int n = 0; n < depth; ++n) {
            const size_t at = start + 14 * static_cast<size_t>(n);
            // The headers with their names take 14 bytes each and lie one after another; the null
            // records follow, closing the innermost block first. With a depth of 2, record 0
            // starts at 27 and ends at 27 + 54 = 81, and record 1 starts at 41 and ends at 81 - 13
            // = 68. The null records need no writing, as the resize filled them with zeros.
            const size_t end = start + recordSize * static_cast<size_t>(depth) - 13 * static_cast<size_t>(n);
            ContainerPut32(bytes, at, static_cast<uint32_t>(end));
            // Byte 12 of the header is the length of the name. The value count and size stay 0, so
            // the block begins right after the name.
            bytes[at + 12] = 1;
            bytes[at + 13] = 'N';
        }
        FbxErrorState status;
        FbxFieldFile file(0, &status);
        const bool opened = ContainerOpenBytes(file, bytes);
        // The expected answer comes from the limit itself, so the test follows a change of
        // kFbxMaxFieldDepth.
        EXPECT_EQ(opened, depth <= kFbxMaxFieldDepth);
        if (!opened) {
            EXPECT_EQ(status.GetCode(), FbxErrorState::InvalidFile);
        }
    }
}

namespace {

// A zlib stream that inflates to `mebibytes` MiB of zeros, made by repeating one flushed deflate block.
std::vector<uint8_t> ContainerZeroStream(int mebibytes)
{
    std::vector<uint8_t> zeros(1 << 20, 0);
    std::vector<uint8_t> out(1 << 16);
    z_stream stream{};
    deflateInit(&stream, 9);
    stream.next_in = zeros.data();
    stream.avail_in = static_cast<uInt>(zeros.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    // A sync flush ends the output on a byte boundary without a final block, so the piece can be
    // repeated as it is. Its back references reach only into zeros that the piece itself has
    // produced.
    deflate(&stream, Z_SYNC_FLUSH);
    const size_t produced = out.size() - stream.avail_out;
    deflateEnd(&stream);
    // The two header bytes may stand only once, so the repeated part starts at byte 2.
    std::vector<uint8_t> result(out.begin(), out.begin() + 2); // zlib header
    for (int n = 0; n < mebibytes; ++n)
        result.insert(result.end(), out.begin() + 2, out.begin() + static_cast<long>(produced));
    const uint8_t finalBlock[] = {0x03, 0x00}; // an empty final block
    result.insert(result.end(), finalBlock, finalBlock + 2);
    // A zlib stream ends with the Adler-32 of all its output. Combining the checksum of one piece
    // over and over gives that value without a pass over the whole output, 1 GiB for 1024 pieces.
    const uLong one = adler32(adler32(0, nullptr, 0), zeros.data(), static_cast<uInt>(zeros.size()));
    uLong check = adler32(0, nullptr, 0);
    for (int n = 0; n < mebibytes; ++n) check = adler32_combine(check, one, static_cast<z_off_t>(zeros.size()));
    // zlib stores this checksum with its highest byte first.
    for (int shift = 24; shift >= 0; shift -= 8) result.push_back(static_cast<uint8_t>(check >> shift));
    return result;
}

// Builds a file whose one array claims count doubles and carries the given stream as its
// compressed bytes, whether or not the two agree. The fields of the value are set by hand, where
// SetArray would take real doubles.
std::vector<uint8_t> ContainerCompressedArrayFile(const std::vector<uint8_t>& stream, uint32_t count)
{
    FbxFieldSection section;
    FbxFieldRecord& record = section.records.emplace_back();
    record.name = "Big";
    FbxFieldValue& value = record.AddValue('d');
    value.count = count;
    value.encoding = 1;
    value.storedSize = stream.size();
    value.data = section.Keep(stream.data(), stream.size());
    return ContainerBinary(std::move(section), 7400);
}

} // namespace

TEST(FbxFieldFileMalformed, CompressedArraysInflateToExactlyTheirSize)
{
    // A 1 KiB stream declaring 2^31 doubles is refused at open, before anything is allocated.
    std::vector<uint8_t> small(1024, 0x55);
    {
        FbxErrorState status;
        FbxFieldFile file(0, &status);
        EXPECT_FALSE(ContainerOpenBytes(file, ContainerCompressedArrayFile(small, 0x80000000u)));
        EXPECT_EQ(status.GetCode(), FbxErrorState::InvalidFile);
    }
    // A stream of 1 GiB of zeros declaring 1000 doubles stops after 8001 bytes: status 7.
    const std::vector<uint8_t> huge = ContainerZeroStream(1024);
    {
        FbxErrorState status;
        FbxFieldFile file(0, &status);
        // Unlike the case before, this open succeeds: the array is inflated only when it is read,
        // so the wrong size shows in FieldReadDoubleArray, which gives a count of 0 and sets the
        // status.
        ASSERT_TRUE(ContainerOpenBytes(file, ContainerCompressedArrayFile(huge, 1000)));
        ASSERT_TRUE(file.OpenProject());
        ASSERT_TRUE(file.FieldReadBegin("Big"));
        int count = -1;
        file.FieldReadDoubleArray(count);
        EXPECT_EQ(count, 0);
        EXPECT_EQ(status.GetCode(), FbxErrorState::InvalidFile);
    }
    // Exactly 1 MiB declared and given: read; one more element declared: too little data.
    const std::vector<uint8_t> one = ContainerZeroStream(1);
    // 131072 doubles take exactly the 1 MiB that the stream gives, and 131073 need 8 bytes more.
    // An array that falls short is refused whole, not handed out in part.
    for (uint32_t count : {131072u, 131073u}) {
        FbxErrorState status;
        FbxFieldFile file(0, &status);
        ASSERT_TRUE(ContainerOpenBytes(file, ContainerCompressedArrayFile(one, count)));
        ASSERT_TRUE(file.OpenProject());
        ASSERT_TRUE(file.FieldReadBegin("Big"));
        int got = -1;
        file.FieldReadDoubleArray(got);
        EXPECT_EQ(got, count == 131072u ? 131072 : 0);
    }
    // A broken stream.
    std::vector<uint8_t> broken = one;
    // Flips bits behind the two header bytes, within the compressed data. The file still opens and
    // the damage shows at the read.
    broken[5] ^= 0xFF;
    broken[6] ^= 0xFF;
    FbxErrorState status;
    FbxFieldFile file(0, &status);
    ASSERT_TRUE(ContainerOpenBytes(file, ContainerCompressedArrayFile(broken, 131072)));
    ASSERT_TRUE(file.OpenProject());
    ASSERT_TRUE(file.FieldReadBegin("Big"));
    int got = -1;
    file.FieldReadDoubleArray(got);
    EXPECT_EQ(got, 0);
}

TEST(FbxFieldFileMalformed, EncryptedFilesAreRefusedAtOpen)
{
    FbxFieldSection section;
    FbxFieldRecord& header = section.records.emplace_back();
    header.name = "FBXHeaderExtension";
    header.hasBlock = true;
    FbxFieldRecord& type = header.children.emplace_back();
    type.name = "EncryptionType";
    // The value 1 marks the file as encrypted. The record holding it is plain, so the open can
    // read it and refuse the file on that ground.
    type.AddValue('I').scalar.i = 1;
    FbxErrorState status;
    FbxFieldFile file(0, &status);
    EXPECT_FALSE(ContainerOpenBytes(file, ContainerBinary(std::move(section), 7400)));
    EXPECT_NE(std::string(status.GetMessage()).find("Encrypted FBX files are not supported"), std::string::npos);
    // The refused open leaves no section to make current.
    EXPECT_FALSE(file.OpenProject());
    EXPECT_FALSE(file.IsPasswordProtected());
    EXPECT_TRUE(file.CheckPassword("any"));
}

TEST(FbxFieldFileText, VersionTimesArraysAndBytes)
{
    struct Row {
        const char* text;
        // The version the reader should settle on: 1000 when nothing names one, otherwise the
        // opening comment's or that of FBXVersion. The last row has both, and 7100 from the header
        // block wins over 6.1.0 from the comment.
        int version;
        // The same time in each row, written as plain seconds for version 1000 and as ticks for
        // the others: 69279237000 / 1.5 gives 46186158000 ticks a second.
        double seconds;
    } rows[] = {
            {"T: 1.5\n", 1000, 1.5},
            {"FBXHeaderExtension:  {\n FBXVersion: 7400\n}\nT: 69279237000\n", 7400, 1.5},
            // Without a header block the opening comment gives the version.
            {"; FBX 7.5.0 project file\nT: 69279237000\n", 7500, 1.5},
            {"; FBX 6.1.0 project file\nFBXHeaderExtension:  {\n FBXVersion: 7100\n}\nT: 69279237000\n", 7100, 1.5},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        FbxErrorState status;
        // Variant 1 opens the 7400 text although it refuses version 7400 in binary form, since
        // text has no record width to disagree about.
        FbxFieldFile file(1, &status);
        ASSERT_TRUE(ContainerOpenBytes(file, std::vector<uint8_t>(row.text, row.text + std::strlen(row.text))))
                << status.GetMessage();
        EXPECT_FALSE(file.IsBinary());
        EXPECT_EQ(file.SectionVersion(0), row.version);
        EXPECT_EQ(file.IsVersion2000OrLater(), row.version >= 2000);
        ASSERT_TRUE(file.OpenProject());
        FbxTickTime time;
        file.FieldReadTimeField(time, "T");
        EXPECT_EQ(time.GetSecondsDouble(), row.seconds);
    }
    // ASCII arrays have no kind of their own: every typed array read converts; raw bytes are base64.
    const std::string text = "A: *3 {\n a: 1,2,3\n}\nB: *2 {\n a: 1.5,-2\n}\nR: \"AAEC\"\nBad: \"A!==\"\n"
                             "Flags: T, Y, F, N, 1, 0, \"T\"\n";
    FbxFieldFile file(1, nullptr);
    ASSERT_TRUE(ContainerOpenBytes(file, std::vector<uint8_t>(text.begin(), text.end())));
    ASSERT_TRUE(file.OpenProject());
    int count = 0;
    ASSERT_TRUE(file.FieldReadBegin("A"));
    const double* doubles = file.FieldReadDoubleArray(count);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(doubles[2], 3.0);
    file.FieldReadEnd();
    ASSERT_TRUE(file.FieldReadBegin("B"));
    const int32_t* ints = file.FieldReadIntArray(count);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(ints[1], -2);
    file.FieldReadEnd();
    ASSERT_TRUE(file.FieldReadBegin("R"));
    int length = 0;
    // AAEC decodes to the three bytes 0, 1 and 2.
    const auto* bytes = static_cast<const uint8_t*>(file.FieldReadBytes(length));
    ASSERT_EQ(length, 3);
    EXPECT_EQ(bytes[2], 2);
    file.FieldReadEnd();
    ASSERT_TRUE(file.FieldReadBegin("Bad"));
    // The exclamation mark is no base64 character. A failed decode gives both a null pointer and a
    // length of 0.
    EXPECT_EQ(file.FieldReadBytes(length), nullptr);
    EXPECT_EQ(length, 0);
    file.FieldReadEnd();
    // Bools written bare (T, Y) or as numbers.
    ASSERT_TRUE(file.FieldReadBegin("Flags"));
    // Seven reads in file order, the last of them a quoted T, which counts as true like the bare
    // one.
    for (const bool expected : {true, true, false, false, true, false, true}) EXPECT_EQ(file.FieldReadBool(), expected);
    file.FieldReadEnd();
    // A malformed text names its file.
    const std::string path = ContainerTempPath("broken.fbx");
    std::ofstream(path) << "A: {\n";
    FbxErrorState status;
    FbxFieldFile broken(1, &status);
    EXPECT_FALSE(broken.OpenFile(path.c_str(), nullptr, nullptr));
    EXPECT_EQ(status.GetCode(), FbxErrorState::InvalidFile);
    EXPECT_STREQ(status.GetMessage(),
                 "File is corrupted broken.fbx: record \"A\" at line 2 (byte 5): the text ends inside a block");
}

TEST(FbxFieldFileText, WrittenTextReadsBack)
{
    const std::string path = ContainerTempPath("kinds.fbx.txt");
    FbxFieldFile writer(1, nullptr);
    writer.SetVersion7Form(true);
    FbxFileHeaderRecord header;
    header.fileVersion = 7500;
    header.creator = "Tessarine";
    ASSERT_TRUE(writer.OpenForWriteWithHeader(path.c_str(), nullptr, false, false, &header));
    // The reader has to step over this comment on its way to Values.
    writer.WriteComment(" Objects");
    // 0.1 and 1e-300 are compared for exact equality below, so the text has to carry enough digits
    // to give back the same double; up to 17 can be needed.
    const double values[] = {0.1, 1e-300, -3.0};
    writer.FieldWriteBegin("Values");
    writer.FieldWriteDoubleArray(3, values);
    writer.FieldWriteEnd();
    // In text a comma separates values and a quote ends a string, so both have to be stored in a
    // way that keeps them from being taken for syntax.
    writer.FieldWriteStringField("Name", "a, \"b\"");
    ASSERT_TRUE(writer.CloseFile());
    const std::vector<uint8_t> bytes = ContainerFileBytes(path);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 2), "; ");
    FbxFieldFile reader(1, nullptr);
    FbxFileHeaderRecord read;
    ASSERT_TRUE(reader.OpenFile(path.c_str(), nullptr, &read));
    EXPECT_EQ(read.fileVersion, 7500);
    EXPECT_STREQ(read.creator.GetChars(), "Tessarine");
    ASSERT_TRUE(reader.OpenProject());
    ASSERT_TRUE(reader.FieldReadBegin("Values"));
    int count = 0;
    const double* doubles = reader.FieldReadDoubleArray(count);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(doubles[0], 0.1);
    EXPECT_EQ(doubles[1], 1e-300);
    reader.FieldReadEnd();
    EXPECT_STREQ(reader.FieldReadTextField("Name", ""), "a, \"b\"");
}

TEST(FbxFieldFileSections, StreamsWrittenAndRead)
{
    TessTest::FbxMemoryStream stream;
    FbxFieldFile writer(0, nullptr);
    FbxFileHeaderRecord header;
    header.fileVersion = 7300;
    ASSERT_TRUE(writer.OpenStreamForWriteWithHeader(&stream, nullptr, nullptr, true, false, &header));
    writer.FieldWriteIntField("Answer", 42);
    ASSERT_TRUE(writer.CloseFile());
    // A stream holding the preamble alone would not be empty either, so the size has to be greater
    // than that for the records to be there.
    ASSERT_GT(stream.Bytes().size(), kFbxBinaryPreambleSize);
    stream.Close();
    FbxFieldFile reader(0, nullptr);
    FbxFileHeaderRecord read;
    ASSERT_TRUE(reader.OpenStream(&stream, nullptr, nullptr, &read));
    EXPECT_EQ(read.fileVersion, 7300);
    ASSERT_TRUE(reader.OpenProject());
    EXPECT_EQ(reader.FieldReadIntField("Answer", 0), 42);
}

// A stream that misstates its length, or cannot tell it (seeking from the end
// refused): the reader still takes every byte it gives, and no more.
class MisstatedLengthStream : public TessTest::FbxMemoryStream {
public:
    // error is added to the position a seek from the end reaches: a negative one makes the stream
    // look shorter, a positive one longer. refuseEnd makes such seeks fail. What the reads hand
    // out is not changed.
    MisstatedLengthStream(std::string_view bytes, int64_t error, bool refuseEnd)
        : FbxMemoryStream(bytes), mError(error), mRefuseEnd(refuseEnd)
    {
    }
    int Seek(int64_t offset, int origin) override
    {
        // Origin 2 counts from the end and is the only one falsified, so going back to the start
        // still works. With an error of -1, a seek to the end of 300,000 bytes asks for 299,999.
        if (origin != 2) return FbxMemoryStream::Seek(offset, origin);
        return mRefuseEnd ? -1 : FbxMemoryStream::Seek(offset + mError, 2);
    }

private:
    int64_t mError;
    bool mRefuseEnd;
};

TEST(FbxFieldFileSections, StreamsOfAMisstatedOrUnknownLengthAreReadWhole)
{
    // Values that do not compress, so the file is several read chunks long.
    std::vector<double> values(60000);
    // A fixed start value gives the same numbers in every run, and the unsigned arithmetic below
    // wraps modulo 2^64 by the rules of the language.
    uint64_t state = 12345;
    for (double& value : values) {
        state = state * 6364136223846793005u + 1442695040888963407u;
        // The upper 53 bits scaled by 2^-53 give a value from 0 up to but not including 1 that
        // uses a double's full precision. Such bits leave little for compression to remove from
        // the 480,000 bytes.
        value = double(state >> 11) * 0x1p-53;
    }
    TessTest::FbxMemoryStream written;
    FbxFieldFile writer(0, nullptr);
    FbxFileHeaderRecord header;
    header.fileVersion = 7300;
    ASSERT_TRUE(writer.OpenStreamForWriteWithHeader(&written, nullptr, nullptr, true, false, &header));
    writer.FieldWriteBegin("Values");
    writer.FieldWriteDoubleArray(int(values.size()), values.data());
    writer.FieldWriteEnd();
    writer.FieldWriteIntField("Answer", 42);
    ASSERT_TRUE(writer.CloseFile());
    const std::vector<uint8_t>& bytes = written.Bytes();
    // Guards the setup: with a file of 262,144 bytes or less, fewer chunks would be read and a
    // wrong length could go unnoticed.
    ASSERT_GT(bytes.size(), size_t(4 * 65536));
    const std::string_view file(reinterpret_cast<const char*>(bytes.data()), bytes.size());

    const struct {
        const char* name;
        // Bytes added to the reported length: minus the whole size reports 0, and 100000 reports
        // more than there is. Too short a length must not cut the array, and too long a one must
        // not fail the read.
        int64_t error;
        bool refuseEnd;
    } kCases[] = {{"no length", 0, true},
                  {"a length a byte short", -1, false},
                  {"half the length", -int64_t(bytes.size() / 2), false},
                  {"a length 100,000 bytes long", 100000, false},
                  {"a length of zero", -int64_t(bytes.size()), false}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        MisstatedLengthStream stream(file, c.error, c.refuseEnd);
        FbxFieldFile reader(0, nullptr);
        FbxFileHeaderRecord read;
        ASSERT_TRUE(reader.OpenStream(&stream, nullptr, nullptr, &read));
        EXPECT_EQ(read.fileVersion, 7300);
        ASSERT_TRUE(reader.OpenProject());
        ASSERT_TRUE(reader.FieldReadBegin("Values"));
        int count = 0;
        const double* got = reader.FieldReadDoubleArray(count);
        ASSERT_EQ(count, int(values.size()));
        EXPECT_TRUE(std::equal(values.begin(), values.end(), got));
        reader.FieldReadEnd();
        EXPECT_EQ(reader.FieldReadIntField("Answer", 0), 42);
    }
}

// A stream that holds its bytes in memory and says so (GetMemory).
class InMemoryStream : public TessTest::FbxMemoryStream {
public:
    explicit InMemoryStream(std::string_view bytes) : FbxMemoryStream(bytes) {}
    // Offers the bytes directly, so a reader that takes them need not call Read at all, which the
    // tests check through ReadCount. The pointer is good only while the stream keeps its bytes.
    const void* GetMemory(size_t& size) const override
    {
        size = Bytes().size();
        return Bytes().data();
    }
};

// A stream whose memory is the caller's bytes, where they lie (with whatever follows them).
class LentMemoryStream : public InMemoryStream {
public:
    // The base class gets the same bytes, but GetMemory answers with the caller's own pointer. The
    // buffer is not owned, so it has to outlive the stream.
    LentMemoryStream(const char* bytes, size_t size)
        : InMemoryStream(std::string_view(bytes, size)), mLent(bytes), mSize(size)
    {
    }
    const void* GetMemory(size_t& size) const override
    {
        // Reports the length given at construction, although the buffer behind the pointer may go
        // on past it.
        size = mSize;
        return mLent;
    }

private:
    const char* mLent;
    size_t mSize;
};

// The bytes of a file of one version and form: an array of 1,000 doubles (stored raw) and an int field.
std::vector<uint8_t> WrittenForStream(int version, bool binary, const std::vector<double>& values)
{
    TessTest::FbxMemoryStream written;
    FbxFieldFile writer(version >= 7500 ? 1 : 0, nullptr);
    // Without compression the doubles are stored raw, so a value can point straight at them in the
    // stream; a compressed array would first have to be inflated elsewhere.
    writer.SetCompressArrays(false);
    FbxFileHeaderRecord header;
    header.fileVersion = version;
    // A failure gives an empty vector, which a written file can never be, and the callers assert
    // that the result is not empty.
    if (!writer.OpenStreamForWriteWithHeader(&written, nullptr, nullptr, binary, false, &header)) return {};
    writer.FieldWriteBegin("Values");
    writer.FieldWriteDoubleArray(int(values.size()), values.data());
    writer.FieldWriteEnd();
    writer.FieldWriteIntField("Answer", 42);
    if (!writer.CloseFile()) return {};
    return written.Bytes();
}

TEST(FbxFieldFileSections, AStreamInMemoryIsReadWhereItLiesInEitherForm)
{
    std::vector<double> values(1000);
    // Steps of 0.25 are exact in binary and short in decimal, so the values from -7.0 to 242.75
    // can be compared for equality after the text form as well.
    for (size_t i = 0; i < values.size(); ++i) values[i] = 0.25 * double(i) - 7.0;
    const struct {
        const char* name;
        int version;
        bool binary;
        bool inPlace; // the values lie in the stream's own bytes, none read through Read
    } kCases[] = {{"binary 7.4", 7400, true, true},
                  {"binary 7.5", 7500, true, true},
                  {"ASCII 7.4: parsed where it lies, up to its length", 7400, false, true}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> bytes = WrittenForStream(c.version, c.binary, values);
        ASSERT_FALSE(bytes.empty());
        InMemoryStream stream(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        FbxFieldFile reader(c.version >= 7500 ? 1 : 0, nullptr);
        FbxFileHeaderRecord read;
        ASSERT_TRUE(reader.OpenStream(&stream, nullptr, nullptr, &read));
        EXPECT_EQ(read.fileVersion, c.version);
        EXPECT_EQ(stream.ReadCount() == 0, c.inPlace);
        ASSERT_TRUE(reader.OpenProject());
        ASSERT_TRUE(reader.FieldReadBegin("Values"));
        // Numbers in text have to be parsed into new storage, so only a binary value can be traced
        // to the stream by its address.
        if (c.binary) {
            const FbxFieldRecord* field = reader.CurrentField();
            ASSERT_NE(field, nullptr);
            ASSERT_EQ(field->values.size(), 1u);
            const uint8_t* data = field->values[0].data;
            const uint8_t* begin = stream.Bytes().data();
            EXPECT_EQ(data >= begin && data < begin + stream.Bytes().size(), c.inPlace);
        }
        int count = 0;
        const double* got = reader.FieldReadDoubleArray(count);
        ASSERT_EQ(count, int(values.size()));
        EXPECT_TRUE(std::equal(values.begin(), values.end(), got));
        reader.FieldReadEnd();
        EXPECT_EQ(reader.FieldReadIntField("Answer", 0), 42);
    }

    // A text read in place ends at its length, not at a NUL: the bytes after it (digits that would lengthen its last
    // number, a stray brace) are not looked at.
    for (const char* after : {"7", "}", ""}) {
        SCOPED_TRACE(std::string("followed by \"") + after + "\"");
        const std::string text = "; FBX 7.4.0 project file\nAnswer: 42";
        const std::string held = text + after;
        // The stream is given the length of text but the pointer to held, one character longer in
        // two of the cases. With a 7 there, a reader that ran on would answer 427 and not 42.
        LentMemoryStream stream(held.data(), text.size());
        FbxFieldFile reader(0, nullptr);
        ASSERT_TRUE(reader.OpenStream(&stream, nullptr, nullptr, nullptr));
        EXPECT_EQ(stream.ReadCount(), 0);
        ASSERT_TRUE(reader.OpenProject());
        EXPECT_EQ(reader.FieldReadIntField("Answer", 0), 42);
    }

    // Read in place, a binary file is still checked as a copy is: the refused version and a cut file.
    const std::vector<uint8_t> bytes = WrittenForStream(7400, true, values);
    ASSERT_FALSE(bytes.empty());
    FbxErrorState status;
    {
        InMemoryStream stream(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        FbxFieldFile newer(1, &status);
        EXPECT_FALSE(newer.OpenStream(&stream, nullptr, nullptr, nullptr));
        EXPECT_EQ(status.GetCode(), FbxErrorState::UnsupportedFileVersion);
    }
    {
        InMemoryStream stream(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size() / 2));
        FbxFieldFile cut(0, &status);
        EXPECT_FALSE(cut.OpenStream(&stream, nullptr, nullptr, nullptr));
        EXPECT_EQ(status.GetCode(), 7);
    }
    // Copied from a stream, the refused version is known from the first bytes in, and the other variant then reads
    // the same stream from its start.
    {
        TessTest::FbxMemoryStream stream(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        FbxFieldFile newer(1, &status);
        EXPECT_FALSE(newer.OpenStream(&stream, nullptr, nullptr, nullptr));
        EXPECT_EQ(status.GetCode(), FbxErrorState::UnsupportedFileVersion);
        FbxFieldFile older(0, &status);
        ASSERT_TRUE(older.OpenStream(&stream, nullptr, nullptr, nullptr));
        ASSERT_TRUE(older.OpenProject());
        EXPECT_EQ(older.FieldReadIntField("Answer", 0), 42);
    }
}

TEST(FbxFieldFileSections, EnginePathsMapToTheDisk)
{
    // "C:\tmp\...\Engine.fbx" as the path tools give it: the drive dropped, '\' a separator, and an existing
    // file found again whatever the case of its name.
    std::string engine = "C:" + ContainerTempPath("Engine.fbx");
    // The temporary path begins with a separator, so the drive in front and the turned slashes
    // make it an absolute path in Windows form.
    std::replace(engine.begin(), engine.end(), '/', '\\');
    FbxFieldFile writer(0, nullptr);
    ASSERT_TRUE(writer.OpenForWrite(engine.c_str(), nullptr, 7400, true, false));
    writer.FieldWriteIntField("Answer", 42);
    ASSERT_TRUE(writer.CloseFile());
    // Looks under the plain path, which shows that the drive and the backslashes led to the same
    // place and did not become part of a file name.
    EXPECT_FALSE(ContainerFileBytes(ContainerTempPath("Engine.fbx")).empty());
    // Only the file's own name is put in capitals; the folders keep their case.
    std::string upper = engine.substr(0, engine.size() - std::strlen("Engine.fbx")) + "ENGINE.FBX";
    FbxErrorState status;
    FbxFieldFile reader(0, &status);
    ASSERT_TRUE(reader.OpenFile(upper.c_str(), nullptr, nullptr)) << status.GetMessage();
    ASSERT_TRUE(reader.OpenProject());
    EXPECT_EQ(reader.FieldReadIntField("Answer", 0), 42);
    // A folder or a missing file does not open.
    for (const std::string& path : {ContainerTempPath(""), ContainerTempPath("missing.fbx")}) {
        // The reader is used again without being closed, so having had Engine.fbx open must not
        // make these opens succeed.
        EXPECT_FALSE(reader.OpenFile(path.c_str(), nullptr, nullptr)) << path;
        EXPECT_NE(std::string(status.GetMessage()).find("Unable to open file"), std::string::npos);
    }
}

TEST(FbxFieldFileBinary, BlocksEndingWithoutNullRecordsAreRead)
{
    // Nested blocks that end at their record's end offset, without the closing null record.
    const std::string path = TessTest::SourceDir() + "/fuzz/corpus/fbx_container_binary/no-null-records.fbx";
    // The input is a stored file because the writer closes a block with a null record, as the 13
    // bytes before Node's end in LengthsOutsideTheFileAreRefused show.
    FbxErrorState status;
    FbxFieldFile file(1, &status);
    ASSERT_TRUE(file.OpenFile(path.c_str(), nullptr, nullptr)) << status.GetMessage();
    ASSERT_TRUE(file.OpenProject());
    ASSERT_TRUE(file.FieldReadBegin("Objects"));
    ASSERT_TRUE(file.FieldReadBlockBegin());
    ASSERT_TRUE(file.FieldReadBegin("Model"));
    EXPECT_EQ(file.FieldReadInt64(), 1);
    EXPECT_STREQ(file.FieldReadText(), "Model::Cube");
    ASSERT_TRUE(file.FieldReadBlockBegin());
    // Version lies two blocks deep, so both blocks have been entered without a null record to mark
    // where they end.
    EXPECT_EQ(file.FieldReadIntField("Version", 0), 232);
}
