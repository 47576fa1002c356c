/*
 * Drives the string list and the interned name symbols through their public calls and compares
 * texts, positions and pool state. The list tests build a list, change it, and read it back as
 * plain strings through one shared helper. The symbol test works on a pool that all symbols share
 * and that counts its users, so its create and destroy calls have to balance in order. Two tests
 * touch shared state, the reallocate handler and the symbol pool, and put it back as they found
 * it.
 */
#include "sdk/fbx/core/FbxMemory.h"
#include "sdk/fbx/core/FbxNameSymbol.h"
#include "sdk/fbx/core/FbxStringList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Tessarine::fbx {
namespace {

// Copies the items into std::string, so that EXPECT_EQ compares contents instead of pointers.
std::vector<std::string> StringListItems(const FbxStringList& list)
{
    std::vector<std::string> items;
    for (int32_t i = 0; i < list.GetCount(); ++i) items.emplace_back(list.GetStringAt(i));
    return items;
}

TEST(FbxStringList, ReadFromTextPieces)
{
    struct Row {
        const char* text;
        std::vector<std::string> items;
        int32_t result;
    };
    // The result is the index of the last item: "a~~b" gives three items and 2. A final "~" ends a
    // piece without opening another, so "a~" is one item. Empty text also gives 0, so 0 alone does
    // not tell no items from one.
    const Row rows[] = {
            {"a~~b", {"a", "", "b"}, 2}, {"a~", {"a"}, 0},        {"", {}, 0}, {"~", {""}, 0}, {"~x", {"", "x"}, 1},
            {"one", {"one"}, 0},         {"a~b~", {"a", "b"}, 1},
    };
    for (const Row& row : rows) {
        FbxStringList list;
        // This item, with its reference 5, must be gone after the read, which replaces the
        // contents.
        list.Add("stale", 5);
        EXPECT_EQ(list.ReadFromText(row.text), row.result) << row.text;
        EXPECT_EQ(StringListItems(list), row.items) << row.text;
        for (int32_t i = 0; i < list.GetCount(); ++i) EXPECT_EQ(list.GetReferenceAt(i), 0);
    }
}

TEST(FbxStringList, WriteEditAndCopy)
{
    FbxStringList list;
    EXPECT_EQ(list.InsertAt(0, "b", 2), 0);
    EXPECT_EQ(list.InsertAt(0, "a", 1), 0);
    // A position past the end is moved to the end, here 2, while a negative one is refused with
    // -1.
    EXPECT_EQ(list.InsertAt(50, "c"), 2);
    EXPECT_EQ(list.InsertAt(-1, "x"), -1);
    FbxText text("head:");
    list.WriteToText(text);
    EXPECT_STREQ(text.GetChars(), "head:a~b~c");

    EXPECT_TRUE(list.SetStringAt(1, "B"));
    EXPECT_FALSE(list.SetStringAt(3, "x"));
    EXPECT_FALSE(list.SetStringAt(-1, "x"));
    EXPECT_FALSE(list.RemoveAt(3));
    EXPECT_EQ(list.FindString("B"), 1);
    // The reference travels with its item: "b" came in with 2, moved to index 1 when "a" was put
    // before it, and kept 2 when its text became "B".
    EXPECT_EQ(list.GetReferenceAt(1), 2);
    EXPECT_TRUE(list.SetReferenceAt(2, -7));

    FbxStringList copy(list);
    EXPECT_TRUE(list.RemoveAt(0));
    EXPECT_EQ(StringListItems(list), (std::vector<std::string>{"B", "c"}));
    EXPECT_EQ(StringListItems(copy), (std::vector<std::string>{"a", "B", "c"}));
    EXPECT_EQ(copy.GetReferenceAt(2), -7);
    EXPECT_EQ(copy.GetStringAt(3), nullptr);

    FbxStringList* heap = new FbxStringList();
    heap->Add("x");
    delete heap;
}

TEST(FbxStringList, InsertFailsWhenListCannotGrow)
{
    FbxStringList list;
    list.Add("a");
    const FbxReallocateHandler saved = MemGetReallocateHandler();
    MemSetReallocateHandler([](void*, size_t) -> void* { return nullptr; });
    const int32_t position = list.InsertAt(0, "b");
    // Put back before the checks, so that no later reallocation meets the failing handler.
    MemSetReallocateHandler(saved);
    EXPECT_EQ(position, -1);
    EXPECT_EQ(StringListItems(list), (std::vector<std::string>{"a"}));
}

TEST(FbxNameSymbol, InterningAndPoolLifetime)
{
    // The counts below hold only if no other user has a pool open.
    ASSERT_FALSE(FbxNameSymbol::HasPool());
    EXPECT_TRUE(FbxNameSymbol("early").IsEmpty()); // no pool yet

    FbxNameSymbol::CreatePool();
    FbxNameSymbol::CreatePool(); // a second user (another manager)
    char buffer[] = "Lcl Translation";
    const FbxNameSymbol a("Lcl Translation");
    const FbxNameSymbol b(buffer);
    FbxNameSymbol c;
    c = "Lcl Rotation";
    EXPECT_EQ(a.GetText(), b.GetText());
    // The symbol points at the pool's own text, not at the caller's array.
    EXPECT_NE(a.GetText(), static_cast<const char*>(buffer));
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a == c);
    EXPECT_STREQ(c.GetText(), "Lcl Rotation");
    // Three symbols but two distinct texts.
    EXPECT_EQ(FbxNameSymbol::GetPoolSize(), 2);
    EXPECT_TRUE(FbxNameSymbol(nullptr).IsEmpty());
    FbxNameSymbol copy(a);
    EXPECT_EQ(copy.GetText(), a.GetText());
    copy.Clear();
    EXPECT_TRUE(copy.IsEmpty());
    EXPECT_STREQ(copy.GetTextOrEmpty(), "");

    // The first user's release keeps the pool (and the texts) alive.
    FbxNameSymbol::DestroyPool();
    EXPECT_TRUE(FbxNameSymbol::HasPool());
    EXPECT_STREQ(a.GetText(), "Lcl Translation");
    FbxNameSymbol::DestroyPool();
    EXPECT_FALSE(FbxNameSymbol::HasPool());
    FbxNameSymbol::DestroyPool(); // harmless without a pool
    EXPECT_EQ(FbxNameSymbol::GetPoolSize(), 0);
}

} // namespace
} // namespace Tessarine::fbx
