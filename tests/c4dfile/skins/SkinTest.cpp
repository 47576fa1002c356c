// Skin objects: their defaults, the bindings' record in both point layouts
// (the independent Python writer, tests/tools/c4d_skins.py, writes them and
// reads the library's), copies, the binding array's growth and shrinking,
// and the rebinding that follows the objects of the skin's weight tags.

#include "skins/SkinFiles.h"

#include "sdk/c4dfile/BaseObject.h"
#include "sdk/c4dfile/CustomDataType.h"
#include "sdk/c4dfile/CustomMembers.h"
#include "sdk/c4dfile/ElementTypes.h"
#include "sdk/c4dfile/GeValue.h"
#include "sdk/c4dfile/SceneElements.h"
#include "sdk/c4dfile/SkinObjectData.h"
#include "sdk/c4dfile/Tags.h"
#include "sdk/c4dfile/WeightTagData.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace C4DElementTest;
using namespace C4DSkinTest;

namespace
{

SkinObjectData* SkData(BaseObject* object)
{
    return object != nullptr ? dynamic_cast<SkinObjectData*>(object->GetNodeData()) : nullptr;
}

// A polygon object with the given points.
BaseObject* SkMesh(const std::vector<GeVector>& points)
{
    BaseObject* mesh = AllocObject(5100);
    auto* tag = dynamic_cast<PointTag*>(mesh->FindTag(kTagPoint));
    if (tag == nullptr) tag = dynamic_cast<PointTag*>(mesh->MakeTag(kTagPoint));
    tag->Resize(int32_t(points.size()));
    for (size_t i = 0; i < points.size(); ++i) tag->GetPoints()[i] = points[i];
    return mesh;
}

// The skin's object list: links to the given tags.
void SkListTags(BaseObject* skin, const std::vector<BaseList2D*>& tags)
{
    GeValue value;
    ASSERT_TRUE(value.InitType(kLinkListDataId));
    auto* list = static_cast<LinkListData*>(value.GetCustomData(kLinkListDataId));
    for (BaseList2D* tag : tags) ASSERT_TRUE(list->Append(tag));
    skin->GetDataContainer().SetValue(kSkinObjectList, value);
}

// Sets 2006 under the rebinding condition (2005 = 0 and 2006 set before).
void SkRebind(BaseObject* skin)
{
    skin->GetDataContainer().SetInt32(kSkinBindState, 0);
    skin->GetDataContainer().SetInt32(kSkinBindTrigger, 1);
    skin->SetParameter(ParameterId(kSkinBindTrigger), GeValue(int32_t(2)));
}

BaseObject* SkTarget(const SkinBinding& binding)
{
    return binding.link != nullptr ? dynamic_cast<BaseObject*>(binding.link->GetLink()) : nullptr;
}

} // namespace

TEST(C4DSkin, DefaultsAndBindingsThroughPython)
{
    std::unique_ptr<BaseObject> fresh(AllocObject(kTypeSkin));
    ASSERT_NE(SkData(fresh.get()), nullptr);
    const GeContainer& data = fresh->GetDataContainer();
    EXPECT_EQ(data.GetInt32(kSkinStored2001), 1);
    EXPECT_EQ(data.GetFloat(kSkinStored2002), 0.5);
    EXPECT_EQ(data.GetInt32(kSkinBindState), 1);
    EXPECT_EQ(data.GetIndex(kSkinBindTrigger), -1);
    EXPECT_EQ(data.GetValue(kSkinObjectList).GetType(), kLinkListDataId);
    const auto* pair = static_cast<CustomFlagPair*>(data.GetCustomData(kSkinFlagPair, kCustomFlagPairId));
    ASSERT_NE(pair, nullptr);
    EXPECT_EQ(pair->first, 4);
    EXPECT_EQ(pair->second, -1);
    EXPECT_EQ(SkData(fresh.get())->GetFlags(), 0);

    // Both point layouts: typed arrays from 11600, float triples before.
    for (const auto& [fixture, version] : {std::pair{"skins13000", 13000}, std::pair{"skins11000", 11000}}) {
        SCOPED_TRACE(fixture);
        RootObject list;
        ASSERT_EQ(ReadFromChunk(list, SkinFixture(fixture), version), 0);
        BaseObject* skin = list.GetFirstObject();
        ASSERT_NE(SkData(skin), nullptr);
        EXPECT_EQ(skin->GetType(), kTypeSkin);
        EXPECT_EQ(SkData(skin)->GetFlags(), kSkinFlagRead);
        const auto& bindings = SkData(skin)->GetBindings();
        ASSERT_EQ(bindings.GetCount(), 2);
        EXPECT_EQ(bindings[0].id, 5u);
        ASSERT_EQ(bindings[0].pointCount, 2);
        EXPECT_TRUE(IsEqual(bindings[0].points[1], GeVector(-4.0, 0.5, 0.25)));
        EXPECT_EQ(bindings[1].id, kLinkEntryNewId);
        EXPECT_EQ(bindings[1].pointCount, 0);
        // A level-0 chunk is not read: no bindings, flags untouched.
        BaseObject* level0 = skin->GetNextObject();
        ASSERT_NE(SkData(level0), nullptr);
        EXPECT_EQ(SkData(level0)->GetBindings().GetCount(), 0);
        EXPECT_EQ(SkData(level0)->GetFlags(), 0);

        const Bytes written = WriteInChunk(list);
        EXPECT_NE(SkinDescribe(written).find("skin name=Skin level=1\n"
                                           "  binding id=5 link=0 points=(1,2,3) (-4,0.5,0.25)\n"
                                           "  binding id=4294967295 link=0 points=\n"
                                           "skin name=Level0 level=1\n"),
                  std::string::npos)
            << SkinDescribe(written);
        RootObject back;
        ASSERT_EQ(ReadFromChunk(back, written), 0);
        EXPECT_EQ(WriteInChunk(back), written);
    }

    // An old point block holding fewer points than its count fails.
    RootObject list;
    EXPECT_NE(ReadFromChunk(list, SkinFixture("skinshort"), 11000), 0);
}

TEST(C4DSkin, CopiesAndTheBindingArray)
{
    RootObject list;
    BaseObject* mesh = SkMesh({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
    list.InsertLast(mesh);
    BaseObject* skin = AllocObject(kTypeSkin);
    list.InsertLast(skin);
    SkinObjectData* data = SkData(skin);
    // Growth doubles from 8; removing shrinks to half once at most half is
    // used, keeping the order.
    for (int32_t i = 0; i < 17; ++i) {
        ASSERT_TRUE(data->AddBinding(mesh));
        data->GetBindings()[i].id = uint32_t(i);
    }
    EXPECT_EQ(data->GetBindings().GetCapacity(), 32);
    ASSERT_TRUE(data->GetBindings().RemoveAt(16));
    EXPECT_EQ(data->GetBindings().GetCapacity(), 32);
    ASSERT_TRUE(data->GetBindings().RemoveAt(15));
    EXPECT_EQ(data->GetBindings().GetCapacity(), 16);
    for (int32_t i = 14; i >= 9; --i) ASSERT_TRUE(data->GetBindings().RemoveAt(i));
    ASSERT_TRUE(data->GetBindings().RemoveAt(3));
    EXPECT_EQ(data->GetBindings().GetCapacity(), 16);
    EXPECT_FALSE(data->GetBindings().RemoveAt(8));
    ASSERT_EQ(data->GetBindings().GetCount(), 8);
    const uint32_t order[] = {0, 1, 2, 4, 5, 6, 7, 8};
    for (int32_t i = 0; i < 8; ++i) EXPECT_EQ(data->GetBindings()[i].id, order[i]);
    for (int32_t i = 0; i < 8; ++i) EXPECT_EQ(SkTarget(data->GetBindings()[i]), mesh);
    ASSERT_TRUE(data->GetBindings().SetCount(2));

    std::unique_ptr<BaseObject> copy(static_cast<BaseObject*>(skin->Clone(0, nullptr)));
    ASSERT_NE(SkData(copy.get()), nullptr);
    const auto& copied = SkData(copy.get())->GetBindings();
    ASSERT_EQ(copied.GetCount(), 2);
    EXPECT_EQ(SkData(copy.get())->GetFlags() & kSkinFlagCopied, kSkinFlagCopied);
    EXPECT_EQ(copied[0].id, kLinkEntryNewId);
    EXPECT_EQ(SkTarget(copied[0]), mesh);
    ASSERT_EQ(copied[0].pointCount, 3);
    EXPECT_NE(copied[0].points, data->GetBindings()[0].points);
    EXPECT_TRUE(IsEqual(copied[0].points[2], GeVector(0, 0, 1)));
    // Skin data copies only into a skin's data.
    std::unique_ptr<BaseObject> other(AllocObject(5140));
    EXPECT_FALSE(data->CopyTo(other->GetNodeData(), 0, nullptr));
}

TEST(C4DSkin, RebindingFollowsTheWeightTagsObjects)
{
    RootObject list;
    BaseObject* kept = SkMesh({{1, 0, 0}, {2, 0, 0}});
    BaseObject* grown = SkMesh({{0, 1, 0}});
    BaseObject* twice = SkMesh({{0, 0, 3}});
    BaseObject* skin = AllocObject(kTypeSkin);
    for (BaseObject* object : {kept, grown, twice, skin}) list.InsertLast(object);
    BaseList2D* keptTag = kept->MakeTag(kTypeWeightTag);
    BaseList2D* grownTag = grown->MakeTag(kTypeWeightTag);
    BaseList2D* twiceA = twice->MakeTag(kTypeWeightTag);
    BaseList2D* twiceB = twice->MakeTag(kTypeWeightTag);
    SkinObjectData* data = SkData(skin);

    // Not under the rebinding condition: nothing happens, the value is
    // stored.
    SkListTags(skin, {keptTag});
    EXPECT_TRUE(skin->SetParameter(ParameterId(kSkinBindTrigger), GeValue(int32_t(1))));
    EXPECT_EQ(data->GetBindings().GetCount(), 0);
    EXPECT_EQ(skin->GetDataContainer().GetInt32(kSkinBindTrigger), 1);

    // The first binding: kept and grown bound with their points.
    SkListTags(skin, {keptTag, grownTag});
    SkRebind(skin);
    ASSERT_EQ(data->GetBindings().GetCount(), 2);
    EXPECT_EQ(skin->GetDataContainer().GetInt32(kSkinBindTrigger), 2) << "the owner stores the value";

    // Edits move kept's points (restored to the bind pose) and give grown a
    // second point (its old binding goes, a new one holds both points); an
    // object listed by two weight tags gets two bindings.
    GetPoints(kept)[1] = GeVector(9, 9, 9);
    auto* grownPoints = dynamic_cast<PointTag*>(grown->FindTag(kTagPoint));
    ASSERT_TRUE(grownPoints->Resize(2));
    grownPoints->GetPoints()[1] = GeVector(0, 2, 0);
    SkListTags(skin, {keptTag, grownTag, twiceA, twiceB});
    SkRebind(skin);
    const auto& bindings = data->GetBindings();
    ASSERT_EQ(bindings.GetCount(), 4);
    int32_t keptCount = 0, grownCount = 0, twiceCount = 0;
    for (int32_t i = 0; i < bindings.GetCount(); ++i) {
        BaseObject* target = SkTarget(bindings[i]);
        keptCount += target == kept;
        twiceCount += target == twice;
        if (target == grown) {
            ++grownCount;
            ASSERT_EQ(bindings[i].pointCount, 2);
            EXPECT_TRUE(IsEqual(bindings[i].points[1], GeVector(0, 2, 0)));
        }
    }
    EXPECT_EQ(keptCount, 1);
    EXPECT_EQ(grownCount, 1);
    EXPECT_EQ(twiceCount, 2);
    EXPECT_TRUE(IsEqual(GetPoints(kept)[1], GeVector(2, 0, 0))) << "back in the bind pose";

    // A list without weight tags unbinds everything.
    SkListTags(skin, {kept});
    SkRebind(skin);
    EXPECT_EQ(data->GetBindings().GetCount(), 0);
}
