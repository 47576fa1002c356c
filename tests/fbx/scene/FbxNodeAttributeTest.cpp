/*
 * Pins the rules shared by the node attribute classes. A table pairs each class with its record
 * row, its creation functions and its type code, and one loop then makes objects in three ways:
 * through the class record, free in a manager, and inside a container. The other tests cover the
 * default and the reset of the Color property, and how an attribute finds the nodes that use it
 * through its connections.
 */
#include <gtest/gtest.h>

#include "FbxAttrsRows.h"
#include "sdk/fbx/core/FbxClassRecords.h"
#include "sdk/fbx/scene/FbxLight.h"
#include "sdk/fbx/scene/FbxMarker.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxNodeAttribute.h"
#include "sdk/fbx/scene/FbxNull.h"
#include "sdk/fbx/scene/FbxSkeleton.h"

using namespace Tessarine::fbx;
using namespace AttrsTest;

namespace {

TEST(FbxNodeAttributeBase, TypeCodesAreTheClosedNumbering)
{
    // No entry has code 12: the numbers go from 11 to 13. An enumerator inserted without a value
    // of its own would shift the ones counted from it, and the comparison with literal numbers
    // would catch that.
    const std::pair<FbxAttributeType, int32_t> codes[] = {
            {FbxAttributeType::Unknown, 0},      {FbxAttributeType::Null, 1},
            {FbxAttributeType::Marker, 2},       {FbxAttributeType::Skeleton, 3},
            {FbxAttributeType::Mesh, 4},         {FbxAttributeType::Nurbs, 5},
            {FbxAttributeType::Patch, 6},        {FbxAttributeType::Camera, 7},
            {FbxAttributeType::CameraStereo, 8}, {FbxAttributeType::CameraSwitcher, 9},
            {FbxAttributeType::Light, 10},       {FbxAttributeType::OpticalReference, 11},
            {FbxAttributeType::NurbsCurve, 13},  {FbxAttributeType::TrimNurbsSurface, 14},
            {FbxAttributeType::Boundary, 15},    {FbxAttributeType::NurbsSurface, 16},
            {FbxAttributeType::Shape, 17},       {FbxAttributeType::LODGroup, 18},
            {FbxAttributeType::SubDiv, 19},      {FbxAttributeType::CachedEffect, 20},
            {FbxAttributeType::Line, 21},
    };
    for (const auto& [type, code] : codes) EXPECT_EQ(static_cast<int32_t>(type), code);
}

// Every class of this area: the class record's allocate callback, the creation pair and the type code.
struct AttrsClassCase {
    const char* className;
    FbxClassRow row;
    FbxAllocateCallback allocate;
    FbxNodeAttribute* (*create)(FbxManager*, const char*);
    FbxNodeAttribute* (*createIn)(FbxObject*, const char*);
    int32_t typeCode;
};

template <typename T>
AttrsClassCase AttrsCase(const char* className, FbxClassRow row, int32_t typeCode)
{
    // The lambdas have no captures, so they convert to the plain function pointers of the table.
    // Their return type is spelled out because a function returning T* does not convert to one
    // returning FbxNodeAttribute*.
    return {className,
            row,
            &FbxObject::AllocateObject<T>,
            [](FbxManager* manager, const char* name) -> FbxNodeAttribute* { return T::Create(manager, name); },
            [](FbxObject* container, const char* name) -> FbxNodeAttribute* { return T::CreateIn(container, name); },
            typeCode};
}

TEST(FbxNodeAttributeBase, CreationPatternOfEveryClass)
{
    AttrsManager manager;
    const AttrsClassCase cases[] = {
            AttrsCase<FbxNodeAttribute>("FbxNodeAttribute", FbxClassRow::NodeAttribute, 0),
            AttrsCase<FbxNull>("FbxNull", FbxClassRow::Null, 1),
            AttrsCase<FbxMarker>("FbxMarker", FbxClassRow::Marker, 2),
            AttrsCase<FbxSkeleton>("FbxSkeleton", FbxClassRow::Skeleton, 3),
            AttrsCase<FbxLight>("FbxLight", FbxClassRow::Light, 10),
    };
    FbxObject* container = FbxObject::Create(manager.Get(), "container");
    ASSERT_NE(container, nullptr);
    for (const AttrsClassCase& c : cases) {
        SCOPED_TRACE(c.className);
        EXPECT_EQ(FbxRegisteredClassAllocator(c.row), c.allocate);

        // Through the class record, as a reader creates objects by class.
        FbxObject* byRecord = manager->CreateObject(FbxRegisteredClassId(c.row), "byRecord");
        ASSERT_NE(byRecord, nullptr);
        EXPECT_STREQ(byRecord->GetClassId().GetName(), c.className);
        EXPECT_TRUE(byRecord->GetObjectFlags(FbxObject::FlagPropertyNotify));
        // The downcast from FbxObject holds because the rows of the table name FbxNodeAttribute or
        // classes used as one; a row for another kind of object would break it.
        EXPECT_EQ(static_cast<FbxNodeAttribute*>(byRecord)->GetAttributeType(), c.typeCode);
        EXPECT_TRUE(byRecord->Is(FbxNodeAttribute::StaticClassId()));

        FbxNodeAttribute* created = c.create(manager.Get(), "free");
        ASSERT_NE(created, nullptr);
        EXPECT_STREQ(created->GetName(), "free");
        EXPECT_EQ(created->GetClassId(), FbxRegisteredClassId(c.row));
        // An object made with Create starts without a destination, while CreateIn below connects
        // it as a source of its container.
        EXPECT_EQ(created->RootProperty().GetDstObjectCount(), 0);
        EXPECT_EQ(c.create(nullptr, "none"), nullptr);

        FbxNodeAttribute* inside = c.createIn(container, "inside");
        ASSERT_NE(inside, nullptr);
        EXPECT_TRUE(container->RootProperty().IsConnectedSrc(inside->RootProperty()));
        EXPECT_EQ(inside->RootProperty().GetDstObject(0), container);
        EXPECT_EQ(c.createIn(nullptr, "none"), nullptr);
    }
}

TEST(FbxNodeAttributeBase, ColorPropertyAndReinitialisation)
{
    AttrsManager manager;
    FbxNodeAttribute* attribute = FbxNodeAttribute::Create(manager.Get(), "attribute");
    ASSERT_NE(attribute, nullptr);
    AttrsCheckRows(*attribute, {{"Color", "Color", AttrsKind::Color, {0.8, 0.8, 0.8}, 0, {}}});

    const double written[3] = {0.1, 0.2, 0.3};
    EXPECT_TRUE(attribute->Color.Set(written));
    // False keeps written values, true restores the default 0.8. The property count stays 1 both
    // times, so a repeated call must reuse the property instead of adding another.
    attribute->InitPropertyValues(false);
    double value[3];
    attribute->Color.Get(value);
    // Exact comparison works because the value stays a double; after a trip through float it would
    // read about 0.1000000015.
    EXPECT_EQ(value[0], 0.1);
    EXPECT_EQ(value[2], 0.3);
    EXPECT_EQ(attribute->GetPropertyCount(), 1);
    attribute->InitPropertyValues(true);
    attribute->Color.Get(value);
    EXPECT_EQ(value[0], 0.8);
    EXPECT_EQ(value[2], 0.8);
    EXPECT_EQ(attribute->GetPropertyCount(), 1);
}

TEST(FbxNodeAttributeBase, NodesFoundThroughConnections)
{
    AttrsManager manager;
    FbxNodeAttribute* attribute = FbxNodeAttribute::Create(manager.Get(), "attribute");
    ASSERT_NE(attribute, nullptr);
    EXPECT_EQ(attribute->GetNodeCount(), 0);
    EXPECT_EQ(attribute->GetNode(0), nullptr);

    FbxNode* first = FbxNode::Create(manager.Get(), "first");
    FbxNode* second = FbxNode::Create(manager.Get(), "second");
    FbxObject* collection = FbxObject::Create(manager.Get(), "collection");
    ASSERT_TRUE(first && second && collection);
    // A destination that is not a node (a container listing the attribute) is not counted.
    ASSERT_TRUE(collection->RootProperty().ConnectSrcObject(attribute));
    // The collection was connected before the nodes, so it is the earliest destination. GetNode(0)
    // must still give the first node, which means the index counts nodes and not connections; a
    // lookup by raw connection index would land on the collection.
    first->SetNodeAttribute(attribute);
    second->SetNodeAttribute(attribute);
    EXPECT_EQ(attribute->GetNodeCount(), 2);
    EXPECT_EQ(attribute->GetNode(0), first);
    EXPECT_EQ(attribute->GetNode(1), second);
    EXPECT_EQ(attribute->GetNode(2), nullptr);
    EXPECT_EQ(attribute->GetNode(-1), nullptr);
}

} // namespace
