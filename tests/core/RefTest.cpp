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
struct Counted : RefCounter {
    Counted() { ++g_alive; }
    ~Counted() override { --g_alive; }
};
struct Derived : Counted {};

class RefTest : public ::testing::Test {
protected:
    void SetUp() override { g_alive = 0; }
    void TearDown() override { EXPECT_EQ(g_alive, 0) << "every object released once"; }
};

// Creates an object the way a Create function does: the holder releases it
// on the failure path, Detach hands it over on success.
bool Create(bool succeed, Counted** out)
{
    Ref<Counted> object(new Counted);
    if (!succeed) return false;
    *out = object.Detach();
    return true;
}

TEST_F(RefTest, OwnsOneReferenceOnEveryPath)
{
    Counted* made = nullptr;
    EXPECT_FALSE(Create(false, &made));
    EXPECT_EQ(g_alive, 0);
    ASSERT_TRUE(Create(true, &made));
    EXPECT_EQ(made->GetRefCount(), 1);

    {
        Ref<Counted> held(made);
        Ref<Counted> copy = held; // copying adds
        EXPECT_EQ(made->GetRefCount(), 2);
        Ref<Counted> moved = std::move(copy); // moving does not
        EXPECT_EQ(made->GetRefCount(), 2);
        EXPECT_EQ(copy.Get(), nullptr);
        Ref<Counted> shared = Ref<Counted>::Share(made);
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
    Ref<Counted> slot(new Counted);
    Counted** out = slot.Put(); // the old object goes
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
    slot.Reset(new Counted); // takes over the new one
    EXPECT_EQ(g_alive, 1);
}

// Taking a holder's address is only that: the object stays held, with its
// count, and the pointer reaches the holder itself (holders in arrays and
// members handed on by address, as a test once did with a live texture).
void Touch(Ref<Counted>* holder)
{
    ASSERT_TRUE(*holder);
    EXPECT_EQ((*holder)->GetRefCount(), 1);
}

TEST_F(RefTest, TakingTheAddressKeepsTheObject)
{
    Ref<Counted> held(new Counted);
    Counted* object = held.Get();
    Ref<Counted>* address = &held;
    EXPECT_EQ(held.Get(), object);
    EXPECT_EQ(address->Get(), object);
    EXPECT_EQ(g_alive, 1);
    Touch(&held);

    Ref<Counted> several[3] = {Ref<Counted>(new Counted), Ref<Counted>(new Counted), Ref<Counted>(new Counted)};
    for (Ref<Counted>* h = &several[0]; h != &several[0] + 3; ++h) Touch(h);
    EXPECT_EQ(g_alive, 4);
    static_assert(std::is_same_v<decltype(&held), Ref<Counted>*>);
    static_assert(!std::is_convertible_v<decltype(&held), Counted**>);
}

// Reset with a holder would take over a reference the holder still owns (a
// temporary releases it at once and leaves a dangling pointer behind): it
// must not compile, whatever the holder's kind.
template <class H>
concept ResetTakes = requires(Ref<Counted> r, H h) { r.Reset(std::forward<H>(h)); };
static_assert(ResetTakes<Counted*>);
static_assert(ResetTakes<Derived*>);
static_assert(!ResetTakes<Ref<Counted>>);
static_assert(!ResetTakes<Ref<Counted>&>);
static_assert(!ResetTakes<const Ref<Counted>&>);
static_assert(!ResetTakes<Ref<Derived>>);
static_assert(!ResetTakes<Ref<Derived>&>);

Ref<Counted> MakeCounted() { return Ref<Counted>(new Counted); }

TEST_F(RefTest, AssigningAReturnedHolderKeepsTheObject)
{
    Ref<Counted> held(new Counted);
    held = MakeCounted(); // the old object goes, the new one stays
    EXPECT_EQ(g_alive, 1);
    EXPECT_EQ(held->GetRefCount(), 1);

    // A holder of the derived type shares its object.
    Ref<Derived> derived(new Derived);
    Ref<Counted> base(derived);
    EXPECT_EQ(derived->GetRefCount(), 2);
}

TEST_F(RefTest, OwnedArraysAndConversionToTheBase)
{
    std::vector<Ref<Counted>> owned;
    for (int i = 0; i < 5; ++i) owned.emplace_back(new Counted);
    owned.push_back(Ref<Counted>(Ref<Derived>(new Derived)));
    owned.push_back(owned[0]);
    EXPECT_EQ(owned[0]->GetRefCount(), 2);
    EXPECT_EQ(g_alive, 6);
    owned.erase(owned.begin(), owned.begin() + 2);
    EXPECT_EQ(g_alive, 5);
    owned.clear();
}

} // namespace
