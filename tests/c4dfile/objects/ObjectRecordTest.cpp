// Object records: the library's object lists read by the independent Python
// reader (tests/tools/c4d_objects.py), older layouts written there read
// here, byte-identical rewrites, preserved class data of unknown kinds,
// caches, copying and cloning, and damaged input.

#include "elements/ElementFiles.h"

#include "sdk/c4dfile/BaseObject.h"
#include "sdk/c4dfile/ElementTypes.h"
#include "sdk/c4dfile/GeValue.h"
#include "sdk/c4dfile/Host.h"
#include "sdk/c4dfile/Rotation.h"
#include "sdk/c4dfile/SceneElements.h"
#include "sdk/c4dfile/Tags.h"

#include "support/Shell.h"
#include "support/TempFolder.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

using namespace C4DElementTest;

namespace
{

// Builds object lists in memory, writes them to bytes and checks the bytes by printing them with a
// Python script, reading them back with the library, or damaging them and expecting an error.
// OrFillScene supplies the scene that several tests share, so a change to its numbers must be
// carried into the expected dump and the later flag and matrix checks. Fixtures go the other way:
// the script writes older layouts, and the library reads them with the matching version number.
// The script runs through the shell, so those tests need python3 and the source tree.
const std::string kOrTool = "python3 " + TessTest::SourceDir() + "/tests/tools/c4d_objects.py";

// A fixture of the Python writer (all written by one run of it).
Bytes OrFixture(const std::string& name)
{
    // Both statics are set up once, on the first call and in this order, because the command needs
    // the folder's path. Later calls reuse the files. The status is checked again on each call, so
    // every test that asks for a fixture reports a failed script, not just the first.
    static const TessTest::TempFolder folder;
    static const int status = TessTest::ShellStatus(kOrTool + " write-all " + folder.Disk());
    EXPECT_EQ(status, 0);
    return TessTest::ReadBytes(folder.Disk(name + ".c4d"));
}

std::string OrG(double v)
{
    // Seventeen significant digits tell any two doubles apart, while a value such as 1.5 still
    // prints short. The longest finite result has a sign, 17 digits, a point and an exponent like
    // e-308, which is 24 characters and the closing zero, so 40 bytes hold it. The script has to
    // print numbers in the same form, because its output is compared as text.
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

std::string OrV(const GeVector& v) { return "(" + OrG(v.x) + " " + OrG(v.y) + " " + OrG(v.z) + ")"; }

GeString OrText(const char* text) { return GeString(text, EncodingCodePage); }

// An element's name in ASCII.
std::string OrName(const BaseList2D* element)
{
    std::string name;
    // A missing element gives a readable word, so a failed lookup shows up as a text mismatch and
    // not as a null access.
    if (element == nullptr) return "<none>";
    // Each character is narrowed to one byte, which keeps ASCII names intact but would mangle
    // others, so test names have to stay in ASCII.
    for (int32_t i = 0; i < element->GetName().GetLength(); ++i) name += char(element->GetName().GetChar(i));
    return name;
}

// The record lines of an object whose settings are the defaults.
std::string OrPlainRecord(BaseObject& o, const std::string& indent)
{
    // Position, scale, rotation and order come from the object; everything else is fixed text for
    // an object with default settings, no auxiliary matrix, no caches and no frozen values. 906=0
    // is the stored form, for which the parameter itself answers 1. The indent goes before each
    // line because children are printed two spaces further in.
    return indent + "record level=9 pos=" + OrV(o.GetRelPos()) + " scale=" + OrV(o.GetRelScale()) +
           " rot=" + OrV(o.GetRelRot()) + "\n" + indent +
           "settings 901=2 902=2 906=0 909=0 colour=(1 1 1) mode=0 912=(0 0 0) 913=0\n" + indent +
           "aux 0 0 0 1 0 0 0 1 0 0 0 1\n" + indent + "caches 0 0 frozen 0x0\n" + indent + "order " +
           std::to_string(o.GetRotationOrder()) + "\n";
}

BaseObject* OrNamed(int32_t type, const char* name)
{
    // The result is a raw pointer without an owner; the caller has to insert it into a list or
    // below a parent, or hold it in a smart pointer.
    BaseObject* object = AllocObject(type);
    object->SetName(OrText(name));
    return object;
}

// The raw class-data bytes of a kind without a class: int32 7, bool 1.
const uint8_t kOrRawData[] = {15, 0, 0, 0, 7, 21, 1};

// A list of a null with settings, frozen values and three children, an
// object of a kind without a class, and a spline.
void OrFillScene(RootObject& list)
{
    BaseObject* null = OrNamed(5140, "Null");
    null->SetRelPos({1.5, -2.0, 3.0});
    null->SetRelRot({0.25, 0.5, -0.75});
    null->SetRelScale({2.0, 1.0, 0.5});
    // Frozen position and scale differ from their neutral values while the frozen rotation is left
    // alone, so the flags become 0x2 + 0x8 = 0xA. The absolute position is then 10 + 1.5 = 11.5 in
    // x, and the absolute scale is 2 times the relative one, (4 2 1).
    null->SetFrozenPos({10.0, 0.0, 0.0});
    null->SetFrozenScale({2.0, 2.0, 2.0});
    // Two components lie outside 0 to 1, so a writer that stored the clamped colour would be
    // caught by the dump and by the read-back check.
    null->SetParameter(ParameterId(908), GeValue(GeVector(2.0, -1.0, 0.5)));
    null->SetParameter(ParameterId(907), GeValue(int32_t(1)));
    null->SetParameter(ParameterId(901), GeValue(int32_t(5)));
    null->SetParameter(ParameterId(906), GeValue(int32_t(0)));
    null->SetParameter(ParameterId(909), GeValue(int32_t(1)));
    null->SetParameter(ParameterId(912), GeValue(GeVector(0.5, 0.5, 0.5)));
    null->SetParameter(ParameterId(913), GeValue(int32_t(3)));
    // The offset comes first and then the three axes. All three differ from the default matrix or
    // from each other in a way that shows a swapped row in the dump.
    null->SetAuxMatrix(GeMatrix({1, 2, 3}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}));
    for (const char* name : {"A", "B", "C"}) null->InsertChildLast(OrNamed(5140, name));
    // This gives child A a position of its own; a later test uses the 4 to check that the child is
    // placed through its parent's matrix.
    null->GetDown()->SetRelPos({0.0, 4.0, 0.0});
    list.InsertLast(null);

    auto* kept = new BaseObject(5141);
    kept->SetName(OrText("Kept"));
    // The level 3 travels with the bytes and has to be written back with them, since it belongs to
    // the layout of this data and not to the layout of the object record.
    kept->SetUnknownData(kOrRawData, sizeof kOrRawData, 3);
    list.InsertLast(kept);

    list.InsertLast(OrNamed(5101, "Spline"));
}

TEST(C4DObjectRecord, LibraryObjectsReadInPython)
{
    TessTest::TempFolder folder;
    RootObject list;
    OrFillScene(list);
    // The checksum lands in the data container while writing, so the
    // second file carries the first write's value.
    const Bytes first = WriteInChunk(list);
    ASSERT_FALSE(first.empty());
    TessTest::WriteBytes(folder.Disk("list.c4d"), WriteInChunk(list));
    const std::string out = TessTest::ShellOutput(kOrTool + " dump " + folder.Disk("list.c4d"));

    auto* null = static_cast<BaseObject*>(list.GetFirst());
    std::string children;
    const char* names[] = {"A", "B", "C"};
    int i = 0;
    for (BaseObject* child = null->GetDown(); child != nullptr; child = child->GetNextObject(), ++i) {
        // The children are printed between their parent's class data and its record, which is
        // where their list sits in the file. Their chunk id is 5154 while their type, 5140, is
        // found in the class data.
        children += std::string("  object 5154\n  element name=") + names[i] + " checksum=0\n" +
                    "  data level=0 type=5140 zero=0 name=" + names[i] + " values=0\n" + OrPlainRecord(*child, "  ");
    }
    ASSERT_EQ(i, 3);
    auto* kept = static_cast<BaseObject*>(null->GetNext());
    auto* spline = static_cast<BaseObject*>(kept->GetNext());
    // The text follows the order of the file, so a chunk written in another place fails even if
    // its content is right. The line with frozen values is there because the flags are not zero;
    // the plain records have none. For Kept the script decodes the raw bytes itself and finds two
    // values in them.
    const std::string expected =
        "object 5154\n"
        "element name=Null checksum=0\n"
        "data level=0 type=5140 zero=0 name=Null values=0\n"
        "children\n" +
        children +
        "record level=9 pos=(1.5 -2 3) scale=(2 1 0.5) rot=(0.25 0.5 -0.75)\n"
        // 906 is stored negated; the colour is stored as it was given.
        "settings 901=5 902=2 906=1 909=1 colour=(2 -1 0.5) mode=1 912=(0.5 0.5 0.5) 913=3\n"
        "aux 1 2 3 0 1 0 -1 0 0 0 0 1\n"
        "caches 0 0 frozen 0xa\n"
        "frozen pos=(10 0 0) scale=(2 2 2) rot=(0 0 0) abspos=(11.5 -2 3) absscale=(4 2 1) absrot=(0.25 0.5 -0.75)\n"
        "order 6\n"
        "object 5154\n"
        "element name=Kept checksum=0\n"
        "data level=3 type=5141 zero=0 name=Kept values=2\n"
        "  int32 7\n"
        "  bool 1\n" +
        OrPlainRecord(*kept, "") +
        // A spline writes no class-data chunk.
        "object 5101\n"
        "element name=Spline checksum=0\n" +
        OrPlainRecord(*spline, "");
    EXPECT_EQ(out, expected);
}

TEST(C4DObjectRecord, WriteReadWriteIsByteIdentical)
{
    RootObject list;
    OrFillScene(list);
    const Bytes first = WriteInChunk(list);
    RootObject back;
    ASSERT_EQ(ReadFromChunk(back, first), 0);
    // The comparison is between two first writes. Writing leaves a checksum in the object's data
    // container, and the objects read from these bytes do not have it yet, so a second write of
    // either list could carry a value that the first one lacks.
    EXPECT_EQ(WriteInChunk(back), first);

    auto* null = back.GetFirstObject();
    ASSERT_NE(null, nullptr);
    EXPECT_EQ(null->GetType(), 5140);
    EXPECT_TRUE(IsEqual(null->GetAbsPos(), GeVector(11.5, -2.0, 3.0)));
    EXPECT_EQ(null->GetFrozenFlags(), 0xAu);
    EXPECT_TRUE(IsEqual(null->GetDisplayColor(), GeVector(2.0, -1.0, 0.5)));
    // With heading 0.25, pitch 0.5, bank -0.75 and an absolute x scale of 2 * 2 = 4, the x
    // component of the first axis is 4 * (cos h * cos b - sin h * sin p * sin b), about 3.16. It
    // can be right only if the frozen scale reached the matrix as well as the relative one.
    EXPECT_LT(std::fabs(null->GetLocalMatrix().axis1.x - std::cos(0.25) * std::cos(-0.75) * 4.0 +
                        std::sin(0.5) * std::sin(0.25) * std::sin(-0.75) * 4.0),
              1e-12);
    // Children come back in order, owned by their parent and placed below it.
    const char* names[] = {"A", "B", "C"};
    int i = 0;
    for (BaseObject* child = null->GetDown(); child != nullptr; child = child->GetNextObject(), ++i) {
        // The bound is checked before the name is looked up, so an extra child ends the test here
        // instead of reading past the array.
        ASSERT_LT(i, 3);
        EXPECT_EQ(OrName(child), names[i]);
        EXPECT_EQ(child->GetUp(), null);
    }
    EXPECT_EQ(i, 3);
    // The null has no parent, so its local matrix is also its global one. Child A sits at y = 4,
    // which the parent turns and scales through its second axis and then moves by its own y of -2.
    EXPECT_LT(std::fabs(null->GetDown()->GetGlobalMatrix().off.y - (null->GetLocalMatrix().axis2.y * 4.0 - 2.0)), 1e-12);

    auto* kept = null->GetNextObject();
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->GetType(), 5141);
    // The stored type is the chunk id that objects without a chunk id of their own share, while
    // GetType answers the kind named in the class data. A rewrite needs both, or the object would
    // come back as another kind.
    EXPECT_EQ(kept->GetStoredType(), 5154);
    // No class-data object exists for this kind, so the bytes, their size and their level are all
    // that carries its data through a read and a write.
    EXPECT_EQ(kept->GetNodeData(), nullptr);
    ASSERT_EQ(kept->GetUnknownDataSize(), int32_t(sizeof kOrRawData));
    EXPECT_EQ(std::memcmp(kept->GetUnknownData(), kOrRawData, sizeof kOrRawData), 0);
    EXPECT_EQ(kept->GetUnknownDataLevel(), 3);
    EXPECT_NE(dynamic_cast<SplineObject*>(kept->GetNextObject()), nullptr);
}

TEST(C4DObjectRecord, PythonOlderLayoutsReadHere)
{
    {
        // Below 7500: the record brings the data container and the name.
        RootObject list;
        // The last argument is the file version that picks the layout to read. It has to match the
        // version the fixture was written for, as the layouts differ in which chunk brings the
        // name and the settings.
        ASSERT_EQ(ReadFromChunk(list, OrFixture("legacy7000"), 7000), 0);
        BaseObject* o = list.GetFirstObject();
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(OrName(o), "Old name");
        EXPECT_EQ(o->GetDataContainer().GetInt32(5), 9);
        EXPECT_TRUE(IsEqual(o->GetRelScale(), GeVector(-2, 2, 2))) << "the second matrix mirrors x";
        EXPECT_TRUE(IsEqual(o->GetAbsPos(), GeVector(1, 2, 3)));
        EXPECT_LT(std::fabs(o->GetRotationMatrix().axis1.z - std::sin(0.5)), 1e-15);
        GeValue v;
        ASSERT_TRUE(o->GetParameter(ParameterId(901), v));
        EXPECT_EQ(v.GetInt32(), 7);
    }
    {
        // 7500 to 11600, level 6: settings, a primary cache, frozen values
        // taken as read.
        RootObject list;
        ASSERT_EQ(ReadFromChunk(list, OrFixture("layout9000"), 9000), 0);
        BaseObject* o = list.GetFirstObject();
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(OrName(o), "Middle");
        EXPECT_TRUE(IsEqual(o->GetRelScale(), GeVector(2, 3, -4))) << "the second matrix mirrors z";
        EXPECT_TRUE(IsEqual(o->GetAbsPos(), GeVector(11, 2, 3)));
        // The frozen scale is neutral here, so working the absolute scale out again from the
        // relative one would give z = -4. The 4 shows that the stored value was kept.
        EXPECT_TRUE(IsEqual(o->GetAbsScale(), GeVector(2, 3, 4))) << "absolute values as read";
        EXPECT_EQ(o->GetFrozenFlags(), 0x2u);
        EXPECT_TRUE(IsEqual(o->GetDisplayColor(), GeVector(0.1, 0.2, 0.3)));
        EXPECT_EQ(o->GetDisplayColorMode(), 1);
        EXPECT_TRUE(IsEqual(o->GetAuxMatrix().off, GeVector(9, 9, 9)));
        ASSERT_NE(o->GetPrimaryCache(), nullptr);
        EXPECT_EQ(OrName(o->GetPrimaryCache()), "Cached");
        // The cached object counts the object it was made for as its parent, although it is
        // reached through the cache and not through the children.
        EXPECT_EQ(o->GetPrimaryCache()->GetUp(), o);
        EXPECT_EQ(o->GetSecondaryCache(), nullptr);
        EXPECT_EQ(o->GetSecondaryCacheList(), nullptr);
        EXPECT_EQ(o->GetRotationOrder(), 6);
        // Written back in the current layout, without caches.
        RootObject again;
        ASSERT_EQ(ReadFromChunk(again, WriteInChunk(list)), 0);
        EXPECT_TRUE(IsEqual(again.GetFirstObject()->GetRelScale(), GeVector(2, 3, -4)));
        EXPECT_EQ(again.GetFirstObject()->GetPrimaryCacheList(), nullptr);
    }
    {
        // From 11600: unknown class data kept byte for byte and written back
        // unchanged; a level 8 record leaves the order, level 9 sets it.
        const Bytes fixture = OrFixture("unknown11600");
        RootObject list;
        ASSERT_EQ(ReadFromChunk(list, fixture, 11600), 0);
        BaseObject* kept = list.GetFirstObject();
        ASSERT_NE(kept, nullptr);
        EXPECT_EQ(kept->GetType(), 5141);
        EXPECT_EQ(kept->GetUnknownDataLevel(), 3);
        EXPECT_EQ(kept->GetRotationOrder(), 6) << "level 8 reads the order and drops it";
        BaseObject* ordered = kept->GetNextObject();
        ASSERT_NE(ordered, nullptr);
        EXPECT_EQ(ordered->GetRotationOrder(), 4);
        EXPECT_EQ(ordered->GetFrozenFlags(), 0x4u);
        EXPECT_TRUE(IsEqual(ordered->GetRotationMatrix(), HPBToMatrix({0.5, 0.0, 0.0}, 4)));
        EXPECT_TRUE(IsEqual(ordered->GetFrozenRotMatrix(), HPBToMatrix({0.3, 0.0, 0.0}, 4)));

        // The kept bytes are those between the name and the chunk's end.
        const Bytes body = Body(fixture);
        // The size is passed on explicitly because the kept bytes contain zeros, at which a plain
        // C string would stop.
        const std::string raw(reinterpret_cast<const char*>(kept->GetUnknownData()), size_t(kept->GetUnknownDataSize()));
        const std::string all(body.begin(), body.end());
        const size_t at = all.find(raw);
        ASSERT_NE(at, std::string::npos);
        // Finding the bytes in the file shows they were not altered, the end mark right after them
        // shows that nothing was cut off, and the size below fixes where they begin.
        EXPECT_EQ(uint8_t(all[at + raw.size()]), 2) << "the chunk's end follows";
        // int32 (5), vector of doubles (25), chunk 77 (9 + string of 5
        // characters 15 + bool 2 + end 1), uint32 (5).
        EXPECT_EQ(kept->GetUnknownDataSize(), 5 + 25 + 27 + 5);

        TessTest::TempFolder folder;
        TessTest::WriteBytes(folder.Disk("kept.c4d"), WriteInChunk(list));
        const std::string out = TessTest::ShellOutput(kOrTool + " dump " + folder.Disk("kept.c4d"));
        // The nested chunk counts as one value, so int32, vector, chunk and uint32 make four. The
        // search covers just this part of the dump, since a second object follows in the same
        // file.
        EXPECT_NE(out.find("data level=3 type=5141 zero=0 name=Kept values=4\n"
                           "  int32 7\n"
                           "  vector 1.5 -2 3\n"
                           "  chunk 77 2\n"),
                  std::string::npos)
            << out;
    }
    {
        // Before 11600 unknown class data is skipped.
        RootObject list;
        ASSERT_EQ(ReadFromChunk(list, OrFixture("unknown11000"), 11000), 0);
        ASSERT_NE(list.GetFirstObject(), nullptr);
        // The type is still taken from the start of the class data; what follows it is passed
        // over, and the object is made all the same.
        EXPECT_EQ(list.GetFirstObject()->GetType(), 5141);
        EXPECT_EQ(list.GetFirstObject()->GetUnknownData(), nullptr);
    }
}

TEST(C4DObjectRecord, RecordBringsDerivedValuesInStep)
{
    // A record without frozen flags resets what the object held before.
    BaseObject source(5140);
    source.SetName(OrText("Source"));
    source.SetRelPos({1, 2, 3});
    // The source has no frozen values, so its record says nothing about them, and the reader has
    // to clear those of the target. Left in place, they would add (5 5 5) to the position and turn
    // it as well.
    const Bytes bytes = WriteInChunk(source, 5154);

    BaseObject target(5140);
    target.SetFrozenPos({5, 5, 5});
    target.SetFrozenRot({0.5, 0, 0});
    target.SetName(OrText("Keep"));
    ASSERT_EQ(ReadFromChunk(target, bytes), 0);
    EXPECT_EQ(target.GetFrozenFlags(), 0u);
    EXPECT_TRUE(IsEqual(target.GetAbsPos(), GeVector(1, 2, 3)));
    EXPECT_TRUE(IsEqual(target.GetFrozenRotMatrix(), GeMatrix()));
    // The inverse is held apart from the rotation itself, so it needs its own check; a reset that
    // missed it would spoil later conversions from absolute to relative positions.
    EXPECT_TRUE(IsEqual(target.GetFrozenRotInverse(), GeMatrix()));
    EXPECT_TRUE(IsEqual(target.GetLocalMatrix().off, GeVector(1, 2, 3)));

    // The class data's name fills an empty name only.
    const Bytes dataOnly = WriteFile([](HyperFile& file) {
        // The file is written by hand so that it holds class data alone, with no element chunk and
        // no record; the name can then come from nowhere else. The two ends close the inner chunk
        // first and then the outer one.
        file.WriteChunkStart(5154, 0);
        file.WriteChunkStart(kChunkObjectData, 0);
        file.WriteInt32(5140);
        file.WriteInt32(0);
        file.WriteString(OrText("Data name"));
        file.WriteChunkEnd();
        file.WriteChunkEnd();
    });
    BaseObject named(5140);
    named.SetName(OrText("Keep"));
    ASSERT_EQ(ReadFromChunk(named, dataOnly), 0);
    EXPECT_EQ(OrName(&named), "Keep");
    // The object starts with the shared stored type, as a reader has to do before it knows the
    // kind. The class data then names 5140, which must change the type and also create the
    // class-data object that goes with it.
    BaseObject unnamed(5154);
    ASSERT_EQ(ReadFromChunk(unnamed, dataOnly), 0);
    EXPECT_EQ(OrName(&unnamed), "Data name");
    EXPECT_EQ(unnamed.GetType(), 5140);
    EXPECT_NE(unnamed.GetNodeData(), nullptr);
}

// A host whose list factory fails from a given call on.
class OrFailingListHost : public Host
{
public:
    // The count is tested before it is lowered, so m_lists = 2 lets two calls through and fails
    // the third. With the initial 0 the first call already fails, and the count stays below zero
    // from then on.
    RootObject* NewRootObject() override { return m_lists-- > 0 ? Host::NewRootObject() : nullptr; }
    int m_lists = 0;
};

TEST(C4DObjectRecord, ListsThatCannotBeMadeFailTheRead)
{
    RootObject list;
    OrFillScene(list);
    // Both inputs are made while the usual host is in place, so that the reads alone meet the
    // failing factory. The list named back is built directly and does not go through it.
    const Bytes withChildren = WriteInChunk(list);
    const Bytes withCache = OrFixture("layout9000");
    OrFailingListHost host;
    SetHost(&host);
    {
        RootObject back;
        EXPECT_EQ(ReadFromChunk(back, withChildren), C4D_FILE_OUT_OF_MEMORY)
            << "the child list chunk must not be left unread";
    }
    {
        RootObject back;
        EXPECT_EQ(ReadFromChunk(back, withCache, 9000), C4D_FILE_OUT_OF_MEMORY);
    }
    // The host is a local variable, so it has to be taken out before the test ends. The checks
    // above do not stop the test when they fail, which makes sure this line is reached. The last
    // read then shows that the same bytes load well once lists can be made.
    SetHost(nullptr);
    RootObject back;
    EXPECT_EQ(ReadFromChunk(back, withChildren), 0);
}

TEST(C4DObjectRecord, DamagedInputFailsWithAnErrorCode)
{
    RootObject list;
    OrFillScene(list);
    const Bytes bytes = WriteInChunk(list);
    // This is the number of bytes before the body, and the first cut is made there, leaving an
    // empty body. The loop stops one byte short of the full size, because the uncut bytes load
    // without an error.
    const size_t header = bytes.size() - Body(bytes).size();
    // Every truncation inside the body.
    for (size_t size = header; size < bytes.size(); ++size) {
        RootObject back;
        const Bytes cut(bytes.begin(), bytes.begin() + long(size));
        EXPECT_NE(ReadFromChunk(back, cut), 0) << "cut at " << size;
    }

    // A name of an absurd length in the class data.
    Bytes absurd = bytes;
    const uint8_t name[] = {130, 0, 0, 0, 8, 0, 'N', 0, 'u', 0, 'l', 0, 'l'};
    auto at = std::search(absurd.begin(), absurd.end(), std::begin(name), std::end(name));
    // The name occurs first in the element's own chunk, so the search starts again one byte after
    // that match to reach the second copy.
    at = std::search(at + 1, absurd.end(), std::begin(name), std::end(name)); // the class data's copy
    ASSERT_NE(at, absurd.end());
    // The four bytes after the first one hold the length, high byte first, and become 0x7FFFFFFF =
    // 2147483647. That is the largest positive int32, so a test for negative lengths would not
    // catch it; the reader has to notice that the file has far fewer bytes.
    at[1] = 0x7F;
    at[2] = at[3] = at[4] = 0xFF;
    RootObject back;
    EXPECT_NE(ReadFromChunk(back, absurd), 0);

    // Nesting deeper than files may.
    BaseObject* top = OrNamed(5140, "0");
    BaseObject* last = top;
    // The top object and 199 more make a chain of 200 levels. Each new object goes below the last
    // one and not beside it, so every step adds a level. The writer accepts this depth and the
    // reader must not.
    for (int depth = 1; depth < 200; ++depth) {
        BaseObject* next = OrNamed(5140, "n");
        last->InsertChildLast(next);
        last = next;
    }
    RootObject deep;
    deep.InsertLast(top);
    const Bytes deepBytes = WriteInChunk(deep);
    ASSERT_FALSE(deepBytes.empty());
    RootObject deepBack;
    EXPECT_NE(ReadFromChunk(deepBack, deepBytes), 0);
}

TEST(C4DObjectRecord, CopyAndClone)
{
    RootObject list;
    OrFillScene(list);
    auto* null = list.GetFirstObject();

    // The clone belongs to the caller and comes with its children, so the smart pointer releases
    // the whole copy.
    std::unique_ptr<BaseList2D> clone(null->Clone(0, nullptr));
    auto* copy = dynamic_cast<BaseObject*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->GetNodeData(), nullptr);
    EXPECT_NE(copy->GetNodeData(), null->GetNodeData()) << "a fresh class-data object";
    // The class data points back to its object. If the copy's data still pointed to the source, it
    // would work on the wrong object and be left dangling once the source is gone.
    EXPECT_EQ(copy->GetNodeData()->GetNode(), copy);
    EXPECT_TRUE(IsEqual(copy->GetAbsPos(), null->GetAbsPos()));
    EXPECT_EQ(copy->GetFrozenFlags(), null->GetFrozenFlags());
    EXPECT_TRUE(IsEqual(copy->GetLocalMatrix(), null->GetLocalMatrix()));
    std::string order;
    for (BaseObject* child = copy->GetDown(); child != nullptr; child = child->GetNextObject()) {
        EXPECT_EQ(child->GetUp(), copy);
        order += OrName(child);
    }
    EXPECT_EQ(order, "ABC");

    // In spite of its name, which speaks of shaders, this flag leaves out the child objects as
    // well.
    std::unique_ptr<BaseList2D> bare(null->Clone(kCopyNoChildShaders, nullptr));
    EXPECT_EQ(static_cast<BaseObject*>(bare.get())->GetDown(), nullptr);

    auto* kept = null->GetNextObject();
    BaseObject keptCopy(5141);
    ASSERT_TRUE(kept->CopyTo(&keptCopy, 0, nullptr));
    ASSERT_EQ(keptCopy.GetUnknownDataSize(), int32_t(sizeof kOrRawData));
    // Each object needs a buffer of its own; with a shared one, changing or destroying one object
    // would affect the other.
    EXPECT_NE(keptCopy.GetUnknownData(), kept->GetUnknownData());
    EXPECT_EQ(std::memcmp(keptCopy.GetUnknownData(), kOrRawData, sizeof kOrRawData), 0);
    EXPECT_EQ(keptCopy.GetUnknownDataLevel(), 3);

    // Class data by type.
    struct Kind {
        int32_t type;
        bool data;
        // The value reported through the second argument. It is tested apart from the pointer, so
        // a kind cannot return data while claiming to be unknown, or the reverse.
        int32_t known;
    } kinds[] = {{5140, true, 1}, {5154, false, 0}, {5100, true, 1}, {5141, false, 0}, {4000, false, 0}, {1001002, true, 1}};
    for (const Kind& k : kinds) {
        // The start value is neither 0 nor 1, so a call that forgets to set the result is noticed.
        int32_t known = -1;
        std::unique_ptr<NodeData> data(BaseObject::NewNodeData(k.type, known));
        EXPECT_EQ(data != nullptr, k.data) << k.type;
        EXPECT_EQ(known, k.known) << k.type;
    }

    // Tags are found in list order.
    BaseObject tagged(5140);
    auto* first = new BaseList2D(5616);
    tagged.GetTags().InsertLast(first);
    tagged.GetTags().InsertLast(new BaseList2D(5616));
    tagged.GetTags().InsertLast(new BaseList2D(5671));
    // Two tags share this type, and the earlier one has to win; returning just some tag of the
    // type would not be enough.
    EXPECT_EQ(tagged.FindTag(5616), first);
    EXPECT_EQ(tagged.GetFirstTag(), first);
    EXPECT_NE(tagged.FindTag(5671), nullptr);
    EXPECT_EQ(tagged.FindTag(5600), nullptr);
}

TEST(C4DObjectRecord, GeometryChecksumCoversPointsThenPolygons)
{
    struct Case {
        const char* name;
        int32_t type, points, polygons;
        // The checksum is unsigned but is stored as int32, so values from 2147483648 up appear
        // negative: -769247453 stands for 3525719843. No bytes at all give 0.
        int32_t expected; // zlib's CRC-32 of the little-endian arrays
    } cases[] = {
        {"null", 5140, 0, 0, 0},
        {"polygon object without geometry", 5100, 0, 0, 0},
        // (0 0 0), (1.5 -2 3) as doubles, then (0 1 1 0) as int32.
        {"two points and a polygon", 5100, 2, 1, -769247453},
    };
    for (const Case& c : cases) {
        std::unique_ptr<BaseObject> object(AllocObject(c.type));
        if (c.points > 0) {
            auto* data = dynamic_cast<PolygonObjectData*>(object->GetNodeData());
            ASSERT_NE(data, nullptr);
            // The arrays have to be sized before they are filled. Two points of 24 bytes and one
            // polygon of 16 give the 64 bytes that are summed, and the untouched first point
            // counts as zeros.
            ASSERT_TRUE(data->ResizeObject(c.points, c.polygons, 0));
            GetPoints(object.get())[1] = GeVector(1.5, -2.0, 3.0);
            GetPolygons(object.get())[0] = {0, 1, 1, 0};
        }
        const Bytes first = WriteInChunk(*object, object->GetStoredType());
        // The default 12345 tells a missing entry from a stored 0, which is the proper checksum
        // for an object without geometry.
        EXPECT_EQ(object->GetDataContainer().GetInt32(kObjectGeometryChecksumId, 12345), c.expected) << c.name;
        // The value written is the one the previous write left.
        BaseObject back(c.type);
        ASSERT_EQ(ReadFromChunk(back, WriteInChunk(*object, object->GetStoredType())), 0) << c.name;
        EXPECT_EQ(back.GetDataContainer().GetInt32(kObjectGeometryChecksumId, 12345), c.expected) << c.name;
        // The first file holds the container as it was before that write, so the entry is absent
        // and the default comes back.
        BaseObject fresh(c.type);
        ASSERT_EQ(ReadFromChunk(fresh, first), 0) << c.name;
        EXPECT_EQ(fresh.GetDataContainer().GetInt32(kObjectGeometryChecksumId, 12345), 12345) << c.name;
    }
}

} // namespace
