#pragma once
// FbxManager owns every object created through it: it creates objects of registered classes, keeps the lists of
// live objects and documents, holds the reader and writer registry, the message emitter, the localisations and
// the plug-ins, and destroys all of it when it is destroyed. The class registry, the data-type registry and the
// module tables are shared by all managers of the process: the first manager to be constructed fills them, the
// last one to be destroyed empties them.

#include "sdk/fbx/core/FbxClassHandle.h"
#include "sdk/fbx/core/FbxDynArray.h"

#include <cstdint>

namespace Tessarine::fbx {

class FbxObject;
class FbxText;
class FbxValueType;
class FbxFormatRegistry;
class FbxIOSettings;
class FbxMessageEmitter;
class FbxUserNotification;
class FbxXliffLocalization;
class FbxXRefResolver;
class FbxPluginLoader;
class FbxPlugin;
class FbxObjectEventHandler;
class FbxEventBase;
struct FbxManagerPrivate;
struct FbxManagerDestroyBatch;

// One of the manager's lists of live objects, in registration order. Each listed object knows its position, so that
// a removal only leaves a hole; holes are closed (the order kept) before the list is read by position, or once they
// are half of it. Removing n objects one by one therefore costs O(n) in all.
class FbxObjectRegistryList {
public:
    int Count() const { return mItems.GetCount() - mHoles; }
    bool IsEmpty() const { return Count() == 0; }
    // Null outside 0..Count()-1.
    FbxObject* At(int index) const;
    // Appends; false when the list cannot grow.
    bool Add(FbxObject* object);
    // Removes the object at the position it holds; false when it is not listed here.
    bool Remove(FbxObject* object);
    // For an object found by address only (a new object at the address of a listed one): the entry's position is
    // taken over, or, with remove, the entry removed. False when no entry has that address.
    bool AdoptEntry(FbxObject* object, bool remove);
    // The entries without holes, for edits in place; Restamp after reordering or dropping entries.
    FbxDynArray<FbxObject*>& Settled();
    void Restamp();
    // Drops the entries listed in sortedGone (sorted by address) and closes the holes, the order kept. The dropped
    // objects may already be freed: only the entries kept are touched.
    void DropAll(const FbxDynArray<FbxObject*>& sortedGone);

private:
    void Settle() const;

    // Compaction keeps the order, so a read by position may close the holes even through a const list.
    mutable FbxDynArray<FbxObject*> mItems;
    mutable int32_t mHoles = 0;
};

class FbxManager {
public:
    // A new manager (through MemAllocate); the first of the process registers the classes and data types.
    static FbxManager* Create();
    // Destroys every object the manager still holds, then the manager; the last manager releases the registries.
    virtual void Destroy();
    virtual FbxIOSettings* GetIOSettings() const { return mIOSettings; }
    // The pointer only: the settings object is a registered object like any other.
    virtual void SetIOSettings(FbxIOSettings* settings) { mIOSettings = settings; }

    // "2018.1.1 Release (246450)" with the long flag, else "2018.1.1".
    static const char* GetVersionText(bool full = true);
    // The file version 7500 as 7, 5, 0.
    static void GetFileFormatVersion(int& major, int& minor, int& revision);
    // The first manager constructed while none was alive, while it lives; else null.
    static FbxManager* FirstManager();
    // Releases the outside libraries' global state (done by the last manager's destruction as well).
    static void ReleaseExternalLibraries();

    // ---- Objects ----
    // A new object of a registered class through its allocate callback; null for a null class, an abstract class
    // or one whose creation routine is not installed. With a container the object becomes a source of the
    // container's root property; with a clone source it instances that object's properties.
    FbxObject* CreateObject(const FbxClassHandle& classId, const char* name, FbxObject* container = nullptr,
                            const FbxObject* cloneSource = nullptr);
    // Documents and other objects are kept in two lists. False when a list cannot grow.
    bool RegisterObject(FbxObject* object);
    void UnregisterObject(FbxObject* object);
    bool RegisterObjects(const FbxDynArray<FbxObject*>& objects);
    void UnregisterObjects(const FbxDynArray<FbxObject*>& objects);
    // While locked, removals are deferred; the unlock removes them at once and leaves both lists in address order.
    void LockRegistry();
    void UnlockRegistry();

    int DocumentCount() const { return mDocuments.Count(); }
    FbxObject* DocumentAt(int index) const { return mDocuments.At(index); }
    int ObjectCount() const { return mObjects.Count(); }
    FbxObject* ObjectAt(int index) const { return mObjects.At(index); }

    // Destroys every object and document that is not one of the manager's system objects (object flag 2).
    void DestroyAllExceptSystem();
    // Destroys every live object whose class is the given one or derives from it.
    void DestroyObjectsOfClass(const FbxClassHandle& classId);
    // The animation evaluator "FbxSdkDefaultEvaluator", created on first use; null while its class has no
    // creation routine.
    FbxObject* GetDefaultEvaluator();
    // ---- scene completions ----
    // The default evaluator when one was made, without making it.
    FbxObject* PeekDefaultEvaluator() const { return mDefaultEvaluator; }
    // ---- end scene completions ----

    int SceneReferenceCount() const { return mSceneReferences.GetCount(); }
    FbxObject* SceneReferenceAt(int index) const;
    bool AddSceneReference(FbxObject* reference);
    bool RemoveSceneReference(FbxObject* reference);
    bool ClearSystemFlag(FbxObject* object);

    // ---- Classes ----
    // A new class record in the class tree and, with a file type, in the file-type map; the null handle when the
    // name is null or already registered.
    FbxClassHandle RegisterClass(const char* name, const FbxClassHandle& parent, FbxAllocateCallback allocate,
                                 const char* fileType = nullptr, const char* fileSubType = nullptr);
    // Files an existing record in the class tree only; false for the null handle or a name already present.
    bool AddClass(const FbxClassHandle& classId);
    // Destroys every live object of the class, removes its record from the class tree and the file-type map and
    // destroys it (the handle becomes null). False for the null handle or a class that still has subclasses.
    bool UnregisterClass(FbxClassHandle& classId);
    // Replaces the class's allocate callback; answers the class id.
    FbxClassHandle OverrideAllocator(const FbxClassHandle& classId, FbxAllocateCallback allocate);
    // Exact, case-sensitive look-up of a class name; the null handle when absent.
    FbxClassHandle FindClassByName(const char* name) const;
    // The first class registered for a file type and subtype (null texts are empty); the null handle when absent.
    FbxClassHandle FindClassByFbxType(const char* fileType, const char* fileSubType) const;
    int ClassCount() const;
    // The first class in name order for the null handle, else the class after the given one, else null.
    FbxClassHandle NextClass(const FbxClassHandle& previous) const;

    // The registration of every built-in class, run by the first manager; the last manager undoes it.
    static void RegisterClasses();
    static void UnregisterClasses();

    // ---- Data types ----
    // A new basic data type; registered under its name when the name is not yet known.
    FbxValueType CreateDataType(const char* name, int32_t basicType);
    // The registered type of that name (any letter case), else an older name of it, else the undefined type.
    static const FbxValueType* GetDataTypeFromName(const char* name);
    static int DataTypeCount();
    // Null outside 0 .. count-1.
    static const FbxValueType* DataTypeAt(int index);
    static void RegisterDataTypes();
    static void ClearDataTypes();

    // ---- Settings and services ----
    FbxFormatRegistry* GetFormatRegistry() const { return mFormatRegistry; }
    // The default "Import" (import true) or "Export" option tree; the readers and writers add their own options
    // through FillReaderSettings and FillWriterSettings.
    void FillIOSettings(FbxIOSettings& settings, bool import);
    void FillReaderSettings(FbxIOSettings& settings);
    void FillWriterSettings(FbxIOSettings& settings);

    FbxUserNotification* GetNotificationTarget() const { return mNotificationTarget; }
    void SetNotificationTarget(FbxUserNotification* target) { mNotificationTarget = target; }
    // The manager's emitter, made empty on first use. Setting one (made by FbxMessageEmitter::Create, owned by the
    // manager from then on; null makes a new empty one) moves the current listeners to it.
    FbxMessageEmitter* GetMessageEmitter();
    bool SetMessageEmitter(FbxMessageEmitter* emitter);

    // Translation tables (not owned): each library lists its own while it lives. Removing answers false when the
    // table was not listed.
    bool AddLocalization(FbxXliffLocalization* localization);
    bool RemoveLocalization(FbxXliffLocalization* localization);
    // Makes the language current in every listed table: true when all of them have it, false without tables.
    bool SelectLanguage(const char* language);
    // The translation of the first table whose current language knows the key, else the default text when given,
    // else the key.
    const char* Localize(const char* key, const char* defaultText = nullptr) const;

    // The manager's external-reference resolver, owned by it: never null while the manager lives.
    FbxXRefResolver* GetXRefResolver() const;
    FbxObject* RootLibrary() const;
    FbxObject* SystemLibrary() const;
    FbxObject* UserLibrary() const;

    // Plug-ins, only from the folders and files the application names (FbxPluginSet): a folder's libraries of the
    // extension ("so" when null); false when the load failed. Unloaded when the manager is destroyed.
    bool LoadPluginFolder(const char* folder, const char* extension = nullptr);
    bool LoadPluginFile(const char* path);
    void UnloadPlugins();
    int PluginCount() const;

    // ---- Helpers on objects ----
    static FbxObject* AsDocument(FbxObject* object);
    static int NodeDestinationCount(const FbxObject* object);
    static int NodeSourceCount(const FbxObject* object);
    static int CountBindPoses(const FbxObject* scene);
    // The name without everything up to its first "::", behind the prefix when both are non-empty.
    static void ReplaceNamePrefix(FbxText& out, const char* prefix, const char* name);
    // Whether the object being torn down takes one of its source objects with it: the teardown asks with itself
    // first and the source second (a scene takes all its sources, a node its unshared attributes, constraints and
    // deformers, a geometry its deformers and weighted maps, a skin its clusters); the fallback (the recursive flag)
    // for other pairs, false for a null object.
    static bool CanConnectByClass(const FbxObject* owner, const FbxObject* source, bool fallback);

    // The extension plug-ins loaded, in loading order; FindPlugin wants name and version equal.
    int CollectPlugins(FbxDynArray<FbxPlugin*>& out) const;
    FbxPlugin* FindPlugin(const char* name, const char* version) const;
    void NotifyPlugins(FbxObject* object);
    bool CreateMissingBindPoses(FbxObject* scene);

    // The module-wide count of live managers.
    static int LiveManagerCount();

    // ---- read by the FBX readers ----
    // Handlers of the events sent through the manager (the import events): the caller's, never deleted here; a
    // handler is added once and must be removed before it ends.
    void AddEventHandler(FbxObjectEventHandler* handler);
    void RemoveEventHandler(FbxObjectEventHandler* handler);
    // Hands the event to every handler of its type, in the order they were added.
    void EmitEvent(const FbxEventBase& event) const;

protected:
    FbxManager();
    virtual ~FbxManager();

private:
    FbxManager(const FbxManager&) = delete;
    FbxManager& operator=(const FbxManager&) = delete;

    // Importers and exporters first, while the objects their readers and writers keep are still alive.
    void DestroyImportersAndExporters();
    // Destroys, with the registry locked, every entry of a list that the predicate picks (all for a null one);
    // character poses with the teardown suspended when poseSuspends is set.
    void DestroyFromList(FbxObjectRegistryList& list, bool (*picks)(FbxObject*, const FbxClassHandle&),
                         const FbxClassHandle& classId, bool poseSuspends);
    static void RemovePending(FbxObjectRegistryList& live, FbxDynArray<FbxObject*>& pending);

    // ---- pose: the notification report's part of the manager (FbxUserNotification.cpp) ----
    // Lets the report finish, then destroys it (manager destruction).
    void DestroyNotificationTarget();
    // Passes the manager's current emitter to the report, when there is one.
    void PassEmitterToNotificationTarget();
    // ---- end pose ----

    FbxObjectRegistryList mObjects;
    FbxObjectRegistryList mDocuments;
    FbxIOSettings* mIOSettings = nullptr;
    FbxFormatRegistry* mFormatRegistry = nullptr;
    FbxUserNotification* mNotificationTarget = nullptr;
    FbxMessageEmitter* mMessageEmitter = nullptr;
    FbxDynArray<FbxXliffLocalization*> mLocalizations;
    FbxDynArray<FbxObject*> mSceneReferences;
    FbxObject* mDefaultEvaluator = nullptr;
    FbxDynArray<FbxObject*> mPendingObjectRemovals;
    FbxDynArray<FbxObject*> mPendingDocumentRemovals;
    int32_t mLockCount = 0;
    FbxManagerPrivate* mPrivate = nullptr;
    // The objects being destroyed together, while a bulk destruction runs.
    FbxManagerDestroyBatch* mDestroyBatch = nullptr;
    // ---- read by the FBX readers ----
    FbxDynArray<FbxObjectEventHandler*> mEventHandlers;
};

} // namespace Tessarine::fbx
