// Layer element arrays: growth in blocks of four, reads and writes with their status codes, conversions on read
// and write, the lock rules and locked access with converted views, and the material storage hooks.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "core/FbxTestClass.h"
#include "sdk/fbx/core/FbxClassRecords.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/geometry/FbxLayerElementArray.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxNodeAttribute.h"

using namespace Tessarine::fbx;

namespace {

// An array of doubles 1.5, 2.5, 3.5 ... (count values).
void ArrayFillDoubles(FbxLayerChannelArray& array, int count)
{
    for (int i = 0; i < count; ++i) {
        const double value = 1.5 + i;
        ASSERT_EQ(array.Add(&value, kFbxDoubleType), i);
    }
}

TEST(LayerArrayTest, GrowsInBlocksOfFour)
{
    FbxLayerChannelArray array(kFbxDoubleType);
    EXPECT_EQ(array.GetCapacityBlocks(), 0);
    std::vector<int32_t> capacities;
    for (int i = 0; i < 9; ++i) {
        const double value = i;
        ASSERT_EQ(array.Add(&value, kFbxDoubleType), i);
        capacities.push_back(array.GetCapacityBlocks());
    }
    EXPECT_EQ(capacities, (std::vector<int32_t>{1, 1, 1, 1, 2, 2, 2, 2, 4}));

    // Shrinking keeps the capacity and leaves no stale bytes for a later growth.
    ASSERT_TRUE(array.Resize(2));
    EXPECT_EQ(array.GetCapacityBlocks(), 4);
    ASSERT_TRUE(array.Resize(5));
    EXPECT_EQ(array.GetDoubleAt(1), 1.0);
    EXPECT_EQ(array.GetDoubleAt(4), 0.0);

    ASSERT_TRUE(array.SetCount(0));
    EXPECT_EQ(array.GetCount(), 0);
    EXPECT_EQ(array.GetCapacityBlocks(), 1);
    ASSERT_TRUE(array.SetCount(9));
    EXPECT_EQ(array.GetCapacityBlocks(), 3);
    EXPECT_EQ(array.GetDoubleAt(0), 0.0); // SetCount zeroes what lies behind the count
    array.Clear();
    EXPECT_EQ(array.GetStatus(), kFbxArraySuccess);
    EXPECT_EQ(array.GetCapacityBlocks(), 0);
    EXPECT_EQ(array.RawElements(), nullptr);
    EXPECT_TRUE(array.IsInUse());
}

// ResizeForOverwrite keeps the elements below the old count and zeroes what lies behind the new one; SwapValues
// exchanges two arrays' values only where neither is locked or viewed and both hold plain values of one type.
TEST(LayerArrayTest, ResizeForOverwriteAndSwapValues)
{
    FbxLayerChannelArray array(kFbxDoubleType);
    ArrayFillDoubles(array, 3);
    ASSERT_TRUE(array.ResizeForOverwrite(6));
    EXPECT_EQ(array.GetCount(), 6);
    EXPECT_EQ(array.GetDoubleAt(2), 3.5);
    const auto* raw = static_cast<const double*>(array.RawElements());
    EXPECT_EQ(raw[7], 0.0); // behind the count, within the last block
    ASSERT_TRUE(array.ResizeForOverwrite(2));
    EXPECT_EQ(array.GetCount(), 2);
    EXPECT_EQ(array.GetDoubleAt(1), 2.5);

    FbxLayerChannelArray other(kFbxDoubleType);
    ArrayFillDoubles(other, 5);
    // Values and counts change places; a raw pointer handed out goes with its values.
    ASSERT_TRUE(array.SwapValues(other));
    EXPECT_EQ(array.GetCount(), 5);
    EXPECT_EQ(array.GetDoubleAt(4), 5.5);
    EXPECT_EQ(other.GetCount(), 2);
    EXPECT_EQ(other.RawElements(), raw);
    ASSERT_TRUE(array.SwapValues(other));
    EXPECT_EQ(array.GetCount(), 2);

    FbxLayerChannelArray ints(kFbxInt32Type);
    FbxLayerChannelArray references(kFbxReferenceType);
    FbxLayerChannelArray moreReferences(kFbxReferenceType);
    EXPECT_FALSE(array.SwapValues(ints));
    EXPECT_FALSE(references.SwapValues(moreReferences));
    void* view = other.LockData(kFbxLockRead, kFbxFloatType);
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(array.SwapValues(other));
    other.UnlockData(&view, kFbxFloatType);
    ASSERT_GE(other.ReadLock(), 0);
    EXPECT_FALSE(other.SwapValues(array));
    other.ReadUnlock();
    EXPECT_TRUE(other.SwapValues(array));
    EXPECT_EQ(other.GetCount(), 2);
    EXPECT_EQ(array.GetDoubleAt(0), 1.5);
}

TEST(LayerArrayTest, ReadsWritesAndTheirStatus)
{
    FbxLayerChannelArray array(kFbxDoubleType);
    ArrayFillDoubles(array, 3);
    const double nine = 9.0;

    // SetAt never appends; InsertValueAt at the count does.
    EXPECT_FALSE(array.SetAt(3, &nine, kFbxDoubleType));
    EXPECT_EQ(array.GetStatus(), kFbxArrayBadArgument);
    EXPECT_EQ(array.GetCount(), 3);
    EXPECT_EQ(array.InsertValueAt(3, &nine, kFbxDoubleType), 3);
    EXPECT_EQ(array.InsertValueAt(5, &nine, kFbxDoubleType), -1);
    EXPECT_EQ(array.GetStatus(), kFbxArrayBadArgument);
    EXPECT_EQ(array.InsertValueAt(0, nullptr, kFbxDoubleType), -1);
    EXPECT_EQ(array.InsertValueAt(1, &nine, kFbxDoubleType), 1);
    EXPECT_EQ(array.GetDoubleAt(2), 2.5); // later elements moved up

    // Out of range reads zero-fill the destination.
    double out = 77.0;
    EXPECT_FALSE(array.GetAt(5, &out, kFbxDoubleType));
    EXPECT_EQ(out, 0.0);
    EXPECT_EQ(array.GetStatus(), kFbxArrayBadArgument);
    EXPECT_TRUE(array.LastValue(&out, kFbxDoubleType));
    EXPECT_EQ(out, 9.0);

    EXPECT_EQ(array.FindValue(&nine, kFbxDoubleType), 1);
    EXPECT_EQ(array.FindValueAfter(1, &nine, kFbxDoubleType), 4);
    EXPECT_EQ(array.FindValueAfter(4, &nine, kFbxDoubleType), -1);
    EXPECT_EQ(array.GetStatus(), kFbxArrayBadArgument);
    EXPECT_EQ(array.FindValueBefore(4, &nine, kFbxDoubleType), 1);
    EXPECT_EQ(array.FindValueAfter(-2, &nine, kFbxDoubleType), -1);

    double removed = nine;
    EXPECT_TRUE(array.RemoveValue(&removed, kFbxDoubleType));
    EXPECT_EQ(array.GetCount(), 4);
    EXPECT_EQ(array.FindValue(&nine, kFbxDoubleType), 3);
    EXPECT_TRUE(array.RemoveLastValue(&removed, kFbxDoubleType));
    EXPECT_EQ(removed, 9.0);
    EXPECT_FALSE(array.RemoveValueAt(3, &removed, kFbxDoubleType));
    EXPECT_EQ(array.GetStatus(), kFbxArrayBadArgument);
    EXPECT_FALSE(array.RemoveValueAt(0, nullptr, kFbxDoubleType));

    FbxLayerChannelArray copy(kFbxDoubleType);
    copy.CopyValuesFrom(array);
    EXPECT_EQ(copy.GetStatus(), kFbxArraySuccess);
    EXPECT_TRUE(copy.SameContent(array));
    copy.SetLastValue(&nine, kFbxDoubleType);
    EXPECT_FALSE(copy.SameContent(array));
    EXPECT_TRUE(FbxLayerChannelArray(kFbxInt32Type).SameContent(FbxLayerChannelArray(kFbxInt32Type)));
}

TEST(LayerArrayTest, OtherCodesConvertOrFailWithStatusOne)
{
    FbxLayerChannelArray array(kFbxDoubleType);
    ArrayFillDoubles(array, 3);

    // A float destination receives a float, not the eight bytes of the double.
    float asFloat[2] = {-1.0f, -1.0f};
    ASSERT_TRUE(array.GetAt(0, asFloat, kFbxFloatType));
    EXPECT_EQ(asFloat[0], 1.5f);
    EXPECT_EQ(asFloat[1], -1.0f);
    EXPECT_EQ(array.GetIntAt(1), 2);
    EXPECT_EQ(array.GetFloatAt(2), 3.5f);
    EXPECT_TRUE(array.GetBoolAt(0));
    EXPECT_EQ(array.GetVec4dAt(0), FbxVec4d()); // one double does not make four

    // A pair that does not convert fails with status 1 and leaves the destination alone.
    void* pointer = &array;
    EXPECT_FALSE(array.GetAt(0, &pointer, kFbxReferenceType));
    EXPECT_EQ(array.GetStatus(), kFbxArrayWrongType);
    EXPECT_EQ(pointer, &array);
    FbxVec4d four(1.0, 2.0, 3.0, 4.0);
    EXPECT_FALSE(array.RemoveValueAt(1, &four, kFbxDouble4Type));
    EXPECT_EQ(array.GetStatus(), kFbxArrayWrongType);
    EXPECT_EQ(array.GetCount(), 3); // nothing removed
    EXPECT_EQ(four, FbxVec4d(1.0, 2.0, 3.0, 4.0));

    // Removing through a convertible code converts the removed element.
    int32_t removedInt = 0;
    EXPECT_TRUE(array.RemoveValueAt(1, &removedInt, kFbxInt32Type));
    EXPECT_EQ(removedInt, 2);
    EXPECT_EQ(array.GetDoubleAt(1), 3.5);

    // Writes convert into the element type; a write that does not convert changes nothing.
    const int32_t seven = 7;
    EXPECT_TRUE(array.SetAt(0, &seven, kFbxInt32Type));
    EXPECT_EQ(array.GetDoubleAt(0), 7.0);
    EXPECT_FALSE(array.SetAt(0, &pointer, kFbxReferenceType));
    EXPECT_EQ(array.GetStatus(), kFbxArrayWrongType);
    EXPECT_EQ(array.InsertValueAt(0, &pointer, kFbxReferenceType), -1);
    EXPECT_EQ(array.GetStatus(), kFbxArrayWrongType);
    EXPECT_EQ(array.FindValue(&seven, kFbxInt32Type), 0);

    // Colours read as four doubles and clamp on the way.
    FbxLayerChannelArray colors(kFbxDouble4Type);
    const FbxVec4d bright(2.0, 0.5, -1.0, 1.0);
    colors.Add(&bright, kFbxDouble4Type);
    EXPECT_EQ(colors.GetColorAt(0), FbxRgbaValue(1.0, 0.5, 0.0, 1.0));
    EXPECT_EQ(colors.GetColorAt(3), FbxRgbaValue(0.0, 0.0, 0.0, 0.0));
    EXPECT_EQ(colors.GetVec2dAt(0), FbxVec2d()); // four doubles do not narrow to two
}

TEST(LayerArrayTest, WritableElementChecksItsIndex)
{
    FbxLayerChannelArray array(kFbxInt32Type);
    EXPECT_EQ(array.WritableElementAt(0, kFbxInt32Type), nullptr); // no data block
    EXPECT_EQ(array.GetStatus(), kFbxArrayBadArgument);
    ASSERT_TRUE(array.Resize(2));
    for (int32_t index : {-1, 2, 1 << 30}) {
        EXPECT_EQ(array.WritableElementAt(index, kFbxInt32Type), nullptr) << index;
        EXPECT_EQ(array.GetStatus(), kFbxArrayBadArgument);
    }
    EXPECT_EQ(array.WritableElementAt(0, kFbxFloatType), nullptr);
    EXPECT_EQ(array.GetStatus(), kFbxArrayWrongType);
    auto* element = static_cast<int32_t*>(array.WritableElementAt(1, 0));
    ASSERT_NE(element, nullptr);
    *element = 42;
    EXPECT_EQ(array.GetIntAt(1), 42);
    EXPECT_FALSE(array.IsWriteLocked());
}

TEST(LayerArrayTest, LockRulesAndStatusCodes)
{
    FbxLayerChannelArray array(kFbxDoubleType);
    ArrayFillDoubles(array, 3);
    const double one = 1.0;

    // While a read access is out, modifications are refused with status 5 and reads still answer.
    void* reading = array.LockData(kFbxLockRead, kFbxDoubleType);
    ASSERT_NE(reading, nullptr);
    EXPECT_TRUE(array.IsInUse());
    EXPECT_FALSE(array.Resize(10));
    EXPECT_EQ(array.GetStatus(), kFbxArrayModifyRefused);
    array.Clear();
    EXPECT_EQ(array.GetStatus(), kFbxArrayModifyRefused);
    EXPECT_FALSE(array.SetCount(0));
    EXPECT_EQ(array.Add(&one, kFbxDoubleType), -1);
    EXPECT_EQ(array.GetCount(), 3);
    EXPECT_EQ(array.WritableElementAt(0, kFbxDoubleType), nullptr);
    EXPECT_EQ(array.GetStatus(), kFbxArrayModifyRefused);
    EXPECT_EQ(array.LockData(kFbxLockWrite, kFbxDoubleType), nullptr);
    EXPECT_EQ(array.GetStatus(), kFbxArrayLockConflict);
    void* second = array.LockData(kFbxLockRead, kFbxDoubleType);
    EXPECT_EQ(second, reading);
    EXPECT_EQ(array.GetReadLockCount(), 2);
    array.UnlockData(&second, kFbxDoubleType);
    array.UnlockData(&reading, kFbxDoubleType);
    EXPECT_EQ(reading, nullptr);
    EXPECT_EQ(array.GetReadLockCount(), 0);
    EXPECT_FALSE(array.IsInUse());

    // While a write access is out, reads fail with status 8 and further locks are refused.
    void* writing = array.LockData(kFbxLockReadWrite, kFbxDoubleType);
    ASSERT_NE(writing, nullptr);
    EXPECT_EQ(array.GetCount(), -1);
    EXPECT_EQ(array.GetStatus(), kFbxArrayAccessConflict);
    double out = 5.0;
    EXPECT_FALSE(array.GetAt(0, &out, kFbxDoubleType));
    EXPECT_EQ(out, 5.0);
    EXPECT_EQ(array.LockData(kFbxLockRead, kFbxDoubleType), nullptr);
    EXPECT_EQ(array.GetStatus(), kFbxArrayLockConflict);
    void* element = nullptr;
    EXPECT_TRUE(array.LockedElementAt(2, &element, kFbxDoubleType));
    EXPECT_EQ(element, static_cast<double*>(writing) + 2);
    EXPECT_FALSE(array.LockedElementAt(3, &element, kFbxDoubleType));
    EXPECT_EQ(element, nullptr);
    // A read-write access refuses nested modifications with status 8.
    EXPECT_FALSE(array.SetAt(0, &one, kFbxDoubleType));
    EXPECT_EQ(array.GetStatus(), kFbxArrayAccessConflict);
    static_cast<double*>(writing)[1] = 20.0;
    double foreign = 0.0;
    void* foreignPointer = &foreign;
    array.UnlockData(&foreignPointer, kFbxDoubleType);
    EXPECT_EQ(array.GetStatus(), kFbxArrayUnknownPointer);
    EXPECT_EQ(foreignPointer, &foreign);
    EXPECT_FALSE(array.IsWriteLocked()); // the access itself was released
    EXPECT_EQ(array.GetDoubleAt(0), 1.5);
    EXPECT_EQ(array.GetDoubleAt(1), 20.0);
    EXPECT_FALSE(array.LockedElementAt(0, &element, kFbxDoubleType));
    EXPECT_EQ(array.GetStatus(), kFbxArrayModifyRefused);

    // A write lock discards the content and keeps the count.
    auto* discarded = static_cast<double*>(array.LockData(kFbxLockWrite, kFbxDoubleType));
    ASSERT_NE(discarded, nullptr);
    EXPECT_EQ(discarded[0] + discarded[1] + discarded[2], 0.0);
    // A nested modification works under a write access, but its unlock leaves the array locked for the access.
    EXPECT_TRUE(array.SetAt(0, &one, kFbxDoubleType));
    EXPECT_EQ(array.GetStatus(), kFbxArrayAccessConflict);
    EXPECT_TRUE(array.IsWriteLocked());
    EXPECT_EQ(discarded[0], 1.0);
    void* handle = discarded;
    array.UnlockData(&handle, kFbxDoubleType);
    EXPECT_EQ(array.GetCount(), 3);

    // The transient locks themselves.
    EXPECT_TRUE(array.WriteLock(false));
    EXPECT_EQ(array.GetCount(), -1);
    EXPECT_EQ(array.GetStatus(), kFbxArrayReadRefused);
    EXPECT_EQ(array.ReadLock(), 0);
    array.WriteUnlock();
    EXPECT_EQ(array.ReadLock(), 1);
    EXPECT_FALSE(array.WriteLock(false));
    EXPECT_EQ(array.ReadUnlock(), 0);
    EXPECT_EQ(array.ReadUnlock(), -1);
    EXPECT_EQ(array.LockData(7, kFbxDoubleType), nullptr);
    EXPECT_EQ(array.GetStatus(), kFbxArrayBadArgument);

    // No data block: nothing to hand out, and the lock is undone.
    FbxLayerChannelArray empty(kFbxDoubleType);
    EXPECT_EQ(empty.LockData(kFbxLockReadWrite, kFbxDoubleType), nullptr);
    EXPECT_FALSE(empty.IsInUse());
}

TEST(LayerArrayTest, ConvertedViews)
{
    FbxLayerChannelArray array(kFbxDoubleType);
    const double values[3] = {0.1, 2.5, -3.0};
    for (double value : values) array.Add(&value, kFbxDoubleType);

    // A read view is a float copy; releasing it frees the copy and leaves the doubles.
    auto* floats = static_cast<float*>(array.LockData(kFbxLockRead, kFbxFloatType));
    ASSERT_NE(floats, nullptr);
    EXPECT_EQ(array.ElementStride(), sizeof(float));
    EXPECT_EQ(floats[0], 0.1f);
    floats[1] = 99.0f;
    void* handle = floats;
    array.UnlockData(&handle, kFbxFloatType);
    EXPECT_EQ(handle, nullptr);
    EXPECT_EQ(array.ElementStride(), sizeof(double));
    EXPECT_EQ(array.GetDoubleAt(0), 0.1);
    EXPECT_EQ(array.GetDoubleAt(1), 2.5);

    // A read-write view is written back as doubles.
    floats = static_cast<float*>(array.LockData(kFbxLockReadWrite, kFbxFloatType));
    ASSERT_NE(floats, nullptr);
    floats[2] = 4.25f;
    handle = floats;
    array.UnlockData(&handle, kFbxFloatType);
    EXPECT_EQ(array.GetStatus(), kFbxArraySuccess);
    EXPECT_EQ(array.GetCount(), 3);
    EXPECT_EQ(array.GetDoubleAt(0), static_cast<double>(0.1f)); // the round trip through float
    EXPECT_EQ(array.GetDoubleAt(2), 4.25);

    // Ints of a double array, and no view for a pair that does not convert.
    auto* ints = static_cast<int32_t*>(array.LockData(kFbxLockRead, kFbxInt32Type));
    ASSERT_NE(ints, nullptr);
    EXPECT_EQ(ints[1], 2);
    handle = ints;
    array.UnlockData(&handle, kFbxInt32Type);
    EXPECT_EQ(array.LockData(kFbxLockRead, kFbxReferenceType), nullptr);
    EXPECT_EQ(array.GetStatus(), kFbxArrayWrongType);
    EXPECT_FALSE(array.IsInUse());

    // A view still out when the array goes is freed with it (the leak checker watches).
    FbxLayerChannelArray* dropped = new FbxLayerChannelArray(kFbxInt32Type);
    dropped->Resize(6);
    EXPECT_NE(dropped->LockData(kFbxLockRead, kFbxDoubleType), nullptr);
    delete dropped;
}

class LayerArrayMaterialCase : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (FbxRegisteredClassAllocator(FbxClassRow::SurfaceMaterial) == nullptr) {
            FbxSetRegisteredClassAllocator(FbxClassRow::SurfaceMaterial,
                                           &FbxObject::AllocateObject<FbxTestStandIn<FbxClassRow::SurfaceMaterial>>);
            installed = true;
        }
        manager = FbxManager::Create();
        ASSERT_NE(manager, nullptr);
        node = FbxNode::Create(manager, "node");
        geometry = FbxNodeAttribute::Create(manager, "geometry");
        ASSERT_TRUE(node->AddNodeAttribute(geometry));
        for (const char* name : {"red", "green", "blue"}) {
            FbxObject* material = manager->CreateObject(FbxRegisteredClassId(FbxClassRow::SurfaceMaterial), name);
            ASSERT_NE(material, nullptr);
            materials.push_back(material);
            node->AttachMaterial(material);
        }
    }
    void TearDown() override
    {
        manager->Destroy();
        if (installed) FbxSetRegisteredClassAllocator(FbxClassRow::SurfaceMaterial, nullptr);
    }
    std::vector<FbxObject*> NodeMaterials() const
    {
        std::vector<FbxObject*> out;
        for (int32_t i = 0; i < node->GetMaterialCount(); ++i) out.push_back(node->GetMaterial(i));
        return out;
    }

    FbxManager* manager = nullptr;
    FbxNode* node = nullptr;
    FbxNodeAttribute* geometry = nullptr;
    std::vector<FbxObject*> materials;
    bool installed = false;
};

TEST_F(LayerArrayMaterialCase, HooksMirrorTheNodeMaterials)
{
    FbxLayerChannelArray array(kFbxReferenceType);
    array.ReplaceStorage(new FbxMaterialChannelStorage(geometry, 0));

    // The first lock on the empty array loads the node's materials in connection order.
    EXPECT_EQ(array.GetCount(), 3);
    EXPECT_EQ(array.GetReferenceAt(0), materials[0]);
    EXPECT_EQ(array.GetReferenceAt(2), materials[2]);

    // Writing the array back reorders the node's materials; materials it does not hold follow.
    auto* slots = static_cast<FbxObject**>(array.LockData(kFbxLockReadWrite, kFbxReferenceType));
    ASSERT_NE(slots, nullptr);
    slots[0] = materials[2];
    slots[1] = materials[0];
    slots[2] = nullptr;
    void* handle = slots;
    array.UnlockData(&handle, kFbxReferenceType);
    EXPECT_EQ(NodeMaterials(), (std::vector<FbxObject*>{materials[2], materials[0], materials[1]}));

    // Suspended hooks and an owner without that node leave the connections alone.
    MaterialStorageHooksSuspended() = true;
    array.Clear();
    EXPECT_EQ(array.GetCount(), 0);
    MaterialStorageHooksSuspended() = false;
    FbxLayerChannelArray elsewhere(kFbxReferenceType);
    elsewhere.ReplaceStorage(new FbxMaterialChannelStorage(geometry, 4));
    EXPECT_EQ(elsewhere.GetCount(), 0);
    elsewhere.Resize(1);
    EXPECT_EQ(NodeMaterials(), (std::vector<FbxObject*>{materials[2], materials[0], materials[1]}));
}

} // namespace
