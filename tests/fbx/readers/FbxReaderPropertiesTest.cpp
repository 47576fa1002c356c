// Property blocks of FBX 7, 6 and 5 records and their blobs, read from small ASCII files.
#include "sdk/fbx/readers/FbxReaderProperties.h"

#include "sdk/fbx/core/FbxErrorState.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxObject.h"
#include "sdk/fbx/core/FbxObjectProperty.h"
#include "sdk/fbx/core/FbxDataTypes.h"
#include "sdk/fbx/core/FbxTime.h"
#include "sdk/fbx/core/FbxValueType.h"
#include "sdk/fbx/io/FbxFieldFile.h"
#include "sdk/fbx/readers/FbxFileReader7.h"
#include "sdk/fbx/readers/FbxReaderObjects.h"
#include "sdk/fbx/scene/FbxCamera.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace Tessarine::fbx {
namespace {

// GoogleTest builds a new fixture for every test, so manager, error state and temp folder start
// fresh each time. Within a test that loops, the error state carries over from round to round. A
// test opens text with Open(), steps into a "Model" record with Enter(), then calls a reader and
// inspects the object it filled.
class FbxReaderPropsTest : public ::testing::Test {
protected:
    void SetUp() override { manager = FbxManager::Create(); }
    void TearDown() override { manager->Destroy(); }

    // Opens the ASCII text as a container positioned in its main section.
    bool Open(FbxFieldFile& file, const std::string& text, bool legacy = false)
    {
        // The header line is the same for every test, including those on FBX 6 and FBX 5 blocks.
        // Which record layout is read depends on the reader function a test calls and on the
        // legacy flag, not on this text. The name is fixed too, so a second Open() in one test
        // writes to the same path.
        temp.Write("props.fbx", "; FBX 7.4.0 project file\n" + text);
        if (!file.OpenFile(temp.Disk("props.fbx").c_str(), nullptr, nullptr) || !file.OpenProject()) return false;
        file.SetLegacyLayout(legacy);
        return true;
    }
    // A node with its block "Model" entered.
    bool Enter(FbxFieldFile& file) { return file.FieldReadBegin("Model") && file.FieldReadBlockBegin(); }

    FbxManager* manager = nullptr;
    // Passed both to the field file and to the readers, so a check on its code covers errors
    // reported by either.
    FbxErrorState status;
    TessTest::TempFolder temp;
};

// A P record holds name, type, sub-type, flag letters and then the values; for "MyDouble" these
// are value, minimum and maximum. "Cmp" has to stand before "Cmp|Child", since a child is attached
// to a parent that already exists.
const char* const kPropsRecords7 = R"(Model: "Model::n", "Null" {
    Properties70:  {
        P: "Lcl Translation", "Lcl Translation", "", "A",1,2,3
        P: "Lcl Rotation", "Lcl Rotation", "", "",4,5,6
        P: "MyDouble", "double", "Number", "U",5,0,10
        P: "MyEnum", "enum", "", "U",1,"a~~b~c"
        P: "Locked3", "int", "Integer", "L3",7
        P: "LockedAll", "bool", "", "L",1
        P: "Muted", "int", "", "AMb",2
        P: "Cmp", "Compound", "", ""
        P: "Cmp|Child", "Vector3D", "Vector", "",4,5,6
        P: "Missing|Child", "double", "Number", "",1
        P: "Unknown", "NoSuchType", "NoSuchEither", "",1
        P: "Text", "KString", "", "H","hello"
        P: "When", "KTime", "Time", "",46186158000
        P: "Dist", "Distance", "", "",2.5,"m"
        P: "Date", "DateTime", "", "","01/02/2020 03:04:05.006"
        P: "Act", "Action", "", "U",0,1
        P: "Wide", "ULongLong", "", "",9007199254740993
    }
}
)";

TEST_F(FbxReaderPropsTest, Fbx7RecordsOfEachKind)
{
    FbxFieldFile file(0, &status);
    ASSERT_TRUE(Open(file, kPropsRecords7));
    ASSERT_TRUE(Enter(file));
    FbxNode* node = FbxNode::Create(manager, "n");
    // The result is true although "Missing|Child" and "Unknown" yield no property: a record that
    // can't be placed doesn't fail the block.
    EXPECT_TRUE(ReadProperties70(file, status, *node));

    double v[3] = {};
    node->LclTranslation.GetDouble3(v);
    // Weighting the components by 1, 10 and 100 checks values and order at once: 1 + 20 + 300 =
    // 321, while swapped axes would give another sum.
    EXPECT_EQ(v[0] + v[1] * 10 + v[2] * 100, 321);
    EXPECT_TRUE(node->LclTranslation.GetFlag(kPropertyAnimatable));
    // The node already owns this property, so the reader fills it in place and doesn't mark it as
    // its own creation, unlike "MyDouble" below.
    EXPECT_FALSE(node->LclTranslation.GetFlag(kPropertyCreatedByReader));
    // Letters absent clear the template's flags.
    EXPECT_FALSE(node->LclRotation.GetFlag(kPropertyAnimatable));

    const FbxObjectProperty d = node->FindProperty("MyDouble");
    ASSERT_TRUE(d.IsValid());
    EXPECT_EQ(d.GetBasicType(), 12); // the sub-type resolves first
    EXPECT_EQ(d.GetDouble(), 5.0);
    EXPECT_EQ(d.GetLowerBound(), 0.0);
    EXPECT_EQ(d.GetUpperBound(), 10.0);
    EXPECT_TRUE(d.GetFlag(kPropertyUserDefined | kPropertyCreatedByReader));

    const FbxObjectProperty e = node->FindProperty("MyEnum");
    // "a~~b~c" splits at '~' into a, an empty item, b and c. With the empty one dropped, index 1
    // is "b", which is also the item the record's value 1 selects.
    ASSERT_EQ(e.GetEnumCount(), 3); // FBX 7 drops the empty item
    EXPECT_STREQ(e.GetEnumValue(1), "b");
    EXPECT_EQ(e.GetInt(), 1);

    // The lock nibble starts at bit 7: "L3" gives 3 << 7 = 0x180, and a bare "L" sets all four
    // bits, 15 << 7 = 0x780.
    EXPECT_EQ(node->FindProperty("Locked3").GetFlags() & kPropertyLockMask, 0x180u);
    EXPECT_EQ(node->FindProperty("Locked3").GetInt(), 7);
    EXPECT_EQ(node->FindProperty("LockedAll").GetFlags() & kPropertyLockMask, 0x780u);
    // The character after 'M' is a hex digit, so "Mb" gives 11, placed at bit 11 directly above
    // the lock nibble. The next check shows that muting leaves the lock bits alone.
    EXPECT_EQ(node->FindProperty("Muted").GetFlags() & kPropertyMuteMask, 11u << 11);
    EXPECT_EQ(node->FindProperty("Muted").GetFlags() & kPropertyLockMask, 0u);

    const FbxObjectProperty child = node->FindPropertyByPath("Cmp|Child");
    ASSERT_TRUE(child.IsValid());
    child.GetDouble3(v);
    // v still holds 1, 2, 3 from the translation, so a 6 here proves that the child's own values
    // were fetched.
    EXPECT_EQ(v[2], 6.0);
    // A child whose parent is absent is dropped, and the parent isn't created on its behalf.
    EXPECT_FALSE(node->FindPropertyByPath("Missing|Child").IsValid());
    EXPECT_FALSE(node->FindProperty("Missing").IsValid());
    EXPECT_FALSE(node->FindProperty("Unknown").IsValid());

    EXPECT_STREQ(node->FindProperty("Text").GetText().GetChars(), "hello");
    EXPECT_TRUE(node->FindProperty("Text").GetFlag(kPropertyHidden));
    // The value doesn't fit in 32 bits, so a narrower read along the way would show up here.
    EXPECT_EQ(node->FindProperty("When").GetTime().Get(), 46186158000);
    EXPECT_FLOAT_EQ(node->FindProperty("Dist").GetDistance().Value(), 2.5f);
    // The unit string after the number sets the scale: "m" means 100 centimetres per unit, and the
    // 2.5 itself stays unconverted.
    EXPECT_EQ(node->FindProperty("Dist").GetDistance().CentimetresPerUnit(), 100.0);
    const FbxDateTimeValue date = node->FindProperty("Date").GetDateTime();
    EXPECT_EQ(date.year, 2020);
    EXPECT_EQ(date.millisecond, 6);
    // A user-defined "Action" reads no value: its bounds are the first two values.
    EXPECT_EQ(node->FindProperty("Act").GetUpperBound(), 1.0);
    // 9007199254740993 is 2^53 + 1, the first whole number a double can't represent; a detour
    // through one would return 9007199254740992.
    EXPECT_EQ(node->FindProperty("Wide").GetULongLong(), 9007199254740993u); // not through a double
    node->Destroy();
}

TEST_F(FbxReaderPropsTest, LockAndMuteNibbles)
{
    // One case: the flag string, the letter to look for, and the expected nibble before it is
    // shifted into place.
    struct Row {
        const char* flags;
        char letter;
        uint32_t bits;
    };
    // Digits 1 to 9 and lower-case a to f count as the nibble. A letter followed by nothing, by
    // '0', by an upper-case 'A' or by another flag letter gives the full 15. The first occurrence
    // wins, so "L1L5" yields 1.
    const Row rows[] = {{"", 'L', 0},     {"L", 'L', 15},    {"L3", 'L', 3},  {"La", 'L', 10},
                        {"Le", 'L', 14},  {"Lf", 'L', 15},   {"L0", 'L', 15}, {"LA", 'L', 15},
                        {"AL9M", 'L', 9}, {"AL9M", 'M', 15}, {"M2L", 'M', 2}, {"L1L5", 'L', 1}};
    for (const Row& row : rows) {
        const int shift = row.letter == 'L' ? 7 : 11;
        EXPECT_EQ(PropertyNibbleBits(row.flags, row.letter, shift), row.bits << shift) << row.flags;
    }
}

TEST_F(FbxReaderPropsTest, Fbx7BlobsTakeWhatTheChunksHold)
{
    // "aGVsbG8=" is "hello", "d29ybGQ=" "world".
    FbxFieldFile file(0, &status);
    // The number after the flags is the announced byte count, and the BinaryData chunks in the
    // block supply the bytes. "Cut" announces 8 but its chunks decode to 10, so the second chunk
    // is used in part.
    ASSERT_TRUE(Open(file, R"(Model: "Model::n", "Null" {
    Properties70:  {
        P: "Cut", "Blob", "", "U",8 {
            BinaryData: "aGVsbG8="
            BinaryData: "d29ybGQ="
        }
        P: "Short", "Blob", "", "U",2147483647 {
            BinaryData: "aGVsbG8="
        }
        P: "Empty", "Blob", "", "U",0 {
        }
        P: "Negative", "Blob", "", "U",-1 {
            BinaryData: "aGVsbG8="
        }
    }
}
)"));
    ASSERT_TRUE(Enter(file));
    FbxNode* node = FbxNode::Create(manager, "n");
    ReadProperties70(file, status, *node);

    const FbxBlobValue cut = node->FindProperty("Cut").GetBlob();
    // The size is asserted first because the next line reads exactly 8 bytes from the blob's
    // pointer.
    ASSERT_EQ(cut.GetSize(), 8);
    EXPECT_EQ(std::string(static_cast<const char*>(cut.GetData()), 8), "hellowor");
    // An announced 2 GiB with 5 bytes behind it: the blob holds the 5 bytes, nothing more is allocated.
    const FbxBlobValue shortBlob = node->FindProperty("Short").GetBlob();
    ASSERT_EQ(shortBlob.GetSize(), 5);
    EXPECT_EQ(std::string(static_cast<const char*>(shortBlob.GetData()), 5), "hello");
    EXPECT_EQ(node->FindProperty("Empty").GetBlob().GetSize(), 0);
    // A negative count is refused with a message; the property keeps its (empty) value.
    EXPECT_EQ(node->FindProperty("Negative").GetBlob().GetSize(), 0);
    EXPECT_EQ(status.GetCode(), 1);
    // The text is compared whole: the file name, the chain of open records with the model's first
    // value, and the refused count. Changing any part of that format breaks this check.
    EXPECT_STREQ(status.GetMessage(), "Error decoding binary data chunk. Cannot write data. (props.fbx: record "
                                      "\"Model\" \"Model::n\"/\"Properties70\"/\"P\": -1 bytes)");
    node->Destroy();
}

TEST_F(FbxReaderPropsTest, BlobSinkBoundsWrites)
{
    FbxBlobSink sink;
    EXPECT_FALSE(sink.Reserve(-1));
    ASSERT_TRUE(sink.Reserve(4));
    EXPECT_TRUE(sink.Write("abc", 3));
    // 3 + 2 bytes would exceed the reserved 4, and the write is refused as a whole. Had its 'd'
    // been stored, the one-byte write that follows would no longer fit.
    EXPECT_FALSE(sink.Write("de", 2)); // past the announced size
    EXPECT_TRUE(sink.Write("d", 1));
    EXPECT_EQ(sink.Blob().GetSize(), 4);
    ASSERT_TRUE(sink.Reserve(10)); // a new size starts a new blob
    // The size counts bytes written, not bytes reserved, so it is 0 right after reserving 10.
    EXPECT_EQ(sink.Blob().GetSize(), 0);
}

TEST_F(FbxReaderPropsTest, Fbx6AttributeRecordsEnumsAndBlobs)
{
    // A Property record in "Properties60" has no sub-type: name, type and flags come first, and
    // the value is the fourth field.
    const std::string text = R"(Model: "Model::cam", "Camera" {
    Properties60:  {
        Property: "FieldOfView", "FieldOfView", "N",33
        Property: "FocalLength", "Number", "",21
        Property: "Lcl Translation", "Lcl Translation", "AL",1,2,3
        Property: "Items", "enum", "U",2,"a~~b~"
        Property: "Bad", "Blob", "U",-1 {
            BinaryData: "aGVsbG8="
        }
        Property: "Good", "Blob", "U",5 {
            BinaryData: "aGVsbG8="
        }
    }
}
)";
    for (const bool accept : {false, true}) {
        FbxFieldFile file(0, &status);
        ASSERT_TRUE(Open(file, text));
        ASSERT_TRUE(Enter(file));
        FbxNode* node = FbxNode::Create(manager, "cam");
        FbxCamera* camera = FbxCamera::Create(manager, "cam");
        // The camera must be attached before reading, because the reader reaches the attribute's
        // properties through the node.
        node->SetNodeAttribute(camera);
        // The camera's own default is noted before the read, so the round without the flag can
        // show that it stayed unchanged.
        const double fov = camera->FindProperty("FieldOfView").GetDouble();
        EXPECT_TRUE(ReadProperties6(file, status, *node, accept));

        // 'N' addresses the attribute, and is skipped without the flag.
        EXPECT_EQ(camera->FindProperty("FieldOfView").GetDouble(), accept ? 33.0 : fov);
        EXPECT_FALSE(node->FindProperty("FieldOfView").IsValid());
        // Without 'N' a property the node lacks is found on the attribute.
        EXPECT_EQ(camera->FindProperty("FocalLength").GetDouble(), 21.0);
        EXPECT_FALSE(node->FindProperty("FocalLength").IsValid());
        // FBX 6 reads no lock bits.
        EXPECT_EQ(node->LclTranslation.GetFlags() & kPropertyLockMask, 0u);
        // FBX 6 keeps empty enum items but adds none after a trailing '~'.
        const FbxObjectProperty items = node->FindProperty("Items");
        // "a~~b~" gives a, an empty item and b, so the value 2 selects "b"; FBX 7 would drop the
        // empty item and shift the indices.
        ASSERT_EQ(items.GetEnumCount(), 3);
        EXPECT_STREQ(items.GetEnumValue(1), "");
        EXPECT_EQ(items.GetInt(), 2);
        // A negative count is passed over without a message.
        EXPECT_EQ(node->FindProperty("Bad").GetBlob().GetSize(), 0);
        EXPECT_EQ(node->FindProperty("Good").GetBlob().GetSize(), 5);
        // The same -1 count that sets code 1 in the FBX 7 reader leaves the error state untouched
        // here, in both rounds.
        EXPECT_EQ(status.GetCode(), 0);
        node->Destroy(); // with its attribute
    }
}

TEST_F(FbxReaderPropsTest, Fbx6BlockFieldsAndAbsence)
{
    FbxFieldFile file(0, &status);
    ASSERT_TRUE(Open(file, R"(Model: "Model::a", "Null" {
    Properties70:  {
        Property: "X", "double", "Number", "",2.5
    }
}
Model: "Model::b", "Null" {
    Version: 1
}
)"));
    FbxNode* node = FbxNode::Create(manager, "a");
    ASSERT_TRUE(Enter(file));
    EXPECT_TRUE(ReadProperties6(file, status, *node, true));
    EXPECT_EQ(node->FindProperty("X").GetDouble(), 2.5); // "Properties70" in FBX 6 carries the sub-type
    // Block and record are closed in the reverse order of Enter(), so that the next Enter() finds
    // the second "Model".
    file.FieldReadBlockEnd();
    file.FieldReadEnd();
    ASSERT_TRUE(Enter(file));
    // The second model has no property block, and false reports that absence.
    EXPECT_FALSE(ReadProperties6(file, status, *node, true));
    node->Destroy();
}

TEST_F(FbxReaderPropsTest, Fbx5PropertiesAndUserProperties)
{
    const std::string text = R"(Model: "Model::a", "Null" {
    Properties:  {
        Version: 100
        Plain: 4.5
        Anim: 9
    }
    UserProperty:  {
        Name: "Speed"
        Type: "Number"
        Value: 3
    }
    UserProperty:  {
        Name: "Dir"
        Type: "vector"
        Value: 1,2,3
        Min: -1
        Max: 5
    }
    UserProperty:  {
        Name: "Tint"
        Type: "Color"
        Value: 2,0.5,-1
    }
}
)";
    for (const bool legacy : {false, true}) {
        FbxFieldFile file(0, &status);
        ASSERT_TRUE(Open(file, text, legacy));
        ASSERT_TRUE(Enter(file));
        FbxObject* object = FbxObject::Create(manager, "a");
        // The FBX 5 block uses the property name as the field name, with no type, so the
        // properties have to exist before the read.
        FbxObjectProperty plain =
                FbxObjectProperty::Create(object, FbxDataTypeHandle(FbxDataTypeIndex::Number), "Plain");
        FbxObjectProperty anim = FbxObjectProperty::Create(object, FbxDataTypeHandle(FbxDataTypeIndex::Number), "Anim");
        anim.ModifyFlag(kPropertyAnimatable, true);
        FbxReaderContext6 context(*manager, status);
        context.version = 5;
        context.container = &file;
        // True is returned in the non-legacy round as well, where no value is taken over, so the
        // result doesn't tell whether anything was read.
        EXPECT_TRUE(ReadProperties6(context, *object)); // an FBX 5 context reads the FBX 5 block
        EXPECT_TRUE(ReadUserProperties5(context, *object));
        EXPECT_EQ(plain.GetDouble(), legacy ? 4.5 : 0.0);
        EXPECT_EQ(anim.GetDouble(), 0.0); // animatable properties are never read here
        // The type is appended to the name in brackets, giving "Speed (Number)"; the vector type
        // below is the exception.
        const FbxObjectProperty speed = object->FindProperty("Speed (Number)");
        EXPECT_EQ(speed.IsValid(), legacy);
        if (legacy) {
            EXPECT_EQ(speed.GetDouble(), 3.0);
            // "Speed" has no Min field, which leaves its lower bound at minus infinity.
            EXPECT_TRUE(std::isinf(speed.GetLowerBound()) && speed.GetLowerBound() < 0);
            EXPECT_TRUE(speed.GetFlag(kPropertyUserDefined | kPropertyAnimatable | kPropertyCreatedByReader));
            const FbxObjectProperty dir = object->FindProperty("Dir");
            ASSERT_TRUE(dir.IsValid()); // "Vector" in any case keeps the name
            double v[3] = {};
            dir.GetDouble3(v);
            EXPECT_EQ(v[2], 3.0);
            EXPECT_EQ(dir.GetUpperBound(), 5.0);
            double rgba[4] = {};
            object->FindProperty("Tint (Color)").GetVector4(rgba);
            // Colour components are clamped to 0..1: the stored 2, 0.5, -1 arrive as 1, 0.5, 0.
            EXPECT_EQ(rgba[0], 1.0);
            EXPECT_EQ(rgba[1], 0.5);
            EXPECT_EQ(rgba[2], 0.0);
        }
        object->Destroy();
    }
}

// Counterpart of the legacy round above: the same "Plain: 4.5" is read at block version 100 and
// ignored at 99.
TEST_F(FbxReaderPropsTest, Fbx5PropertiesBelowVersion100ReadNothing)
{
    FbxFieldFile file(0, &status);
    ASSERT_TRUE(
            Open(file, "Model: \"Model::a\", \"Null\" {\n Properties: {\n Version: 99\n Plain: 4.5\n }\n}\n", true));
    ASSERT_TRUE(Enter(file));
    FbxObject* object = FbxObject::Create(manager, "a");
    FbxObjectProperty plain = FbxObjectProperty::Create(object, FbxDataTypeHandle(FbxDataTypeIndex::Number), "Plain");
    FbxReaderContext6 context(*manager, status);
    context.container = &file;
    // Called directly, so the version in the context, which this test leaves unset, isn't needed
    // to pick the FBX 5 path.
    ReadProperties5(context, *object);
    EXPECT_EQ(plain.GetDouble(), 0.0);
    object->Destroy();
}

} // namespace
} // namespace Tessarine::fbx
