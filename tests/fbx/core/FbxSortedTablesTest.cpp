/*
 * Exercises two containers that keep their pairs sorted by key: one maps strings to pointers under
 * a switchable case rule, the other maps addresses to integers. Pairs enter through Add, then come
 * back in sorted order through GetAt or by search through Find, which also reports the index. The
 * search relies on the stored order, so the case rule in force while adding must also be in force
 * while finding. Storage grows through a shared reallocate handler, which a scope guard replaces
 * with a failing one to check that a refused Add leaves the contents intact.
 */
#include "sdk/fbx/core/FbxMemory.h"
#include "sdk/fbx/core/FbxSortedTables.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Tessarine::fbx {
namespace {

// Makes reallocation fail for as long as the object lives. The old handler is saved in the
// initialiser, before the body replaces it; the destructor puts it back, so the guard belongs in
// an inner block when later steps must grow again.
struct SortedFailingRealloc {
    SortedFailingRealloc() : saved(MemGetReallocateHandler())
    {
        MemSetReallocateHandler([](void*, size_t) -> void* { return nullptr; });
    }
    ~SortedFailingRealloc() { MemSetReallocateHandler(saved); }
    FbxReallocateHandler saved;
};

// Turns a number into a pointer that serves as a label and is not dereferenced. Callers count from
// 1, since 0 would be a null value, which the name table treats as absent.
void* SortedValue(uintptr_t v) { return reinterpret_cast<void*>(v); }

std::vector<std::string> SortedKeys(const FbxSortedNameTable& table)
{
    std::vector<std::string> keys;
    for (int32_t i = 0; i < table.GetCount(); ++i) {
        // GetAt does not write the key for an index out of range; the loop bound keeps this from
        // staying null, which std::string cannot take.
        const char* key = nullptr;
        table.GetAt(i, &key);
        keys.emplace_back(key);
    }
    return keys;
}

TEST(FbxSortedNameTable, ModesOrderAndLookUp)
{
    struct Row {
        bool caseSensitive;
        std::vector<const char*> added;
        std::vector<std::string> order;
        const char* lookUp;
        bool found;
    };
    const Row rows[] = {
            // Without regard to case 'a' sorts before 'B' and 'ARM' finds 'arm'.
            {false, {"B", "arm", "a"}, {"a", "arm", "B"}, "ARM", true},
            // Byte order: upper case first, and 'ARM' is not 'arm'.
            {true, {"B", "arm", "a"}, {"B", "a", "arm"}, "ARM", false},
            {true, {"B", "arm", "a"}, {"B", "a", "arm"}, "arm", true},
            // '_' lies between the upper- and lower-case letters.
            {true, {"A_", "AB"}, {"AB", "A_"}, "A_", true},
            {false, {"A_", "AB"}, {"A_", "AB"}, "ab", true},
            // Bytes above 0x7F compare unsigned: after every ASCII letter.
            {true, {"\xC3\xA9", "z"}, {"z", "\xC3\xA9"}, "\xC3\xA9", true},
            {false, {"\xC3\xA9", "Z"}, {"Z", "\xC3\xA9"}, "z", true},
    };
    for (const Row& row : rows) {
        FbxSortedNameTable table(20);
        table.SetCaseSensitive(row.caseSensitive);
        uintptr_t n = 0;
        for (const char* key : row.added) {
            ++n;
            EXPECT_EQ(table.Add(key, SortedValue(n)), SortedValue(n));
        }
        EXPECT_EQ(SortedKeys(table), row.order) << row.lookUp;
        // Starts at a non-negative value so that a failed Find has to overwrite it with a negative
        // one to pass.
        int32_t index = 7;
        void* value = table.Find(row.lookUp, &index);
        EXPECT_EQ(value != nullptr, row.found) << row.lookUp << " " << row.caseSensitive;
        EXPECT_EQ(index >= 0, row.found);
    }
}

TEST(FbxSortedNameTable, ModeSwitchDoesNotResort)
{
    // Sorted without regard to case ("A_" < "AB"), searched byte-wise where
    // "AB" < "A_": the bisection misses a key that is present.
    FbxSortedNameTable table(20);
    table.Add("AB", SortedValue(1));
    table.Add("A_", SortedValue(2));
    table.SetCaseSensitive(true);
    EXPECT_EQ(SortedKeys(table), (std::vector<std::string>{"A_", "AB"}));
    // In byte order 'B' (0x42) precedes '_' (0x5F). Probing "AB" at index 1 sends the search to
    // the right, away from "A_" at index 0.
    EXPECT_EQ(table.Find("A_"), nullptr);
    EXPECT_EQ(table.FindPair("A_"), nullptr);
    table.SetCaseSensitive(false);
    EXPECT_EQ(table.Find("a_"), SortedValue(2));
}

TEST(FbxSortedNameTable, DuplicatesRemovalAndBounds)
{
    FbxSortedNameTable table(2);
    table.Add("k", SortedValue(1));
    table.Add("k", SortedValue(2));
    table.Add("n", nullptr);
    EXPECT_EQ(table.GetCount(), 3);
    // Capacity grows in blocks of the constructor's size: the third pair does not fit in 2, so it
    // becomes 4.
    EXPECT_EQ(table.GetCapacity(), 4);
    // Equal keys are both kept, and which of them the search meets first is left open.
    void* found = table.Find("k");
    EXPECT_TRUE(found == SortedValue(1) || found == SortedValue(2));
    EXPECT_NE(table.FindPair("K"), nullptr);

    // A null value reads as absent: the pair stays.
    EXPECT_FALSE(table.Remove("n"));
    EXPECT_EQ(table.GetCount(), 3);
    // Each call removes one pair, so two duplicates take two calls and the third finds nothing.
    EXPECT_TRUE(table.Remove("k"));
    EXPECT_TRUE(table.Remove("k"));
    EXPECT_FALSE(table.Remove("k"));
    EXPECT_EQ(table.GetCount(), 1);

    const char* key = "untouched";
    EXPECT_EQ(table.GetAt(-1, &key), nullptr);
    // Only "n" is left, so index 1 is just past the end; an index out of range leaves the key
    // untouched.
    EXPECT_EQ(table.GetAt(1, &key), nullptr);
    EXPECT_STREQ(key, "untouched");
    EXPECT_EQ(table.GetValueRef(1), nullptr);
    EXPECT_FALSE(table.RemoveAt(5));
    // Must be an ASSERT, because the next statement dereferences the result.
    ASSERT_NE(table.GetValueRef(0), nullptr);
    *table.GetValueRef(0) = SortedValue(9);
    // Writing through the reference gave "n" a value, so it no longer reads as absent.
    EXPECT_EQ(table.Find("N"), SortedValue(9));

    // Clear releases the storage but keeps the case rule, which is why the rule is changed from
    // its default first.
    table.SetCaseSensitive(true);
    table.Clear();
    EXPECT_EQ(table.GetCount(), 0);
    EXPECT_EQ(table.GetCapacity(), 0);
    EXPECT_TRUE(table.IsCaseSensitive());
    EXPECT_EQ(table.Add(nullptr, SortedValue(1)), nullptr);
}

TEST(FbxSortedNameTable, GrowthFailureLeavesTable)
{
    // With a block size of 1 the first pair fills the table, so the second Add has to reallocate.
    FbxSortedNameTable table(1);
    table.Add("a", SortedValue(1));
    {
        SortedFailingRealloc failing;
        EXPECT_EQ(table.Add("b", SortedValue(2)), nullptr);
    }
    EXPECT_EQ(SortedKeys(table), (std::vector<std::string>{"a"}));
    EXPECT_EQ(table.Add("b", SortedValue(2)), SortedValue(2));
}

const void* SortedKey(uint64_t address) { return reinterpret_cast<const void*>(static_cast<uintptr_t>(address)); }

TEST(FbxPointerMap, KeysAndValuesAbove4GiB)
{
    FbxPointerMap map(20);
    // Equal low 32 bits, different high bits; values are full pointers.
    const uint64_t addresses[] = {0x2'0000'0040ull, 0x40ull, 0x1'0000'0040ull};
    // The XOR gives each key its own value with high bits set, such as 0x5'0000'0040 for
    // 0x2'0000'0040, so cutting either keys or values to 32 bits would show.
    for (uint64_t a : addresses) EXPECT_TRUE(map.Add(SortedKey(a), static_cast<intptr_t>(a ^ 0x7'0000'0000ull)));
    EXPECT_EQ(map.GetCount(), 3);
    for (uint64_t a : addresses) {
        int32_t index = -1;
        EXPECT_EQ(map.Find(SortedKey(a), &index), static_cast<intptr_t>(a ^ 0x7'0000'0000ull));
        const void* key = nullptr;
        map.GetAt(index, &key);
        EXPECT_EQ(key, SortedKey(a));
    }
    const void* first = nullptr;
    map.GetAt(0, &first);
    EXPECT_EQ(first, SortedKey(0x40ull));
    int32_t index = 5;
    // This key shares its low 32 bits with all three stored ones and must still miss: value 0,
    // index -1.
    EXPECT_EQ(map.Find(SortedKey(0x3'0000'0040ull), &index), 0);
    EXPECT_EQ(index, -1);
}

TEST(FbxPointerMap, EditsInvertAndCopies)
{
    FbxPointerMap map(0);
    // SetValue changes existing keys only and does not insert.
    EXPECT_FALSE(map.SetValue(SortedKey(0x10), 1));
    for (int i = 0; i < 3; ++i) {
        map.Add(SortedKey(0x1000 * (i + 1)), i);
        EXPECT_EQ(map.GetCapacity(), i + 1); // block size 0 grows one pair at a time
    }
    // Value 0 is a valid index: the key can be removed.
    EXPECT_TRUE(map.RemoveKey(SortedKey(0x1000)));
    EXPECT_FALSE(map.RemoveKey(SortedKey(0x1000)));
    EXPECT_TRUE(map.SetValue(SortedKey(0x2000), 2));
    EXPECT_FALSE(map.RemoveAt(-1));
    // Two pairs are left, so index 2 is the first one out of range.
    EXPECT_FALSE(map.RemoveAt(2));
    EXPECT_EQ(map.GetAt(2), 0);

    // {0x2000 -> 2, 0x3000 -> 2} then {0x1000 -> 2}: RemoveValue takes all.
    map.Add(SortedKey(0x1000), 2);
    EXPECT_TRUE(map.RemoveValue(2));
    EXPECT_EQ(map.GetCount(), 0);
    EXPECT_FALSE(map.RemoveValue(2));

    map.Add(SortedKey(0x1000), 2);
    map.Add(SortedKey(0x2000), 1);
    FbxPointerMap copy(map);
    // Swaps keys with values and sorts again: {0x1000 -> 2, 0x2000 -> 1} becomes {1 -> 0x2000, 2
    // -> 0x1000}.
    map.Invert();
    const void* key = nullptr;
    EXPECT_EQ(map.GetAt(0, &key), 0x2000);
    EXPECT_EQ(key, SortedKey(1));
    EXPECT_EQ(map.GetAt(1, &key), 0x1000);
    EXPECT_EQ(key, SortedKey(2));
    // The copy kept the original pairs and the block size.
    EXPECT_EQ(copy.Find(SortedKey(0x1000)), 2);
    EXPECT_EQ(copy.GetCapacity(), map.GetCapacity());
    // Self-assignment must not release the pairs it is about to copy.
    copy = copy;
    EXPECT_EQ(copy.GetCount(), 2);
    map.Clear();
    EXPECT_EQ(map.GetCount(), 0);
    // A cleared map can be filled again.
    EXPECT_TRUE(map.Add(SortedKey(0x5), 5));
}

TEST(FbxPointerMap, GrowthFailureLeavesMap)
{
    FbxPointerMap map(1);
    map.Add(SortedKey(0x10), 1);
    {
        SortedFailingRealloc failing;
        EXPECT_FALSE(map.Add(SortedKey(0x20), 2));
    }
    EXPECT_EQ(map.GetCount(), 1);
    EXPECT_EQ(map.Find(SortedKey(0x10)), 1);
    // The refused key must not be half inserted: the count stays 1 and the lookup misses.
    EXPECT_EQ(map.Find(SortedKey(0x20)), 0);
}

} // namespace
} // namespace Tessarine::fbx
