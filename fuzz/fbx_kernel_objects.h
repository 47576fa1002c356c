// Object operations of the fbx_kernel_ops fuzz target: objects of a manager created, cloned,
// copied, connected (objects and properties), moved into documents and destroyed (alone,
// recursively, in bulk), with the invariants checked after every step: every connection seen
// from both ends, the filtered object views equal to the plain ones, documents and instance
// sources alive, and every object destroyed once (the manager's lists never hold a freed one).
#pragma once

#include "sdk/fbx/core/FbxClassRecords.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxObject.h"
#include "sdk/fbx/core/FbxObjectQuery.h"
#include "sdk/fbx/core/FbxValueConvert.h"
#include "sdk/fbx/core/FbxValueType.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <unordered_set>
#include <vector>

namespace {

using namespace Tessarine::fbx;

#define OBJECT_CHECK(condition)                                                                                        \
    do {                                                                                                               \
        if (!(condition)) ObjectOpsFail(__LINE__, #condition);                                                         \
    } while (0)

[[noreturn]] inline void ObjectOpsFail(int line, const char* condition)
{
    std::fprintf(stderr, "fbx_kernel_ops (objects): invariant broken at line %d: %s\n", line, condition);
    std::abort();
}

// An object with two properties that refuses what its switches say.
class ObjectOpsThing : public FbxObject {
public:
    static FbxClassHandle sClassId;
    ObjectOpsThing(FbxManager* manager, const char* name) : FbxObject(manager, name) {}
    FbxClassHandle GetClassId() const override { return sClassId; }
    void InitPropertyValues(bool force) override
    {
        FbxObject::InitPropertyValues(force);
        bool found = false;
        // A takes 1.0 when force is set or when found comes back false, so an unforced call
        // doesn't overwrite a value that an earlier step wrote. B gets no value here.
        FbxObjectProperty a =
                FbxObjectProperty::Create(this, *FbxManager::GetDataTypeFromName("Number"), "A", nullptr, true, &found);
        if (force || !found) a.SetDouble(1.0);
        FbxObjectProperty::Create(this, *FbxManager::GetDataTypeFromName("Integer"), "B", nullptr, true, &found);
    }
    bool ConnectNotify(const FbxConnectEvent& event) override
    {
        // A refusal returns before the base class hears of the event. Connection calls on this
        // object can therefore fail, so step 2 has to test the result before it checks the two
        // ends.
        if (event.kind == refuse) return false;
        return FbxObject::ConnectNotify(event);
    }
    int32_t refuse = -1;
};
FbxClassHandle ObjectOpsThing::sClassId;

class ObjectOpsDocument : public FbxObject {
public:
    static FbxClassHandle sClassId;
    ObjectOpsDocument(FbxManager* manager, const char* name) : FbxObject(manager, name) {}
    FbxClassHandle GetClassId() const override { return sClassId; }
};
FbxClassHandle ObjectOpsDocument::sClassId;

class ObjectOpsInput {
public:
    ObjectOpsInput(const uint8_t* data, size_t size) : mData(data), mSize(size) {}
    bool More() const { return mAt < mSize; }
    // The remainder maps a byte to 0 to count - 1: byte 200 with a count of 12 gives 8. Past the
    // end a byte reads as 0, so a step cut short still finishes, with zero for its last operands.
    // A count of 0 or less gives 0 and uses no byte.
    int Pick(int count) { return count > 0 ? (mAt < mSize ? mData[mAt++] : 0) % count : 0; }

private:
    const uint8_t* mData;
    size_t mSize;
    size_t mAt = 0;
};

constexpr int kObjectSlots = 12;

// Slots are handles for picking objects, not owners: objects in no slot exist too, such as the
// links of step 11, and what is left at the end goes with the manager. live is a snapshot taken by
// Collect, out of date as soon as a step creates or destroys something.
struct ObjectOpsWorld {
    FbxManager* manager = nullptr;
    FbxObject* slots[kObjectSlots] = {};
    std::unordered_set<const FbxObject*> live;

    // The manager's lists: every object alive, none twice.
    void Collect()
    {
        live.clear();
        for (int i = 0; i < manager->ObjectCount(); ++i) OBJECT_CHECK(live.insert(manager->ObjectAt(i)).second);
        for (int i = 0; i < manager->DocumentCount(); ++i) OBJECT_CHECK(live.insert(manager->DocumentAt(i)).second);
    }

    // Compares the address and never reads the object, so it can be asked about a pointer whose
    // object is already gone.
    bool IsLive(const FbxObject* object) const { return live.count(object) != 0; }

    // Slots whose object went with another one's destruction are emptied.
    void Forget()
    {
        // The snapshot must be renewed first, or destroyed objects would still count as alive and
        // their slots would keep dangling pointers, which ObjectOpsCheck would then follow.
        Collect();
        for (FbxObject*& slot : slots)
            if (slot != nullptr && !IsLive(slot)) slot = nullptr;
    }

    FbxObject* Pick(ObjectOpsInput& in) { return slots[in.Pick(kObjectSlots)]; }

    // The object must not be null. A and B are made by ObjectOpsThing, so on other objects the
    // look-up may find nothing, and callers test IsValid first.
    FbxObjectProperty PickProperty(ObjectOpsInput& in, FbxObject* object)
    {
        switch (in.Pick(3)) {
        case 0:
            return object->RootProperty();
        case 1:
            return object->FindProperty("A");
        default:
            return object->FindProperty("B");
        }
    }
};

// Needs a Collect after the last change, since liveness is judged by the snapshot. The object
// sources and the destinations of the root are looked up again from their other end; property
// sources are just counted.
void ObjectOpsCheck(ObjectOpsWorld& world, FbxObject* object)
{
    const FbxObjectProperty& root = object->RootProperty();
    OBJECT_CHECK(root.IsValid() && root.GetOwnerObject() == object);
    const int32_t sources = root.GetSrcObjectCount();
    // Every object is an FbxObject, so a filter on that class has to count the same as no filter
    // at all.
    OBJECT_CHECK(sources == root.GetSrcObjectCountMatching(FbxObjectQuery::ObjectType(FbxObject::StaticClassId())));
    OBJECT_CHECK(sources + root.GetSrcPropertyCount() == root.GetSrcCount());
    for (int32_t i = 0; i < sources; ++i) {
        FbxObject* source = root.GetSrcObject(i);
        OBJECT_CHECK(source != nullptr && world.IsLive(source));
        OBJECT_CHECK(source->RootProperty().IsConnectedDst(root));
    }
    for (int32_t i = 0; i < root.GetDstCount(); ++i) {
        FbxObjectProperty destination = root.GetDst(i);
        FbxObject* owner = destination.GetOwnerObject();
        OBJECT_CHECK(owner != nullptr && world.IsLive(owner));
        OBJECT_CHECK(destination.IsConnectedSrc(root));
    }
    if (FbxObject* document = object->GetDocument()) {
        OBJECT_CHECK(world.IsLive(document) && document->Is(FbxRegisteredClassId(FbxClassRow::Document)));
    }
    if (FbxObject* source = object->GetInstanceSource()) OBJECT_CHECK(world.IsLive(source));
}

void ObjectOpsStep(ObjectOpsWorld& world, ObjectOpsInput& in)
{
    const int op = in.Pick(12);
    FbxManager* manager = world.manager;
    switch (op) {
    case 0: {
        const int slot = in.Pick(kObjectSlots);
        if (world.slots[slot] != nullptr) break;
        const FbxClassHandle classes[] = {ObjectOpsThing::sClassId, FbxObject::StaticClassId(),
                                          ObjectOpsDocument::sClassId};
        FbxObject* container = in.Pick(3) == 0 ? world.Pick(in) : nullptr;
        world.slots[slot] = manager->CreateObject(classes[in.Pick(3)], "o", container);
        break;
    }
    case 1: {
        FbxObject* object = world.Pick(in);
        if (object == nullptr) break;
        const bool recursive = in.Pick(2) != 0;
        const bool bulk = in.Pick(8) == 0;
        if (bulk) {
            // Everything goes together, as when the manager ends.
            FbxObject::SetTeardownSuspended(true);
            manager->DestroyAllExceptSystem();
            // The switch is static, not tied to this manager, so it has to be turned off again or
            // later single destructions would run with teardown suspended.
            FbxObject::SetTeardownSuspended(false);
        } else {
            object->Destroy(recursive);
        }
        world.Forget();
        break;
    }
    case 2:
    case 3: {
        FbxObject* a = world.Pick(in);
        FbxObject* b = world.Pick(in);
        if (a == nullptr || b == nullptr) break;
        FbxObjectProperty pa = world.PickProperty(in, a);
        FbxObjectProperty pb = world.PickProperty(in, b);
        if (!pa.IsValid() || !pb.IsValid()) break;
        if (op == 2) {
            // Both arms ask for the same connection, pb as a source of pa, from opposite ends,
            // with a type from 0 to 31. Whichever end asked, both must then report it. The two
            // picks may be the same object and even the same property.
            const bool connected = in.Pick(2) ? pa.ConnectSrc(pb, in.Pick(32)) : pb.ConnectDst(pa, in.Pick(32));
            if (connected) OBJECT_CHECK(pa.IsConnectedSrc(pb) && pb.IsConnectedDst(pa));
        } else {
            pa.DisconnectSrc(pb);
        }
        break;
    }
    case 4: {
        FbxObject* a = world.Pick(in);
        if (a == nullptr) break;
        FbxObjectProperty p = world.PickProperty(in, a);
        if (!p.IsValid()) break;
        switch (in.Pick(4)) {
        case 0:
            p.DisconnectAllSrc();
            break;
        case 1:
            p.DisconnectAllDst();
            break;
        case 2:
            p.DisconnectAllSrcObjectMatching(FbxObjectQuery::ObjectType(ObjectOpsThing::sClassId));
            break;
        default:
            p.DisconnectAllDstObject();
        }
        break;
    }
    case 5: {
        FbxObject* a = world.Pick(in);
        const int slot = in.Pick(kObjectSlots);
        if (a == nullptr || world.slots[slot] != nullptr) break;
        const int type = in.Pick(3);
        FbxObject* clone = a->Clone(type, in.Pick(2) ? world.Pick(in) : nullptr);
        // Type 2 must yield no clone, and the slot then stays empty. Type 1, if it yields one,
        // must name a as its instance source. Type 0 is held to neither rule.
        if (type == 2) OBJECT_CHECK(clone == nullptr);
        if (type == 1 && clone != nullptr) OBJECT_CHECK(clone->GetInstanceSource() == a);
        world.slots[slot] = clone;
        break;
    }
    case 6: {
        FbxObject* a = world.Pick(in);
        FbxObject* b = world.Pick(in);
        if (a != nullptr && b != nullptr) a->Copy(*b);
        break;
    }
    case 7: {
        FbxObject* a = world.Pick(in);
        if (a == nullptr) break;
        FbxObjectProperty p = a->FindProperty("A");
        if (!p.IsValid()) break;
        const double value = double(in.Pick(3));
        if (p.SetValue(&value, kFbxDoubleType, in.Pick(2) != 0)) OBJECT_CHECK(p.GetDouble() == value);
        if (in.Pick(2)) p.SetValueInheritance(in.Pick(3));
        break;
    }
    case 8: {
        FbxObject* a = world.Pick(in);
        FbxObject* document = world.Pick(in);
        if (a == nullptr) break;
        // A picked object that is no document becomes null, so SetDocument gets a document or
        // none. ObjectOpsCheck relies on this when it demands the document class.
        if (document != nullptr && !document->Is(FbxRegisteredClassId(FbxClassRow::Document))) document = nullptr;
        a->SetDocument(document);
        break;
    }
    case 9: {
        FbxObject* a = world.Pick(in);
        if (a == nullptr) break;
        const FbxObjectQuery query = FbxObjectQuery::ObjectTypeStrict(ObjectOpsThing::sClassId);
        const FbxObjectProperty& root = a->RootProperty();
        const int32_t count = root.GetSrcObjectCountMatching(query);
        for (int32_t i = 0; i < count; ++i) {
            FbxObject* source = root.GetSrcObjectMatching(query, i);
            OBJECT_CHECK(source != nullptr && source->GetRuntimeClassId() == ObjectOpsThing::sClassId);
        }
        OBJECT_CHECK(root.GetSrcObjectMatching(query, count) == nullptr);
        break;
    }
    case 10: {
        // dynamic_cast gives null for an empty slot as well as for another class, so one test
        // covers both. The byte for refuse, giving -1 to 5, is read only when a thing was picked.
        if (auto* thing = dynamic_cast<ObjectOpsThing*>(world.Pick(in))) thing->refuse = in.Pick(7) - 1;
        break;
    }
    default: {
        // A chain hung below an object, then destroyed with it or left to the end.
        FbxObject* top = world.Pick(in);
        if (top == nullptr) break;
        FbxObject* above = top;
        // Makes 1 to 16 links, each with the one before as its container. If a link can't be made,
        // above stays at the last one that was.
        const int depth = 1 + in.Pick(16);
        for (int i = 0; i < depth; ++i) {
            FbxObject* link = manager->CreateObject(FbxObject::StaticClassId(), "link", above);
            if (link == nullptr) break;
            above = link;
        }
        // Offers top as a source of the deepest link, so the chain may close into a ring, and the
        // recursive destruction below must still come to an end.
        if (in.Pick(2)) above->RootProperty().ConnectSrcObject(top);
        if (in.Pick(2)) {
            top->Destroy(true);
            world.Forget();
        }
        break;
    }
    }
}

// Runs the object operations of one input on a manager of its own.
void FbxKernelObjectOps(const uint8_t* data, size_t size)
{
    ObjectOpsWorld world;
    world.manager = FbxManager::Create();
    // The handles must be set before the first step, as ObjectOpsStep creates and queries by them,
    // and anew for each input, which has its own manager. The second class derives from the
    // library's document class, so its objects pass the Document test in step 8.
    ObjectOpsThing::sClassId = world.manager->RegisterClass("ObjectOpsThing", FbxObject::StaticClassId(),
                                                            &FbxObject::AllocateObject<ObjectOpsThing>);
    ObjectOpsDocument::sClassId =
            world.manager->RegisterClass("ObjectOpsDocument", FbxRegisteredClassId(FbxClassRow::Document),
                                         &FbxObject::AllocateObject<ObjectOpsDocument>);
    ObjectOpsInput in(data, size);
    for (int steps = 0; in.More() && steps < 400; ++steps) {
        ObjectOpsStep(world, in);
        // The snapshot comes first because ObjectOpsCheck judges liveness by it. Slots need no
        // Forget here: steps 1 and 11 have called it after destroying.
        world.Collect();
        for (FbxObject* object : world.slots)
            if (object != nullptr) ObjectOpsCheck(world, object);
    }
    world.manager->UnregisterClass(ObjectOpsThing::sClassId);
    world.manager->UnregisterClass(ObjectOpsDocument::sClassId);
    world.manager->Destroy();
}

} // namespace
