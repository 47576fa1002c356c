/*
 * Exercises the object kernel through gtest: class templates, inherited and own values, clones,
 * connections, documents, teardown and class handles. The fixture creates a manager for a test,
 * registers the test classes and stores their ids in static members, which must be set before
 * objects of those classes are made. ObjWidget logs how its properties were built, while ObjGuard
 * records connection events and refuses chosen requests, so a test can steer the kernel from
 * inside an owner and then compare both ends. The last two tests do without the fixture, because
 * they check what managers share and how bare class handles behave.
 */
#include "sdk/fbx/core/FbxObject.h"

#include "FbxTestClass.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "sdk/fbx/core/FbxClassRecords.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxObjectProperty.h"
#include "sdk/fbx/core/FbxObjectQuery.h"
#include "sdk/fbx/core/FbxPropertyTable.h"
#include "sdk/fbx/core/FbxValueConvert.h"
#include "sdk/fbx/core/FbxValueType.h"

namespace Tessarine::fbx {
namespace {

// --- test classes -----------------------------------------------------------------------------

// An object class with three properties and a log of its property builds.
class ObjWidget : public FbxObject {
public:
    // Assigned by the fixture's SetUp and returned by GetClassId, so it has to be set before a
    // widget is created.
    static FbxClassHandle sClassId;
    // One entry per InitPropertyValues call, holding its force argument. Being static, it gathers
    // the calls of all widgets in order and outlives a single test, which is why SetUp clears it.
    static std::vector<bool> sInitLog;

    ObjWidget(FbxManager* manager, const char* name) : FbxObject(manager, name) {}
    FbxClassHandle GetClassId() const override { return sClassId; }

    // Called with force true for the widget that has to build the class template, and with false
    // for later widgets that find the template in place. Creating a, b, then c after a and b are
    // destroyed logs true, false, true.
    void InitPropertyValues(bool force) override
    {
        FbxObject::InitPropertyValues(force);
        sInitLog.push_back(force);
        Declare("Speed", "Number", force, [](FbxObjectProperty& p) { p.SetDouble(2.5); });
        Declare("Count", "Integer", force, [](FbxObjectProperty& p) { p.SetInt(7); });
        Declare("Label", "KString", force, [](FbxObjectProperty& p) { p.SetText("none"); });
    }

private:
    // Gets or creates one property and writes its default where needed. The true argument turns on
    // the duplicate check, so an existing property is returned and found is set instead of a
    // second one being added.
    template <typename SetDefault>
    void Declare(const char* name, const char* type, bool force, SetDefault setDefault)
    {
        bool found = false;
        FbxObjectProperty p =
                FbxObjectProperty::Create(this, *FbxManager::GetDataTypeFromName(type), name, nullptr, true, &found);
        // A later widget finds the property through the template and skips the write, so its value
        // stays inherited. Writing here without the condition would touch the value of each new
        // object.
        if (force || !found) setDefault(p);
    }
};
FbxClassHandle ObjWidget::sClassId;
std::vector<bool> ObjWidget::sInitLog;

// Records every connection event it hears and refuses the kinds it is told to.
class ObjGuard : public FbxObject {
public:
    static FbxClassHandle sClassId;

    ObjGuard(FbxManager* manager, const char* name) : FbxObject(manager, name) {}
    FbxClassHandle GetClassId() const override { return sClassId; }

    // The event is recorded before the refusal is decided, so a refused request still shows up in
    // events. Events that are let through get their answer from the base class.
    bool ConnectNotify(const FbxConnectEvent& event) override
    {
        events.push_back(event);
        if (event.kind == refuseKind) return false;
        return FbxObject::ConnectNotify(event);
    }

    // Refused notifications are not recorded, unlike connection events. In the tests below,
    // refusing type 0 blocks a write and refusing type 2 blocks a read.
    bool PropertyNotify(int32_t type, const FbxObjectProperty& property) override
    {
        if (type == refuseNotify) return false;
        return FbxObject::PropertyNotify(type, property);
    }

    std::vector<int32_t> Kinds() const
    {
        std::vector<int32_t> kinds;
        for (const FbxConnectEvent& e : events) kinds.push_back(e.kind);
        return kinds;
    }

    // Grows until a test clears it, so clear it before a step whose events are to be compared
    // exactly.
    std::vector<FbxConnectEvent> events;
    // -1 matches none of the event kinds seen in these tests, which run from 0 to 5, so a new
    // guard refuses nothing.
    int32_t refuseKind = -1;
    int32_t refuseNotify = -1;
};
FbxClassHandle ObjGuard::sClassId;

// A document class for the document walks (derives from the registered "FbxDocument").
using ObjTestDocument = FbxTestClass<struct ObjTestDocumentTag>;

// Plain link classes for long chains (objects of one class share one template).
template <int N>
struct ObjLinkTag {
};
// Each N gives a separate type with its own static class id, so the four link classes can be
// registered side by side.
template <int N>
using ObjLink = FbxTestClass<ObjLinkTag<N>>;

// Deep enough that a walk using one nested call per link would need 100000 stack frames and would
// be likely to overflow the stack. Lowering it weakens the teardown and document tests without
// making them fail.
constexpr int kObjDeepChain = 100000;

// Keeps a copy of the property from each change event and reports its own deletion through a
// counter. The counter belongs to the test and must outlive the handler.
class ObjCountingHandler : public FbxObjectEventHandler {
public:
    explicit ObjCountingHandler(int* deleted) : mDeleted(deleted) {}
    // Counting here lets a test see when the object that holds the handler deletes it, which could
    // not be read from the handler itself afterwards.
    ~ObjCountingHandler() override { ++*mDeleted; }
    int32_t GetHandlerEventType() const override { return FbxObjectPropertyChanged::StaticTypeId(); }
    void ReceiveEvent(const FbxEventBase& event) override
    {
        // The cast relies on the handler being given just the event type it names in
        // GetHandlerEventType.
        changed.push_back(static_cast<const FbxObjectPropertyChanged&>(event).GetProperty());
    }
    std::vector<FbxObjectProperty> changed;

private:
    int* mDeleted;
};

// A manager with the test classes registered.
class ObjectKernelFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager = FbxManager::Create();
        ASSERT_NE(manager, nullptr);
        // The log is static and would otherwise still hold entries from an earlier test in the
        // same process.
        ObjWidget::sInitLog.clear();
        // The last argument is what GetTypeName returns for a widget, as ObjectTemplateNamesAndIds
        // checks.
        ObjWidget::sClassId =
                manager->RegisterClass("ObjWidget", FbxObject::StaticClassId(), &FbxObject::AllocateObject<ObjWidget>,
                                       "ObjWidgetType", "ObjWidgetSub");
        ObjGuard::sClassId =
                manager->RegisterClass("ObjGuard", FbxObject::StaticClassId(), &FbxObject::AllocateObject<ObjGuard>);
        ObjTestDocument::sClassId =
                manager->RegisterClass("ObjTestDocument", FbxRegisteredClassId(FbxClassRow::Document),
                                       &FbxObject::AllocateObject<ObjTestDocument>);
        ASSERT_TRUE(ObjWidget::sClassId.IsValid());
        RegisterLink<0>("ObjLink0");
        RegisterLink<1>("ObjLink1");
        RegisterLink<2>("ObjLink2");
        RegisterLink<3>("ObjLink3");
    }

    template <int N>
    void RegisterLink(const char* name)
    {
        ObjLink<N>::sClassId =
                manager->RegisterClass(name, FbxObject::StaticClassId(), &FbxObject::AllocateObject<ObjLink<N>>);
    }

    // Each link a source of the one before it, the classes taking turns.
    std::vector<FbxObject*> Chain(int depth)
    {
        const FbxClassHandle classes[] = {ObjLink<0>::sClassId, ObjLink<1>::sClassId, ObjLink<2>::sClassId,
                                          ObjLink<3>::sClassId};
        std::vector<FbxObject*> chain;
        chain.reserve(static_cast<size_t>(depth));
        for (int i = 0; i < depth; ++i) {
            // Classes repeat every four links, so link 5 gets classes[1], and neighbours in the
            // chain are of different classes.
            chain.push_back(manager->CreateObject(classes[i % 4], "link"));
            if (i > 0 && !chain[i - 1]->RootProperty().ConnectSrcObject(chain[i])) {
                // ADD_FAILURE records the failure and carries on, which is needed because the
                // fatal ASSERT macros cannot be used in a function that returns a value. The
                // caller then gets a chain shorter than depth.
                ADD_FAILURE() << "link " << i;
                break;
            }
        }
        return chain;
    }

    void TearDown() override
    {
        // Unregistering goes through the manager, so its Destroy has to come last.
        manager->UnregisterClass(ObjWidget::sClassId);
        manager->UnregisterClass(ObjGuard::sClassId);
        manager->UnregisterClass(ObjTestDocument::sClassId);
        manager->UnregisterClass(ObjLink<0>::sClassId);
        manager->UnregisterClass(ObjLink<1>::sClassId);
        manager->UnregisterClass(ObjLink<2>::sClassId);
        manager->UnregisterClass(ObjLink<3>::sClassId);
        manager->Destroy();
    }

    // The cast holds because sClassId was registered with AllocateObject<ObjWidget>. The name may
    // be null, which gives an object with an empty name, and a null container leaves the widget
    // unattached.
    ObjWidget* Widget(const char* name, FbxObject* container = nullptr)
    {
        return static_cast<ObjWidget*>(manager->CreateObject(ObjWidget::sClassId, name, container));
    }
    ObjGuard* Guard(const char* name)
    {
        return static_cast<ObjGuard*>(manager->CreateObject(ObjGuard::sClassId, name));
    }

    FbxManager* manager = nullptr;
};

// --- class templates ----------------------------------------------------------------------------

TEST_F(ObjectKernelFixture, ObjectTemplateFirstObjectBuildsIt)
{
    // With no widget alive yet, creating this one builds the template, which is logged as a single
    // forced build and counted as one user.
    ObjWidget* a = Widget("a");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(ObjWidget::sInitLog, std::vector<bool>({true}));
    EXPECT_TRUE(a->GetClassTemplateRoot().IsValid());
    EXPECT_EQ(ObjWidget::sClassId.TemplateUserCount(), 1);

    ObjWidget* b = Widget("b");
    // The second widget runs the same declarations unforced. It finds all three properties in the
    // template and takes over their indices and defaults.
    EXPECT_EQ(ObjWidget::sInitLog, std::vector<bool>({true, false}));
    FbxObjectProperty speedA = a->FindProperty("Speed");
    FbxObjectProperty speedB = b->FindProperty("Speed");
    ASSERT_TRUE(speedB.IsValid());
    EXPECT_EQ(speedA.GetIndex(), speedB.GetIndex());
    EXPECT_DOUBLE_EQ(speedB.GetDouble(), 2.5);
    EXPECT_EQ(b->FindProperty("Count").GetInt(), 7);
    EXPECT_STREQ(b->FindProperty("Label").GetText().GetChars(), "none");
    EXPECT_TRUE(speedB.IsValueInherited());
    EXPECT_EQ(a->GetPropertyCount(), 3);
    EXPECT_EQ(b->GetPropertyCount(), 3);

    // Values written through one object stay its own.
    EXPECT_TRUE(speedB.SetDouble(9.0));
    // The write to b gave it a value of its own, so the template's 2.5 still reaches a.
    EXPECT_DOUBLE_EQ(speedA.GetDouble(), 2.5);
    EXPECT_DOUBLE_EQ(speedB.GetDouble(), 9.0);

    // The last object of the class releases the template; the next one builds it anew.
    a->Destroy();
    b->Destroy();
    EXPECT_EQ(ObjWidget::sClassId.TemplateUserCount(), 0);
    // GetTemplateRoot still returns a usable pointer here, since the class stays registered. It is
    // the property handle behind it that has become invalid.
    EXPECT_FALSE(ObjWidget::sClassId.GetTemplateRoot()->IsValid());
    ObjWidget* c = Widget("c");
    EXPECT_EQ(ObjWidget::sInitLog, std::vector<bool>({true, false, true}));
    EXPECT_DOUBLE_EQ(c->FindProperty("Speed").GetDouble(), 2.5);
}

TEST_F(ObjectKernelFixture, ObjectTemplateNamesAndIds)
{
    ObjWidget* a = Widget("ns:Cube");
    ObjWidget* b = Widget(nullptr);
    // Ids are handed out one by one in creation order, so this holds only while nothing else is
    // created between the two widgets.
    EXPECT_EQ(b->GetUniqueId(), a->GetUniqueId() + 1);
    EXPECT_STREQ(b->GetName(), "");
    a->SetNameSpace("ns");
    // With the namespace set to ns, the name ns:Cube is answered without its prefix, as Cube.
    EXPECT_STREQ(a->GetLocalName().GetChars(), "Cube");
    a->SetName("Renamed");
    // SetName changes the current name, which the root property shares, while the name given at
    // creation stays available.
    EXPECT_STREQ(a->GetInitialName(), "ns:Cube");
    EXPECT_STREQ(a->RootProperty().GetNameChars(), "Renamed");
    EXPECT_STREQ(FbxObject::StripNamePrefix("Model::Cube"), "Cube");
    EXPECT_STREQ(FbxObject::StripNamePrefix("Cube"), "Cube");
    EXPECT_STREQ(a->GetTypeName(), "ObjWidgetSub");
    EXPECT_EQ(a->GetObjectFlagWord(), uint32_t{36} | uint32_t{FbxObject::FlagPropertyNotify});

    a->SetNameSpace("a:b:c");
    FbxDynArray<FbxText*> parts;
    ASSERT_TRUE(a->GetNameSpaceParts(parts, ':'));
    // The parts come innermost first: a:b:c gives c, b, a.
    ASSERT_EQ(parts.GetCount(), 3);
    EXPECT_STREQ(parts[0]->GetChars(), "c");
    EXPECT_STREQ(parts[2]->GetChars(), "a");
    // The array holds plain pointers and does not free what they point to, so the caller destroys
    // each text and then releases its memory. This must happen before the array is freed, since
    // the pointers would be lost with it.
    for (FbxText* part : parts) {
        part->~FbxText();
        MemRelease(part);
    }
    parts.Free();

    EXPECT_TRUE(a->Is(FbxObject::StaticClassId()));
    EXPECT_FALSE(a->Is(ObjGuard::sClassId));
    // CreateIn takes the manager from the container and connects the new object as a source of the
    // container's root property. Without a container there is no manager to take, and the answer
    // is null.
    FbxObject* plain = FbxObject::CreateIn(a, "inside");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetManager(), manager);
    EXPECT_TRUE(a->RootProperty().IsConnectedSrcObject(plain));
    EXPECT_EQ(FbxObject::CreateIn(nullptr, "x"), nullptr);
}

// --- clones and copies --------------------------------------------------------------------------

TEST_F(ObjectKernelFixture, ObjectCloneTypes)
{
    ObjWidget* source = Widget("source");
    source->FindProperty("Speed").SetDouble(4.0);
    // Set before cloning, because the instance is expected to carry the flag over.
    source->SetUserFlag(true);

    // Clone type 1 makes an instance, which stays linked to its source and inherits its values.
    // Type 0 makes an independent copy, and type 2 is answered with null.
    FbxObject* instance = source->Clone(1);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->GetInstanceSource(), source);
    EXPECT_TRUE(instance->IsInstance());
    EXPECT_EQ(source->GetInstanceCount(), 1);
    EXPECT_EQ(source->GetInstance(0), instance);
    EXPECT_TRUE(instance->GetUserFlag());
    EXPECT_EQ(instance->GetRuntimeClassId(), ObjWidget::sClassId);
    FbxObjectProperty instanceSpeed = instance->FindProperty("Speed");
    EXPECT_DOUBLE_EQ(instanceSpeed.GetDouble(), 4.0);
    EXPECT_TRUE(instanceSpeed.IsValueInherited());
    // Writing to the instance gives it its own 5.0 and leaves the source at 4.0. In the other
    // direction a write to the source shows through, as Count does with 11, because the instance
    // has no own value there.
    EXPECT_TRUE(instanceSpeed.SetDouble(5.0));
    EXPECT_DOUBLE_EQ(source->FindProperty("Speed").GetDouble(), 4.0);
    source->FindProperty("Count").SetInt(11);
    EXPECT_EQ(instance->FindProperty("Count").GetInt(), 11);

    // Taken after Count became 11, so the copy starts with 4.0 and 11. From here on neither side
    // sees the other's writes.
    FbxObject* copy = source->Clone(0);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetInstanceSource(), nullptr);
    EXPECT_STREQ(copy->GetName(), "source");
    EXPECT_DOUBLE_EQ(copy->FindProperty("Speed").GetDouble(), 4.0);
    EXPECT_EQ(copy->FindProperty("Count").GetInt(), 11);
    EXPECT_TRUE(copy->PropertiesEqual(*source));
    copy->FindProperty("Count").SetInt(12);
    EXPECT_TRUE(copy->PropertiesDiffer(*source));
    EXPECT_EQ(source->FindProperty("Count").GetInt(), 11);

    EXPECT_EQ(source->Clone(2), nullptr);

    // The source goes first: the instance keeps what it saw.
    source->Destroy();
    // The link is cleared when the source goes. Speed was the instance's own value already, but
    // Count was only inherited, so its 11 has to be handed to the instance before the source's
    // properties disappear.
    EXPECT_EQ(instance->GetInstanceSource(), nullptr);
    EXPECT_DOUBLE_EQ(instance->FindProperty("Speed").GetDouble(), 5.0);
    EXPECT_EQ(instance->FindProperty("Count").GetInt(), 11);
}

TEST_F(ObjectKernelFixture, ObjectCopyKeepsItsOwnHandlers)
{
    int deleted = 0;
    ObjWidget* a = Widget("a");
    ObjWidget* b = Widget("b");
    auto* handler = new ObjCountingHandler(&deleted);
    // Ownership passes to a: the handler is deleted when a is destroyed, so the test must not
    // delete it.
    a->AddEventHandler(handler);
    a->FindProperty("Count").SetInt(3);
    ASSERT_EQ(handler->changed.size(), 1u);
    EXPECT_EQ(handler->changed[0], a->FindProperty("Count"));

    b->Copy(*a);
    // Copy carries values over but not handlers. If b held the same handler, destroying b would
    // delete it while a still used it.
    EXPECT_EQ(b->GetEventHandlerCount(), 0);
    EXPECT_EQ(a->GetEventHandlerCount(), 1);
    EXPECT_EQ(b->FindProperty("Count").GetInt(), 3);
    b->Destroy();
    EXPECT_EQ(deleted, 0);
    a->Destroy();
    EXPECT_EQ(deleted, 1);
}

// --- values -------------------------------------------------------------------------------------

TEST_F(ObjectKernelFixture, ObjectValuesCheckEqualWrites)
{
    // Created first so that it builds the template. The widget under test then starts with an
    // inherited Speed.
    Widget("first");
    ObjWidget* w = Widget("w");
    FbxObjectProperty speed = w->FindProperty("Speed");
    double value = 2.5;
    // Equal to the inherited value: nothing is written.
    EXPECT_FALSE(speed.SetValue(&value, kFbxDoubleType, true));
    // False from a checked write means nothing changed, not that the write failed. The value 2.5
    // equals the template's, so no own value is made.
    EXPECT_TRUE(speed.IsValueInherited());
    value = 3.0;
    EXPECT_TRUE(speed.SetValue(&value, kFbxDoubleType, true));
    EXPECT_FALSE(speed.IsValueInherited());
    // Back to the template's value: the own value is dropped.
    value = 2.5;
    // This write returns true although the value matches the template, because the own 3.0 is
    // removed. Reading Speed now gives 2.5 by inheritance again.
    EXPECT_TRUE(speed.SetValue(&value, kFbxDoubleType, true));
    EXPECT_TRUE(speed.IsValueInherited());
    EXPECT_TRUE(speed.IsDefaultValue());
    // Without the check the value becomes the object's own.
    EXPECT_TRUE(speed.SetValue(&value, kFbxDoubleType, false));
    // The same 2.5 is now stored on the object, so a later change of the inherited value would no
    // longer reach it.
    EXPECT_FALSE(speed.IsValueInherited());
}

TEST_F(ObjectKernelFixture, ObjectValuesOwnerRefuses)
{
    ObjGuard* g = Guard("g");
    FbxObjectProperty p = FbxObjectProperty::Create(g, *FbxManager::GetDataTypeFromName("Integer"), "P");
    ASSERT_TRUE(p.IsValid());
    EXPECT_TRUE(p.SetInt(5));
    // Type 0 is sent before a write, so refusing it keeps the stored 5.
    g->refuseNotify = 0;
    EXPECT_FALSE(p.SetInt(6));
    g->refuseNotify = 2;
    // With the read refused, the typed getter falls back to 0, which looks the same as a stored 0.
    // GetValue tells them apart: it returns false and leaves the output at -1.
    EXPECT_EQ(p.GetInt(), 0);
    int32_t out = -1;
    EXPECT_FALSE(p.GetValue(&out, kFbxInt32Type));
    EXPECT_EQ(out, -1);
    g->refuseNotify = -1;
    // Shows that neither the refused write of 6 nor the refused reads changed the stored value.
    EXPECT_EQ(p.GetInt(), 5);
    // Without flag 1 the owner is not asked.
    g->SetObjectFlags(FbxObject::FlagPropertyNotify, false);
    g->refuseNotify = 0;
    EXPECT_TRUE(p.SetInt(8));

    // Creation with the duplicate check answers the existing property, whatever its type.
    bool found = false;
    FbxObjectProperty again =
            FbxObjectProperty::Create(g, *FbxManager::GetDataTypeFromName("Number"), "P", nullptr, true, &found);
    // A Number was asked for, but the name P is taken by an Integer, so the Integer comes back. A
    // caller that uses the duplicate check cannot rely on getting the type it requested.
    EXPECT_TRUE(found);
    EXPECT_EQ(again, p);
    FbxObjectProperty child =
            FbxObjectProperty::CreateChild(p, *FbxManager::GetDataTypeFromName("Number"), "X", "the x");
    // The path joins parent and child names with a bar and leaves out the root property.
    EXPECT_STREQ(child.GetHierarchicalName().GetChars(), "P|X");
    EXPECT_STREQ(p.GetHierarchicalName().GetChars(), "P");
    EXPECT_STREQ(child.GetLabel().GetChars(), "the x");
    FbxObjectProperty text = FbxObjectProperty::Create(g, *FbxManager::GetDataTypeFromName("KString"), "T");
    EXPECT_FALSE(text.SupportsBounds());
    EXPECT_FALSE(text.SetLowerBound(1.0));
    EXPECT_TRUE(child.SetBounds(-1.0, 1.0));
    EXPECT_DOUBLE_EQ(child.GetUpperBound(), 1.0);
    // Takes the child X along with P.
    EXPECT_TRUE(p.DestroyRecursive());
    EXPECT_FALSE(g->FindProperty("P").IsValid());
}

TEST_F(ObjectKernelFixture, ObjectValuesTypedCopiesAndEquality)
{
    ObjGuard* g = Guard("g");
    ObjGuard* h = Guard("h");
    // Creates without the duplicate check, so the names used with one owner should be distinct.
    auto make = [](FbxObject* owner, const char* type, const char* name) {
        return FbxObjectProperty::Create(owner, *FbxManager::GetDataTypeFromName(type), name);
    };
    // Each typed write read back, copied into a second object and compared.
    const double v2[2] = {1.0, 2.0};
    const double v4[4] = {1.0, 2.0, 3.0, 4.0};
    double m[16] = {};
    // The last element is 15 * 0.5 = 7.5, the number the matrix row checks for.
    for (int i = 0; i < 16; ++i) m[i] = i * 0.5;
    FbxDateTimeValue date;
    date.year = 2024;
    date.month = 2;
    date.day = 29;
    // One case per value type. The lambdas capture the arrays and the date by reference, which
    // works because the rows are used in the same scope. For the larger types the check looks at a
    // single telling part, such as the last element.
    struct Row {
        const char* type;
        std::function<bool(FbxObjectProperty&)> write;
        std::function<bool(const FbxObjectProperty&)> check;
    };
    const Row rows[] = {
            {"Vector2", [&](FbxObjectProperty& p) { return p.SetVector2(v2); },
             [&](const FbxObjectProperty& p) {
                 double out[2];
                 p.GetVector2(out);
                 return out[0] == 1.0 && out[1] == 2.0;
             }},
            {"Vector4", [&](FbxObjectProperty& p) { return p.SetVector4(v4); },
             [&](const FbxObjectProperty& p) {
                 double out[4];
                 p.GetVector4(out);
                 return out[3] == 4.0;
             }},
            {"Matrix", [&](FbxObjectProperty& p) { return p.SetMatrix(m); },
             [&](const FbxObjectProperty& p) {
                 double out[16];
                 p.GetMatrix(out);
                 return out[15] == 7.5;
             }},
            {"DateTime", [&](FbxObjectProperty& p) { return p.SetDateTime(date); },
             [&](const FbxObjectProperty& p) { return p.GetDateTime() == date; }},
            {"Blob", [&](FbxObjectProperty& p) { return p.SetBlob(FbxBlobValue("abc", 3)); },
             [&](const FbxObjectProperty& p) { return p.GetBlob().GetSize() == 3; }},
            {"HalfFloat", [&](FbxObjectProperty& p) { return p.SetHalfFloat(FbxHalfFloat(1.5f)); },
             [&](const FbxObjectProperty& p) { return p.GetHalfFloat().ToFloat() == 1.5f; }},
            {"Enum", [&](FbxObjectProperty& p) { return p.SetInt(2); },
             [&](const FbxObjectProperty& p) { return p.GetInt() == 2; }},
            {"KString", [&](FbxObjectProperty& p) { return p.SetText("text"); },
             [&](const FbxObjectProperty& p) { return p.GetText().Compare("text") == 0; }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.type);
        // The type name doubles as the property name, which is how the Enum property is found
        // again after the loop.
        FbxObjectProperty p = make(g, row.type, row.type);
        FbxObjectProperty q = make(h, row.type, row.type);
        ASSERT_TRUE(p.IsValid());
        EXPECT_TRUE(row.write(p));
        EXPECT_TRUE(row.check(p));
        // Makes sure the two sides differ before the copy, otherwise the later equality would
        // prove nothing. A new row therefore has to write something other than its type's initial
        // value.
        EXPECT_FALSE(q.ValueEquals(p));
        EXPECT_TRUE(q.CopyValue(p));
        EXPECT_TRUE(row.check(q));
        EXPECT_TRUE(q.ValueEquals(p));
    }
    // Different basic types never copy; object references never compare.
    EXPECT_FALSE(make(g, "Integer", "i").CopyValue(make(h, "Number", "d")));
    FbxObjectProperty reference = make(g, "Reference", "r");
    // The comparison is false even for a reference property compared with itself.
    EXPECT_FALSE(reference.ValueEquals(reference));
    // The enum names of a shaped copy.
    FbxObjectProperty e = g->FindProperty("Enum");
    // Returns the index of the added name, counting from 0.
    EXPECT_EQ(e.AddEnumValue("a"), 0);
    EXPECT_EQ(e.AddEnumValue("b"), 1);
    EXPECT_TRUE(e.SupportsBounds());
    e.ModifyFlag(2, true);
    // Takes over the shape of e on another owner: here the two enum names and flag 2, which is set
    // just before so that the copy can be checked.
    FbxObjectProperty like = FbxObjectProperty::CreateLike(h, e, false);
    EXPECT_EQ(like.GetEnumCount(), 2);
    EXPECT_STREQ(like.GetEnumValue(1), "b");
    EXPECT_TRUE(like.GetFlag(2));
}

// --- connections --------------------------------------------------------------------------------

TEST_F(ObjectKernelFixture, ObjectConnectRefusalLeavesBothEnds)
{
    ObjGuard* src = Guard("src");
    ObjGuard* dst = Guard("dst");
    FbxObjectProperty& dstRoot = dst->RootProperty();

    // The source's owner refuses first: the destination's owner is never asked.
    src->refuseKind = FbxConnectEvent::ConnectRequest;
    EXPECT_FALSE(dstRoot.ConnectSrcObject(src));
    // Kind 0 is the connect request, logged by the guard before it refused.
    EXPECT_EQ(src->Kinds(), std::vector<int32_t>({0}));
    EXPECT_TRUE(dst->events.empty());
    EXPECT_EQ(dstRoot.GetSrcCount(), 0);
    EXPECT_EQ(src->RootProperty().GetDstCount(), 0);

    src->refuseKind = -1;
    src->events.clear();
    dst->refuseKind = FbxConnectEvent::ConnectRequest;
    EXPECT_FALSE(dstRoot.ConnectSrcObject(src));
    // The source agrees this time, so both ends are asked. The destination's refusal must still
    // leave no half-made connection on either side.
    EXPECT_EQ(src->Kinds(), std::vector<int32_t>({0}));
    EXPECT_EQ(dst->Kinds(), std::vector<int32_t>({0}));
    EXPECT_EQ(dstRoot.GetSrcCount(), 0);
    EXPECT_EQ(src->RootProperty().GetDstCount(), 0);

    dst->refuseKind = -1;
    src->events.clear();
    dst->events.clear();
    EXPECT_TRUE(dstRoot.ConnectSrcObject(src));
    // An accepted connection sends the request and then two further events, to both ends. Neither
    // refused attempt got past kind 0.
    EXPECT_EQ(src->Kinds(), std::vector<int32_t>({0, 1, 2}));
    EXPECT_EQ(dst->Kinds(), std::vector<int32_t>({0, 1, 2}));
    // The direction tells which end the call was made on: ConnectSrcObject on the destination
    // gives FromDestination, and DisconnectDstObject on the source gives FromSource further down.
    EXPECT_EQ(src->events[0].direction, FbxConnectEvent::FromDestination);
    EXPECT_EQ(src->events[0].source, src->RootProperty());
    EXPECT_EQ(src->events[0].destination, dstRoot);

    // Disconnection refused by either end: still connected at both ends.
    for (ObjGuard* refuser : {src, dst}) {
        refuser->refuseKind = FbxConnectEvent::DisconnectRequest;
        EXPECT_FALSE(dstRoot.DisconnectSrcObject(src));
        EXPECT_TRUE(dstRoot.IsConnectedSrcObject(src));
        EXPECT_TRUE(src->RootProperty().IsConnectedDstObject(dst));
        // Disconnecting all sources reports false when a connection is refused, and that
        // connection stays.
        EXPECT_FALSE(dstRoot.DisconnectAllSrc());
        EXPECT_EQ(dstRoot.GetSrcObjectCount(), 1);
        // Reset so that the second pass tests the destination's refusal alone.
        refuser->refuseKind = -1;
    }
    src->events.clear();
    EXPECT_TRUE(src->RootProperty().DisconnectDstObject(dst));
    // Disconnecting mirrors connecting, with kinds 3, 4 and 5 in place of 0, 1 and 2.
    EXPECT_EQ(src->Kinds(), std::vector<int32_t>({3, 4, 5}));
    EXPECT_EQ(src->events[0].direction, FbxConnectEvent::FromSource);
    EXPECT_EQ(dstRoot.GetSrcCount(), 0);

    // Null objects: false, nothing sent.
    dst->events.clear();
    EXPECT_FALSE(dstRoot.ConnectSrcObject(nullptr));
    EXPECT_TRUE(dst->events.empty());
}

TEST_F(ObjectKernelFixture, ObjectConnectOrderAndViews)
{
    ObjGuard* dst = Guard("dst");
    ObjWidget* a = Widget("a");
    ObjWidget* b = Widget("b");
    ObjWidget* c = Widget("c");
    FbxObjectProperty& root = dst->RootProperty();
    // The casts give the list a single element type, which a braced list in a range-based for
    // needs in order to deduce one.
    for (FbxObject* o : {static_cast<FbxObject*>(a), static_cast<FbxObject*>(b), static_cast<FbxObject*>(c)}) {
        ASSERT_TRUE(root.ConnectSrcObject(o));
    }
    // A plain property as a source: seen by the property views, not by the object views.
    ASSERT_TRUE(root.ConnectSrc(a->FindProperty("Speed")));
    // Four sources in all: three root properties, which count as objects, and Speed, which counts
    // as a property.
    EXPECT_EQ(root.GetSrcCount(), 4);
    EXPECT_EQ(root.GetSrcObjectCount(), 3);
    EXPECT_EQ(root.GetSrcPropertyCount(), 1);
    EXPECT_EQ(root.GetSrcProperty(0), a->FindProperty("Speed"));
    EXPECT_EQ(root.GetSrcObject(0), a);
    EXPECT_EQ(root.GetSrcObject(1), b);
    EXPECT_EQ(root.GetSrcObject(2), c);
    // An index past the end gives null.
    EXPECT_EQ(root.GetSrcObject(3), nullptr);
    EXPECT_EQ(root.FindSrcObject("a", 0), a);
    // The second argument is the index to start from. Object a sits at 0, so a search from 1
    // misses it, while c at 2 is still found from 1.
    EXPECT_EQ(root.FindSrcObject("a", 1), nullptr);
    EXPECT_EQ(root.FindSrcObject("c", 1), c);
    EXPECT_EQ(root.FindSrcObject("c", 9), nullptr);
    EXPECT_EQ(root.FindSrcProperty("Speed"), a->FindProperty("Speed"));
    EXPECT_EQ(a->RootProperty().GetDstObject(0), dst);

    // Disconnect-all goes last first.
    dst->events.clear();
    EXPECT_TRUE(root.DisconnectAllSrc());
    std::vector<FbxObjectProperty> requested;
    for (const FbxConnectEvent& e : dst->events) {
        // Requests are picked out because a disconnection sends several events, and one request
        // per connection is enough to show the order.
        if (e.kind == FbxConnectEvent::DisconnectRequest) requested.push_back(e.source);
    }
    ASSERT_EQ(requested.size(), 4u);
    // Speed was connected after the three objects, so it is the first to go.
    EXPECT_EQ(requested[0], a->FindProperty("Speed"));
    EXPECT_EQ(requested[1], c->RootProperty());
    EXPECT_EQ(requested[2], b->RootProperty());
    EXPECT_EQ(requested[3], a->RootProperty());
    EXPECT_EQ(root.GetSrcCount(), 0);
    // A type of 0 is filled in to 6, while 1 | 8 passes through unchanged as 9.
    EXPECT_EQ(FbxObjectProperty::CompleteConnectionType(0), 6);
    EXPECT_EQ(FbxObjectProperty::CompleteConnectionType(1 | 8), 9);
}

TEST_F(ObjectKernelFixture, ObjectConnectMatchingViews)
{
    ObjGuard* dst = Guard("dst");
    FbxObjectProperty& root = dst->RootProperty();
    ObjWidget* w1 = Widget("w1");
    ObjGuard* g1 = Guard("g1");
    ObjWidget* w2 = Widget("w2");
    FbxObject* plain = FbxObject::Create(manager, "plain");
    for (FbxObject* o : std::vector<FbxObject*>{w1, g1, w2, plain}) ASSERT_TRUE(root.ConnectSrcObject(o));
    // The fifth source is a plain property of a widget, there to show that the widget query does
    // not match it.
    ASSERT_TRUE(root.ConnectSrc(w1->FindProperty("Count")));

    const FbxObjectQuery widgets = FbxObjectQuery::ObjectType(ObjWidget::sClassId);
    EXPECT_EQ(root.GetSrcObjectCountMatching(widgets), 2);
    EXPECT_EQ(root.GetSrcObjectMatching(widgets, 0), w1);
    // Indices count matches, not sources: w2 is the third source but the second widget.
    EXPECT_EQ(root.GetSrcObjectMatching(widgets, 1), w2);
    EXPECT_EQ(root.GetSrcObjectMatching(widgets, 2), nullptr);
    EXPECT_EQ(root.FindSrcObjectMatching(widgets, "w2", 0), w2);
    // The start index counts matches too. The widgets have indices 0 and 1, so a search from 2
    // finds nothing although w2 is at index 2 among all sources.
    EXPECT_EQ(root.FindSrcObjectMatching(widgets, "w2", 2), nullptr);
    EXPECT_EQ(root.FindSrcObjectMatching(widgets, "g1", 0), nullptr);
    // Every object derives from FbxObject; the exact class sees only plain objects.
    EXPECT_EQ(root.GetSrcObjectCountMatching(FbxObjectQuery::ObjectType(FbxObject::StaticClassId())), 4);
    EXPECT_EQ(root.GetSrcObjectCountMatching(FbxObjectQuery::ObjectTypeStrict(FbxObject::StaticClassId())), 1);
    EXPECT_EQ(root.GetSrcCountMatching(FbxObjectQuery::IsProperty()), 1);
    // Five sources less w1 and w2 leave g1, plain and the Count property.
    EXPECT_EQ(root.GetSrcCountMatching(FbxObjectQuery::Not(widgets)), 3);
    // A query made without a type matches nothing, rather than everything.
    EXPECT_EQ(root.GetSrcCountMatching(FbxObjectQuery()), 0);
    EXPECT_EQ(w1->RootProperty().GetDstObjectCountMatching(FbxObjectQuery::ObjectType(ObjGuard::sClassId)), 1);
    EXPECT_EQ(w1->RootProperty().GetDstObjectMatching(FbxObjectQuery::ObjectType(ObjGuard::sClassId), 0), dst);

    // The views follow later connections.
    ObjWidget* w3 = Widget("w3");
    ASSERT_TRUE(root.ConnectSrcObject(w3));
    EXPECT_EQ(root.GetSrcObjectCountMatching(widgets), 3);
    EXPECT_EQ(root.GetSrcObjectMatching(widgets, 2), w3);

    // Disconnecting what matches leaves the rest.
    dst->events.clear();
    // Matching sources are also disconnected last first, so w3 is the source in the first event.
    // The objects g1 and plain stay, as does Count.
    EXPECT_TRUE(root.DisconnectAllSrcObjectMatching(widgets));
    EXPECT_EQ(root.GetSrcObjectCountMatching(widgets), 0);
    EXPECT_EQ(root.GetSrcObjectCount(), 2);
    EXPECT_EQ(root.GetSrcPropertyCount(), 1);
    ASSERT_FALSE(dst->events.empty());
    EXPECT_EQ(dst->events[0].source, w3->RootProperty());
    EXPECT_TRUE(root.DisconnectAllSrcObject());
    // The object version leaves plain properties alone, so Count is still connected.
    EXPECT_EQ(root.GetSrcCount(), 1);
}

// --- documents ----------------------------------------------------------------------------------

TEST_F(ObjectKernelFixture, ObjectDocumentWalk)
{
    FbxObject* doc = manager->CreateObject(ObjTestDocument::sClassId, "doc");
    FbxObject* other = manager->CreateObject(ObjTestDocument::sClassId, "other");
    ObjWidget* a = Widget("a");
    ObjWidget* b = Widget("b");
    ObjWidget* c = Widget("c");
    ASSERT_TRUE(a->RootProperty().ConnectSrcObject(b));
    ASSERT_TRUE(b->FindProperty("Count").ConnectSrcObject(c));
    ASSERT_TRUE(c->RootProperty().ConnectSrcObject(a)); // a loop

    // Made from the object's side (direction 1): the object does not move.
    ASSERT_TRUE(a->RootProperty().ConnectDstObject(other));
    // Object a now answers with other, but its source b does not: made from this side, the
    // connection does not spread to the sources.
    EXPECT_EQ(a->GetDocument(), other);
    EXPECT_EQ(b->GetDocument(), nullptr);
    // Undone so that a is free to join doc in the next step.
    ASSERT_TRUE(a->RootProperty().DisconnectDstObject(other));

    // From the document's side: the sources (of every property) follow.
    ASSERT_TRUE(doc->RootProperty().ConnectSrcObject(a));
    EXPECT_EQ(a->GetDocument(), doc);
    // b is reached through the root property of a, and c through the Count property of b, so a
    // walk over root properties alone would miss c. The connection from a back to c closes a loop
    // that the walk must not follow for ever.
    EXPECT_EQ(b->GetDocument(), doc);
    EXPECT_EQ(c->GetDocument(), doc);
    EXPECT_EQ(c->GetRootDocument(), doc);
    EXPECT_EQ(doc->GetRootDocument(), doc);

    // A new source of a member joins the member's document.
    ObjWidget* d = Widget("d");
    ASSERT_TRUE(c->RootProperty().ConnectSrcObject(d));
    EXPECT_EQ(d->GetDocument(), doc);

    // Already in a document: another one changes nothing.
    b->SetDocument(other);
    EXPECT_EQ(b->GetDocument(), doc);
    // Null is not ignored the way a second document is: it takes b out of its document.
    b->SetDocument(nullptr);
    EXPECT_EQ(b->GetDocument(), nullptr);
}

// --- teardown -----------------------------------------------------------------------------------

TEST_F(ObjectKernelFixture, ObjectTeardownDeepChainsAndLoops)
{
    // Counted first because later checks compare against whatever the manager already holds.
    const int baseline = manager->ObjectCount();
    std::vector<FbxObject*> chain = Chain(kObjDeepChain);
    // Close the chain into a loop; the recursive destroy takes every link exactly once.
    ASSERT_TRUE(chain.back()->RootProperty().ConnectSrcObject(chain[0]));
    manager->LockRegistry();
    // The loop leads back to chain[0], so the walk meets an object it has already taken. A second
    // destroy of it would be a use of freed memory.
    chain[0]->Destroy(true);
    manager->UnlockRegistry();
    EXPECT_EQ(manager->ObjectCount(), baseline);

    // Not recursive: the sources stay, disconnected.
    ObjWidget* top = Widget("top");
    ObjWidget* below = Widget("below");
    ASSERT_TRUE(top->RootProperty().ConnectSrcObject(below));
    top->Destroy(false);
    EXPECT_EQ(below->RootProperty().GetDstCount(), 0);
    // The one extra object is below, which outlived top.
    EXPECT_EQ(manager->ObjectCount(), baseline + 1);
}

TEST_F(ObjectKernelFixture, ObjectTeardownDeepDocumentWalk)
{
    std::vector<FbxObject*> chain = Chain(kObjDeepChain);
    ASSERT_TRUE(chain.back()->RootProperty().ConnectSrcObject(chain[0]));
    FbxObject* doc = manager->CreateObject(ObjTestDocument::sClassId, "doc");
    ASSERT_TRUE(doc->RootProperty().ConnectSrcObject(chain[0]));
    EXPECT_EQ(chain.back()->GetDocument(), doc);
    // Only chain[0] was connected by hand. The count shows that joining a document connects each
    // member to the document as a source of its own.
    EXPECT_EQ(doc->RootProperty().GetSrcCount(), kObjDeepChain);
    // Everything goes at once, as when the manager ends: no disconnection one by one.
    FbxObject::SetTeardownSuspended(true);
    manager->LockRegistry();
    // Each link is destroyed by hand, since with teardown suspended a destroy does not carry on to
    // the sources.
    for (FbxObject* link : chain) link->Destroy();
    doc->Destroy();
    manager->UnlockRegistry();
    FbxObject::SetTeardownSuspended(false);
}

TEST_F(ObjectKernelFixture, ObjectTeardownSuspendedKeepsSources)
{
    ObjWidget* top = Widget("top");
    ObjWidget* below = Widget("below");
    ASSERT_TRUE(top->RootProperty().ConnectSrcObject(below));
    const int count = manager->ObjectCount();
    FbxObject::SetTeardownSuspended(true);
    // Asks for the recursive destroy, yet the count falls by one: while teardown is suspended the
    // sources stay.
    top->Destroy(true);
    EXPECT_EQ(manager->ObjectCount(), count - 1);
    // below was created last, so it is the last entry left in the registry.
    EXPECT_EQ(manager->ObjectAt(manager->ObjectCount() - 1), below);
    // The connection went without events: the other end holds nothing of the destroyed object.
    EXPECT_EQ(below->RootProperty().GetDstObjectCount(), 0);
    below->Destroy();
    FbxObject::SetTeardownSuspended(false);
    EXPECT_EQ(manager->ObjectCount(), count - 2);
}

TEST_F(ObjectKernelFixture, ObjectTeardownRefusedDisconnectStillEnds)
{
    // A destination that refuses disconnection: the destroyed source's connection still goes
    // with its table, so the survivor never points at a freed end.
    ObjGuard* keeper = Guard("keeper");
    ObjWidget* leaving = Widget("leaving");
    ASSERT_TRUE(keeper->RootProperty().ConnectSrcObject(leaving));
    keeper->refuseKind = FbxConnectEvent::DisconnectRequest;
    // The refusal cannot stop a destroy, unlike a plain disconnect, where it keeps the connection.
    leaving->Destroy();
    EXPECT_EQ(keeper->RootProperty().GetSrcCount(), 0);
    EXPECT_EQ(keeper->RootProperty().GetSrcObject(0), nullptr);
}

TEST_F(ObjectKernelFixture, ObjectUrlUserDataAndLocalize)
{
    ObjGuard* g = Guard("g");
    // The URL is stored in a property named Url. Without that property the write fails and reading
    // gives an empty text.
    EXPECT_FALSE(g->SetUrl("file.fbx"));
    EXPECT_TRUE(g->GetUrl().IsEmpty());
    FbxObjectProperty::Create(g, *FbxManager::GetDataTypeFromName("KString"), "Url");
    EXPECT_TRUE(g->SetUrl("file.fbx"));
    EXPECT_STREQ(g->GetUrl().GetChars(), "file.fbx");

    // The keys 0x100000001 and 1 share their low 32 bits. If keys were cut to 32 bits, the last
    // write would land on key 1 as well, and reading key 1 would not give null.
    g->SetUserData(0x100000001ull, g);
    g->SetUserData(1, nullptr);
    // Writing to a key already in use replaces its value.
    g->SetUserData(0x100000001ull, &manager);
    EXPECT_EQ(g->GetUserData(0x100000001ull), static_cast<void*>(&manager));
    EXPECT_EQ(g->GetUserData(1), nullptr);
    // Null is also the answer for a key that was not set, so a stored null and a missing entry
    // look alike.
    EXPECT_EQ(g->GetUserData(2), nullptr);

    EXPECT_STREQ(g->Localize("key", "default"), "default");
    // Without a default the key itself is returned.
    EXPECT_STREQ(g->Localize("key"), "key");
}

// Uses plain TEST, since the fixture's own manager would keep the shared classes alive and spoil
// the last check.
TEST(ObjectManagers, TwoManagersShareTheClasses)
{
    FbxManager* first = FbxManager::Create();
    FbxManager* second = FbxManager::Create();
    FbxObject* one = FbxObject::Create(first, "one");
    FbxObject* two = FbxObject::Create(second, "two");
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(one->GetManager(), first);
    EXPECT_EQ(two->GetManager(), second);
    // Objects of two managers share the class template.
    EXPECT_EQ(one->GetClassTemplateRoot(), two->GetClassTemplateRoot());
    // The registered "FbxObject" record is the class id, for every manager.
    EXPECT_EQ(FbxObject::StaticClassId(), first->FindClassByName("FbxObject"));
    EXPECT_EQ(FbxObject::StaticClassId(), second->FindClassByName("FbxObject"));
    EXPECT_EQ(one->GetClassId(), two->GetClassId());
    first->Destroy();
    // Class records live as long as some manager does, so ending the first one must leave the
    // second and its objects working.
    EXPECT_TRUE(FbxObject::StaticClassId().IsValid());
    EXPECT_STREQ(two->GetName(), "two");
    FbxObject* three = FbxObject::CreateIn(two, "three");
    ASSERT_NE(three, nullptr);
    EXPECT_EQ(two->RootProperty().GetSrcObject(0), three);
    second->Destroy();
    // The last manager takes the class records with it and the static id becomes null. This
    // expects that no other manager is alive in the process.
    EXPECT_FALSE(FbxObject::StaticClassId().IsValid());
}

// --- class handles ------------------------------------------------------------------------------

TEST(ObjectClassHandle, RecordsAndNullHandle)
{
    FbxClassHandle root;
    // Fills the handle passed as first argument. The record gets a name, a parent, an allocator
    // and the file type and subtype names, some of them null here to test the fallbacks.
    FbxClassHandle::ConstructNew(root, "Root", FbxClassHandle(), nullptr, "RootType", nullptr);
    FbxClassHandle middle;
    FbxClassHandle::ConstructNew(middle, "Middle", root, nullptr, nullptr, "Sub");
    // A null prefix makes middle look to its parent. The prefix of root is set afterwards and is
    // still found, so the lookup happens when the prefix is asked for.
    middle.SetObjectTypePrefix(nullptr);
    root.SetObjectTypePrefix("Root::");
    EXPECT_TRUE(middle.Is(root));
    EXPECT_TRUE(middle.Is(middle));
    EXPECT_FALSE(root.Is(middle));
    // True lets the search go up to the parent, which gives RootType. With false the record's own
    // missing name is answered as an empty string.
    EXPECT_STREQ(middle.GetFbxFileTypeName(true), "RootType");
    EXPECT_STREQ(middle.GetFbxFileTypeName(false), "");
    EXPECT_STREQ(middle.GetFbxFileSubTypeName(), "Sub");
    EXPECT_STREQ(middle.GetObjectTypePrefix(), "Root::");
    EXPECT_EQ(middle.GetParent(), root);
    // Neither record has an allocator, so no object is made and null is returned.
    EXPECT_EQ(middle.Allocate(nullptr, "x", nullptr), nullptr);
    // Adding and removing a user both return the new count.
    EXPECT_EQ(middle.AddTemplateUser(), 1);
    EXPECT_EQ(middle.RemoveTemplateUser(), 0);

    // A null handle answers without a record behind it: text getters give an empty string rather
    // than null, setters give false, and counts stay 0.
    FbxClassHandle none;
    EXPECT_STREQ(none.GetName(), "");
    EXPECT_FALSE(none.Is(root));
    EXPECT_FALSE(root.Is(none));
    EXPECT_FALSE(none.SetAllocator(nullptr));
    EXPECT_FALSE(none.SetFbxFileTypeName("x"));
    EXPECT_STREQ(none.GetObjectTypePrefix(), "");
    EXPECT_EQ(none.GetTemplateRoot(), nullptr);
    EXPECT_EQ(none.AddTemplateUser(), 0);
    EXPECT_FALSE(none.GetParent().IsValid());

    // The child goes first because it refers to its parent.
    FbxClassHandle::Destroy(middle);
    FbxClassHandle::Destroy(root);
    EXPECT_FALSE(root.IsValid());
    // Destroy has already cleared the handle, so this second call receives a null handle and must
    // accept it.
    FbxClassHandle::Destroy(root);
}

} // namespace
} // namespace Tessarine::fbx
