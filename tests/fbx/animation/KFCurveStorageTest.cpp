/*
 * Checks that KFCurve animation curves survive being written to and read from an FBX "Curve"
 * block, and that damaged or old input is handled in a defined way. Most tests fill a curve or a
 * list of raw fields, write it to a temporary file through StorageWriteFile, reopen it with
 * StorageReader and compare what KFCurveFbxRetrieve yields. The old-form and weight tests write
 * the FBX text by hand instead, to feed it chosen key lists. Reading depends on cursor position: a
 * reader must stand inside a "Curve" block before a retrieve, and must leave that block before it
 * can enter the next one.
 */
#include "sdk/fbx/animation/KFCurve.h"
#include "sdk/fbx/animation/KFCurveStorage.h"
#include "sdk/fbx/io/FbxFieldFile.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

using namespace Tessarine::fbx;

namespace {

// Key time units per second. The hand-written FBX texts below spell out its multiples, for example
// 92372316000 for 2 s, so the two must stay in step.
constexpr int64_t kStorageSecond = 46186158000;

// Plain picture of one key and its attribute record. The meaning of data depends on flags: slopes,
// TCB parameters or automatic biases in words 0 and 1, and two packed 16-bit weights in word 2
// unless the key is TCB, which keeps its third float there.
struct StorageKey {
    int64_t time;
    float value;
    uint32_t flags;
    uint32_t data[4];
};

// Copies the bit pattern instead of converting the number, so floats can be placed in the integer
// data words and compared exactly. Unlike ==, a comparison of these bits tells 0.0 from -0.0.
uint32_t StorageBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// Packs low into bits 0 to 15 and high into bits 16 to 31, so (15, 23) gives 23 x 65536 + 15 =
// 1507343. Both must lie in 0 to 65535, since nothing is masked and a larger low would spill into
// high.
uint32_t StorageHalves(int low, int high) { return static_cast<uint32_t>(low) | (static_cast<uint32_t>(high) << 16); }

// A failed ASSERT leaves this helper but not the test that called it, so the caller goes on with a
// partly filled curve and the test is still marked failed.
void StorageFill(KFCurve& curve, const std::vector<StorageKey>& keys)
{
    for (const StorageKey& key : keys) {
        const int index = curve.KeyAppendFast(key.time, key.value);
        ASSERT_GE(index, 0);
        KFCurveKeyAttr attr;
        attr.flags = key.flags;
        // The size comes from the destination, so StorageKey::data must stay at least as large as
        // the attribute's data array.
        std::memcpy(attr.data, key.data, sizeof(attr.data));
        curve.KeyAttrSet(index, attr);
    }
}

std::string StoragePath(const char* name)
{
    // The process id keeps test processes that run at the same time apart. Within one process the
    // same name gives the same path, so repeated rounds overwrite one file.
    return (std::filesystem::temp_directory_path() / ("tess_curve_storage_" + std::to_string(::getpid()) + "_" + name))
            .string();
}

// Writes fields into a "Curve" block of a new file (binary or text, file version 7400).
void StorageWriteFile(const std::string& path, bool binary, const std::function<void(FbxFieldFile&)>& body)
{
    // Declared before the file, which holds a pointer to it, so that it is destroyed after the
    // file.
    FbxErrorState status;
    FbxFieldFile file(0, &status);
    file.SetVersion7Form(true);
    ASSERT_TRUE(file.OpenForWrite(path.c_str(), nullptr, 7400, binary, false)) << status.GetMessage();
    ASSERT_TRUE(file.WritePreamble());
    file.BeginBody();
    file.FieldWriteBegin("Curve");
    file.FieldWriteBlockBegin();
    // Runs with the "Curve" block open, so a body writes only the fields inside it and must close
    // each field it begins.
    body(file);
    file.FieldWriteBlockEnd();
    file.FieldWriteEnd();
    // Closing is checked as well, so an error reported at that point fails here and not later as a
    // puzzling read error.
    ASSERT_TRUE(file.CloseFile()) << status.GetMessage();
}

// A file opened on its "Curve" block.
struct StorageReader {
    // Must stay above file: members are initialised in declaration order, and file is given the
    // address of status. For the same reason a copied reader would still report into the status of
    // the original.
    FbxErrorState status;
    FbxFieldFile file{0, &status};
    bool Open(const std::string& path)
    {
        // Steps stop at the first failure. On true the cursor is inside the first "Curve" block,
        // ready for a retrieve; on false, status may hold the message.
        if (!file.OpenFile(path.c_str(), nullptr, nullptr) || !file.OpenProject()) return false;
        return file.FieldReadBegin("Curve") && file.FieldReadBlockBegin();
    }
};

void StorageExpectSameKeys(const KFCurve& read, const KFCurve& written)
{
    // Must be an ASSERT: with differing counts the loop below would index keys that one curve does
    // not have.
    ASSERT_EQ(read.KeyGetCount(), written.KeyGetCount());
    for (int i = 0; i < written.KeyGetCount(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(read.KeyGetTime(i), written.KeyGetTime(i));
        // Bits are compared, so a value that lost its last digit in the text form fails here even
        // if it prints the same.
        EXPECT_EQ(StorageBits(read.KeyGetValue(i)), StorageBits(written.KeyGetValue(i)));
        // Records are compared by content, not by pointer, because two separate curves need not
        // share a record.
        const KFCurveKeyAttr& a = *read.KeyGetAttr(i);
        const KFCurveKeyAttr& b = *written.KeyGetAttr(i);
        EXPECT_EQ(a.flags, b.flags);
        for (int w = 0; w < 4; ++w) EXPECT_EQ(a.data[w], b.data[w]) << "word " << w;
    }
}

const uint32_t kStorageNeutral[4] = {0, 0, kKFCurveDefaultWeights, 0};

// Keys every form can carry: constant (both modes), linear, user and break with weights (words that truncation of
// w x 9999 alone would not give back: 15, 23, 9899), TCB, automatic with and without biases.
std::vector<StorageKey> StorageListKeys(int keyVersion)
{
    const uint32_t autoFlags = kKFCurveInterpolationCubic | kKFCurveTangentAuto | kKFCurveGenericTimeIndependent;
    const uint32_t clampBits = keyVersion >= 4005 ? kKFCurveGenericClamp : 0u;
    std::vector<StorageKey> keys = {
            {0, 1.5f, kKFCurveInterpolationConstant, {0, 0, kKFCurveDefaultWeights, 0}},
            {kStorageSecond,
             -2.25f,
             kKFCurveInterpolationConstant | kKFCurveConstantNext,
             {0, 0, kKFCurveDefaultWeights, 0}},
            {2 * kStorageSecond, 0.1f, kKFCurveInterpolationLinear, {0, 0, kKFCurveDefaultWeights, 0}},
            {3 * kStorageSecond,
             3.0f,
             kKFCurveInterpolationCubic | kKFCurveTangentUser | kKFCurveWeightedMask,
             {StorageBits(0.7f), StorageBits(-1.25f), StorageHalves(15, 23), 0}},
            {4 * kStorageSecond,
             4.0f,
             kKFCurveInterpolationCubic | kKFCurveTangentBreak | kKFCurveWeightedRight,
             {StorageBits(2.0f), StorageBits(0.0f), StorageHalves(9899, 3333), 0}},
            {5 * kStorageSecond,
             2.0f,
             kKFCurveInterpolationCubic | kKFCurveTangentTcb,
             {StorageBits(0.25f), StorageBits(-0.5f), StorageBits(0.75f), 0}},
            {6 * kStorageSecond, 5.0f, autoFlags, {0, 0, kKFCurveDefaultWeights, 0}},
    };
    if (keyVersion >= 4005) {
        // Biases that agree across the key (left bias + right bias = 0), clamping and a weighted right side.
        keys.push_back({7 * kStorageSecond,
                        6.0f,
                        autoFlags | clampBits | kKFCurveWeightedRight,
                        {StorageBits(0.0f), StorageBits(20.0f), StorageHalves(5000, 3333), 0}});
        // Word 0 is a key's right bias and word 1 the left bias of the next key. The left bias
        // here is therefore the 20 stored in the key at 7 s, and 20 + (-20) = 0, so no break flag
        // is needed.
        keys.push_back({8 * kStorageSecond, 6.5f, autoFlags, {StorageBits(-20.0f), 0, kKFCurveDefaultWeights, 0}});
        // The left bias comes from the key at 8 s and is 0 while the right one is 10. The sum is
        // not 0, so this key carries the break flag.
        keys.push_back({9 * kStorageSecond,
                        7.0f,
                        autoFlags | kKFCurveGenericBreak,
                        {StorageBits(10.0f), StorageBits(0.0f), kKFCurveDefaultWeights, 0}});
    }
    // An automatic key without the time-independent flag, which the lists for lower versions leave
    // out.
    if (keyVersion >= 4006) {
        keys.push_back({10 * kStorageSecond,
                        7.5f,
                        kKFCurveInterpolationCubic | kKFCurveTangentAuto,
                        {0, 0, kKFCurveDefaultWeights, 0}});
    }
    return keys;
}

// Keys of every kind with every attribute bit the arrays carry, three of them sharing one record.
std::vector<StorageKey> StorageArrayKeys()
{
    const uint32_t shared = kKFCurveInterpolationCubic | kKFCurveTangentUser | kKFCurveWeightedMask
                            | kKFCurveVelocityMask | kKFCurveSelected | kKFCurveShowMask | kKFCurveMarked;
    const uint32_t sharedData[4] = {StorageBits(0.3f), StorageBits(-0.7f), StorageHalves(15, 9899),
                                    StorageHalves(1234, 4321)};
    std::vector<StorageKey> keys;
    for (int i = 0; i < 3; ++i) {
        // The offset of 5 units makes the first time negative and puts the others off whole
        // seconds, so a reader that rounds times or takes them as unsigned is caught.
        keys.push_back({i * kStorageSecond - 5,
                        static_cast<float>(i) * 0.1f,
                        shared,
                        {sharedData[0], sharedData[1], sharedData[2], sharedData[3]}});
    }
    // A value this small turns into 0 if the text form prints a fixed number of decimals.
    keys.push_back({4 * kStorageSecond,
                    1e-30f,
                    kKFCurveInterpolationConstant | kKFCurveConstantNext,
                    {kStorageNeutral[0], kStorageNeutral[1], kStorageNeutral[2], kStorageNeutral[3]}});
    // A linear key does not need these words, yet they are expected back unchanged. As floats, the
    // bits 1 to 4 are tiny denormal numbers, so any rounding on the way would show.
    keys.push_back({5 * kStorageSecond, -3.5f, kKFCurveInterpolationLinear, {1, 2, 3, 4}});
    keys.push_back({6 * kStorageSecond,
                    2.0f,
                    kKFCurveInterpolationCubic | kKFCurveTangentTcb,
                    {StorageBits(0.25f), StorageBits(-0.5f), StorageBits(0.75f), 0}});
    keys.push_back({7 * kStorageSecond,
                    8.0f,
                    kKFCurveInterpolationCubic | kKFCurveTangentAutoBreak | kKFCurveGenericClampProgressive,
                    {StorageBits(12.5f), StorageBits(-40.0f), StorageHalves(23, 30), 0}});
    keys.push_back({8 * kStorageSecond, 9.0f, kKFCurveDefaultFlags, {0, 0, kKFCurveDefaultWeights, 0}});
    return keys;
}

struct StorageFormRow {
    int keyVersion;
    bool binary;
};

// Writes the keys with a full set of curve properties in the given form and expects everything
// back. The mode before the first key has a separate expected value because some versions cannot
// express the mode that was set.
void StorageRoundTrip(const std::vector<StorageKey>& keys, const StorageFormRow& row, int32_t preMode,
                      int32_t expectedPreMode)
{
    SCOPED_TRACE(::testing::Message() << "key version " << row.keyVersion << (row.binary ? " binary" : " text"));
    KFCurve written;
    StorageFill(written, keys);
    written.SetDefaultValue(0.1f);
    const float color[3] = {0.25f, 0.5f, 1.0f};
    written.SetColor(color);
    written.SetPreExtrapolation(preMode);
    written.SetPreExtrapolationCount(2);
    written.SetPostExtrapolation(kKFCurveExtrapolationMirror);
    // A negative count has to come back as -1, so the field must be kept signed.
    written.SetPostExtrapolationCount(-1);
    const std::string path = StoragePath("round.fbx");
    StorageWriteFile(path, row.binary, [&](FbxFieldFile& file) {
        EXPECT_TRUE(KFCurveFbxStore(written, file, false, true, row.keyVersion));
    });

    StorageReader reader;
    ASSERT_TRUE(reader.Open(path)) << reader.status.GetMessage();
    // On POSIX systems an open file stays readable after its name is removed. Removing it this
    // early leaves nothing behind when a later assertion ends the test.
    std::filesystem::remove(path);
    KFCurve read;
    ASSERT_TRUE(KFCurveFbxRetrieve(read, reader.file, false, true));
    // Needed next to the return value, because a retrieve also returns true after reporting
    // corrupted data.
    EXPECT_EQ(reader.status.GetCode(), 0) << reader.status.GetMessage();
    StorageExpectSameKeys(read, written);
    // 0.1f has no exact binary form, so equality demands enough digits in the text form and no
    // drift between float and double.
    EXPECT_EQ(read.GetDefaultValue(), 0.1f);
    float readColor[3];
    read.GetColor(readColor);
    EXPECT_EQ(readColor[1], 0.5f);
    EXPECT_EQ(read.GetPreExtrapolation(), expectedPreMode);
    EXPECT_EQ(read.GetPreExtrapolationCount(), 2);
    EXPECT_EQ(read.GetPostExtrapolation(), kKFCurveExtrapolationMirror);
    EXPECT_EQ(read.GetPostExtrapolationCount(), -1);
}

} // namespace

TEST(KFCurveFbxStorage, ArrayVersionsRoundTripBitExact)
{
    for (const StorageFormRow row :
         {StorageFormRow{4007, true}, StorageFormRow{4007, false}, StorageFormRow{4008, true},
          StorageFormRow{4008, false}, StorageFormRow{4009, true}, StorageFormRow{4009, false}}) {
        // Relative extrapolation ("A") exists from key version 4009 on; before, it is written as constant.
        StorageRoundTrip(StorageArrayKeys(), row, kKFCurveExtrapolationRelative,
                         row.keyVersion >= 4009 ? kKFCurveExtrapolationRelative : kKFCurveExtrapolationConstant);
    }
}

TEST(KFCurveFbxStorage, ListVersionsRoundTripBitExact)
{
    // Relative extrapolation is set in each round and expected back as constant, since these
    // versions all lie below 4009.
    for (const int version : {4004, 4005, 4006}) {
        for (const bool binary : {true, false}) {
            StorageRoundTrip(StorageListKeys(version), StorageFormRow{version, binary}, kKFCurveExtrapolationRelative,
                             kKFCurveExtrapolationConstant);
        }
    }
}

TEST(KFCurveFbxStorage, SharedRunsAndTextForms)
{
    // Three keys sharing one record: one flags entry with reference count 3; the text form of 4009 writes the data
    // words as ints with a readable comment.
    KFCurve curve;
    // No attribute is set here, so the three keys keep the default one. That is why a single
    // record is expected below.
    for (int i = 0; i < 3; ++i) curve.KeyAppendFast(i * kStorageSecond, static_cast<float>(i));
    const std::string path = StoragePath("shared.fbx");
    StorageWriteFile(path, false, [&](FbxFieldFile& file) { KFCurveFbxStore(curve, file, false, false, 4009); });
    std::stringstream text;
    // The temporary stream lives until the end of the statement, long enough for its whole buffer
    // to be copied.
    text << std::ifstream(path).rdbuf();
    // The label is matched letter for letter, "TangeantAuto" included, so this string has to
    // follow the writer's spelling.
    EXPECT_NE(text.str().find(";KeyAttrFlags: Cubic|TangeantAuto|GenericTimeIndependent"), std::string::npos)
            << text.str();
    EXPECT_NE(text.str().find(";KeyAttrDataFloat: RightAuto:0, NextLeftAuto:0"), std::string::npos);
    StorageReader reader;
    ASSERT_TRUE(reader.Open(path));
    std::filesystem::remove(path);
    // Each of the following reads overwrites count. The arrays are checked before FieldReadEnd
    // leaves their field.
    int count = 0;
    ASSERT_TRUE(reader.file.FieldReadBegin("KeyAttrFlags"));
    const int32_t* flags = reader.file.FieldReadIntArray(count);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(static_cast<uint32_t>(flags[0]), kKFCurveDefaultFlags);
    reader.file.FieldReadEnd();
    ASSERT_TRUE(reader.file.FieldReadBegin("KeyAttrDataFloat"));
    // Read as ints in spite of the field name, because this text form stores the raw bits. One
    // record makes 4 words, and word 2 holds the packed weights.
    const int32_t* words = reader.file.FieldReadIntArray(count);
    ASSERT_EQ(count, 4);
    EXPECT_EQ(static_cast<uint32_t>(words[2]), kKFCurveDefaultWeights);
    reader.file.FieldReadEnd();
    ASSERT_TRUE(reader.file.FieldReadBegin("KeyAttrRefCount"));
    const int32_t* refs = reader.file.FieldReadIntArray(count);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(refs[0], 3);
}

TEST(KFCurveFbxStorage, DefaultOnlyAndMissingDefault)
{
    KFCurve curve;
    curve.KeyAppendFast(0, 1.0f);
    curve.SetDefaultValue(4.0f);
    const std::string path = StoragePath("default.fbx");
    // With true as the third argument only the default value is stored, so the key in the curve
    // must not appear in the file.
    StorageWriteFile(path, true, [&](FbxFieldFile& file) { KFCurveFbxStore(curve, file, true, false, 4009); });
    {
        // The inner scope ends this reader before the same path is written again below.
        StorageReader reader;
        ASSERT_TRUE(reader.Open(path));
        // The curve is created for the caller, who has to hand it back to KFCurveDestroy. The
        // result is null when nothing could be read, as the end of this test shows.
        KFCurve* read = KFCurveCreateFromFile(reader.file, false, false);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->GetDefaultValue(), 4.0f);
        EXPECT_EQ(read->KeyGetCount(), 0);
        KFCurveDestroy(read);
    }
    StorageWriteFile(path, true, [](FbxFieldFile& file) { file.FieldWriteIntField("KeyVer", 4009); });
    StorageReader reader;
    ASSERT_TRUE(reader.Open(path));
    std::filesystem::remove(path);
    // No "Default": nothing is read and the curve keeps its keys.
    EXPECT_FALSE(KFCurveFbxRetrieve(curve, reader.file, false, false));
    EXPECT_EQ(curve.KeyGetCount(), 1);
    EXPECT_EQ(KFCurveCreateFromFile(reader.file, false, false), nullptr);
}

namespace {

// One damaged "Curve" body and what must be left of it after reading. The body runs twice, once
// for a binary and once for a text file.
struct StorageBadCase {
    const char* name;
    std::function<void(FbxFieldFile&)> body;
    // Expected number of keys after reading. Both vectors below are indexed up to it, so they need
    // at least this many entries.
    int keys;
    // Per kept key: its time in seconds and whether it kept the file's record (else the default attribute).
    std::vector<int64_t> seconds;
    std::vector<bool> ownRecord;
};

// Writes the array form with each length chosen freely, so that one can contradict another. A
// sound call has as many values as seconds, four words per flags entry, one reference count per
// flags entry, and counts that add up to the number of keys.
void StorageArrays(FbxFieldFile& file, const std::vector<int64_t>& seconds, int values,
                   const std::vector<int32_t>& flags, int words, const std::vector<int32_t>& refs)
{
    file.FieldWriteDoubleField("Default", 0.0);
    file.FieldWriteIntField("KeyVer", 4009);
    std::vector<int64_t> times;
    for (const int64_t s : seconds) times.push_back(s * kStorageSecond);
    file.FieldWriteBegin("KeyTime");
    file.FieldWriteInt64Array(static_cast<int>(times.size()), times.data());
    file.FieldWriteEnd();
    const std::vector<float> valueList(static_cast<size_t>(values), 2.0f);
    file.FieldWriteBegin("KeyValueFloat");
    file.FieldWriteFloatArray(values, valueList.data());
    file.FieldWriteEnd();
    file.FieldWriteBegin("KeyAttrFlags");
    file.FieldWriteIntArray(static_cast<int>(flags.size()), flags.data());
    file.FieldWriteEnd();
    std::vector<float> data(static_cast<size_t>(words), 0.5f);
    file.FieldWriteBegin("KeyAttrDataFloat");
    file.FieldWriteFloatArray(words, data.data());
    file.FieldWriteEnd();
    file.FieldWriteBegin("KeyAttrRefCount");
    file.FieldWriteIntArray(static_cast<int>(refs.size()), refs.data());
    file.FieldWriteEnd();
}

// Writes the list form, in which keys follow each other as time, value and a letter, here L for
// linear. keyCount is written as given and need not match the number of keys.
void StorageList(FbxFieldFile& file, int32_t keyCount, const std::vector<int64_t>& seconds)
{
    file.FieldWriteDoubleField("Default", 0.0);
    file.FieldWriteIntField("KeyVer", 4005);
    file.FieldWriteIntField("KeyCount", keyCount);
    file.FieldWriteBegin("Key");
    for (const int64_t s : seconds) {
        file.FieldWriteInt64(s * kStorageSecond);
        file.FieldWriteDouble(1.0);
        file.FieldWriteChar('L');
    }
    file.FieldWriteEnd();
}

// Signed because the flags are written as an int array. Linear differs from the default attribute,
// which lets the test tell a record from the file from the fallback.
const int32_t kStorageLinear = static_cast<int32_t>(kKFCurveInterpolationLinear);

} // namespace

TEST(KFCurveFbxStorage, BadInputReportsCorruptionAndKeepsWhatIsSound)
{
    const std::vector<StorageBadCase> cases = {
            {"KeyCount 2^31 - 1 over two keys",
             [](FbxFieldFile& f) {
                 // The declared count must not drive the loop or an allocation: reading ends with
                 // the two keys present.
                 StorageList(f, INT_MAX, {0, 1});
             },
             2,
             {0, 1},
             {true, true}},
            {"negative KeyCount",
             [](FbxFieldFile& f) {
                 // A negative count yields no keys, even though two are in the list.
                 StorageList(f, INT_MIN, {0, 1});
             },
             0,
             {},
             {}},
            {"list time not after the previous",
             [](FbxFieldFile& f) {
                 // The third key repeats the time of the second and is dropped, while the two
                 // before it stay.
                 StorageList(f, 3, {0, 1, 1});
             },
             2,
             {0, 1},
             {true, true}},
            {"reference counts short of the keys",
             [](FbxFieldFile& f) {
                 // The only count covers one key, so the keys at 1 s and 2 s fall back to the
                 // default attribute.
                 StorageArrays(f, {0, 1, 2}, 3, {kStorageLinear}, 4, {1});
             },
             3,
             {0, 1, 2},
             {true, false, false}},
            {"reference counts past the keys",
             [](FbxFieldFile& f) {
                 // The counts add up to 1001 for two keys. The second key takes the second record
                 // and the other 999 uses are ignored.
                 StorageArrays(f, {0, 1}, 2, {kStorageLinear, kStorageLinear}, 8, {1, 1000});
             },
             2,
             {0, 1},
             {true, true}},
            {"negative reference count",
             [](FbxFieldFile& f) {
                 // The second count alone is enough for both keys, so a negative count before it
                 // must not cost them their record.
                 StorageArrays(f, {0, 1}, 2, {kStorageLinear, kStorageLinear}, 8, {-4, 2});
             },
             2,
             {0, 1},
             {true, true}},
            {"reference count length differs",
             [](FbxFieldFile& f) {
                 // The second count has no flags entry to refer to, so only the first key keeps a
                 // record from the file.
                 StorageArrays(f, {0, 1, 2}, 3, {kStorageLinear}, 4, {1, 2});
             },
             3,
             {0, 1, 2},
             {true, false, false}},
            {"short data words",
             [](FbxFieldFile& f) {
                 // Two records need 8 words. With 5, the second record is incomplete, but its key
                 // still must not fall back to the default attribute.
                 StorageArrays(f, {0, 1}, 2, {kStorageLinear, kStorageLinear}, 5, {1, 1});
             },
             2,
             {0, 1},
             {true, true}},
            {"no flags",
             [](FbxFieldFile& f) {
                 // Without any record both keys survive with the default attribute.
                 StorageArrays(f, {0, 1}, 2, {}, 0, {});
             },
             2,
             {0, 1},
             {false, false}},
            {"value count differs",
             [](FbxFieldFile& f) {
                 // A missing value does not drop its key: both times are expected.
                 StorageArrays(f, {0, 1}, 1, {kStorageLinear}, 4, {2});
             },
             2,
             {0, 1},
             {true, true}},
            {"times not increasing",
             [](FbxFieldFile& f) {
                 // Each time is measured against the last key kept. The second 3 is equal and 2 is
                 // earlier, so both go; 5 is later than 3 and stays.
                 StorageArrays(f, {0, 3, 3, 2, 5}, 5, {kStorageLinear}, 4, {5});
             },
             3,
             {0, 3, 5},
             {true, true, true}},
    };
    for (const StorageBadCase& item : cases) {
        SCOPED_TRACE(item.name);
        for (const bool binary : {true, false}) {
            const std::string path = StoragePath("bad.fbx");
            StorageWriteFile(path, binary, item.body);
            StorageReader reader;
            ASSERT_TRUE(reader.Open(path));
            std::filesystem::remove(path);
            KFCurve curve;
            const auto start = std::chrono::steady_clock::now();
            // Damaged input still counts as read, so the damage shows only in the status checked
            // below.
            EXPECT_TRUE(KFCurveFbxRetrieve(curve, reader.file, false, false));
            // Guards against work that grows with a declared count, such as the 2^31 - 1 above,
            // and not with the data present.
            EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
            EXPECT_EQ(reader.status.GetCode(), 1);
            EXPECT_STREQ(reader.status.GetMessage(), "Corrupted animation data.");
            ASSERT_EQ(curve.KeyGetCount(), item.keys);
            for (int i = 0; i < item.keys; ++i) {
                EXPECT_EQ(curve.KeyGetTime(i), item.seconds[static_cast<size_t>(i)] * kStorageSecond);
                // Compares pointers: a key without a record of its own refers to the shared
                // default attribute.
                const bool own = curve.KeyGetAttr(i) != KFCurveGetDefaultAttr();
                EXPECT_EQ(own, item.ownRecord[static_cast<size_t>(i)]) << "key " << i;
            }
        }
    }
}

TEST(KFCurveFbxStorage, OldestListFormsBecomeTodaysTangents)
{
    // Key version 3000: a linear key, a user key, a TCB key in the old "T" form, a constant last key; then two
    // Bezier-handle keys ("B") whose handles become slopes.
    const std::string path = StoragePath("legacy.fbx");
    {
        std::ofstream out(path);
        // The number of entries after a key's letter depends on that letter: none for L and C, a
        // mode letter and two slopes for U, three parameters for T, and a letter with one handle
        // for B. A wrong number would shift all keys after it.
        out << "; FBX 7.4.0 project file\n"
               "Curve:  {\n\tDefault: 0\n\tKeyVer: 3000\n\tKeyCount: 4\n"
               "\tKey: 0,0,L,46186158000,1,U,s,2,2,92372316000,3,T,0.5,0,0,138558474000,2,C\n}\n"
               "Curve:  {\n\tDefault: 0\n\tKeyVer: 3000\n\tKeyCount: 2\n"
               "\tKey: 0,0,B,u,0.5,46186158000,1,B,u,1\n}\n";
    }
    StorageReader reader;
    ASSERT_TRUE(reader.Open(path)) << reader.status.GetMessage();
    KFCurve curve;
    ASSERT_TRUE(KFCurveFbxRetrieve(curve, reader.file, false, false));
    EXPECT_EQ(reader.status.GetCode(), 0) << reader.status.GetMessage();
    ASSERT_EQ(curve.KeyGetCount(), 4);
    EXPECT_EQ(curve.KeyGetInterpolation(0), kKFCurveInterpolationLinear);
    EXPECT_EQ(curve.KeyGetTangentMode(1, false), kKFCurveTangentUser);
    EXPECT_EQ(curve.KeyGetDataFloat(1, 0), 2.0f);
    EXPECT_EQ(curve.KeyGetTangentMode(2, false), kKFCurveTangentTcb);
    EXPECT_EQ(curve.KeyGetDataFloat(2, 0), 0.5f);
    // The last key is cubic automatic now.
    EXPECT_EQ(curve.KeyGetInterpolation(3), kKFCurveInterpolationCubic);
    EXPECT_EQ(curve.KeyGetTangentMode(3, false), kKFCurveTangentAuto);
    // At the exact time of a key the curve must give that key's value, 1 at 1 s and 2 at 3 s,
    // whatever the converted tangents are.
    EXPECT_FLOAT_EQ(curve.Evaluate(kStorageSecond), 1.0f);
    EXPECT_FLOAT_EQ(curve.Evaluate(3 * kStorageSecond), 2.0f);

    // Both the block and its field have to be left before the search can find the second "Curve".
    reader.file.FieldReadBlockEnd();
    reader.file.FieldReadEnd();
    ASSERT_TRUE(reader.file.FieldReadBegin("Curve"));
    ASSERT_TRUE(reader.file.FieldReadBlockBegin());
    KFCurve bezier;
    ASSERT_TRUE(KFCurveFbxRetrieve(bezier, reader.file, false, false));
    std::filesystem::remove(path);
    ASSERT_EQ(bezier.KeyGetCount(), 2);
    // Handle 0.5 a second after value 0: slope 3 x 0.5 / 1 s; the next key's handle equals its value: slope 0.
    EXPECT_FLOAT_EQ(bezier.KeyGetDataFloat(0, 0), 1.5f);
    EXPECT_FLOAT_EQ(bezier.KeyGetDataFloat(0, 1), 0.0f);
}

TEST(KFCurveFbxStorage, WeightsClampAndDoubleValues)
{
    // Weights are clamped to 0.00010001 ... 0.99 and stored as w x 9999 truncated (1.5 gives 9899, 0.25 gives 2499);
    // values given as doubles ("KeyValueDouble") are taken as floats.
    const std::string path = StoragePath("weights.fbx");
    {
        std::ofstream out(path);
        out << "; FBX 7.4.0 project file\n"
               "Curve:  {\n\tDefault: 0\n\tKeyVer: 4005\n\tKeyCount: 2\n"
               "\tKey: 0,0,U,s,0,0,a,1.5,0.00001,46186158000,1,U,b,0,0,r,0.25\n}\n"
               "Curve:  {\n\tDefault: 0\n\tKeyVer: 4009\n\tKeyTime: *2 {\n\t\ta: 0,46186158000\n\t}\n"
               "\tKeyValueDouble: *2 {\n\t\ta: 0.5,0.1\n\t}\n\tKeyAttrFlags: *1 {\n\t\ta: 8456\n\t}\n"
               "\tKeyAttrDataFloat: *4 {\n\t\ta: 0,0,218434821,0\n\t}\n\tKeyAttrRefCount: *1 {\n\t\ta: 2\n\t}\n}\n";
    }
    StorageReader reader;
    ASSERT_TRUE(reader.Open(path)) << reader.status.GetMessage();
    KFCurve curve;
    ASSERT_TRUE(KFCurveFbxRetrieve(curve, reader.file, false, false));
    ASSERT_EQ(curve.KeyGetCount(), 2);
    // 1.5 is clamped to 0.99, and 0.99 x 9999 = 9899.01 is cut to 9899. Half 0 is the key's right
    // weight and half 1 the left weight of the next key.
    EXPECT_EQ(curve.KeyGetAttr(0)->GetHalf(0), 9899);
    // 0.00001 is raised to the lower bound. In exact arithmetic 0.00010001 x 9999 is 0.99999999,
    // so the expected 1 needs the product to round up before it is cut, as it does in single
    // precision.
    EXPECT_EQ(curve.KeyGetAttr(0)->GetHalf(1), 1);
    EXPECT_EQ(curve.KeyGetAttr(1)->GetHalf(0), 2499);
    EXPECT_EQ(curve.KeyGetWeightedFlags(0), kKFCurveWeightedMask);
    // The entry "r" carries one weight only, so just the right side is marked as weighted, whereas
    // "a" above marks both.
    EXPECT_EQ(curve.KeyGetWeightedFlags(1), kKFCurveWeightedRight);
    reader.file.FieldReadBlockEnd();
    reader.file.FieldReadEnd();
    ASSERT_TRUE(reader.file.FieldReadBegin("Curve"));
    ASSERT_TRUE(reader.file.FieldReadBlockBegin());
    KFCurve doubles;
    ASSERT_TRUE(KFCurveFbxRetrieve(doubles, reader.file, false, false));
    std::filesystem::remove(path);
    // Both retrieves report into the same status, so this covers the two blocks together.
    EXPECT_EQ(reader.status.GetCode(), 0) << reader.status.GetMessage();
    ASSERT_EQ(doubles.KeyGetCount(), 2);
    EXPECT_EQ(doubles.KeyGetValue(1), 0.1f);
    // The flags and words in the text spell out the default attribute, and the key is expected to
    // point to the shared default record, not to an equal copy.
    EXPECT_EQ(doubles.KeyGetAttr(0), KFCurveGetDefaultAttr());
}

TEST(KFCurveFbxStorage, CurveMembersStoreAndRetrieveAsTheFreeFunctions)
{
    // The curve's own storage members write and read what the free functions do.
    KFCurve written;
    StorageFill(written, StorageArrayKeys());
    // Set to check that the members carry curve properties as well as keys.
    written.SetPostExtrapolation(kKFCurveExtrapolationRepetition);
    const std::string path = StoragePath("members.fbx");
    StorageWriteFile(path, false, [&](FbxFieldFile& file) { EXPECT_TRUE(written.FbxStore(file, false, false, 4009)); });
    StorageReader reader;
    ASSERT_TRUE(reader.Open(path)) << reader.status.GetMessage();
    std::filesystem::remove(path);
    KFCurve read;
    ASSERT_TRUE(read.FbxRetrieve(reader.file, false, false));
    StorageExpectSameKeys(read, written);
    EXPECT_EQ(read.GetPostExtrapolation(), kKFCurveExtrapolationRepetition);
}
