#include "core/system/DynamicArray.h"
#include "core/system/RefCounter.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

using namespace Tessarine::Core;

namespace {

int g_destroyed = 0;
struct Counted : RefCounter {
    ~Counted() override { ++g_destroyed; }
};

TEST(RefCounterTest, LifecycleAndMisuse)
{
    TessTest::LogCapture log;
    g_destroyed = 0;

    auto* a = new Counted;
    EXPECT_EQ(a->GetRefCount(), 1);
    a->AddRef();
    EXPECT_EQ(a->Release(), 1);
    EXPECT_EQ(g_destroyed, 0);
    EXPECT_EQ(a->Release(), 0);
    EXPECT_EQ(g_destroyed, 1);
    EXPECT_TRUE(log.Records().empty());

    // Destroying directly with a reference left is reported but carried out.
    auto* b = new Counted;
    delete b;
    EXPECT_EQ(g_destroyed, 2);
    ASSERT_EQ(log.Records().size(), 1u);
    EXPECT_EQ(log.Records()[0].condition, "m_refCount==0");
    EXPECT_EQ(log.Output(), log.Records()[0].file + "(" + std::to_string(log.Records()[0].line) +
                                "): ASSERT: deleting refcount object with more than 0 references\n");
}

// Memory that survives destruction, so that a count already at 0 can be
// observed as the engine sees it on an over-released object.
struct Kept : RefCounter {
    static void* operator new(size_t) { return s_storage; }
    static void operator delete(void*) {}
    alignas(16) static unsigned char s_storage[64];
};
alignas(16) unsigned char Kept::s_storage[64];

// Calls on an object whose lifetime ended on purpose: the dynamic-type check
// of the sanitizer is off for these two.
__attribute__((no_sanitize("vptr"))) int ReleaseAgain(RefCounter* object) { return object->Release(); }
__attribute__((no_sanitize("vptr"))) int AddRefAgain(RefCounter* object)
{
    object->AddRef();
    return object->GetRefCount();
}

TEST(RefCounterTest, OverReleaseAndAddRefOnZero)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "touches an object after its destructor ran; the sanitizers rightly refuse";
#endif
    TessTest::LogCapture log;
    Kept* k = new Kept;
    EXPECT_EQ(k->Release(), 0); // destroyed, memory kept
    EXPECT_TRUE(log.Records().empty());

    EXPECT_EQ(ReleaseAgain(k), -1);
    ASSERT_EQ(log.Records().size(), 1u);
    EXPECT_EQ(log.Records()[0].message, "object is already released");
    EXPECT_EQ(log.Records()[0].condition, "m_refCount>0");
    EXPECT_EQ(log.Records()[0].file, "System\\RefCounter");

    Kept* z = new Kept;
    z->Release(); // count 0 again
    log.Clear();
    EXPECT_EQ(AddRefAgain(z), 1);
    ASSERT_EQ(log.Records().size(), 1u);
    EXPECT_EQ(log.Records()[0].message, "adding refcount on 0 refcount object");
}

TEST(DynamicArrayTest, GrowthAndOwnership)
{
    Tessarine::DynamicArray<int> a;
    EXPECT_EQ(a.GetCapacity(), 0);
    for (int i = 0; i < 16; ++i) a.PushBack(i * 3);
    EXPECT_EQ(a.GetCapacity(), 16);
    a.PushBack(99);
    EXPECT_EQ(a.GetCapacity(), 32);
    EXPECT_EQ(a.GetCount(), 17);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(a[i], i * 3);
    EXPECT_EQ(a[16], 99);

    int* block = a.GetItems();
    a.SetCount(0);
    a.PushBack(5);
    EXPECT_EQ(a.GetItems(), block); // reused, no new block
    EXPECT_EQ(a[0], 5);
}

TEST(DynamicArrayTest, ExternalBlockNeverFreed)
{
    static int table[4] = {1, 2, 3, 4};
    {
        Tessarine::DynamicArray<int> e;
        e.SetExternal(table, 4, 4);
        EXPECT_TRUE(e.IsExternal());
    } // destruction frees nothing (ASan would report a bad free)
    Tessarine::DynamicArray<int> g;
    g.SetExternal(table, 4, 4);
    g.PushBack(5);
    EXPECT_FALSE(g.IsExternal());
    EXPECT_NE(g.GetItems(), table);
    EXPECT_EQ(g.GetCapacity(), 8);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(g[i], i + 1);
    EXPECT_EQ(g[4], 5);
    EXPECT_EQ(table[3], 4);
}

TEST(DynamicArrayTest, ReserveBelowTheCountKeepsWhatFits)
{
    Tessarine::DynamicArray<int> a;
    for (int i = 0; i < 20; ++i) a.PushBack(i);
    a.Reserve(8);
    EXPECT_EQ(a.GetCapacity(), 8);
    EXPECT_EQ(a.GetCount(), 8);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(a[i], i);
    a.PushBack(99); // grows from the cut count, never past the block
    EXPECT_EQ(a.GetCount(), 9);
    EXPECT_EQ(a[8], 99);
}

} // namespace
