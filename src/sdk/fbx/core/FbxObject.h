#pragma once

#include <cstdint>
#include <new>

#include "sdk/fbx/core/FbxClassHandle.h"
#include "sdk/fbx/core/FbxDynArray.h"
#include "sdk/fbx/core/FbxEscape.h"
#include "sdk/fbx/core/FbxMemory.h"
#include "sdk/fbx/core/FbxObjectPool.h"
#include "sdk/fbx/core/FbxObjectProperty.h"
#include "sdk/fbx/core/FbxStringList.h"
#include "sdk/fbx/core/FbxText.h"

namespace Tessarine::fbx {

class FbxManager;
class FbxOffloadPeripheral;
class FbxStream;
class FbxObjectHandlerList;

// The four texts of an object's name: a reserved text, the initial name (as read from a file),
// the current name and the name space.
class FbxNameRecord {
public:
    FbxNameRecord() = default;
    explicit FbxNameRecord(const char* name);
    // Same initial and current names; empty reserved text and name space.
    static FbxNameRecord ConstructCopyNames(const FbxNameRecord& other);

    const char* GetReservedText() const;
    void SetReservedText(const char* text);
    const char* GetInitialName() const;
    // Sets the initial and the current name.
    void SetInitialName(const char* name);
    const char* GetCurrentName() const;
    void SetCurrentName(const char* name);
    const char* GetNameSpace() const;
    void SetNameSpace(const char* nameSpace);
    bool IsRenamed() const;

    const FbxText& InitialName() const { return mInitialName; }
    const FbxText& CurrentName() const { return mCurrentName; }
    const FbxText& NameSpace() const { return mNameSpace; }

private:
    FbxText mReserved;
    FbxText mInitialName;
    FbxText mCurrentName;
    FbxText mNameSpace;
};

// Receives the events of one type that an object emits to its handlers. A handler is owned by the
// object's handler list from AddEventHandler on and is deleted with the object (or earlier by the
// caller, which unlinks it).
class FbxObjectEventHandler {
public:
    FbxObjectEventHandler() = default;
    FbxObjectEventHandler(const FbxObjectEventHandler&) = delete;
    FbxObjectEventHandler& operator=(const FbxObjectEventHandler&) = delete;
    virtual ~FbxObjectEventHandler();
    // Handlers live on the SDK heap.
    static void* operator new(size_t size) { return MemAllocate(size); }
    static void operator delete(void* block) { MemRelease(block); }

    // The event type id this handler listens to.
    virtual int32_t GetHandlerEventType() const = 0;
    virtual void ReceiveEvent(const FbxEventBase& event) = 0;

    void Unlink();

private:
    friend class FbxObjectHandlerList;
    FbxObjectHandlerList* mList = nullptr;
    FbxObjectEventHandler* mPrev = nullptr;
    FbxObjectEventHandler* mNext = nullptr;
};

// The event an object emits to its handlers after one of its property values was set.
class FbxObjectPropertyChanged : public FbxEventBase {
public:
    explicit FbxObjectPropertyChanged(const FbxObjectProperty& property) : mProperty(property) {}
    static int StaticTypeId();
    int GetTypeId() const override { return StaticTypeId(); }
    const char* GetEventName() const override { return "FbxObjectPropertyChanged"; }
    const FbxObjectProperty& GetProperty() const { return mProperty; }

private:
    FbxObjectProperty mProperty;
};

// Base of every FBX object. Objects are made only by the manager (FbxManager::CreateObject through
// the class's allocate callback) and end only through Destroy. Every relation between objects is a
// connection between their root properties (FbxObjectProperty).
class FbxObject {
public:
    // Object flag word bits.
    enum : uint32_t {
        FlagPropertyNotify = 1,
        FlagSystem = 2,
        FlagSavable = 4,
        FlagUser = 8,
        FlagContentLoaded = 32,
        FlagGeometry = 65536,
    };
    enum : uint32_t { InitialFlagWord = FlagSavable | FlagContentLoaded };

    // The class id of "FbxObject" (the registered class's handle; null while no manager is alive).
    static FbxClassHandle StaticClassId();

    // --- creation and destruction ---
    // The allocate callback of "FbxObject".
    static FbxObject* Allocate(FbxManager* manager, const char* name, const FbxObject* cloneSource);
    // The allocate callback of a class T (constructor T(manager, name)): allocate, construct, build the
    // properties from the class template or the clone source, turn property notifications on.
    template <typename T>
    static FbxObject* AllocateObject(FbxManager* manager, const char* name, const FbxObject* cloneSource)
    {
        void* block = ObjectBlockAllocate(sizeof(T));
        if (block == nullptr) return nullptr;
        T* object = new (block) T(manager, name);
        object->ConstructProperties(cloneSource);
        object->SetObjectFlags(FlagPropertyNotify, true);
        return object;
    }
    static FbxObject* Create(FbxManager* manager, const char* name);
    static FbxObject* CreateIn(FbxObject* container, const char* name);

    // Unregisters the object, tears it down and frees it. Sources that the manager lets go with it
    // (and, through their teardown, theirs) are destroyed too; each object ends once, however the
    // objects are connected, and no call recurses per level.
    void Destroy(bool recursive = false);

    // While set, Teardown neither destroys sources nor disconnects: the manager raises it while it
    // destroys everything it holds (bulk destroying), and the property tables then drop the
    // remaining connections without notifications.
    static void SetTeardownSuspended(bool suspended);
    static bool IsTeardownSuspended();

    FbxObject(const FbxObject&) = delete;
    FbxObject& operator=(const FbxObject&) = delete;

    // --- virtual operations, in slot order ---
    virtual ~FbxObject();
    virtual FbxClassHandle GetClassId() const;
    // Same class only: the name record and every property value; returns this object.
    virtual FbxObject& Copy(const FbxObject& other);
    // Type 0: a new object of this class with this one's values copied in; type 1: a new object whose
    // table instances this one's; others null.
    virtual FbxObject* Clone(int32_t cloneType, FbxObject* container = nullptr, void* unused = nullptr) const;
    virtual bool GetUserFlag() const;
    virtual void SetUserFlag(bool flag);
    virtual bool WriteContent(FbxStream* stream) const;
    virtual bool ReadContent(FbxStream* stream);
    virtual const char* Localize(const char* id, const char* defaultText = nullptr) const;
    virtual FbxText GetUrl() const;
    virtual bool SetUrl(const char* url);
    virtual void Compact();
    virtual void ConstructProperties(const FbxObject* cloneSource);
    virtual void InitPropertyValues(bool force);
    virtual void Teardown(bool recursive);
    virtual void ClearContent();
    virtual FbxOffloadPeripheral* GetPeripheral() const;
    virtual bool TestObject(const FbxObject* object) const;
    // Moves the object (and its sources without a document) into a document; null leaves the current one.
    virtual void SetDocument(FbxObject* document);
    virtual const char* GetTypeName() const;
    // The type words of the class ("Deformer", ...); the base adds none.
    virtual void GetTypeFlags(FbxStringList& out) const;
    virtual bool ConnectNotify(const FbxConnectEvent& event);
    // Types: 0 before a value is set (false refuses), 1 after it was set, 2 before it is read (false refuses).
    virtual bool PropertyNotify(int32_t type, const FbxObjectProperty& property);

    // --- names ---
    const char* GetName() const;
    FbxText GetNameText() const;
    void SetName(const char* name);
    const char* GetInitialName() const;
    void SetInitialName(const char* name);
    FbxText GetNameSpaceText() const;
    void SetNameSpace(const char* nameSpace);
    // The name-space parts, from the last to the first, as new heap texts (MemAllocate) that the caller
    // destroys and frees; false when the list cannot grow.
    bool GetNameSpaceParts(FbxDynArray<FbxText*>& out, char separator) const;
    FbxText GetLocalName() const;
    FbxText GetTypePrefix() const;
    FbxText GetNameWithTypePrefix() const;
    const FbxNameRecord& GetNameRecord() const { return mNames; }

    // The part after the first "::" (the whole text without one), and after the last ':'.
    static const char* StripNamePrefix(const char* name);
    static FbxText StripNamePrefixText(const FbxText& name);
    static const char* NameAfterLastColon(const char* name);

    // --- identity and flags ---
    FbxManager* GetManager() const { return mManager; }
    const uint64_t& GetUniqueId() const { return mUniqueId; }
    void SetObjectFlags(uint32_t mask, bool enable);
    bool GetObjectFlags(uint32_t mask) const { return (mFlags & mask) != 0; }
    void SetObjectFlagWord(uint32_t word);
    uint32_t GetObjectFlagWord() const { return mFlags; }
    FbxClassHandle GetRuntimeClassId() const;
    void SetRuntimeClassId(const FbxClassHandle& classId) { mRuntimeClassId = classId; }
    bool Is(const FbxClassHandle& classId) const;
    bool IsSameClass(const FbxObject& other) const;
    bool RuntimeClassDiffers() const;

    // --- properties ---
    const FbxObjectProperty& RootProperty() const { return mRootProperty; }
    FbxObjectProperty& RootProperty() { return mRootProperty; }
    FbxObjectProperty FindProperty(const char* name, bool caseSensitive = true) const;
    FbxObjectProperty FindProperty(const char* name, const FbxValueType& dataType, bool caseSensitive = true) const;
    FbxObjectProperty FindPropertyByPath(const char* path, bool caseSensitive = true) const;
    FbxObjectProperty GetFirstProperty() const;
    FbxObjectProperty GetNextProperty(const FbxObjectProperty& property) const;
    // The index-th source of class "FbxAnimLayer" (an animation stack's layers); null when there is none.
    FbxObject* GetConnectedObjectOfClass(int32_t index) const;
    int32_t GetPropertyCount() const;
    void CopyPropertyValuesFrom(const FbxObject& other);
    bool PropertiesEqual(const FbxObject& other) const;
    bool PropertiesDiffer(const FbxObject& other) const { return !PropertiesEqual(other); }
    void ClearConnectionCache();
    FbxObjectProperty GetClassTemplateRoot() const;
    void SetClassTemplateRoot(const FbxObjectProperty& root);
    void ResetPropertiesToDefaults();
    // Copies the value of every child below the source parent into a same-named child below the
    // destination parent (created when missing), depth first; object references are skipped.
    static void CopyPropertyTree(const FbxObjectProperty& destinationParent, const FbxObjectProperty& sourceParent);

    // --- instances ---
    bool IsInstance() const;
    FbxObject* GetInstanceSource() const;
    bool HasInstances() const;
    int32_t GetInstanceCount() const;
    FbxObject* GetInstance(int32_t index) const;

    // --- containers: the document, root document and scene the object belongs to ---
    FbxObject* GetDocument() const;
    FbxObject* GetRootDocument() const;
    FbxObject* GetScene() const;
    FbxObject* GetDstScene(int32_t index) const;
    FbxObject* GetParentLibrary() const;

    // --- implementations (destinations of the root property) ---
    bool AddImplementation(FbxObject* implementation);
    bool RemoveImplementation(FbxObject* implementation);
    bool SetDefaultImplementation(FbxObject* implementation);
    FbxObject* GetDefaultImplementation() const { return mDefaultImplementation; }
    bool HasDefaultImplementation() const { return mDefaultImplementation != nullptr; }
    int32_t GetImplementationCount() const;
    FbxObject* GetImplementation(int32_t index) const;

    // --- user data ---
    void SetUserData(uint64_t key, void* value);
    void* GetUserData(uint64_t key) const;

    // --- bulk content ---
    int32_t LoadContent();
    int32_t UnloadContent();
    bool IsContentLoaded() const { return GetObjectFlags(FlagContentLoaded); }
    int32_t IncContentLoadCount() { return ++mContentLoadCount; }
    int32_t DecContentLoadCount();
    bool HasContentLoadCount() const { return mContentLoadCount > 0; }

    // --- events ---
    // The list takes ownership of the handler.
    void AddEventHandler(FbxObjectEventHandler* handler);
    int32_t GetEventHandlerCount() const;
    void EmitEvent(const FbxEventBase& event) const;

protected:
    // The base constructor every class constructor runs; a null name counts as "".
    FbxObject(FbxManager* manager, const char* name);

private:
    void DestroyNow(bool recursive);
    void SetDocumentStep(FbxObject* document);

    struct UserDataEntry {
        uint64_t key;
        void* value;
        int32_t reserved;
    };

    // First, beside the virtual table pointer: property reads check it on every access.
    uint32_t mFlags = InitialFlagWord;
    FbxObjectHandlerList* mHandlers = nullptr;
    FbxObjectProperty mRootProperty;
    FbxNameRecord mNames;
    FbxClassHandle mRuntimeClassId;
    UserDataEntry* mUserData = nullptr;
    FbxManager* mManager = nullptr;
    FbxObject* mDefaultImplementation = nullptr;
    uint64_t mUniqueId = 0;
    int32_t mContentLoadCount = 1;
    int32_t mUserDataCount = 0;
    bool mDestroyQueued = false;
    // Position in the manager's object or document list, kept by that list; -1 while not listed.
    friend class FbxObjectRegistryList;
    int32_t mRegistrySlot = -1;
};

// Walks an object's properties in table order.
class FbxObjectPropertyIterator {
public:
    explicit FbxObjectPropertyIterator(const FbxObject* object) : mObject(object) { Reset(); }
    void Reset() { mCurrent = mObject ? mObject->GetFirstProperty() : FbxObjectProperty(); }
    const FbxObjectProperty& Current() const { return mCurrent; }
    bool IsValid() const { return mCurrent.IsValid(); }
    void Next() { mCurrent = mObject ? mObject->GetNextProperty(mCurrent) : FbxObjectProperty(); }

private:
    FbxObjectProperty mCurrent;
    const FbxObject* mObject;
};

inline bool FbxObjectProperty::NotifyGetTo(FbxObject* owner) const
{
    if (owner == nullptr || !owner->GetObjectFlags(FbxObject::FlagPropertyNotify)) return true;
    return owner->PropertyNotify(kGetNotification, *this);
}

} // namespace Tessarine::fbx
