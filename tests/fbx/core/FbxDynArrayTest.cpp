/*
 * Exercises the growable array through insertion, resizing, removal, clean-up and failed growth,
 * and checks count, capacity and content after each kind of step. Capacity either doubles or grows
 * by one, and the helper functions that compute the new capacity and reallocate are also tested
 * directly. Failures are provoked by swapping the library's global reallocation handler for one
 * that returns null, within a scope that puts the old handler back. Two small record types count
 * their destructor calls in static counters, so the tests that use them reset the counters they
 * read first.
 */
#include "sdk/fbx/core/FbxDynArray.h"
#include "sdk/fbx/core/FbxMemory.h"

#include <gtest/gtest.h>

#include <limits>
#include <new>

namespace Tessarine::fbx {
namespace {

// Makes every reallocation fail while it lives.
struct DynArrayFailingRealloc {
    // The current handler is saved in the initialiser, before the body replaces it, so the
    // destructor can put it back. The handler is global: while the object lives, other arrays that
    // need to grow fail too.
    DynArrayFailingRealloc() : saved(MemGetReallocateHandler())
    {
        MemSetReallocateHandler([](void*, size_t) -> void* { return nullptr; });
    }
    ~DynArrayFailingRealloc() { MemSetReallocateHandler(saved); }
    FbxReallocateHandler saved;
};

TEST(FbxDynArray, DoublingAndGrowByOneCapacities)
{
    FbxDynArray<int> doubling;
    int capacities[4] = {};
    // The capacity runs 1, 2, 4, 4: it doubles only when the array is full, and the empty array
    // starts at 1 because twice 0 would stay 0.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(doubling.InsertAt(i, i * 10), i);
        capacities[i] = doubling.GetCapacity();
    }
    EXPECT_EQ(capacities[0], 1);
    EXPECT_EQ(capacities[1], 2);
    EXPECT_EQ(capacities[2], 4);
    EXPECT_EQ(capacities[3], 4);
    doubling.Add(40);
    EXPECT_EQ(doubling.GetCapacity(), 8);

    FbxDynArray<int> byOne;
    // With true as the last argument a full array grows by a single slot, so three inserts end at
    // capacity 3 where doubling would give 4.
    for (int i = 0; i < 3; ++i) byOne.InsertAt(i, i, true);
    EXPECT_EQ(byOne.GetCapacity(), 3);
}

TEST(FbxDynArray, InsertPositionsAndSelfInsert)
{
    FbxDynArray<int> array;
    for (int v : {1, 2, 3}) array.Add(v);
    // A negative index is refused with -1, while one past the end is clamped to the count.
    EXPECT_EQ(array.InsertAt(-1, 9), -1);
    EXPECT_EQ(array.GetCount(), 3);
    EXPECT_EQ(array.InsertAt(100, 4), 3); // past the end appends
    EXPECT_EQ(array[3], 4);

    // The value lives in the array and moves during the shift; the storage is
    // full (4 of 4), so it also moves with the reallocation.
    ASSERT_EQ(array.GetCapacity(), 4);
    // A value read through its reference after the storage moved would come from released memory,
    // so it has to be taken before the growth.
    EXPECT_EQ(array.InsertAt(0, array[3]), 0);
    const int expected[] = {4, 1, 2, 3, 4};
    ASSERT_EQ(array.GetCount(), 5);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(array[i], expected[i]) << i;
    // With room to spare: the shift alone moves it.
    EXPECT_EQ(array.InsertAt(1, array[2]), 1);
    // The array was 4 1 2 3 4 and the inserted value was the 2 in slot 2. Once slots 1 and up have
    // shifted, slot 2 holds 1, so reading the reference too late would store 1 here.
    EXPECT_EQ(array[1], 2);
    EXPECT_EQ(array[2], 1);
    EXPECT_EQ(array[3], 2);
}

TEST(FbxDynArray, ResizeCases)
{
    FbxDynArray<int> empty;
    // Resizing an empty array to 0 succeeds without allocating; a negative count is refused.
    EXPECT_TRUE(empty.Resize(0));
    EXPECT_FALSE(empty.Resize(-2));
    EXPECT_EQ(empty.GetCapacity(), 0);

    FbxDynArray<int> array;
    array.InsertAt(0, 7, true);
    array.InsertAt(1, 8, true);
    ASSERT_EQ(array.GetCapacity(), 2);
    // Resize allocates just what is asked for: capacity 5, not the 8 that doubling from 2 would
    // reach.
    ASSERT_TRUE(array.Resize(5));
    EXPECT_EQ(array.GetCount(), 5);
    EXPECT_EQ(array.GetCapacity(), 5);
    EXPECT_EQ(array[0], 7);
    EXPECT_EQ(array[1], 8);
    for (int i = 2; i < 5; ++i) EXPECT_EQ(array[i], 0) << i;

    // Slots past the count still hold removed values; growing the count into
    // them without a reallocation zeroes them too.
    array[3] = 55;
    array[4] = 66;
    // Removal runs from the end so that index 3 still names the 55 when its turn comes. The
    // capacity stays 5, so the next Resize reuses these slots.
    array.RemoveAt(4);
    array.RemoveAt(3);
    ASSERT_EQ(array.GetCount(), 3);
    ASSERT_TRUE(array.Resize(5));
    EXPECT_EQ(array[3], 0);
    EXPECT_EQ(array[4], 0);

    // Resizing to 0 releases the storage, unlike removing the elements one by one.
    EXPECT_TRUE(array.Resize(0));
    EXPECT_EQ(array.GetData(), nullptr);
}

TEST(FbxDynArray, PointerArrayOfKnownSizeFillsInAnyOrder)
{
    int a = 1;
    int b = 2;
    FbxDynArray<int*> array;
    array.Add(&a);
    ASSERT_TRUE(array.InitPointerArray(4));
    EXPECT_EQ(array.GetCount(), 0); // the earlier entry is gone
    EXPECT_EQ(array.GetCapacity(), 4);
    // The count is still 0, so the prepared slots are read through GetData.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(array.GetData()[i], nullptr) << i;

    // Setting index 2 first counts 3 entries, the two before it still null; 0 then fills in without a change of
    // count; past the capacity nothing is stored.
    EXPECT_TRUE(array.SetAt(2, &b));
    EXPECT_EQ(array.GetCount(), 3);
    EXPECT_EQ(array[0], nullptr);
    EXPECT_EQ(array[1], nullptr);
    EXPECT_TRUE(array.SetAt(0, &a));
    EXPECT_EQ(array.GetCount(), 3);
    EXPECT_EQ(array[0], &a);
    // Index 4 equals the capacity and is the first one without a slot; SetAt does not grow the
    // array.
    EXPECT_FALSE(array.SetAt(4, &a));
    EXPECT_FALSE(array.SetAt(-1, &a));
    EXPECT_EQ(array.GetCount(), 3);
    EXPECT_EQ(array.GetCapacity(), 4);

    // A refused size still empties the array: the capacity drops from 4 to 0.
    EXPECT_FALSE(array.InitPointerArray(-1));
    EXPECT_EQ(array.GetCapacity(), 0);
    // Size 0 is valid, but leaves no slot for SetAt to fill.
    EXPECT_TRUE(array.InitPointerArray(0));
    EXPECT_FALSE(array.SetAt(0, &a));
}

TEST(FbxDynArray, RemoveItemKeepsCapacity)
{
    FbxDynArray<int*> array;
    int a = 0, b = 0, c = 0;
    for (int* p : {&a, &b, &c, &b}) array.Add(p);
    const int32_t capacity = array.GetCapacity();
    // Only the first match goes: a b c b becomes a c b, with the order kept.
    EXPECT_TRUE(array.RemoveItem(&b));
    ASSERT_EQ(array.GetCount(), 3);
    EXPECT_EQ(array[1], &c);
    EXPECT_EQ(array[2], &b);
    EXPECT_FALSE(array.RemoveItem(nullptr));
    EXPECT_EQ(array.GetCapacity(), capacity);
    FbxDynArray<int*> none;
    EXPECT_FALSE(none.RemoveItem(&a));
}

TEST(FbxDynArray, GrowthFailureLeavesArrayUnchanged)
{
    FbxDynArray<double> array;
    array.Add(1.5);
    array.Add(2.5);
    const double* data = array.GetData();
    {
        DynArrayFailingRealloc failing;
        // Two doubling adds left the array full at capacity 2, so both inserts need new storage
        // and report -1.
        EXPECT_EQ(array.InsertAt(0, 9.0), -1);
        EXPECT_EQ(array.Add(9.0, true), -1);
        EXPECT_FALSE(array.Resize(10));
        // Shrinking goes through the reallocation as well, so it fails here instead of just
        // lowering the count.
        EXPECT_FALSE(array.Resize(1));
        FbxDynArray<double> fresh;
        EXPECT_EQ(fresh.Add(1.0), -1);
        EXPECT_EQ(fresh.GetData(), nullptr);
        EXPECT_EQ(fresh.GetCapacity(), 0);
    }
    EXPECT_EQ(array.GetCount(), 2);
    EXPECT_EQ(array.GetCapacity(), 2);
    EXPECT_EQ(array.GetData(), data);
    EXPECT_EQ(array[0], 1.5);
    EXPECT_EQ(array[1], 2.5);
    // With the handler restored, the same array can grow again.
    EXPECT_EQ(array.Add(3.5), 2);
}

TEST(FbxDynArray, GrownCapacityStaysIn32Bits)
{
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    struct Row {
        int32_t capacity;
        bool byOne;
        int32_t grown;
    };
    const Row rows[] = {
            {0, false, 1},           {0, true, 1},           {3, false, 6},    {3, true, 4}, {1 << 29, false, 1 << 30},
            {1 << 30, false, kMax},                                            // x2 would wrap to a negative count
            {kMax - 1, false, kMax}, {kMax - 1, true, kMax}, {kMax, false, 0}, // full: no growth possible
            {kMax, true, 0},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(FbxDynArrayGrownCapacity(row.capacity, row.byOne), row.grown) << row.capacity << " " << row.byOne;
    }
    // A byte size beyond the address space is refused before the allocator.
    void* data = nullptr;
    // 2^31 - 1 elements of 2^62 bytes come to nearly 2^93 bytes, which a 64-bit size cannot hold.
    EXPECT_FALSE(FbxDynArrayReallocate(data, kMax, std::size_t{1} << 62));
    EXPECT_EQ(data, nullptr);
}

struct DynArrayRecord {
    virtual ~DynArrayRecord() { ++destroyed; }
    static inline int destroyed = 0;
};
// Destroying one of these through a base pointer raises both counters, since the base destructor
// runs after this one.
struct DynArrayDerivedRecord : DynArrayRecord {
    ~DynArrayDerivedRecord() override { ++derivedDestroyed; }
    static inline int derivedDestroyed = 0;
};

TEST(FbxDynArray, DeleteAllDestroysRecordsAndFrees)
{
    DynArrayRecord::destroyed = 0;
    DynArrayDerivedRecord::derivedDestroyed = 0;
    FbxDynArray<DynArrayRecord*> array;
    // The records are built by placement new in storage from MemAllocate, and the array takes them
    // over: the test does not release them itself.
    array.Add(::new (MemAllocate(sizeof(DynArrayRecord))) DynArrayRecord());
    array.Add(nullptr);
    array.Add(::new (MemAllocate(sizeof(DynArrayDerivedRecord))) DynArrayDerivedRecord());
    array.DeleteAndClear();
    // The null entry is skipped. The count of 2 is the plain record plus the base part of the
    // derived one; derivedDestroyed shows that the destructor call is virtual.
    EXPECT_EQ(DynArrayRecord::destroyed, 2);
    EXPECT_EQ(DynArrayDerivedRecord::derivedDestroyed, 1);
    EXPECT_EQ(array.GetCount(), 0);
    EXPECT_EQ(array.GetData(), nullptr);
}

TEST(FbxDynArray, AddNewKeepsNothingWhenTheArrayCannotGrow)
{
    DynArrayRecord::destroyed = 0;
    FbxDynArray<DynArrayRecord*> array;
    DynArrayRecord* made = array.AddNew();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(array.GetCount(), 1);
    EXPECT_EQ(array[0], made);
    {
        DynArrayFailingRealloc failing;
        // The array is full with its one entry. The record is made first, then the slot is
        // refused, so AddNew must destroy the record again and return null. The failing handler
        // covers reallocation only, so making the record still works.
        EXPECT_EQ(array.AddNew(), nullptr);
    }
    EXPECT_EQ(DynArrayRecord::destroyed, 1); // the record made for the refused slot
    EXPECT_EQ(array.GetCount(), 1);
    array.DeleteAndClear();
    EXPECT_EQ(DynArrayRecord::destroyed, 2);
}

} // namespace
} // namespace Tessarine::fbx
