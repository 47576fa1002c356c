// Weight tags: every level of the tag's record as the independent Python
// writer (tests/tools/c4d_skins.py) writes it, the library's records as the
// Python reader sees them, write-read-write identity, damaged weight maps,
// the selected joint's extra link, copies and weight lookups from several
// threads at once.

#include "skins/SkinFiles.h"

#include "sdk/c4dfile/BaseObject.h"
#include "sdk/c4dfile/ElementTypes.h"
#include "sdk/c4dfile/GeValue.h"
#include "sdk/c4dfile/Rotation.h"
#include "sdk/c4dfile/SceneElements.h"
#include "sdk/c4dfile/Tags.h"
#include "sdk/c4dfile/WeightTagData.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace C4DElementTest;
using namespace C4DSkinTest;

namespace
{

std::string SwName(const BaseList2D* element)
{
    std::string name;
    for (int32_t i = 0; i < element->GetName().GetLength(); ++i) name += char(element->GetName().GetChar(i));
    return name;
}

// The weight tag data of the first weight tag on the named object.
WeightTagData* SwTagOf(const RootObject& list, const std::string& objectName)
{
    for (BaseObject* object = list.GetFirstObject(); object != nullptr; object = object->GetNextObject()) {
        if (SwName(object) != objectName) continue;
        auto* tag = dynamic_cast<BaseTag*>(object->FindTag(kTypeWeightTag));
        return tag != nullptr ? dynamic_cast<WeightTagData*>(tag->GetTagData()) : nullptr;
    }
    return nullptr;
}

const GeMatrix kSwMoved({0, 0, 5}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
const GeMatrix kSwScaled({1, 2, 3}, {2, 0, 0}, {0, 2, 0}, {0, 0, 2});

} // namespace

TEST(C4DWeightTag, EveryLevelFromPython)
{
    // The Python writer gives the same two joints at tag levels 0 to 6, in
    // the current and the older (memory block) layouts.
    for (const auto& [fixture, version] : {std::pair{"weights13000", 13000}, std::pair{"weights11000", 11000}}) {
        RootObject list;
        ASSERT_EQ(ReadFromChunk(list, SkinFixture(fixture), version), 0) << fixture;
        for (int32_t level = 0; level <= 6; ++level) {
            SCOPED_TRACE(std::string(fixture) + " level " + std::to_string(level));
            WeightTagData* tag = SwTagOf(list, "Level" + std::to_string(level));
            ASSERT_NE(tag, nullptr);
            EXPECT_EQ(tag->GetDiskLevel(), level);
            ASSERT_EQ(tag->GetJointCount(), 2);
            const WeightTagJoint& first = tag->GetJoints()[0];
            EXPECT_TRUE(IsEqual(first.matrix, kSwMoved));
            EXPECT_TRUE(IsEqual(first.matrixInverse.off, GeVector(0, 0, -5)));
            EXPECT_EQ(first.jointValue, 0.25);
            // Below level 4 the extra matrix is the joint's own; level 4
            // has it inline, 5 and 6 in the extra chunks.
            EXPECT_TRUE(IsEqual(first.extraMatrix, level < 4 ? kSwMoved : kSwScaled));
            EXPECT_TRUE(IsEqual(first.extraMatrixInverse, MatrixInvert(first.extraMatrix)));
            EXPECT_NE(first.extraLink, nullptr) << "the joint record makes both links";
            EXPECT_TRUE(first.pointSet.IsSet(40));
            EXPECT_FALSE(first.pointSet.IsSet(41));
            EXPECT_EQ(first.weights.GetRangeHint(), 1);
            // Weights: 65535 weighs exactly 1; a point outside the used set
            // or beyond its highest index weighs 0.
            const std::pair<int32_t, double> weights[] = {
                {0, 1.0}, {1, 32768.0 / 65535.0}, {2, 0.0}, {3, 0.0}, {6, 0.0}, {7, 100.0 / 65535.0}, {8, 0.0},
                {-1, 0.0}, {1000000, 0.0}};
            for (const auto& [point, weight] : weights) EXPECT_EQ(tag->GetWeight(0, point), weight) << point;
            const WeightTagJoint& second = tag->GetJoints()[1];
            EXPECT_EQ(second.flags, 1);
            EXPECT_EQ(tag->GetWeight(1, 4), 2000.0 / 65535.0);
            ASSERT_EQ(second.links.GetCount(), 1);
            EXPECT_EQ(second.links[0].id, 7u);
            EXPECT_EQ(second.links[0].value, 42);
        }

        // Written again at level 6: the Python reader sees the same weights
        // for every tag, and a second round gives the same bytes.
        const Bytes written = WriteInChunk(list);
        const std::string described = SkinDescribe(written);
        for (int32_t level = 0; level <= 6; ++level) {
            const std::string head = "weighttag name=W" + std::to_string(level) + " level=6 joints=2";
            EXPECT_NE(described.find(head), std::string::npos) << described;
        }
        size_t at = 0;
        int found = 0;
        while ((at = described.find("weights=0:65535 1:32768 2:0 7:100\n", at)) != std::string::npos) {
            ++found;
            ++at;
        }
        EXPECT_EQ(found, 7) << described;
        RootObject back;
        ASSERT_EQ(ReadFromChunk(back, written), 0);
        EXPECT_EQ(WriteInChunk(back), written) << fixture;
    }
}

TEST(C4DWeightTag, LibraryRecordAsPythonSeesIt)
{
    RootObject list;
    BaseObject* joint = AllocObject(kTypeJoint);
    joint->SetName(GeString("Bone", EncodingCodePage));
    list.InsertLast(joint);
    BaseObject* holder = AllocObject(5140);
    holder->SetName(GeString("Mesh", EncodingCodePage));
    list.InsertLast(holder);
    auto* tag = dynamic_cast<BaseTag*>(holder->MakeTag(kTypeWeightTag));
    ASSERT_NE(tag, nullptr);
    tag->SetName(GeString("Weights", EncodingCodePage));
    auto* data = dynamic_cast<WeightTagData*>(tag->GetTagData());
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(tag->GetDataContainer().GetFloat(kWeightTagStored2007), 1.0);
    ASSERT_TRUE(data->GetJoints().SetCount(1));
    WeightTagJoint& entry = data->GetJoints()[0];
    ASSERT_TRUE(entry.MakeLinks());
    entry.jointLink->SetLink(joint);
    entry.matrix = kSwScaled;
    entry.extraMatrix = kSwMoved;
    entry.jointValue = 1.5;
    const int32_t points[] = {2, 3, 4, 9, 33};
    const uint16_t values[] = {65535, 1, 2, 500, 7};
    ASSERT_TRUE(entry.weights.SetWeights(points, values, 5));
    ASSERT_TRUE(entry.pointSet.Set(5));
    ASSERT_TRUE(entry.links.Append());
    entry.links[0].link = GeAliasLink::Alloc();
    entry.links[0].link->SetLink(holder);
    entry.links[0].id = 3;
    entry.links[0].value = -9;
    EXPECT_EQ(data->FindJoint(joint), 0);
    EXPECT_EQ(data->FindJoint(holder), -1);
    EXPECT_EQ(data->GetJointObject(0), joint);

    const Bytes written = WriteInChunk(list);
    const std::string described = SkinDescribe(written);
    EXPECT_NE(described.find("weighttag name=Weights level=6 joints=1 matrix=0,0,0,1,0,0,0,1,0,0,0,1\n"
                             "  joint 0 link=1 value=1.5 flags=0 matrix=1,2,3,2,0,0,0,2,0,0,0,2 "
                             "extra=0,0,5,1,0,0,0,1,0,0,0,1\n"
                             "    weights=2:65535 3:1 4:2 9:500 33:7\n"
                             "    ranges=2-4@0 9-9@3 33-33@4 hint=0 count=5 pointset=5 links=3/2/-9 extralink=0\n"),
              std::string::npos)
        << described;

    RootObject back;
    ASSERT_EQ(ReadFromChunk(back, written), 0);
    WeightTagData* read = SwTagOf(back, "Mesh");
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetJointObject(0), back.GetFirstObject()) << "the joint link is joined again";
    EXPECT_EQ(WriteInChunk(back), written);
    // The range a lookup finds is the map's search hint, which is stored.
    EXPECT_EQ(read->GetWeight(0, 9), 500.0 / 65535.0);
    EXPECT_EQ(read->GetJoints()[0].weights.GetRangeHint(), 1);
}

TEST(C4DWeightTag, MapsWhoseRangesMissTheirWeightsAreRefused)
{
    // Ranges pointing before, beyond or across the stored weights would
    // make a lookup read outside them: the tag's read is refused.
    for (const char* name : {"IndexBeyond", "SpanBeyond", "Inverted", "Overlapping", "NegativeIndex"}) {
        RootObject list;
        EXPECT_NE(ReadFromChunk(list, SkinFixture(std::string("damaged") + name)), 0) << name;
        EXPECT_EQ(SwTagOf(list, name), nullptr) << name;
        EXPECT_EQ(SwTagOf(list, "After"), nullptr) << name;
    }

    // The same holds for maps read on their own, whatever the file version;
    // a map that fits reads.
    struct Case
    {
        const char* what;
        int32_t weightCount;
        std::vector<int32_t> ranges;
        bool reads;
    };
    const Case cases[] = {
        {"fits", 3, {0, 1, 0, 5, 5, 2}, true},
        {"value index past the end", 3, {0, 1, 2}, false},
        {"span past the end", 3, {4, 7, 0}, false},
        {"out of order", 3, {5, 5, 0, 0, 1, 1}, false},
        {"weights but no values", 0, {0, 0, 0}, false},
    };
    for (const Case& c : cases) {
        const Bytes bytes = WriteFile([&](HyperFile& file) {
            file.WriteInt32(c.weightCount);
            file.WriteInt32(0);
            file.WriteInt32(int32_t(c.ranges.size() / 3));
            file.WriteArray(c.ranges.data(), HF_ARRAY_INT32, 4, int32_t(c.ranges.size()));
            IndexBitSet used;
            for (int32_t p = 0; p < 8; ++p) used.Set(p);
            used.Write(file);
            if (c.weightCount > 0) {
                const std::vector<int16_t> values(size_t(c.weightCount), 9);
                WriteCountedInt16Array(&file, values.data(), c.weightCount);
            }
        });
        HyperFile file;
        ASSERT_TRUE(OpenRead(file, bytes));
        WeightMap map;
        EXPECT_EQ(map.Read(file), c.reads) << c.what;
        if (!c.reads) {
            EXPECT_EQ(file.GetError(), C4D_FILE_BAD_DATA) << c.what;
            EXPECT_EQ(map.GetRangeCount(), 0) << c.what;
            EXPECT_EQ(map.GetWeight(0), 0.0) << c.what;
        } else {
            EXPECT_EQ(map.GetWeight(5), 9.0 / 65535.0);
        }
    }
}

TEST(C4DWeightTag, SelectedJointsExtraLinkAndCopies)
{
    RootObject list;
    BaseObject* a = AllocObject(5140);
    BaseObject* b = AllocObject(5140);
    BaseObject* holder = AllocObject(5140);
    list.InsertLast(a);
    list.InsertLast(b);
    list.InsertLast(holder);
    auto* tag = dynamic_cast<BaseTag*>(holder->MakeTag(kTypeWeightTag));
    auto* data = dynamic_cast<WeightTagData*>(tag->GetTagData());
    ASSERT_TRUE(data->GetJoints().SetCount(3));
    // The third joint has no links at all.
    for (int32_t i = 0; i < 2; ++i) ASSERT_TRUE(data->GetJoints()[i].MakeLinks());
    data->GetJoints()[0].jointLink->SetLink(a);
    data->GetJoints()[1].jointLink->SetLink(b);
    data->GetJoints()[1].extraLink->SetLink(a);
    const int32_t points[] = {0, 1};
    const uint16_t values[] = {10, 20};
    ASSERT_TRUE(data->GetJoints()[1].weights.SetWeights(points, values, 2));

    GeValue out;
    GeAliasLink toB;
    toB.SetLink(b);
    // Exactly one selected joint: its extra link is the parameter.
    data->GetJoints()[1].flags = 1;
    ASSERT_TRUE(tag->GetParameter(ParameterId(kWeightTagJointExtraLink), out));
    EXPECT_EQ(out.GetType(), ValueLink);
    EXPECT_EQ(out.GetLinkedElement(), a);
    EXPECT_TRUE(tag->SetParameter(ParameterId(kWeightTagJointExtraLink), GeValue(toB)));
    EXPECT_EQ(data->GetJoints()[1].extraLink->GetLink(), b);
    // Two selected: an empty link, and setting changes nothing.
    data->GetJoints()[0].flags = 1;
    ASSERT_TRUE(tag->GetParameter(ParameterId(kWeightTagJointExtraLink), out));
    EXPECT_EQ(out.GetType(), ValueLink);
    EXPECT_EQ(out.GetLinkedElement(), nullptr);
    GeAliasLink toA;
    toA.SetLink(a);
    EXPECT_TRUE(tag->SetParameter(ParameterId(kWeightTagJointExtraLink), GeValue(toA)));
    EXPECT_EQ(data->GetJoints()[1].extraLink->GetLink(), b);
    EXPECT_EQ(tag->GetDataContainer().GetIndex(kWeightTagJointExtraLink), -1) << "never stored";

    // A copy owns its weights; a joint without a joint link copies as a
    // reset joint.
    data->GetJoints()[2].flags = 1;
    data->GetJoints()[2].jointValue = 3.0;
    std::unique_ptr<BaseTag> copy(static_cast<BaseTag*>(tag->Clone(0, nullptr)));
    ASSERT_NE(copy, nullptr);
    auto* copied = dynamic_cast<WeightTagData*>(copy->GetTagData());
    ASSERT_NE(copied, nullptr);
    ASSERT_EQ(copied->GetJointCount(), 3);
    EXPECT_EQ(copied->GetJointObject(1), b);
    EXPECT_EQ(copied->GetWeight(1, 1), 20.0 / 65535.0);
    EXPECT_NE(copied->GetJoints()[1].weights.GetValues(), data->GetJoints()[1].weights.GetValues());
    EXPECT_TRUE(WeightMap::IsEqual(copied->GetJoints()[1].weights, data->GetJoints()[1].weights));
    EXPECT_EQ(copied->GetJoints()[2].flags, 0);
    EXPECT_EQ(copied->GetJoints()[2].jointValue, 0.0);
    EXPECT_EQ(copied->FindJoint(a), 0);
}

TEST(C4DWeightTag, LookupsFromSeveralThreads)
{
    // Many short ranges, so that the search hint moves on nearly every
    // lookup; each thread walks the points in its own order and checks
    // every weight while another copies the map.
    std::vector<int32_t> points;
    std::vector<uint16_t> values;
    for (int32_t p = 0; p < 30000; ++p) {
        if (p % 4 == 3) continue;
        points.push_back(p);
        values.push_back(uint16_t((p * 7) & 0xFFFF));
    }
    WeightMap map;
    ASSERT_TRUE(map.SetWeights(points.data(), values.data(), int32_t(points.size())));
    ASSERT_EQ(map.GetRangeCount(), 7500);

    std::atomic<int32_t> wrong{0};
    std::vector<std::thread> threads;
    for (int32_t t = 0; t < 6; ++t) {
        threads.emplace_back([&, t] {
            for (int32_t round = 0; round < 3; ++round) {
                for (int32_t i = 0; i < 30000; ++i) {
                    const int32_t p = (i * (2 * t + 1) + round * 97) % 30000;
                    const double want = p % 4 == 3 ? 0.0 : double((p * 7) & 0xFFFF) / 65535.0;
                    if (map.GetWeight(p) != want) wrong.fetch_add(1);
                }
            }
        });
    }
    threads.emplace_back([&] {
        for (int32_t round = 0; round < 20; ++round) {
            WeightMap copy;
            if (!map.CopyTo(copy) || !WeightMap::IsEqual(copy, map)) wrong.fetch_add(1);
        }
    });
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(wrong.load(), 0);
    const int32_t hint = map.GetRangeHint();
    EXPECT_TRUE(hint >= 0 && hint < map.GetRangeCount()) << hint;
}
