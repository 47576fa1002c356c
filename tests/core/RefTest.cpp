// The reference holder with the engine's reference-counted objects: it
// releases exactly the reference it owns, on every path out of a scope.
#include "core/system/Ref.h"
#include "core/system/RefCounter.h"

#include <gtest/gtest.h>

#include <type_traits>
#include <vector>

using namespace Tessarine::Core;

namespace {

int g_alive = 0;
struct RefCounted : RefCounter {
    RefCounted() { ++g_alive; }
    ~RefCounted() override { --g_alive; }
};
struct Derived : RefCounted {};

class RefTest : public ::testing::Test {
protected:
    void SetUp() override { g_alive = 0; }
    void TearDown() override { EXPECT_EQ(g_alive, 0) << "every object released once"; }
};

// Creates an object the way a Create function does: the holder releases it
// on the failure path, Detach hands it over on success.
bool Create(bool succeed, RefCounted** out)
{
    Ref<RefCounted> object(new RefCounted);
    if (!succeed) return false;
    *out = object.Detach();
    return true;
}

TEST_F(RefTest, OwnsOneReferenceOnEveryPath)
{
    RefCounted* made = nullptr;
    EXPECT_FALSE(Create(false, &made));
    EXPECT_EQ(g_alive, 0);
    ASSERT_TRUE(Create(true, &made));
    EXPECT_EQ(made->GetRefCount(), 1);

    {
        Ref<RefCounted> held(made);
        Ref<RefCounted> copy = held; // copying adds
        EXPECT_EQ(made->GetRefCount(), 2);
        Ref<RefCounted> moved = std::move(copy); // moving does not
        EXPECT_EQ(made->GetRefCount(), 2);
        EXPECT_EQ(copy.Get(), nullptr);
        Ref<RefCounted> shared = Ref<RefCounted>::Share(made);
        EXPECT_EQ(made->GetRefCount(), 3);
        shared = held; // assigning a holder of the same object keeps the count
        EXPECT_EQ(made->GetRefCount(), 3);
        shared = nullptr;
        EXPECT_EQ(made->GetRefCount(), 2);
    }
    EXPECT_EQ(g_alive, 0);
}

TEST_F(RefTest, PutReleasesWhatWasHeldAndFillsTheSlot)
{
    Ref<RefCounted> slot(new RefCounted);
    RefCounted** out = slot.Put(); // the old object goes
    EXPECT_EQ(g_alive, 0);
    EXPECT_EQ(*out, nullptr);
    EXPECT_EQ(out, slot.Put()); // the holder's own slot, still empty
    EXPECT_TRUE(Create(true, slot.Put()));
    EXPECT_EQ(g_alive, 1);
    ASSERT_TRUE(slot);
    EXPECT_EQ(slot->GetRefCount(), 1);
    EXPECT_FALSE(Create(false, slot.Put())); // a failed call leaves it empty
    EXPECT_FALSE(slot);
    EXPECT_EQ(g_alive, 0);
    slot.Reset(new RefCounted); // takes over the new one
    EXPECT_EQ(g_alive, 1);
}

// Taking a holder's address is only that: the object stays held, with its
// count, and the pointer reaches the holder itself (holders in arrays and
// members handed on by address, as a test once did with a live texture).
void Touch(Ref<RefCounted>* holder)
{
    ASSERT_TRUE(*holder);
    EXPECT_EQ((*holder)->GetRefCount(), 1);
}

TEST_F(RefTest, TakingTheAddressKeepsTheObject)
{
    Ref<RefCounted> held(new RefCounted);
    RefCounted* object = held.Get();
    Ref<RefCounted>* address = &held;
    EXPECT_EQ(held.Get(), object);
    EXPECT_EQ(address->Get(), object);
    EXPECT_EQ(g_alive, 1);
    Touch(&held);

    Ref<RefCounted> several[3] = {Ref<RefCounted>(new RefCounted), Ref<RefCounted>(new RefCounted), Ref<RefCounted>(new RefCounted)};
    for (Ref<RefCounted>* h = &several[0]; h != &several[0] + 3; ++h) Touch(h);
    EXPECT_EQ(g_alive, 4);
    static_assert(std::is_same_v<decltype(&held), Ref<RefCounted>*>);
    static_assert(!std::is_convertible_v<decltype(&held), RefCounted**>);
}

// Reset with a holder would take over a reference the holder still owns (a
// temporary releases it at once and leaves a dangling pointer behind): it
// must not compile, whatever the holder's kind.
template <class H>
concept ResetTakes = requires(Ref<RefCounted> r, H h) { r.Reset(std::forward<H>(h)); };
static_assert(ResetTakes<RefCounted*>);
static_assert(ResetTakes<Derived*>);
static_assert(!ResetTakes<Ref<RefCounted>>);
static_assert(!ResetTakes<Ref<RefCounted>&>);
static_assert(!ResetTakes<const Ref<RefCounted>&>);
static_assert(!ResetTakes<Ref<Derived>>);
static_assert(!ResetTakes<Ref<Derived>&>);

Ref<RefCounted> MakeCounted() { return Ref<RefCounted>(new RefCounted); }

TEST_F(RefTest, AssigningAReturnedHolderKeepsTheObject)
{
    Ref<RefCounted> held(new RefCounted);
    held = MakeCounted(); // the old object goes, the new one stays
    EXPECT_EQ(g_alive, 1);
    EXPECT_EQ(held->GetRefCount(), 1);

    // A holder of the derived type shares its object.
    Ref<Derived> derived(new Derived);
    Ref<RefCounted> base(derived);
    EXPECT_EQ(derived->GetRefCount(), 2);
}

TEST_F(RefTest, OwnedArraysAndConversionToTheBase)
{
    std::vector<Ref<RefCounted>> owned;
    for (int i = 0; i < 5; ++i) owned.emplace_back(new RefCounted);
    owned.push_back(Ref<RefCounted>(Ref<Derived>(new Derived)));
    owned.push_back(owned[0]);
    EXPECT_EQ(owned[0]->GetRefCount(), 2);
    EXPECT_EQ(g_alive, 6);
    owned.erase(owned.begin(), owned.begin() + 2);
    EXPECT_EQ(g_alive, 5);
    owned.clear();
}

} // namespace
