// Profiles installed into light objects: what applying one sets, loading a
// file through the light's file parameter, and the profile travelling with
// the light through a document file and a copy.

#include "sdk/c4dfile/BaseDocument.h"
#include "sdk/c4dfile/BaseObject.h"
#include "sdk/c4dfile/ElementTypes.h"
#include "sdk/c4dfile/GeContainer.h"
#include "sdk/c4dfile/BufferedFile.h"
#include "sdk/c4dfile/GeFilename.h"
#include "sdk/c4dfile/HyperFile.h"
#include "sdk/c4dfile/IESLight.h"
#include "sdk/c4dfile/LightObjectData.h"
#include "sdk/c4dfile/ParameterId.h"
#include "sdk/c4dfile/SplineCurveData.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace Tessarine::c4dfile;

namespace
{

// Gives null both for a null object and for one whose node data is of another type, so a single
// check on the result covers both. The tests never delete the pointer; they use it only while the
// object is alive.
LightObjectData* IlData(BaseObject* object)
{
    return object ? dynamic_cast<LightObjectData*>(object->GetNodeData()) : nullptr;
}

// Builds a small profile of three vertical angles by one horizontal. It leaves maxValue and total
// unset, so what the tests later find in them was worked out from the values when the profile was
// applied.
std::unique_ptr<IESLight> IlProfile()
{
    auto p = std::make_unique<IESLight>();
    p->AllocateArrays(3, 1);
    p->verticalAngles[1] = 45.0;
    p->verticalAngles[2] = 90.0;
    p->values[0] = 40.0;
    p->values[1] = 30.0;
    p->values[2] = 5.0;
    p->manufacturer = GeString("M", EncodingUtf8);
    p->luminaireCatalog = GeString("LC", EncodingUtf8);
    p->luminaire = GeString("L", EncodingUtf8);
    p->lampCatalog = GeString("PC", EncodingUtf8);
    p->lamp = GeString("P", EncodingUtf8);
    p->shape = 4;
    p->dimensions = GeVector(0.4, 0.2, 0.1);
    return p;
}

// Narrows each character to one char, so comparisons hold for plain ASCII texts such as the ones
// used here.
std::string IlText(const GeString& s)
{
    std::string out;
    for (int32_t i = 0; i < s.GetLength(); ++i) out += char(s.GetChar(i));
    return out;
}

// Serialises the document in memory. A failed write gives an empty vector, which callers can test
// for.
std::vector<uint8_t> IlWrite(BaseDocument& document)
{
    MemoryBlock block;
    block.flags = MemoryBlockWrite;
    std::vector<uint8_t> bytes;
    if (WriteDocumentToMemory(document, block)) {
        bytes = GetMemoryBlockBytes(block);
    }
    // Runs after a failed write as well; on success the bytes are already in the vector, which
    // outlives the block.
    ReleaseMemoryBlock(block);
    return bytes;
}

} // namespace

// Applying a profile: light type, flags, texts, shape and sizes in the
// document's unit (centimetres by default: 100 per metre), half width and
// the two fixed settings; the caller keeps its own profile.
TEST(C4DIesLightTest, ApplySetsTheLight)
{
    // unitsPerMetre is the factor expected between the profile's sizes and the stored ones; shape
    // goes in and storedShape is what the container should hold.
    struct Case {
        const char* name;
        bool withDocument;
        int32_t shape;
        int32_t storedShape;
        double unitsPerMetre;
    };
    // Without a document the sizes keep their numbers, hence a factor of 1. A shape of -1 is
    // expected to be stored as 1, while 4 passes through unchanged.
    const Case cases[] = {
            {"no document", false, 4, 4, 1.0},
            {"centimetre document", true, 4, 4, 100.0},
            {"no shape", false, -1, 1, 1.0},
    };
    for (const Case& c : cases) {
        BaseDocument document;
        std::unique_ptr<BaseObject> light(AllocObject(5102));
        ASSERT_NE(IlData(light.get()), nullptr);
        std::unique_ptr<IESLight> profile = IlProfile();
        profile->shape = c.shape;
        ASSERT_TRUE(ApplyIesProfile(light.get(), profile.get(), c.withDocument ? &document : nullptr)) << c.name;
        LightObjectData& data = *IlData(light.get());
        ASSERT_NE(data.GetIesProfile(), nullptr) << c.name;
        // A different pointer shows that the light holds its own copy; the test's unique_ptr still
        // destroys the caller's profile.
        EXPECT_NE(data.GetIesProfile(), profile.get()) << c.name;
        // The largest of 40, 30 and 5. The next check expects it in the caller's profile too, so
        // applying also updates the object passed in.
        EXPECT_EQ(data.GetIesProfile()->maxValue, 40.0) << c.name;
        EXPECT_EQ(profile->maxValue, 40.0) << c.name;
        EXPECT_EQ(data.lightType, 9) << c.name;
        const GeContainer& box = light->GetDataContainer();
        for (int32_t id : {90042, 90046, 90037}) EXPECT_EQ(box.GetInt32(id), 1) << c.name << " " << id;
        EXPECT_EQ(box.GetFloat(90043), 40.0) << c.name;
        const char* texts[] = {"M", "LC", "L", "PC", "P"};
        for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(IlText(box.GetString(90050 + i)), texts[i]) << c.name;
        EXPECT_EQ(box.GetInt32(100015), c.storedShape) << c.name;
        // With the document 0.4 becomes 40 and the half width 20; without one they stay 0.4 and
        // 0.2.
        const double x = 0.4 * c.unitsPerMetre;
        EXPECT_DOUBLE_EQ(box.GetFloat(100010), x) << c.name;
        EXPECT_DOUBLE_EQ(data.halfWidth, x * 0.5) << c.name;
        EXPECT_EQ(data.p90014, 10) << c.name;
        EXPECT_EQ(data.p90025, 1000.0) << c.name;
    }

    std::unique_ptr<IESLight> profile = IlProfile();
    std::unique_ptr<BaseObject> camera(AllocObject(5103));
    std::unique_ptr<BaseObject> light(AllocObject(5102));
    // Each call breaks one condition: no object, an object that is not a light, no profile. The
    // null document is not the cause, since the table above applies profiles without one.
    EXPECT_FALSE(ApplyIesProfile(nullptr, profile.get(), nullptr));
    EXPECT_FALSE(ApplyIesProfile(camera.get(), profile.get(), nullptr));
    EXPECT_FALSE(ApplyIesProfile(light.get(), nullptr, nullptr));
}

// The light's file parameter reads a profile from disk through the
// engine's path form.
TEST(C4DIesLightTest, FileParameterLoadsAProfile)
{
    TessTest::TempFolder folder;
    {
        // Binary mode keeps the written \r\n as it is on platforms that translate line ends. The
        // enclosing block closes the stream, so the whole file is on disk before the light reads
        // it.
        std::ofstream out(folder.Disk("beam.ies"), std::ios::binary);
        out << "IESNA:LM-63-2002\r\n[MANUFAC] Disk Co\r\nTILT=NONE\r\n1 1000 1 3 1 1 2 -0.3 0 0\r\n1 1 50\r\n"
               "0 45 90\r\n0\r\n100 60 10\r\n";
    }
    std::unique_ptr<BaseObject> light(AllocObject(5102));
    GeFilename name;
    name.SetName(GeString(folder.Engine("beam.ies").c_str(), EncodingCodePage));
    // Setting the parameter is what triggers the load; no separate apply call follows.
    ASSERT_TRUE(light->SetParameter(ParameterId(kLightProfileFile), GeValue(name)));
    const LightObjectData& data = *IlData(light.get());
    ASSERT_NE(data.GetIesProfile(), nullptr);
    EXPECT_EQ(data.GetIesProfile()->verticalCount, 3);
    EXPECT_EQ(data.GetIesProfile()->maxValue, 100.0);
    EXPECT_EQ(data.lightType, 9);
    EXPECT_EQ(IlText(light->GetDataContainer().GetString(90050)), "Disk Co");
    // The file gives a width of -0.3 with zero length and height. The negative sign marks a round
    // opening, so the shape is stored as 0 and the size as a positive 0.3, unscaled because the
    // light is in no document.
    EXPECT_EQ(light->GetDataContainer().GetInt32(100015), 0);
    EXPECT_DOUBLE_EQ(light->GetDataContainer().GetFloat(100010), 0.3);
}

// A profile light written in a document reads back with its profile and
// writes the same profile record again; a copy carries its own profile.
TEST(C4DIesLightTest, ProfileTravelsWithTheLight)
{
    BaseDocument document;
    BaseObject* light = AllocObject(5102);
    document.GetObjects()->InsertLast(light);
    std::unique_ptr<IESLight> profile = IlProfile();
    ASSERT_TRUE(ApplyIesProfile(light, profile.get(), &document));
    // Read from the light's own copy after applying, as the reference for both the reloaded and
    // the copied profile.
    const double total = IlData(light)->GetIesProfile()->total;
    const std::vector<uint8_t> bytes = IlWrite(document);
    ASSERT_FALSE(bytes.empty());

    BaseDocument back;
    ASSERT_TRUE(ReadDocumentFromMemory(back, bytes.data(), int64_t(bytes.size())));
    const LightObjectData* data = IlData(back.GetFirstObject());
    ASSERT_NE(data, nullptr);
    const IESLight* read = data->GetIesProfile();
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->verticalCount, 3);
    EXPECT_EQ(read->values[1], 30.0);
    EXPECT_EQ(read->total, total);
    EXPECT_EQ(IlText(read->lamp), "P");
    const std::vector<uint8_t> again = IlWrite(back);
    // Compares lengths only, so a changed value of the same size would not show here; the checks
    // above cover selected values.
    EXPECT_EQ(again.size(), bytes.size());

    std::unique_ptr<BaseObject> copy(AllocObject(5102));
    ASSERT_TRUE(back.GetFirstObject()->CopyTo(copy.get(), 0, nullptr));
    const IESLight* copied = IlData(copy.get())->GetIesProfile();
    ASSERT_NE(copied, nullptr);
    // Separate pointers mean that the copy does not share the profile of the light it came from.
    EXPECT_NE(copied, read);
    EXPECT_EQ(copied->total, total);
    EXPECT_EQ(copied->values[2], 5.0);
}

// A stored profile whose counts cannot be right costs the light its profile
// and nothing else: the document reads on, the next object included.
TEST(C4DIesLightTest, DamagedProfileRecordDropsOnlyTheProfile)
{
    struct Case {
        const char* name;
        int32_t vertical, horizontal;
    };
    // The first two cases have a count out of range. The last claims 1000 x 1000 values, a
    // million, where the writer below supplies about forty.
    const Case cases[] = {{"1025 angles", 1025, 1}, {"negative", 3, -2}, {"beyond the file", 1000, 1000}};
    for (const Case& c : cases) {
        // Static so that the lambda below can read the current case without capturing anything.
        static Case current;
        current = c;
        const LightServices saved = GetLightServices();
        LightServices damaged;
        // Stands in for the profile writer: the fields before the counts stay plausible, and only
        // the two counts vary by case.
        damaged.writeProfile = [](const IESLight&, HyperFile& f) {
            f.WriteInt32(4);
            f.WriteInt32(3);
            f.WriteInt32(1);
            f.WriteReal(1.0);
            f.WriteInt32(current.vertical);
            f.WriteInt32(current.horizontal);
            for (int i = 0; i < 40; ++i) f.WriteReal(2.0);
            return f.WriteReal(3.0);
        };
        InstallLightServices(damaged);
        BaseDocument document;
        BaseObject* light = AllocObject(5102);
        document.GetObjects()->InsertLast(light);
        std::unique_ptr<IESLight> profile = IlProfile();
        ASSERT_TRUE(ApplyIesProfile(light, profile.get(), nullptr));
        BaseObject* after = AllocObject(5102);
        after->SetName(GeString("after", EncodingUtf8));
        document.GetObjects()->InsertLast(after);
        const std::vector<uint8_t> bytes = IlWrite(document);
        // The regular services must be back before reading, so that the damage lies in the bytes
        // alone and later tests are unaffected.
        InstallLightServices(saved);

        BaseDocument back;
        ASSERT_TRUE(ReadDocumentFromMemory(back, bytes.data(), int64_t(bytes.size()))) << c.name;
        BaseObject* first = back.GetFirstObject();
        ASSERT_NE(IlData(first), nullptr) << c.name;
        EXPECT_EQ(IlData(first)->GetIesProfile(), nullptr) << c.name;
        // The light type survives because it does not depend on the profile being read.
        EXPECT_EQ(IlData(first)->lightType, 9) << c.name;
        // Finding the second light with its name intact shows that reading resumed at the right
        // place after the bad record.
        BaseObject* second = first->GetNextObject();
        ASSERT_NE(second, nullptr) << c.name;
        EXPECT_EQ(IlText(second->GetName()), "after") << c.name;
    }
}
