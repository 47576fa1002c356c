// Typed property members (create-or-find, defaults, the force flag and the
// declared flag), property walks and look-ups, and the iterators over sources
// and destinations of a class.

#include "sdk/fbx/core/FbxPropertyMembers.h"

#include "sdk/fbx/core/FbxClassRecords.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxObject.h"
#include "sdk/fbx/core/FbxValueType.h"

#include "FbxTestClass.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace Tessarine::fbx;

namespace {

using MemberThing = FbxTestClass<struct MemberThingTag>;
using MemberOther = FbxTestClass<struct MemberOtherTag>;

// Gives each test a new manager with two registered classes and one object, "thing", to hang
// properties on. The first tests bind typed members to that object through StaticInit and read
// values, flags and texts back; the later ones walk the properties below a root property, or
// connect objects to root properties and look them up by index and by iterator. Registration has
// to come before creation, because CreateObject takes the class id that RegisterClass returned.
// That id sits in a static member of each test class, so it is written again for every new
// manager.
class MemberFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager = FbxManager::Create();
        ASSERT_NE(manager, nullptr);
        const FbxClassHandle base = FbxObject::StaticClassId();
        MemberThing::sClassId = manager->RegisterClass("MemberThing", base, &FbxObject::AllocateObject<MemberThing>);
        MemberOther::sClassId = manager->RegisterClass("MemberOther", base, &FbxObject::AllocateObject<MemberOther>);
        thing = manager->CreateObject(MemberThing::sClassId, "thing");
        ASSERT_NE(thing, nullptr);
    }

    void TearDown() override
    {
        // Both ids are given back while the manager is still there to take them, so Destroy has to
        // come last.
        manager->UnregisterClass(MemberOther::sClassId);
        manager->UnregisterClass(MemberThing::sClassId);
        manager->Destroy();
    }

    // The look-up result is dereferenced at once, so pass only type names that the manager knows.
    static const FbxValueType& Type(const char* name) { return *FbxManager::GetDataTypeFromName(name); }

    FbxManager* manager = nullptr;
    FbxObject* thing = nullptr;
};

TEST_F(MemberFixture, StaticInitWritesTheDefaultOnlyWhenNewOrForced)
{
    FbxDoubleProperty speed;
    const double two = 2.0;
    // "Speed" does not exist yet, so this call creates it, writes 2.0 and sets flag 2 along with
    // the declared flag, without being forced.
    speed.StaticInit(thing, "Speed", Type("Number"), &two, false, 2);
    ASSERT_TRUE(speed.IsValid());
    double value = 0;
    ASSERT_TRUE(speed.Get(value));
    EXPECT_EQ(value, 2.0);
    EXPECT_TRUE(speed.GetFlag(kFbxPropertyDeclaredFlag));
    EXPECT_TRUE(speed.GetFlag(2));

    // A value other than the default, so that a default written again by mistake would show.
    ASSERT_TRUE(speed.Set(7.5));
    FbxDoubleProperty again;
    // Now the property is found: the member is bound to it, but neither the default nor flag 4 is
    // applied.
    again.StaticInit(thing, "Speed", Type("Number"), &two, false, 4);
    EXPECT_EQ(again, speed); // the same property, found
    ASSERT_TRUE(again.Get(value));
    EXPECT_EQ(value, 7.5);
    EXPECT_FALSE(again.GetFlag(4));

    // With force on, the found property is treated like a new one: 7.5 goes back to 2.0 and flag 4
    // is set.
    again.StaticInit(thing, "Speed", Type("Number"), &two, true, 4);
    ASSERT_TRUE(again.Get(value));
    EXPECT_EQ(value, 2.0);
    EXPECT_TRUE(again.GetFlag(4));
    FbxText text;
    EXPECT_STREQ(again.GetText(text).GetChars(), "2.000000");
}

TEST_F(MemberFixture, EachTypedMemberKeepsItsType)
{
    FbxIntProperty count;
    const int32_t seven = 7;
    count.StaticInit(thing, "Count", Type("Integer"), &seven);
    FbxTextProperty label;
    const FbxText none("none");
    label.StaticInit(thing, "Label", Type("KString"), &none);
    FbxTimeProperty start;
    const FbxTickTime second(FbxTickTime::kTicksPerSecond);
    start.StaticInit(thing, "Start", Type("Time"), &second);
    FbxDouble3Property colour;
    // These fractions are exact in binary, so the reads below can be compared for equality without
    // a tolerance.
    const double grey[3] = {0.5, 0.25, 0.125};
    colour.StaticInit(thing, "Colour", Type("Color"), grey);

    int32_t i = 0;
    ASSERT_TRUE(count.Get(i));
    EXPECT_EQ(i, 7);
    FbxText text;
    ASSERT_TRUE(label.Get(text));
    EXPECT_STREQ(text.GetChars(), "none");
    // GetString converts, so an integer property reads as text as well.
    EXPECT_STREQ(count.GetString().GetChars(), "7");
    FbxTickTime time;
    ASSERT_TRUE(start.Get(time));
    EXPECT_EQ(time.Get(), FbxTickTime::kTicksPerSecond);
    double three[3] = {9, 9, 9};
    colour.Get(three);
    EXPECT_EQ(three[0], 0.5);
    EXPECT_EQ(three[2], 0.125);
    EXPECT_STREQ(colour.GetText(text).GetChars(), "0.500000,0.250000,0.125000");
    // The casts give the braced list a single element type; with four different pointer types the
    // loop would not compile.
    for (const FbxObjectProperty* p :
         {static_cast<const FbxObjectProperty*>(&count), static_cast<const FbxObjectProperty*>(&label),
          static_cast<const FbxObjectProperty*>(&start), static_cast<const FbxObjectProperty*>(&colour)}) {
        EXPECT_TRUE(p->GetFlag(kFbxPropertyDeclaredFlag));
    }

    // An invalid member reads zero and an empty text.
    FbxDouble3Property missing;
    // The array still holds the colour read above, so a zero sum shows that reading an invalid
    // member overwrites the output and does not leave it alone.
    missing.Get(three);
    EXPECT_EQ(three[0] + three[1] + three[2], 0.0);
    EXPECT_TRUE(missing.GetText(text).IsEmpty());
    EXPECT_TRUE(FbxObjectProperty().GetString().IsEmpty());
}

TEST_F(MemberFixture, WalksVisitDescendantsInIndexOrderAndFindBelowChecksTheType)
{
    const FbxObjectProperty root = thing->RootProperty();
    EXPECT_FALSE(FbxObjectProperty().GetFirstBelow().IsValid());

    const FbxObjectProperty a = FbxObjectProperty::Create(thing, Type("Number"), "A");
    const FbxObjectProperty b = FbxObjectProperty::Create(thing, Type("Integer"), "B");
    // Made after B though it lies below A, so index order differs from a walk that finishes each
    // branch first.
    const FbxObjectProperty a1 = FbxObjectProperty::CreateChild(a, Type("Number"), "A1");
    ASSERT_TRUE(a.IsValid() && b.IsValid() && a1.IsValid());

    std::vector<int32_t> seen;
    // The walk is always continued from root, which sets its scope; p only marks how far it has
    // come.
    for (FbxObjectProperty p = root.GetFirstBelow(); p.IsValid(); p = root.GetNextBelow(p)) {
        seen.push_back(p.GetIndex());
    }
    std::vector<int32_t> expected;
    // The object's own property walk gives the expected list, so properties the object already had
    // need not be named here.
    for (FbxObjectProperty p = thing->GetFirstProperty(); p.IsValid(); p = thing->GetNextProperty(p)) {
        expected.push_back(p.GetIndex());
    }
    EXPECT_EQ(seen, expected);
    // Strictly rising indexes also rule out visiting a property twice.
    for (size_t i = 1; i < seen.size(); ++i) EXPECT_LT(seen[i - 1], seen[i]);
    EXPECT_NE(std::find(seen.begin(), seen.end(), a1.GetIndex()), seen.end());

    // Below A only its child.
    const FbxObjectProperty first = a.GetFirstBelow();
    EXPECT_EQ(first, a1);
    EXPECT_FALSE(a.GetNextBelow(first).IsValid());

    EXPECT_EQ(root.FindBelow("B", Type("Integer")), b);
    // The type is part of the match: the right name with another type gives an invalid property.
    // Below, the last argument decides whether case counts.
    EXPECT_FALSE(root.FindBelow("B", Type("Number")).IsValid());
    EXPECT_EQ(root.FindBelow("b", Type("Integer"), false), b);
    EXPECT_FALSE(root.FindBelow("b", Type("Integer"), true).IsValid());
    EXPECT_EQ(a.GetChannelCurve(nullptr, "X", true), nullptr);
    // Nothing is connected to the object yet, so even index 0 gives null.
    EXPECT_EQ(thing->GetConnectedObjectOfClass(0), nullptr);
}

TEST_F(MemberFixture, ConnectedObjectOfClassCountsOnlyLayerSources)
{
    // The allocator is registered for the class and not for this fixture, so the former one is
    // kept and put back at the end for later tests.
    const FbxAllocateCallback former = FbxRegisteredClassAllocator(FbxClassRow::AnimLayer);
    FbxSetRegisteredClassAllocator(FbxClassRow::AnimLayer,
                                   &FbxObject::AllocateObject<FbxTestStandIn<FbxClassRow::AnimLayer>>);
    FbxObject* first = manager->CreateObject(FbxRegisteredClassId(FbxClassRow::AnimLayer), "first");
    FbxObject* second = manager->CreateObject(FbxRegisteredClassId(FbxClassRow::AnimLayer), "second");
    FbxObject* decoy = manager->CreateObject(MemberOther::sClassId, "decoy");
    ASSERT_TRUE(first && second && decoy);
    FbxObjectProperty root = thing->RootProperty();
    // The decoy goes in first. Were all sources counted, index 0 would give the decoy; counting
    // only the layer class gives "first".
    ASSERT_TRUE(root.ConnectSrcObject(decoy));
    ASSERT_TRUE(root.ConnectSrcObject(first));
    ASSERT_TRUE(root.ConnectSrcObject(second));
    EXPECT_EQ(thing->GetConnectedObjectOfClass(0), first);
    EXPECT_EQ(thing->GetConnectedObjectOfClass(1), second);
    EXPECT_EQ(thing->GetConnectedObjectOfClass(2), nullptr);
    EXPECT_EQ(thing->GetConnectedObjectOfClass(-1), nullptr);
    // Connections have a direction: "second" is a source of "thing" and has no source of its own.
    EXPECT_EQ(second->GetConnectedObjectOfClass(0), nullptr);
    FbxSetRegisteredClassAllocator(FbxClassRow::AnimLayer, former);
}

TEST_F(MemberFixture, IteratorsCountAndWalkSourcesOfAClass)
{
    FbxObject* other = manager->CreateObject(MemberOther::sClassId, "other");
    std::vector<FbxObject*> things;
    // All three share one name, so the walk can only be checked by pointer.
    for (int i = 0; i < 3; ++i) things.push_back(manager->CreateObject(MemberThing::sClassId, "t"));
    FbxObjectProperty root = other->RootProperty();

    // With no sources, First gives null, the count is 0, and Next after that stays null.
    FbxSrcObjectIterator none(root, MemberThing::sClassId);
    EXPECT_EQ(none.First(), nullptr);
    EXPECT_EQ(none.GetCount(), 0);
    EXPECT_EQ(none.Next(), nullptr);

    FbxObject* decoy = manager->CreateObject(MemberOther::sClassId, "decoy");
    ASSERT_TRUE(root.ConnectSrcObject(things[0]));
    // Placed between two matching sources, so the iterator has to step over it in mid-walk and not
    // just at an end.
    ASSERT_TRUE(root.ConnectSrcObject(decoy));
    ASSERT_TRUE(root.ConnectSrcObject(things[1]));
    ASSERT_TRUE(root.ConnectSrcObject(things[2]));

    FbxSrcObjectIterator sources(root, MemberThing::sClassId);
    std::vector<FbxObject*> walked;
    for (FbxObject* o = sources.First(); o; o = sources.Next()) walked.push_back(o);
    EXPECT_EQ(sources.GetCount(), 3);
    // Equality of the vectors also checks the order, which is the order of connecting.
    EXPECT_EQ(walked, things);

    // The same connection seen from its other end: things[1] is a source of "other", so "other" is
    // its one destination.
    FbxDstObjectIterator destinations(things[1]->RootProperty(), MemberOther::sClassId);
    EXPECT_EQ(destinations.First(), other);
    EXPECT_EQ(destinations.GetCount(), 1);
    EXPECT_EQ(destinations.Next(), nullptr);
    // The only destination is a MemberOther, so asking for MemberThing finds nothing.
    FbxDstObjectIterator wrongClass(things[1]->RootProperty(), MemberThing::sClassId);
    EXPECT_EQ(wrongClass.First(), nullptr);
}

} // namespace
