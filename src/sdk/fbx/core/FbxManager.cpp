#include "sdk/fbx/core/FbxManager.h"

#include "sdk/fbx/core/FbxAnimKeyRecord.h"
#include "sdk/fbx/core/FbxClassRecords.h"
#include "sdk/fbx/core/FbxDataTypes.h"
#include "sdk/fbx/core/FbxFormatRegistry.h"
#include "sdk/fbx/core/FbxIOOptionTrees.h"
#include "sdk/fbx/core/FbxLog.h"
#include "sdk/fbx/core/FbxMemory.h"
#include "sdk/fbx/core/FbxNameSymbol.h"
#include "sdk/fbx/core/FbxObject.h"
#include "sdk/fbx/core/FbxObjectProperty.h"
#include "sdk/fbx/core/FbxObjectQuery.h"
#include "sdk/fbx/core/FbxPluginLoader.h"
#include "sdk/fbx/core/FbxSortedTables.h"
#include "sdk/fbx/core/FbxStream.h"
#include "sdk/fbx/core/FbxText.h"
#include "sdk/fbx/core/FbxTime.h"
#include "sdk/fbx/core/FbxTreeMap.h"
#include "sdk/fbx/core/FbxValueType.h"
#include "sdk/fbx/core/FbxXRefResolver.h"
#include "sdk/fbx/core/FbxXliff.h"
#include "sdk/fbx/core/FbxXml.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <new>

namespace Tessarine::fbx {

// The manager's own objects: the three libraries (documents marked as system objects), the external-reference
// resolver and the plug-ins the application loaded.
struct FbxManagerPrivate {
    explicit FbxManagerPrivate(FbxFormatRegistry* registry) : plugins(registry) {}

    FbxXRefResolver xrefResolver;
    FbxPluginSet plugins;
    FbxObject* rootLibrary = nullptr;
    FbxObject* systemLibrary = nullptr;
    FbxObject* userLibrary = nullptr;
};

// Objects taken off the manager's lists to be destroyed in order. An object destroyed together with an earlier one
// (as its source) is found by address and its entry cleared, so that it is not destroyed twice.
struct FbxManagerDestroyBatch {
    struct Slot {
        FbxObject* object;
        int32_t position;
    };
    FbxDynArray<FbxObject*> order;
    FbxDynArray<Slot> byAddress;
    bool indexed = false;

    void Index()
    {
        indexed = byAddress.Resize(order.GetCount());
        if (!indexed) return;
        for (int32_t i = 0; i < order.GetCount(); ++i) byAddress[i] = Slot{order[i], i};
        std::sort(byAddress.begin(), byAddress.end(),
                  [](const Slot& a, const Slot& b) { return std::less<FbxObject*>()(a.object, b.object); });
    }

    // Clears the object's entry; false when the batch does not hold it.
    bool Forget(FbxObject* object)
    {
        int32_t position = -1;
        if (indexed) {
            const Slot* at =
                    std::lower_bound(byAddress.begin(), byAddress.end(), object, [](const Slot& slot, FbxObject* key) {
                        return std::less<FbxObject*>()(slot.object, key);
                    });
            if (at != byAddress.end() && at->object == object) position = at->position;
        } else {
            position = order.Find(object);
        }
        if (position < 0 || order[position] != object) return false;
        order[position] = nullptr;
        return true;
    }
};

// ---- The object lists ----

FbxObject* FbxObjectRegistryList::At(int index) const
{
    if (index < 0 || index >= Count()) return nullptr;
    Settle();
    return mItems[index];
}

bool FbxObjectRegistryList::Add(FbxObject* object)
{
    const int32_t at = mItems.Add(object);
    if (at < 0) return false;
    object->mRegistrySlot = at;
    return true;
}

bool FbxObjectRegistryList::Remove(FbxObject* object)
{
    const int32_t at = object->mRegistrySlot;
    if (at < 0 || at >= mItems.GetCount() || mItems[at] != object) return false;
    mItems[at] = nullptr;
    object->mRegistrySlot = -1;
    ++mHoles;
    if (mHoles * 2 > mItems.GetCount()) Settle();
    return true;
}

bool FbxObjectRegistryList::AdoptEntry(FbxObject* object, bool remove)
{
    const int32_t at = mItems.Find(object);
    if (at < 0) return false;
    object->mRegistrySlot = at;
    return !remove || Remove(object);
}

FbxDynArray<FbxObject*>& FbxObjectRegistryList::Settled()
{
    Settle();
    return mItems;
}

void FbxObjectRegistryList::Restamp()
{
    for (int32_t i = 0; i < mItems.GetCount(); ++i) mItems[i]->mRegistrySlot = i;
}

void FbxObjectRegistryList::DropAll(const FbxDynArray<FbxObject*>& sortedGone)
{
    const std::less<FbxObject*> before;
    int32_t kept = 0;
    for (int32_t i = 0; i < mItems.GetCount(); ++i) {
        FbxObject* object = mItems[i];
        if (!object || std::binary_search(sortedGone.begin(), sortedGone.end(), object, before)) continue;
        mItems[kept++] = object;
    }
    while (mItems.GetCount() > kept) mItems.RemoveAt(mItems.GetCount() - 1);
    mHoles = 0;
    Restamp();
}

void FbxObjectRegistryList::Settle() const
{
    if (mHoles == 0) return;
    int32_t kept = 0;
    for (int32_t i = 0; i < mItems.GetCount(); ++i) {
        FbxObject* object = mItems[i];
        if (!object) continue;
        object->mRegistrySlot = kept;
        mItems[kept++] = object;
    }
    while (mItems.GetCount() > kept) mItems.RemoveAt(mItems.GetCount() - 1);
    mHoles = 0;
}

namespace {

// ---- Module state shared by every manager ----

// A text of a map key: a borrowed pointer for look-ups; the map's own copy of a key (made by copying) owns a
// duplicate, so that stored keys outlive the caller's texts.
struct ManagerKeyText {
    const char* text = "";
    bool owned = false;

    ManagerKeyText() = default;
    explicit ManagerKeyText(const char* borrowed) : text(borrowed ? borrowed : "") {}
    ManagerKeyText(const ManagerKeyText& other) : text(MemDuplicateChars(other.text)), owned(true) {}
    ManagerKeyText& operator=(const ManagerKeyText&) = delete;
    ~ManagerKeyText()
    {
        if (owned) MemRelease(const_cast<char*>(text));
    }
};

struct ClassNameLess {
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
};

struct FileTypeKey {
    ManagerKeyText type;
    ManagerKeyText subType;
};

struct FileTypeLess {
    bool operator()(const FileTypeKey& a, const FileTypeKey& b) const
    {
        const int byType = std::strcmp(a.type.text, b.type.text);
        return byType != 0 ? byType < 0 : std::strcmp(a.subType.text, b.subType.text) < 0;
    }
};

// The class tree keys on the record's own name text, which lives as long as the record.
using ClassTree = FbxTreeMap<const char*, FbxClassHandle, ClassNameLess>;
using FileTypeMap = FbxTreeMap<FileTypeKey, FbxClassHandle, FileTypeLess>;

struct ManagerModule {
    int32_t liveManagers = 0;
    FbxManager* firstManager = nullptr;
    ClassTree classTree;
    // Kept with the class tree rather than per manager: every manager must find the classes by file type,
    // not only the one that registered them.
    FileTypeMap fileTypes;
    FbxDynArray<FbxValueType> dataTypes;
    // Type name (any letter case) to its index in dataTypes.
    FbxSortedNameTable dataTypeNames{20};
};

ManagerModule& Module()
{
    static ManagerModule module;
    return module;
}

bool ObjectIs(const FbxObject* object, FbxClassRow row) { return object && object->Is(FbxRegisteredClassId(row)); }

// Files a record in the class tree and, with a file type, in the file-type map (an existing pair stays).
bool FileClass(const FbxClassHandle& handle, const char* fileType, const char* fileSubType)
{
    ManagerModule& module = Module();
    if (!module.classTree.Insert(handle.GetName(), handle).second) return false;
    if (fileType) {
        FileTypeKey key{ManagerKeyText(fileType), ManagerKeyText(fileSubType)};
        module.fileTypes.Insert(key, handle);
    }
    return true;
}

// Removes a record from the class tree and from every file-type pair that names it.
void UnfileClass(const FbxClassHandle& handle)
{
    ManagerModule& module = Module();
    ClassTree::Node* node = module.classTree.Find(handle.GetName());
    if (node && node->value == handle) module.classTree.RemoveNode(node);
    for (FileTypeMap::Node* entry = module.fileTypes.GetFirst(); entry;) {
        FileTypeMap::Node* next = FileTypeMap::GetNext(entry);
        if (entry->value == handle) module.fileTypes.RemoveNode(entry);
        entry = next;
    }
}

// Nulls the class-id global that holds the record, if any.
void ForgetClassId(const FbxClassHandle& handle)
{
    for (int row = 0; row < FbxRegisteredClassCount; ++row) {
        FbxClassHandle& id = FbxRegisteredClassId(static_cast<FbxClassRow>(row));
        if (id == handle) id = FbxClassHandle();
    }
}

bool IsSystemObject(const FbxObject* object) { return object->GetObjectFlags(FbxObject::FlagSystem); }

// Counts the object-level connections of a root property whose other end is a node.
int CountNodeEnds(const FbxObject* object, bool destinations)
{
    if (!object) return 0;
    const FbxClassHandle& node = FbxRegisteredClassId(FbxClassRow::Node);
    if (!node.IsValid()) return 0;
    const FbxObjectProperty& root = object->RootProperty();
    const int32_t count = destinations ? root.GetDstCount() : root.GetSrcCount();
    int found = 0;
    for (int32_t i = 0; i < count; ++i) {
        const FbxObjectProperty end = destinations ? root.GetDst(i) : root.GetSrc(i);
        if (!end.IsRoot()) continue;
        const FbxObject* owner = end.GetOwnerObject();
        if (owner && owner->Is(node)) ++found;
    }
    return found;
}

// A registered data type: a new basic type filed under its name when the name is unknown.
FbxValueType CreateRegisteredType(const char* name, int32_t basicType)
{
    FbxValueType type = FbxValueType::CreateDefinition(name, basicType);
    if (!type.IsValid() || !name) return type;
    if (*FbxManager::GetDataTypeFromName(name) != FbxUndefinedDataTypeHandle()) return type;
    ManagerModule& module = Module();
    const int32_t index = module.dataTypes.Add(type);
    if (index < 0) return type;
    const int32_t named = module.dataTypeNames.GetCount();
    module.dataTypeNames.Add(name, reinterpret_cast<void*>(static_cast<intptr_t>(index)));
    if (module.dataTypeNames.GetCount() == named) module.dataTypes.RemoveAt(index);
    return type;
}

} // namespace

// ---- Lifetime ----

FbxManager* FbxManager::Create()
{
    void* block = MemAllocate(sizeof(FbxManager));
    if (!block) return nullptr;
    return ::new (block) FbxManager();
}

void FbxManager::Destroy()
{
    this->~FbxManager();
    MemRelease(this);
}

FbxManager::FbxManager()
{
    ManagerModule& module = Module();
    const bool first = module.liveManagers == 0;
    // Interned names come first: the property tables of everything below use them.
    FbxNameSymbol::CreatePool();
    if (first) {
        // The default time mode and the module-wide default peripherals; the module tables of the animation
        // curves and plug-ins join here once they exist.
        FbxTickTime::GlobalTimeModeRow();
        CreateDefaultPeripherals();
        module.firstManager = this;
    }
    mFormatRegistry = ::new (MemAllocate(sizeof(FbxFormatRegistry))) FbxFormatRegistry();
    mPrivate = ::new (MemAllocate(sizeof(FbxManagerPrivate))) FbxManagerPrivate(mFormatRegistry);
    if (first) {
        RegisterClasses();
        RegisterDataTypes();
    }
    // The root library holds the system and the user library; all three are kept by DestroyAllExceptSystem.
    const FbxClassHandle& library = FbxRegisteredClassId(FbxClassRow::Library);
    mPrivate->rootLibrary = CreateObject(library, "Fbx Libraries");
    if (mPrivate->rootLibrary) {
        mPrivate->rootLibrary->SetObjectFlags(FbxObject::FlagSystem, true);
        mPrivate->systemLibrary = CreateObject(library, "Fbx System Libraries", mPrivate->rootLibrary);
        mPrivate->userLibrary = CreateObject(library, "Fbx User   Libraries", mPrivate->rootLibrary);
        if (mPrivate->systemLibrary) mPrivate->systemLibrary->SetObjectFlags(FbxObject::FlagSystem, true);
        if (mPrivate->userLibrary) mPrivate->userLibrary->SetObjectFlags(FbxObject::FlagSystem, true);
    }
    ++module.liveManagers;
}

FbxManager::~FbxManager()
{
    ManagerModule& module = Module();
    const bool last = module.liveManagers == 1;

    UnloadPlugins();
    for (FbxObject** library : {&mPrivate->userLibrary, &mPrivate->systemLibrary, &mPrivate->rootLibrary}) {
        if (FbxObject* object = *library) {
            *library = nullptr;
            object->Destroy();
        }
    }

    // Removals deferred by a lock would keep the destroyed objects listed: flush them first.
    while (mLockCount > 0) UnlockRegistry();
    // Everything goes: no teardown needs to destroy sources or disconnect with notifications. Documents first;
    // whatever a destruction creates is destroyed in a further round.
    const bool suspended = FbxObject::IsTeardownSuspended();
    FbxObject::SetTeardownSuspended(true);
    DestroyImportersAndExporters();
    while (!mDocuments.IsEmpty() || !mObjects.IsEmpty()) {
        DestroyFromList(mDocuments.IsEmpty() ? mObjects : mDocuments, nullptr, FbxClassHandle(), false);
    }
    FbxObject::SetTeardownSuspended(suspended);

    mDefaultEvaluator = nullptr;
    DestroyNotificationTarget();

    if (last) {
        ClearDataTypes();
        UnregisterClasses();
    }

    mPrivate->~FbxManagerPrivate();
    MemRelease(mPrivate);
    mPrivate = nullptr;
    mFormatRegistry->~FbxFormatRegistry();
    MemRelease(mFormatRegistry);
    mFormatRegistry = nullptr;
    FbxMessageEmitter::Destroy(mMessageEmitter);
    mMessageEmitter = nullptr;

    // The first manager is forgotten when it goes, even while others live: nobody may reach it afterwards.
    if (module.firstManager == this) module.firstManager = nullptr;
    if (last) {
        // Queries still held by handles outlive their factory.
        FbxQueryFactory::DestroyInstance();
        // The default peripherals go once no object of any manager may off-load its content to them.
        DestroyDefaultPeripherals();
        ReleaseExternalLibraries();
    }
    --module.liveManagers;
    FbxNameSymbol::DestroyPool();
}

const char* FbxManager::GetVersionText(bool full) { return full ? "2018.1.1 Release (246450)" : "2018.1.1"; }

void FbxManager::GetFileFormatVersion(int& major, int& minor, int& revision)
{
    constexpr int version = 7500;
    major = version / 1000;
    minor = (version % 1000) / 100;
    revision = version % 100;
}

FbxManager* FbxManager::FirstManager() { return Module().firstManager; }

void FbxManager::ReleaseExternalLibraries()
{
    // The XML library's global state; the Alembic cache module is not built, so it holds none.
    FbxXmlReleaseGlobalState();
}

int FbxManager::LiveManagerCount() { return Module().liveManagers; }

// ---- Objects ----

FbxObject* FbxManager::CreateObject(const FbxClassHandle& classId, const char* name, FbxObject* container,
                                    const FbxObject* cloneSource)
{
    if (!classId.IsValid()) return nullptr;
    FbxObject* object = classId.Allocate(this, name, cloneSource);
    if (!object) return nullptr;
    object->SetRuntimeClassId(cloneSource ? cloneSource->GetRuntimeClassId() : classId);
    if (container) container->RootProperty().ConnectSrcObject(object);
    if (!RegisterObject(object)) {
        object->Destroy();
        return nullptr;
    }
    return object;
}

bool FbxManager::RegisterObject(FbxObject* object)
{
    if (!object) return false;
    const bool document = ObjectIs(object, FbxClassRow::Document);
    if (mLockCount > 0) {
        // An object registered again while its removal is pending (or a new object at the address of one destroyed
        // under the lock) keeps the entry already listed instead of being removed at the unlock or listed twice.
        if (mPendingDocumentRemovals.RemoveItem(object)) {
            if (mDocuments.AdoptEntry(object, !document) && document) return true;
        } else if (mPendingObjectRemovals.RemoveItem(object)) {
            if (mObjects.AdoptEntry(object, document) && !document) return true;
        }
    }
    return (document ? mDocuments : mObjects).Add(object);
}

void FbxManager::UnregisterObject(FbxObject* object)
{
    if (!object) return;
    // A destroyed object leaves the manager's other references too.
    mSceneReferences.RemoveItem(object);
    if (mDefaultEvaluator == object) mDefaultEvaluator = nullptr;
    // The settings object is a registered object; its class is not known here, only its address.
    if (static_cast<void*>(mIOSettings) == static_cast<void*>(object)) mIOSettings = nullptr;
    if (mPrivate) {
        for (FbxObject** library : {&mPrivate->rootLibrary, &mPrivate->systemLibrary, &mPrivate->userLibrary}) {
            if (*library == object) *library = nullptr;
        }
    }
    // An object of the batch being destroyed is already off the lists.
    if (mDestroyBatch && mDestroyBatch->Forget(object)) return;
    const bool document = ObjectIs(object, FbxClassRow::Document);
    if (mLockCount > 0) {
        FbxDynArray<FbxObject*>& pending = document ? mPendingDocumentRemovals : mPendingObjectRemovals;
        if (pending.Add(object) >= 0) return;
        // Without room to defer, remove at once (the unlock then has nothing to do for it).
    }
    if (!mObjects.Remove(object)) mDocuments.Remove(object);
}

bool FbxManager::RegisterObjects(const FbxDynArray<FbxObject*>& objects)
{
    bool all = true;
    for (FbxObject* object : objects) all = RegisterObject(object) && all;
    return all;
}

void FbxManager::UnregisterObjects(const FbxDynArray<FbxObject*>& objects)
{
    for (FbxObject* object : objects) UnregisterObject(object);
}

void FbxManager::LockRegistry() { ++mLockCount; }

void FbxManager::RemovePending(FbxObjectRegistryList& list, FbxDynArray<FbxObject*>& pending)
{
    // Objects waiting for removal are already freed: they leave the list before anything renumbers its entries.
    // The entries left are then ordered by address.
    const std::less<FbxObject*> before;
    std::sort(pending.begin(), pending.end(), before);
    list.DropAll(pending);
    pending.Free();
    FbxDynArray<FbxObject*>& live = list.Settled();
    std::sort(live.begin(), live.end(), before);
    list.Restamp();
}

void FbxManager::UnlockRegistry()
{
    if (mLockCount <= 0) return;
    RemovePending(mDocuments, mPendingDocumentRemovals);
    RemovePending(mObjects, mPendingObjectRemovals);
    --mLockCount;
}

void FbxManager::DestroyFromList(FbxObjectRegistryList& registry, bool (*picks)(FbxObject*, const FbxClassHandle&),
                                 const FbxClassHandle& classId, bool poseSuspends)
{
    FbxDynArray<FbxObject*>& list = registry.Settled();
    FbxManagerDestroyBatch batch;
    int32_t kept = 0;
    for (int32_t i = 0; i < list.GetCount(); ++i) {
        FbxObject* object = list[i];
        if ((!picks || picks(object, classId)) && batch.order.Add(object) >= 0) continue;
        list[kept++] = object;
    }
    while (list.GetCount() > kept) list.RemoveAt(list.GetCount() - 1);
    registry.Restamp();
    batch.Index();

    // Objects destroyed along with the batch leave the lists at the unlock, in one pass.
    LockRegistry();
    FbxManagerDestroyBatch* outer = mDestroyBatch;
    mDestroyBatch = &batch;
    const FbxClassHandle& characterPose = FbxRegisteredClassId(FbxClassRow::CharacterPose);
    for (int32_t i = 0; i < batch.order.GetCount(); ++i) {
        FbxObject* object = batch.order[i];
        if (!object) continue;
        const bool suspend = poseSuspends && characterPose.IsValid() && object->Is(characterPose);
        const bool suspended = FbxObject::IsTeardownSuspended();
        if (suspend) FbxObject::SetTeardownSuspended(true);
        object->Destroy();
        if (suspend) FbxObject::SetTeardownSuspended(suspended);
    }
    mDestroyBatch = outer;
    UnlockRegistry();
}

void FbxManager::DestroyAllExceptSystem()
{
    // The default evaluator stays but must not keep results of the objects about to go.
    if (mDefaultEvaluator != nullptr) FbxClearEvaluatorCache(mDefaultEvaluator);
    DestroyImportersAndExporters();
    const auto notSystem = [](FbxObject* object, const FbxClassHandle&) { return !IsSystemObject(object); };
    DestroyFromList(mDocuments, notSystem, FbxClassHandle(), true);
    DestroyFromList(mObjects, notSystem, FbxClassHandle(), true);
}

// Importers and exporters go before everything else: their readers and writers keep objects of this manager
// (scratch settings, scene information) that they destroy themselves, so those must still be alive then.
void FbxManager::DestroyImportersAndExporters()
{
    for (FbxClassRow row : {FbxClassRow::Importer, FbxClassRow::Exporter}) {
        DestroyObjectsOfClass(FbxRegisteredClassId(row));
    }
}

void FbxManager::DestroyObjectsOfClass(const FbxClassHandle& classId)
{
    if (!classId.IsValid()) return;
    const auto ofClass = [](FbxObject* object, const FbxClassHandle& id) { return object->Is(id); };
    DestroyFromList(mDocuments, ofClass, classId, false);
    DestroyFromList(mObjects, ofClass, classId, false);
}

FbxObject* FbxManager::GetDefaultEvaluator()
{
    if (!mDefaultEvaluator) {
        mDefaultEvaluator = CreateObject(FbxRegisteredClassId(FbxClassRow::AnimEvalClassic), "FbxSdkDefaultEvaluator");
        if (mDefaultEvaluator) mDefaultEvaluator->SetObjectFlags(FbxObject::FlagSystem, true);
    }
    return mDefaultEvaluator;
}

FbxObject* FbxManager::SceneReferenceAt(int index) const
{
    return (index >= 0 && index < mSceneReferences.GetCount()) ? mSceneReferences[index] : nullptr;
}

bool FbxManager::AddSceneReference(FbxObject* reference)
{
    if (!reference || mSceneReferences.Add(reference) < 0) return false;
    reference->SetObjectFlags(FbxObject::FlagSystem, true);
    return true;
}

bool FbxManager::RemoveSceneReference(FbxObject* reference)
{
    return reference && mSceneReferences.RemoveItem(reference);
}

bool FbxManager::ClearSystemFlag(FbxObject* object)
{
    if (!object) return false;
    object->SetObjectFlags(FbxObject::FlagSystem, false);
    return true;
}

// ---- Classes ----

FbxClassHandle FbxManager::RegisterClass(const char* name, const FbxClassHandle& parent, FbxAllocateCallback allocate,
                                         const char* fileType, const char* fileSubType)
{
    if (!name || Module().classTree.Find(name)) return FbxClassHandle();
    FbxClassHandle handle;
    FbxClassHandle::ConstructNew(handle, name, parent, allocate, fileType, fileSubType);
    if (!handle.IsValid()) return handle;
    if (!FileClass(handle, fileType, fileSubType)) FbxClassHandle::Destroy(handle);
    return handle;
}

bool FbxManager::AddClass(const FbxClassHandle& classId)
{
    return classId.IsValid() && Module().classTree.Insert(classId.GetName(), classId).second;
}

bool FbxManager::UnregisterClass(FbxClassHandle& classId)
{
    if (!classId.IsValid()) return false;
    // A class with registered subclasses stays: their records point at it as their parent.
    for (const ClassTree::Node& node : Module().classTree) {
        if (node.value != classId && node.value.GetParent() == classId) return false;
    }
    DestroyObjectsOfClass(classId);
    UnfileClass(classId);
    ForgetClassId(classId);
    FbxClassHandle::Destroy(classId);
    return true;
}

FbxClassHandle FbxManager::OverrideAllocator(const FbxClassHandle& classId, FbxAllocateCallback allocate)
{
    FbxClassHandle handle = classId;
    handle.SetAllocator(allocate);
    return handle;
}

FbxClassHandle FbxManager::FindClassByName(const char* name) const
{
    if (!name) return FbxClassHandle();
    const ClassTree::Node* node = Module().classTree.Find(name);
    return node ? node->value : FbxClassHandle();
}

FbxClassHandle FbxManager::FindClassByFbxType(const char* fileType, const char* fileSubType) const
{
    const FileTypeKey key{ManagerKeyText(fileType), ManagerKeyText(fileSubType)};
    const FileTypeMap::Node* node = Module().fileTypes.Find(key);
    return node ? node->value : FbxClassHandle();
}

int FbxManager::ClassCount() const { return Module().classTree.GetCount(); }

FbxClassHandle FbxManager::NextClass(const FbxClassHandle& previous) const
{
    ClassTree& tree = Module().classTree;
    ClassTree::Node* node = nullptr;
    if (!previous.IsValid()) {
        node = tree.GetFirst();
    } else if (ClassTree::Node* at = tree.Find(previous.GetName())) {
        node = ClassTree::GetNext(at);
    }
    return node ? node->value : FbxClassHandle();
}

void FbxManager::RegisterClasses()
{
    // The library's classes take their creation routines before the records are made.
    FbxInstallClassAllocators();
    const FbxClassRecordRow* rows = FbxClassRecordRows();
    for (int i = 0; i < FbxRegisteredClassCount; ++i) {
        const FbxClassRecordRow& row = rows[i];
        const auto id = static_cast<FbxClassRow>(i);
        const FbxClassHandle parent =
                row.parent >= 0 ? FbxRegisteredClassId(static_cast<FbxClassRow>(row.parent)) : FbxClassHandle();
        const FbxAllocateCallback allocate = row.isAbstract ? nullptr : FbxRegisteredClassAllocator(id);
        FbxClassHandle handle;
        FbxClassHandle::ConstructNew(handle, row.name, parent, allocate, row.fileType, row.fileSubType);
        if (!handle.IsValid()) continue;
        FileClass(handle, row.fileType, row.fileSubType);
        FbxRegisteredClassId(id) = handle;
        if (row.prefix) handle.SetObjectTypePrefix(row.prefix);
        if (id == FbxClassRow::AnimCurveKFCurve) FbxInstallKeyHolderHooks();
        if (id == FbxClassRow::AnimEvalClassic) FbxRegisterLogMessageClasses();
        if (id == FbxClassRow::BindingOperator) FbxRegisterBindingFunctions();
    }
}

void FbxManager::UnregisterClasses()
{
    ManagerModule& module = Module();
    FbxUnregisterLogMessageClasses();
    FbxUnregisterBindingFunctions();
    module.fileTypes.Clear();
    while (ClassTree::Node* node = module.classTree.GetFirst()) {
        FbxClassHandle handle = node->value;
        module.classTree.RemoveNode(node);
        ForgetClassId(handle);
        FbxClassHandle::Destroy(handle);
    }
}

// ---- Data types ----

FbxValueType FbxManager::CreateDataType(const char* name, int32_t basicType)
{
    return CreateRegisteredType(name, basicType);
}

const FbxValueType* FbxManager::GetDataTypeFromName(const char* name)
{
    ManagerModule& module = Module();
    if (!name) return &FbxUndefinedDataTypeHandle();
    const char* lookedUp = name;
    const FbxSortedNameTable::Pair* pair = module.dataTypeNames.FindPair(name);
    if (!pair) {
        int count = 0;
        const FbxDataTypeAlias* aliases = FbxDataTypeAliases(count);
        for (int i = 0; i < count && lookedUp == name; ++i) {
            if (std::strcmp(aliases[i].oldName, name) == 0) lookedUp = aliases[i].name;
        }
        if (lookedUp != name) pair = module.dataTypeNames.FindPair(lookedUp);
    }
    if (!pair) return &FbxUndefinedDataTypeHandle();
    const auto index = static_cast<int32_t>(reinterpret_cast<intptr_t>(pair->value));
    return (index >= 0 && index < module.dataTypes.GetCount()) ? &module.dataTypes[index]
                                                               : &FbxUndefinedDataTypeHandle();
}

int FbxManager::DataTypeCount() { return Module().dataTypes.GetCount(); }

const FbxValueType* FbxManager::DataTypeAt(int index)
{
    const FbxDynArray<FbxValueType>& types = Module().dataTypes;
    return (index >= 0 && index < types.GetCount()) ? &types[index] : nullptr;
}

void FbxManager::RegisterDataTypes()
{
    const FbxDataTypeRow* rows = FbxDataTypeRows();
    for (int i = 0; i < FbxDataTypeCount; ++i) {
        FbxDataTypeHandle(static_cast<FbxDataTypeIndex>(i)) = CreateRegisteredType(rows[i].name, rows[i].basicType);
    }
}

void FbxManager::ClearDataTypes()
{
    ManagerModule& module = Module();
    for (FbxValueType& type : module.dataTypes) type.DestroyDefinition();
    module.dataTypes.Free();
    module.dataTypeNames.Clear();
    for (int i = 0; i < FbxDataTypeCount; ++i) FbxDataTypeHandle(static_cast<FbxDataTypeIndex>(i)) = FbxValueType();
}

// ---- Settings and services ----

void FbxManager::FillIOSettings(FbxIOSettings& settings, bool import) { FbxFillDefaultOptionTree(settings, import); }

void FbxManager::FillReaderSettings(FbxIOSettings& settings) { mFormatRegistry->FillReaderSettings(settings); }

void FbxManager::FillWriterSettings(FbxIOSettings& settings) { mFormatRegistry->FillWriterSettings(settings); }

FbxMessageEmitter* FbxManager::GetMessageEmitter()
{
    if (!mMessageEmitter) mMessageEmitter = FbxMessageEmitter::Create();
    return mMessageEmitter;
}

bool FbxManager::SetMessageEmitter(FbxMessageEmitter* emitter)
{
    // The listeners move to the new emitter (a new empty one for null), which the manager then owns.
    if (emitter && emitter == mMessageEmitter) return true;
    FbxMessageEmitter* next = emitter ? emitter : FbxMessageEmitter::Create();
    if (!next) return false;
    if (mMessageEmitter) {
        for (int i = 0; i < mMessageEmitter->GetListenerCount(); ++i)
            next->AddListener(mMessageEmitter->GetListener(i));
        FbxMessageEmitter::Destroy(mMessageEmitter);
    }
    mMessageEmitter = next;
    PassEmitterToNotificationTarget();
    return true;
}

bool FbxManager::AddLocalization(FbxXliffLocalization* localization)
{
    return localization && mLocalizations.Add(localization) >= 0;
}

bool FbxManager::RemoveLocalization(FbxXliffLocalization* localization)
{
    return localization && mLocalizations.RemoveItem(localization);
}

bool FbxManager::SelectLanguage(const char* language)
{
    if (mLocalizations.IsEmpty()) return false;
    // Every table is asked, even after one lacks the language: those that have it switch.
    bool all = true;
    for (FbxXliffLocalization* localization : mLocalizations) all = localization->SetCurrentLanguage(language) && all;
    return all;
}

const char* FbxManager::Localize(const char* key, const char* defaultText) const
{
    if (key != nullptr) {
        for (FbxXliffLocalization* localization : mLocalizations) {
            const FbxXliffLanguage* language = localization->GetCurrentLanguage();
            if (language != nullptr && language->HasText(key)) return language->GetText(key, defaultText);
        }
    }
    return defaultText ? defaultText : key;
}

FbxXRefResolver* FbxManager::GetXRefResolver() const { return mPrivate ? &mPrivate->xrefResolver : nullptr; }

FbxObject* FbxManager::RootLibrary() const { return mPrivate ? mPrivate->rootLibrary : nullptr; }

FbxObject* FbxManager::SystemLibrary() const { return mPrivate ? mPrivate->systemLibrary : nullptr; }

FbxObject* FbxManager::UserLibrary() const { return mPrivate ? mPrivate->userLibrary : nullptr; }

bool FbxManager::LoadPluginFolder(const char* folder, const char* extension)
{
    return mPrivate && mPrivate->plugins.LoadFolder(folder, extension);
}

bool FbxManager::LoadPluginFile(const char* path) { return mPrivate && mPrivate->plugins.LoadFile(path); }

void FbxManager::UnloadPlugins()
{
    if (mPrivate) mPrivate->plugins.UnloadAll();
}

int FbxManager::PluginCount() const { return mPrivate ? mPrivate->plugins.PluginCount() : 0; }

int FbxManager::CollectPlugins(FbxDynArray<FbxPlugin*>& out) const
{
    if (mPrivate) return mPrivate->plugins.CollectPlugins(out);
    out.Free();
    return 0;
}

FbxPlugin* FbxManager::FindPlugin(const char* name, const char* version) const
{
    return mPrivate ? mPrivate->plugins.FindPlugin(name, version) : nullptr;
}

void FbxManager::NotifyPlugins(FbxObject* object) { (void)object; }

// ---- Helpers on objects ----

FbxObject* FbxManager::AsDocument(FbxObject* object)
{
    return ObjectIs(object, FbxClassRow::Document) ? object : nullptr;
}

int FbxManager::NodeDestinationCount(const FbxObject* object) { return CountNodeEnds(object, true); }

int FbxManager::NodeSourceCount(const FbxObject* object) { return CountNodeEnds(object, false); }

void FbxManager::ReplaceNamePrefix(FbxText& out, const char* prefix, const char* name)
{
    const char* rest = name ? name : "";
    if (const char* separator = std::strstr(rest, "::")) rest = separator + 2;
    if (*rest && prefix && *prefix) {
        FbxText joined(prefix);
        joined += rest;
        out = joined;
    } else {
        out = rest;
    }
}

bool FbxManager::CanConnectByClass(const FbxObject* owner, const FbxObject* source, bool fallback)
{
    if (!owner || !source) return false;
    if (ObjectIs(owner, FbxClassRow::Scene)) return true;
    if (ObjectIs(owner, FbxClassRow::Node)) {
        // An attribute shared by several nodes stays with the others.
        if (ObjectIs(source, FbxClassRow::NodeAttribute)) return NodeDestinationCount(source) < 2;
        if (ObjectIs(source, FbxClassRow::Constraint) || ObjectIs(source, FbxClassRow::Deformer)) return true;
        return fallback;
    }
    if (ObjectIs(owner, FbxClassRow::Geometry)) {
        if (ObjectIs(source, FbxClassRow::Deformer) || ObjectIs(source, FbxClassRow::GeometryWeightedMap)) {
            return true;
        }
        return fallback;
    }
    if (ObjectIs(owner, FbxClassRow::Skin) && ObjectIs(source, FbxClassRow::Cluster)) return true;
    return fallback;
}

} // namespace Tessarine::fbx
