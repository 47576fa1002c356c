/*
 * Exercises collections, exclusive collections, display layers, selection sets and selection nodes
 * against a live manager. Each test owns a DocManager, creates its objects through it and leaves
 * their release to the manager's teardown. The first test pins property tables with DocCheckRows;
 * the others make membership calls and read the result back through counts, lookups and the
 * selection getters. State carries over from statement to statement within a test, so an
 * expectation often rests on members added or removed several lines earlier.
 */
#include "sdk/fbx/scene/FbxCollection.h"

#include <gtest/gtest.h>

#include "FbxDocumentRows.h"
#include "sdk/fbx/scene/FbxDisplayLayer.h"
#include "sdk/fbx/scene/FbxSelectionSet.h"

using namespace Tessarine::fbx;
using namespace DocTest;

namespace {

TEST(FbxCollectionDoc, PropertyRowsAndClasses)
{
    DocManager manager;
    FbxCollection* collection = FbxCollection::Create(manager.Get(), "c");
    FbxCollectionExclusive* exclusive = FbxCollectionExclusive::Create(manager.Get(), "e");
    FbxDisplayLayer* layer = FbxDisplayLayer::Create(manager.Get(), "layer");
    FbxSelectionSet* set = FbxSelectionSet::Create(manager.Get(), "set");
    FbxSelectionNode* node = FbxSelectionNode::Create(manager.Get(), "node");
    FbxAudioLayer* audio = FbxAudioLayer::Create(manager.Get(), "audio");
    // A fatal check, because every line below dereferences these pointers without testing them
    // again.
    ASSERT_TRUE(collection && exclusive && layer && set && node && audio);
    EXPECT_STREQ(collection->GetClassId().GetName(), "FbxCollection");
    EXPECT_STREQ(exclusive->GetClassId().GetName(), "FbxCollectionExclusive");
    EXPECT_STREQ(layer->GetClassId().GetName(), "FbxDisplayLayer");
    EXPECT_STREQ(set->GetClassId().GetName(), "FbxSelectionSet");
    EXPECT_STREQ(node->GetClassId().GetName(), "FbxSelectionNode");
    EXPECT_STREQ(audio->GetClassId().GetName(), "FbxAudioLayer");
    // The name checks above pin the exact class, while Is also accepts an ancestor: the layer
    // answers to FbxCollectionExclusive although its own class name is FbxDisplayLayer.
    EXPECT_TRUE(layer->Is(FbxCollectionExclusive::StaticClassId()));

    // An empty row list demands an object without any properties, since DocCheckRows compares the
    // two sizes first.
    DocCheckRows(*collection, {});
    DocCheckRows(*node, {});
    DocCheckRows(*layer, {
                                 {"Color", "Color", DocKind::Color, {0.8, 0.8, 0.8}, nullptr, 1},
                                 {"Show", "Bool", DocKind::Bool, {1}, nullptr, 1},
                                 {"Freeze", "Bool", DocKind::Bool, {0}, nullptr, 1},
                                 {"LODBox", "Bool", DocKind::Bool, {0}, nullptr, 1},
                         });
    DocCheckRows(*set, {{"SelectionSetAnnotation", "KString", DocKind::Text, {}, "", 1}});
    // Held in a variable because the same rows are checked twice, on the fresh object and again
    // after Reset.
    const std::vector<DocRow> audioRows = {
            {"Mute", "Bool", DocKind::Bool, {0}, nullptr, 1},
            {"Solo", "Bool", DocKind::Bool, {0}, nullptr, 1},
            {"Lock", "Bool", DocKind::Bool, {0}, nullptr, 1},
            {"Volume", "Number", DocKind::Number, {0}, nullptr, 3},
            {"Color", "Color", DocKind::Color, {0.8, 0.8, 0.8}, nullptr, 1},
    };
    DocCheckRows(*audio, audioRows);
    // Moves three values off their defaults so that the second check can tell whether Reset
    // worked: Mute goes from 0 to 1, Volume from 0 to 0.5, and Color from 0.8 grey to red.
    audio->Mute.SetBool(true);
    audio->Volume.SetDouble(0.5);
    const double red[3] = {1, 0, 0};
    audio->Color.SetDouble3(red);
    audio->Reset();
    DocCheckRows(*audio, audioRows);
    // A second layer reads the class template and keeps its own values apart.
    layer->Show.SetBool(false);
    FbxDisplayLayer* second = FbxDisplayLayer::Create(manager.Get(), "second");
    ASSERT_NE(second, nullptr);
    // Show defaults to 1 in the rows above. A false here would mean that the write to the first
    // layer had reached the values shared by the class.
    EXPECT_TRUE(second->Show.GetBool());
}

TEST(FbxCollectionDoc, Membership)
{
    DocManager manager;
    FbxCollection* collection = FbxCollection::Create(manager.Get(), "c");
    FbxObject* a = FbxObject::Create(manager.Get(), "a");
    FbxObject* b = FbxObject::Create(manager.Get(), "b");
    ASSERT_TRUE(collection && a && b);
    EXPECT_FALSE(collection->AddMember(nullptr));
    // Nothing has been added yet, so removal has to report failure instead of passing silently.
    EXPECT_FALSE(collection->RemoveMember(a));
    // Runs on an empty collection on purpose: with no members to flag, the call must still return
    // normally.
    collection->SetMembersUserFlag(true);
    EXPECT_TRUE(collection->AddMember(a));
    EXPECT_TRUE(collection->IsMember(a));
    EXPECT_FALSE(collection->IsMember(b));
    // A plain collection keeps a second connection of the same object: one removal leaves it a member.
    EXPECT_TRUE(collection->AddMember(a));
    // The count is one of connections, not of distinct objects, so adding a twice gives 2.
    EXPECT_EQ(collection->GetMemberCount(), 2);
    EXPECT_TRUE(collection->RemoveMember(a));
    EXPECT_TRUE(collection->IsMember(a));
    EXPECT_TRUE(collection->RemoveMember(a));
    EXPECT_FALSE(collection->IsMember(a));

    // Both connections of a are gone by now, so a takes index 0 and b index 1, which the index
    // check below relies on.
    EXPECT_TRUE(collection->AddMember(a));
    EXPECT_TRUE(collection->AddMember(b));
    collection->SetMembersUserFlag(true);
    EXPECT_TRUE(a->GetUserFlag());
    EXPECT_TRUE(b->GetUserFlag());
    // CreateIn makes the object and connects it to the collection in one step, so no AddMember
    // follows. It lands behind a and b, at index 2.
    FbxObject* born = FbxObject::CreateIn(collection, "born");
    EXPECT_TRUE(collection->IsMember(born));
    EXPECT_EQ(collection->GetMember(2), born);
    EXPECT_TRUE(collection->Clear());
    EXPECT_EQ(collection->GetMemberCount(), 0);
}

TEST(FbxCollectionDoc, ExclusiveCollections)
{
    DocManager manager;
    FbxDisplayLayer* layerA = FbxDisplayLayer::Create(manager.Get(), "A");
    FbxDisplayLayer* layerB = FbxDisplayLayer::Create(manager.Get(), "B");
    FbxCollectionExclusive* exclusive = FbxCollectionExclusive::Create(manager.Get(), "E");
    FbxCollection* plain = FbxCollection::Create(manager.Get(), "P");
    FbxObject* object = FbxObject::Create(manager.Get(), "object");
    FbxObject* other = FbxObject::Create(manager.Get(), "other");
    ASSERT_TRUE(layerA && layerB && exclusive && plain && object && other);

    EXPECT_FALSE(layerA->AddMember(nullptr));
    // Membership of a plain collection does not count as exclusive: layerA still accepts the
    // object on the next line.
    EXPECT_TRUE(plain->AddMember(object));
    EXPECT_TRUE(layerA->AddMember(object));
    // An exclusive collection refuses even its own member a second time, where a plain one would
    // store another connection.
    EXPECT_FALSE(layerA->AddMember(object));
    EXPECT_FALSE(layerB->AddMember(object));
    EXPECT_FALSE(layerB->IsMember(object));
    // A display layer is an exclusive collection: the object cannot join a base one either.
    EXPECT_FALSE(exclusive->AddMember(object));
    // Removal releases the exclusive claim, so layerB now takes the object it refused above.
    EXPECT_TRUE(layerA->RemoveMember(object));
    EXPECT_TRUE(layerB->AddMember(object));

    // Membership of a base exclusive collection does not count for display layers.
    EXPECT_TRUE(exclusive->AddMember(other));
    // The order of the two adds decides the outcome. Joining the base collection first and a layer
    // second works; the object above joined a layer first and was then refused by the base
    // collection.
    EXPECT_TRUE(layerA->AddMember(other));
}

TEST(FbxCollectionDoc, SelectionSetsAndNodes)
{
    DocManager manager;
    FbxSelectionSet* set = FbxSelectionSet::Create(manager.Get(), "set");
    FbxSelectionNode* node = FbxSelectionNode::Create(manager.Get(), "node");
    FbxObject* mesh = FbxObject::Create(manager.Get(), "mesh");
    FbxObject* whole = FbxObject::Create(manager.Get(), "whole");
    FbxObject* bare = FbxObject::Create(manager.Get(), "bare");
    ASSERT_TRUE(set && node && mesh && whole && bare);

    EXPECT_FALSE(node->mIsTheNodeInSet);
    // The table is indexed by selection level, and its entries must be the addresses of the node's
    // own three arrays, so that writing through either path reaches the same data. FaceLevel leads
    // to the polygon array.
    ASSERT_EQ(node->mSubTypeSelectedIndexArrays.GetCount(), 3);
    EXPECT_EQ(node->mSubTypeSelectedIndexArrays[FbxSelectionNode::VertexLevel], &node->mVertexIndexArray);
    EXPECT_EQ(node->mSubTypeSelectedIndexArrays[FbxSelectionNode::EdgeLevel], &node->mEdgeIndexArray);
    EXPECT_EQ(node->mSubTypeSelectedIndexArrays[FbxSelectionNode::FaceLevel], &node->mPolygonIndexArray);

    EXPECT_FALSE(node->IsValid());
    // Selecting mesh after bare replaces the object. The source count of 1 shows that bare was
    // disconnected, and the later lookup through bare finds no node for the same reason.
    EXPECT_TRUE(node->SetSelectionObject(bare));
    EXPECT_TRUE(node->SetSelectionObject(mesh));
    EXPECT_TRUE(node->IsValid());
    EXPECT_EQ(node->GetSelectionObject(), mesh);
    EXPECT_EQ(node->RootProperty().GetSrcObjectCount(), 1);

    // The three arrays get different lengths (three vertices, one edge, two polygons), so a getter
    // that reads the wrong one is caught by its count.
    for (int32_t v : {4, 8, 15}) node->mVertexIndexArray.Add(v);
    node->mEdgeIndexArray.Add(2);
    node->mPolygonIndexArray.Add(16);
    node->mPolygonIndexArray.Add(23);
    EXPECT_TRUE(set->AddMember(node));
    EXPECT_TRUE(set->AddMember(whole));
    EXPECT_EQ(node->GetParentSelectionSet(0), set);
    EXPECT_EQ(node->GetParentSelectionSet(1), nullptr);

    // Through the node itself, and through the selected object (the node is its destination).
    FbxDynArray<int32_t> out;
    // A leftover value that the getter must drop: the count afterwards is 3, not 4.
    out.Add(99);
    set->GetVertexSelection(node, out);
    ASSERT_EQ(out.GetCount(), 3);
    EXPECT_EQ(out[2], 15);
    set->GetPolygonSelection(mesh, out);
    ASSERT_EQ(out.GetCount(), 2);
    EXPECT_EQ(out[1], 23);
    set->GetEdgeSelection(mesh, out);
    ASSERT_EQ(out.GetCount(), 1);
    EXPECT_EQ(out[0], 2);
    // No selection node: the array stays as it was.
    set->GetVertexSelection(bare, out);
    ASSERT_EQ(out.GetCount(), 1);
    EXPECT_EQ(out[0], 2);
    // Source and destination are the same array here. Emptying the destination before reading the
    // source would leave 0 entries instead of 3.
    set->GetVertexSelection(node, node->mVertexIndexArray);
    EXPECT_EQ(node->mVertexIndexArray.GetCount(), 3);
    out.Free();

    FbxDynArray<FbxSelectionNode*> nodes;
    FbxDynArray<FbxObject*> objects;
    // Unlike the selection getters, this collector appends: bare stays at index 0 and whole
    // follows at index 1. Members that are selection nodes go to the first array and the others to
    // the second.
    objects.Add(bare);
    set->CollectSelectionMembers(nodes, objects);
    ASSERT_EQ(nodes.GetCount(), 1);
    EXPECT_EQ(nodes[0], node);
    ASSERT_EQ(objects.GetCount(), 2);
    EXPECT_EQ(objects[0], bare);
    EXPECT_EQ(objects[1], whole);
    // The arrays only borrow their pointers; node is still used below, after its array has been
    // freed.
    nodes.Free();
    objects.Free();

    // Destroying the selected object leaves the node without a source.
    mesh->Destroy();
    EXPECT_FALSE(node->IsValid());
    EXPECT_EQ(node->GetSelectionObject(), nullptr);
    // Losing its object also takes the node out of the set, so the link is checked from both ends.
    EXPECT_EQ(node->GetParentSelectionSet(0), nullptr);
    EXPECT_FALSE(set->IsMember(node));
}

} // namespace
