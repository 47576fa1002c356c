/*
 * Implements the behaviour shared by SDK objects: names, flags, a property table reached through a
 * root property, user data, event handlers and load-counted bulk content. Containment is expressed
 * by connections, so an object's document, scene, library and implementations are looked up among
 * the destinations of its root property, while the objects below it are its sources.
 * ConstructProperties builds the table as an instance of a clone source's table or of the class
 * template, and Destroy, DestroyNow and Teardown take the object apart again. Destruction and
 * document assignment each use a module-wide queue with an active flag: nested calls only add to
 * the queue and the outermost call works it off. These queues are plain globals without locking
 * here, so such calls must not overlap on two threads.
 */
#include "sdk/fbx/core/FbxObject.h"
#include "sdk/fbx/core/FbxStream.h"

#include <cstring>
#include <unordered_set>
#include <vector>

#include "sdk/fbx/core/FbxClassRecords.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxObjectKernel.h"
#include "sdk/fbx/core/FbxObjectQuery.h"
#include "sdk/fbx/core/FbxPropertyTable.h"
#include "sdk/fbx/core/FbxValueConvert.h"
#include "sdk/fbx/core/FbxValueType.h"

namespace Tessarine::fbx {

// ---------------------------------------------------------------------------------------------
// Handler list

// The object's event handlers, in the order they were added. Owns them.
class FbxObjectHandlerList {
public:
    FbxObjectHandlerList() = default;
    // Not copyable: the list owns its handlers and every handler points back to its one list, so a
    // copy would delete them twice.
    FbxObjectHandlerList(const FbxObjectHandlerList&) = delete;
    FbxObjectHandlerList& operator=(const FbxObjectHandlerList&) = delete;
    ~FbxObjectHandlerList()
    {
        // Each handler unlinks itself in its destructor.
        while (mFirst != nullptr) delete mFirst;
    }

    void Append(FbxObjectEventHandler* handler)
    {
        // Takes the handler out of whatever list it is in, this one included, so adding it again
        // moves it to the end. This must come before mLast is read, because unlinking can change
        // mLast.
        handler->Unlink();
        handler->mList = this;
        handler->mPrev = mLast;
        handler->mNext = nullptr;
        if (mLast != nullptr) mLast->mNext = handler;
        else mFirst = handler;
        mLast = handler;
    }

    // Takes the handler out without deleting it. The handler must be in this list: a missing
    // neighbour is read as being at the head or the tail, and mFirst or mLast is rewritten
    // accordingly.
    void Remove(FbxObjectEventHandler* handler)
    {
        if (handler->mPrev != nullptr) handler->mPrev->mNext = handler->mNext;
        else mFirst = handler->mNext;
        if (handler->mNext != nullptr) handler->mNext->mPrev = handler->mPrev;
        else mLast = handler->mPrev;
        // Clearing the back pointer makes a later Unlink do nothing, so the handler's destructor
        // can run after an explicit removal.
        handler->mList = nullptr;
        handler->mPrev = handler->mNext = nullptr;
    }

    int32_t Count() const
    {
        int32_t count = 0;
        for (const FbxObjectEventHandler* h = mFirst; h != nullptr; h = h->mNext) ++count;
        return count;
    }

    // Delivers the event, in the order of adding, to the handlers registered for exactly its type
    // id.
    void Emit(const FbxEventBase& event) const
    {
        const int type = event.GetTypeId();
        for (FbxObjectEventHandler* h = mFirst; h != nullptr;) {
            // Read before the call, because a handler may unlink or delete itself while it
            // receives the event.
            FbxObjectEventHandler* next = h->mNext;
            if (h->GetHandlerEventType() == type) h->ReceiveEvent(event);
            h = next;
        }
    }

private:
    FbxObjectEventHandler* mFirst = nullptr;
    FbxObjectEventHandler* mLast = nullptr;
};

FbxObjectEventHandler::~FbxObjectEventHandler() { Unlink(); }

void FbxObjectEventHandler::Unlink()
{
    if (mList != nullptr) mList->Remove(this);
}

int FbxObjectPropertyChanged::StaticTypeId()
{
    // The id is asked for once, on the first call, and kept for the rest of the run.
    static const int id = GetEventTypeId("FbxObjectPropertyChanged");
    return id;
}

// ---------------------------------------------------------------------------------------------
// Name record

FbxNameRecord::FbxNameRecord(const char* name) : mInitialName(name), mCurrentName(name) {}

// Carries over the initial and current names only; the name space and the reserved text of the new
// record stay empty.
FbxNameRecord FbxNameRecord::ConstructCopyNames(const FbxNameRecord& other)
{
    FbxNameRecord record;
    record.mInitialName = other.mInitialName;
    record.mCurrentName = other.mCurrentName;
    return record;
}

const char* FbxNameRecord::GetReservedText() const { return mReserved.GetChars(); }
void FbxNameRecord::SetReservedText(const char* text) { mReserved = text; }
const char* FbxNameRecord::GetInitialName() const { return mInitialName.GetChars(); }

// Resets the current name as well, so IsRenamed answers false right after this call.
void FbxNameRecord::SetInitialName(const char* name)
{
    mInitialName = name;
    mCurrentName = name;
}

const char* FbxNameRecord::GetCurrentName() const { return mCurrentName.GetChars(); }
void FbxNameRecord::SetCurrentName(const char* name) { mCurrentName = name; }
const char* FbxNameRecord::GetNameSpace() const { return mNameSpace.GetChars(); }
void FbxNameRecord::SetNameSpace(const char* nameSpace) { mNameSpace = nameSpace; }
// Compares the texts instead of remembering a change: setting the current name back to the initial
// one makes the record count as not renamed.
bool FbxNameRecord::IsRenamed() const { return mCurrentName.Compare(mInitialName.GetChars()) != 0; }

// ---------------------------------------------------------------------------------------------
// Module state

namespace {

// Goes up by one for each constructed object and is never turned back, so the id of a destroyed
// object is not given out again.
uint64_t gNextUniqueId = 0;
// While set, Teardown neither destroys sources nor ends connections one by one.
bool gTeardownSuspended = false;

// Objects waiting to be destroyed. Destroy queues instead of recursing: a teardown that destroys
// its sources only queues them, and the outermost Destroy ends the queue, so chains of any depth
// run in constant stack and an object reached twice (a connection loop) ends once.
struct ObjectDestroyItem {
    FbxObject* object;
    bool recursive;
};
std::vector<ObjectDestroyItem> gDestroyQueue;
bool gDestroyActive = false;

// Objects waiting for their SetDocument step, with the document of the walk that reached them.
struct ObjectDocumentItem {
    FbxObject* object;
    FbxObject* document;
};
std::vector<ObjectDocumentItem> gDocumentQueue;
// Objects already reached by the current walk. It keeps an object with several paths to it from
// being queued twice and ends loops of connections.
std::unordered_set<const FbxObject*> gDocumentVisited;
bool gDocumentWalkActive = false;

// The first destination of the root property whose owner is of the class, or null.
FbxObject* FirstDestinationOfClass(const FbxObjectProperty& root, const FbxClassHandle& classId, int32_t skip = 0)
{
    // An unregistered class matches nothing, so the lookups built on this answer null instead of
    // an arbitrary destination.
    if (!classId.IsValid()) return nullptr;
    const int32_t count = ObjectKernel::DestinationCount(root, nullptr);
    for (int32_t i = 0; i < count; ++i) {
        FbxObjectProperty entry = ObjectKernel::DestinationAt(root, i, nullptr);
        if (!ObjectKernel::IsObjectEntry(entry)) continue;
        FbxObject* owner = entry.GetOwnerObject();
        // The skip counter goes down only for owners of the class, since the right side runs only
        // when Is holds. With skip = 1 and owners scene, node, scene, the first scene lowers it to
        // 0, the node leaves it alone and the second scene is answered.
        if (owner->Is(classId) && skip-- == 0) return owner;
    }
    return nullptr;
}

} // namespace

void FbxObject::SetTeardownSuspended(bool suspended)
{
    gTeardownSuspended = suspended;
    // The same switch makes the tables drop the connections left in place without events.
    FbxPropertyTable::SetBulkRelease(suspended);
}

bool FbxObject::IsTeardownSuspended() { return gTeardownSuspended; }

// ---------------------------------------------------------------------------------------------
// Creation and destruction

FbxClassHandle FbxObject::StaticClassId() { return FbxRegisteredClassId(FbxClassRow::Object); }

// Leaves the root property empty. The table is attached later by ConstructProperties, because a
// constructor could not reach the overrides of a derived class.
FbxObject::FbxObject(FbxManager* manager, const char* name)
    : mNames(name != nullptr ? name : ""), mManager(manager), mUniqueId(gNextUniqueId++)
{
}

// The list was built by placement new in a block from MemAllocate, so it is destroyed and released
// in two steps. User data is usually gone by now; Teardown nulls the pointer, which keeps it from
// being released twice.
FbxObject::~FbxObject()
{
    if (mHandlers != nullptr) {
        mHandlers->~FbxObjectHandlerList();
        MemRelease(mHandlers);
        mHandlers = nullptr;
    }
    if (mUserData != nullptr) MemRelease(mUserData);
    mUserData = nullptr;
}

FbxObject* FbxObject::Allocate(FbxManager* manager, const char* name, const FbxObject* cloneSource)
{
    return AllocateObject<FbxObject>(manager, name, cloneSource);
}

FbxObject* FbxObject::Create(FbxManager* manager, const char* name)
{
    if (manager == nullptr) return nullptr;
    return manager->CreateObject(StaticClassId(), name, nullptr, nullptr);
}

// The manager is taken from the container, so a container without one gives null, just as a null
// container does.
FbxObject* FbxObject::CreateIn(FbxObject* container, const char* name)
{
    if (container == nullptr || container->GetManager() == nullptr) return nullptr;
    return container->GetManager()->CreateObject(StaticClassId(), name, container, nullptr);
}

// Ends the object, at once when no other Destroy is running and otherwise when the outermost one
// reaches it in the queue. Callers must treat the pointer as dead after either. The first call for
// an object fixes its recursive setting; later calls return without effect.
void FbxObject::Destroy(bool recursive)
{
    if (mDestroyQueued) return;
    mDestroyQueued = true;
    gDestroyQueue.push_back({this, recursive});
    if (gDestroyActive) return;
    gDestroyActive = true;
    // The size is read anew on each pass because DestroyNow appends. If A has source B and B has
    // source C, the queue grows from {A} to {A, B} to {A, B, C} while the loop runs, and all three
    // end here.
    for (size_t next = 0; next < gDestroyQueue.size(); ++next) {
        // A copy, not a reference: an append during DestroyNow may move the vector's storage.
        ObjectDestroyItem item = gDestroyQueue[next];
        item.object->DestroyNow(item.recursive);
    }
    gDestroyQueue.clear();
    gDestroyActive = false;
}

// The object leaves the manager first, so it is no longer registered while it is being taken
// apart. Teardown precedes the destructor because it needs the class id and the property table of
// the complete object. The block goes last, and nothing may touch the object afterwards.
void FbxObject::DestroyNow(bool recursive)
{
    if (mManager != nullptr) mManager->UnregisterObject(this);
    Teardown(recursive);
    this->~FbxObject();
    ObjectBlockRelease(this);
}

// Gives the object its property table. With a clone source of the same class or a base class, the
// table becomes an instance of the source's table. Otherwise it becomes an instance of the class
// template, which the first object of the class creates.
void FbxObject::ConstructProperties(const FbxObject* cloneSource)
{
    FbxClassHandle classId = GetClassId();
    FbxPropertyRef* templateRoot = classId.GetTemplateRoot();
    // Counted on every path, even when no table results, and matched by RemoveTemplateUser in
    // Teardown. The template lives as long as this count is above zero.
    classId.AddTemplateUser();
    bool force = false;
    FbxPropertyTable* table = nullptr;
    if (cloneSource != nullptr && cloneSource->mRootProperty.IsValid() && classId.Is(cloneSource->GetClassId())) {
        table = ObjectKernel::NewInstance(cloneSource->mRootProperty.GetTable());
        // Only a clone made from a source's table takes over the flag word; a fresh object keeps
        // its own.
        SetObjectFlagWord(cloneSource->mFlags);
    } else {
        FbxPropertyTable* templateTable = nullptr;
        if (templateRoot != nullptr) {
            templateTable = templateRoot->GetTable();
            if (templateTable == nullptr) {
                templateTable = ObjectKernel::NewTemplate(classId.GetName());
                *templateRoot = FbxPropertyRef(templateTable, 0);
                // The template is still empty, so this first object has to build its properties in
                // full. Later objects find the slot filled and pass force = false.
                force = true;
            }
        } else {
            // No registered class: the object keeps a table of its own and builds its properties in it.
            force = true;
        }
        // Without a registered class templateTable is still null here, and the new table has no
        // template behind it.
        table = ObjectKernel::NewInstance(templateTable);
    }
    if (table == nullptr) return;
    // Owner and root property are set before InitPropertyValues, since an override works through
    // them to create and find its properties.
    ObjectKernel::SetOwner(table, this);
    mRootProperty = FbxObjectProperty(table, 0);
    ObjectKernel::BeginNameCache(table);
    InitPropertyValues(force);
    ObjectKernel::EndNameCache(table);
    // Runs only for the object that found the template empty: what it has just built becomes the
    // reference for later objects of the class.
    if (force && templateRoot != nullptr) ObjectKernel::PromoteToReference(table);
}

// The base class has no properties of its own to set up. An override receives force = true when
// the properties have to be built and not merely found.
void FbxObject::InitPropertyValues(bool) {}

// Releases what the object holds, in dependency order: connections while the table still exists,
// then the user data, then the table, and last the class template if this was its final user.
void FbxObject::Teardown(bool recursive)
{
    if (!gTeardownSuspended && mRootProperty.IsValid()) {
        // Sources that go with this object are queued for destruction (Destroy does not recurse);
        // then every connection of the root property ends with the full protocol.
        const FbxObjectProperty root = mRootProperty;
        for (int32_t i = 0; i < ObjectKernel::SourceCount(root, nullptr);) {
            FbxObjectProperty entry = ObjectKernel::SourceAt(root, i, nullptr);
            FbxObject* source = ObjectKernel::IsObjectEntry(entry) ? entry.GetOwnerObject() : nullptr;
            // The class rule, together with recursive, decides which sources go with this object.
            // The others survive and only lose their connection below.
            if (source != nullptr && source != this && FbxManager::CanConnectByClass(this, source, recursive)) {
                source->Destroy(recursive);
                // Destroyed on the spot only outside a Destroy; then the entry is gone and i stays.
                if (ObjectKernel::SourceAt(root, i, nullptr) != entry) continue;
            }
            ++i;
        }
        // During a Destroy the queued sources are still connected at this point. Cutting them
        // loose here means that their own later teardown does not find this object, whose block is
        // released by then.
        mRootProperty.DisconnectAllSrc();
        mRootProperty.DisconnectAllDst();
    }
    // Releases the array of entries only. The pointers stored as values are left alone and stay
    // with whoever set them.
    if (mUserData != nullptr) MemRelease(mUserData);
    mUserData = nullptr;
    mUserDataCount = 0;
    if (mRootProperty.IsValid()) ObjectKernel::DestroyTable(mRootProperty.GetTable());
    mRootProperty = FbxObjectProperty();
    FbxClassHandle classId = GetClassId();
    // The last user takes the template along and empties the slot, so the next object of the class
    // starts again with a new template. The object's own table, an instance of it, has already
    // been destroyed above.
    if (classId.IsValid() && classId.RemoveTemplateUser() <= 0) {
        FbxPropertyRef* templateRoot = classId.GetTemplateRoot();
        if (templateRoot->GetTable() != nullptr) ObjectKernel::DestroyTable(templateRoot->GetTable());
        *templateRoot = FbxPropertyRef();
    }
}

// ---------------------------------------------------------------------------------------------
// Virtual operations

FbxClassHandle FbxObject::GetClassId() const { return StaticClassId(); }

// Copies names and property values between two objects of exactly the same class; for another
// class, or for the object itself, nothing happens. Connections, flags and user data are not taken
// over.
FbxObject& FbxObject::Copy(const FbxObject& other)
{
    if (&other == this || GetClassId() != other.GetClassId()) return *this;
    // The handler list stays this object's own: sharing it would leave two owners of one list.
    mNames = other.mNames;
    CopyPropertyTree(mRootProperty, other.mRootProperty);
    return *this;
}

// Type 0 makes an independent object and copies this one into it. Type 1 passes this object on as
// the clone source, so the copy's values come from the source's table and no Copy is needed. Other
// types, or an object without a manager, give null.
FbxObject* FbxObject::Clone(int32_t cloneType, FbxObject* container, void*) const
{
    if (mManager == nullptr || (cloneType != 0 && cloneType != 1)) return nullptr;
    FbxObject* clone = mManager->CreateObject(GetClassId(), GetName(), container, cloneType == 1 ? this : nullptr);
    if (clone != nullptr && cloneType == 0) clone->Copy(*this);
    return clone;
}

bool FbxObject::GetUserFlag() const { return GetObjectFlags(FlagUser); }
void FbxObject::SetUserFlag(bool flag) { SetObjectFlags(FlagUser, flag); }
bool FbxObject::WriteContent(FbxStream*) const { return false; }
bool FbxObject::ReadContent(FbxStream*) { return false; }

const char* FbxObject::Localize(const char* id, const char* defaultText) const
{
    if (mManager != nullptr) return mManager->Localize(id, defaultText);
    // Without a manager the default text is answered, and without a default the id itself.
    return defaultText != nullptr ? defaultText : id;
}

FbxText FbxObject::GetUrl() const
{
    FbxObjectProperty url = FindProperty("Url", true);
    return url.IsValid() ? url.GetText() : FbxText();
}

bool FbxObject::SetUrl(const char* url)
{
    FbxObjectProperty property = FindProperty("Url", true);
    return property.IsValid() && property.SetText(url);
}

void FbxObject::Compact() {}
void FbxObject::ClearContent() {}

FbxOffloadPeripheral* FbxObject::GetPeripheral() const
{
    // Peripherals belong to documents: an object uses the one of the first document it belongs to.
    const FbxObject* document = GetDocument();
    // The comparison with this stops an object that is its own document from calling itself
    // without end.
    return document != nullptr && document != this ? document->GetPeripheral() : nullptr;
}

bool FbxObject::TestObject(const FbxObject*) const { return false; }

// Null disconnects the object from its first document and leaves the objects below it alone.
// Otherwise the object and everything reachable through its sources that has no document yet is
// connected to the given one.
void FbxObject::SetDocument(FbxObject* document)
{
    if (document == nullptr) {
        if (FbxObject* current = GetDocument()) mRootProperty.DisconnectDstObject(current);
        return;
    }
    const bool outermost = !gDocumentWalkActive;
    if (outermost) {
        gDocumentWalkActive = true;
        gDocumentVisited.clear();
    }
    gDocumentVisited.insert(this);
    SetDocumentStep(document);
    // A call made during a walk has done its own step and queued its sources; the loop of the
    // outermost call handles them.
    if (!outermost) return;
    // The sources reached are moved one at a time through their own SetDocument, which only queues
    // what lies below them: no recursion per level.
    for (size_t next = 0; next < gDocumentQueue.size(); ++next) {
        // Copied, because the nested SetDocument call appends to the queue and may move its
        // storage.
        ObjectDocumentItem item = gDocumentQueue[next];
        // Asked again, since the object may have gained a document between being queued and being
        // reached.
        if (item.object->GetDocument() == nullptr) item.object->SetDocument(item.document);
    }
    gDocumentQueue.clear();
    gDocumentVisited.clear();
    gDocumentWalkActive = false;
}

// Handles one object: connects it to the document if needed and queues its sources. An object that
// already belongs to a different document stays there, and its sources are not visited.
void FbxObject::SetDocumentStep(FbxObject* document)
{
    FbxObject* current = GetDocument();
    if (current != nullptr && current != document) return;
    // Looked up in this object's own (short) destination list, not in the document's sources.
    bool connected = false;
    const int32_t destinations = ObjectKernel::DestinationCount(mRootProperty, nullptr);
    for (int32_t i = 0; i < destinations && !connected; ++i) {
        connected = ObjectKernel::DestinationAt(mRootProperty, i, nullptr) == document->mRootProperty;
    }
    // Connecting can lead back into SetDocument through ConnectNotify. That nested call finds the
    // connection in place, and the visited set keeps the sources from being queued a second time.
    if (!connected) mRootProperty.ConnectDstObject(document);
    auto queueSources = [&](const FbxObjectProperty& property) {
        const int32_t count = ObjectKernel::SourceCount(property, nullptr);
        for (int32_t i = 0; i < count; ++i) {
            FbxObjectProperty entry = ObjectKernel::SourceAt(property, i, nullptr);
            if (!ObjectKernel::IsObjectEntry(entry)) continue;
            FbxObject* source = entry.GetOwnerObject();
            if (gDocumentVisited.count(source) != 0 || source->GetDocument() != nullptr) continue;
            // Marked when queued, not when processed, so a source that feeds two properties enters
            // the queue once.
            gDocumentVisited.insert(source);
            gDocumentQueue.push_back({source, document});
        }
    };
    queueSources(mRootProperty);
    // Objects can also be connected to single properties, so the sources of each property are
    // gathered along with those of the root.
    for (FbxObjectProperty p = GetFirstProperty(); p.IsValid(); p = GetNextProperty(p)) queueSources(p);
}

const char* FbxObject::GetTypeName() const { return GetRuntimeClassId().GetFbxFileSubTypeName(); }

void FbxObject::GetTypeFlags(FbxStringList&) const {}

// Reacts when the root of this object has been connected to the root of another: a document
// becomes this object's document, and any other destination passes on its own document, if it has
// one. Every other event is ignored. The answer is always true, so the connection is never refused
// here.
bool FbxObject::ConnectNotify(const FbxConnectEvent& event)
{
    if (event.direction != FbxConnectEvent::FromDestination || event.kind != FbxConnectEvent::Connected) return true;
    if (!mRootProperty.IsValid() || event.source != mRootProperty || !event.destination.IsRoot()) return true;
    FbxObject* destination = event.destination.GetOwnerObject();
    if (destination == nullptr) return true;
    if (destination->Is(FbxRegisteredClassId(FbxClassRow::Document))) {
        SetDocument(destination);
    } else if (FbxObject* document = destination->GetDocument()) {
        SetDocument(document);
    }
    return true;
}

// Only type 1 reaches the handlers, as an FbxObjectPropertyChanged event that lives on the stack
// for the length of the call. A handler must not keep a pointer to it.
bool FbxObject::PropertyNotify(int32_t type, const FbxObjectProperty& property)
{
    if (type == 1 && mHandlers != nullptr) {
        FbxObjectPropertyChanged event(property);
        mHandlers->Emit(event);
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Names

const char* FbxObject::GetName() const { return mNames.GetCurrentName(); }
FbxText FbxObject::GetNameText() const { return mNames.CurrentName(); }
void FbxObject::SetName(const char* name) { mNames.SetCurrentName(name); }
const char* FbxObject::GetInitialName() const { return mNames.GetInitialName(); }
void FbxObject::SetInitialName(const char* name) { mNames.SetInitialName(name); }
FbxText FbxObject::GetNameSpaceText() const { return mNames.NameSpace(); }
void FbxObject::SetNameSpace(const char* nameSpace) { mNames.SetNameSpace(nameSpace); }

// Splits from the back, so the innermost part comes first: "a:b:c" with ':' gives "c", "b", "a".
// An empty name space adds nothing and succeeds. On false, the parts added so far remain in the
// array.
bool FbxObject::GetNameSpaceParts(FbxDynArray<FbxText*>& out, char separator) const
{
    FbxText rest = mNames.NameSpace();
    if (rest.IsEmpty()) return true;
    auto append = [&out](const FbxText& part) { return out.AddNew(part) != nullptr; };
    for (int at = rest.ReverseFindChar(separator); at != -1; at = rest.ReverseFindChar(separator)) {
        if (!append(rest.MidToEnd(at + 1))) return false;
        rest = rest.Left(at);
    }
    return append(rest);
}

FbxText FbxObject::GetLocalName() const
{
    const FbxText& name = mNames.CurrentName();
    const FbxText& nameSpace = mNames.NameSpace();
    if (nameSpace.IsEmpty()) return name;
    FbxText local = name;
    // With the name "ns:Cube" and the name space "ns" this leaves ":Cube", and the separator is
    // cut off below to give "Cube".
    local.ReplaceFirstFrom(nameSpace.GetChars(), "", 0);
    return local.IsEmpty() ? local : local.MidToEnd(1);
}

FbxText FbxObject::GetTypePrefix() const { return FbxText(GetRuntimeClassId().GetObjectTypePrefix()); }

FbxText FbxObject::GetNameWithTypePrefix() const
{
    FbxText text = GetTypePrefix();
    text += mNames.CurrentName();
    return text;
}

// Cuts at the first "::", so "Model::a::b" gives "a::b". The answer points into the argument and
// is valid only as long as that text; null gives an empty text.
const char* FbxObject::StripNamePrefix(const char* name)
{
    if (name == nullptr) return "";
    const char* colons = std::strstr(name, "::");
    return colons != nullptr ? colons + 2 : name;
}

FbxText FbxObject::StripNamePrefixText(const FbxText& name) { return FbxText(StripNamePrefix(name.GetChars())); }

// Cuts at the last colon, single or double: "Model::ns:Cube" gives "Cube". As with
// StripNamePrefix, the answer points into the argument.
const char* FbxObject::NameAfterLastColon(const char* name)
{
    if (name == nullptr) return "";
    const char* colon = std::strrchr(name, ':');
    return colon != nullptr ? colon + 1 : name;
}

// ---------------------------------------------------------------------------------------------
// Identity and flags

void FbxObject::SetObjectFlags(uint32_t mask, bool enable)
{
    SetObjectFlagWord(enable ? (mFlags | mask) : (mFlags & ~mask));
}

// The one place where a change of FlagPropertyNotify is noticed. The exclusive or is non-zero only
// for bits that really change, so writing the same word again does not advance the generation.
void FbxObject::SetObjectFlagWord(uint32_t word)
{
    // Whether property reads notify the object is part of what kept read answers depend on.
    if (((mFlags ^ word) & FlagPropertyNotify) != 0) FbxKernelGeneration::Advance();
    mFlags = word;
}

// The runtime class, when one is set, takes precedence over the compiled class. Is and the type
// name and prefix queries go by this answer, while Copy, PropertiesEqual and the template lookups
// use GetClassId.
FbxClassHandle FbxObject::GetRuntimeClassId() const
{
    return mRuntimeClassId.IsValid() ? mRuntimeClassId : GetClassId();
}

bool FbxObject::Is(const FbxClassHandle& classId) const { return GetRuntimeClassId().Is(classId); }

bool FbxObject::IsSameClass(const FbxObject& other) const
{
    // An object compared with itself answers false, and a differing runtime class is not
    // considered.
    return &other != this && GetClassId() == other.GetClassId();
}

bool FbxObject::RuntimeClassDiffers() const { return mRuntimeClassId != GetClassId(); }

// ---------------------------------------------------------------------------------------------
// Properties

FbxObjectProperty FbxObject::FindProperty(const char* name, bool caseSensitive) const
{
    return mRootProperty.FindChild(name, caseSensitive);
}

FbxObjectProperty FbxObject::FindProperty(const char* name, const FbxValueType& dataType, bool caseSensitive) const
{
    return mRootProperty.FindBelow(name, dataType, caseSensitive);
}

FbxObjectProperty FbxObject::FindPropertyByPath(const char* path, bool caseSensitive) const
{
    return mRootProperty.FindChildByPath(path, caseSensitive);
}

FbxObjectProperty FbxObject::GetFirstProperty() const { return mRootProperty.GetFirstBelow(); }

FbxObjectProperty FbxObject::GetNextProperty(const FbxObjectProperty& property) const
{
    return mRootProperty.GetNextBelow(property);
}

FbxObject* FbxObject::GetConnectedObjectOfClass(int32_t index) const
{
    // The class is fixed: only sources of the AnimLayer class are counted by the index.
    const FbxClassHandle& layerClass = FbxRegisteredClassId(FbxClassRow::AnimLayer);
    if (!layerClass.IsValid() || index < 0) return nullptr;
    return mRootProperty.GetSrcObjectMatching(FbxObjectQuery::ObjectType(layerClass), index);
}

int32_t FbxObject::GetPropertyCount() const
{
    // Walks the whole tree on every call, so the cost grows with the number of properties.
    int32_t count = 0;
    for (FbxObjectProperty p = GetFirstProperty(); p.IsValid(); p = GetNextProperty(p)) ++count;
    return count;
}

void FbxObject::CopyPropertyValuesFrom(const FbxObject& other) { CopyPropertyTree(mRootProperty, other.mRootProperty); }

// Needs equal classes and equal property counts, then compares value by value. Reference
// properties are included in the count but their values are not compared.
bool FbxObject::PropertiesEqual(const FbxObject& other) const
{
    if (GetClassId() != other.GetClassId() || GetPropertyCount() != other.GetPropertyCount()) return false;
    FbxObjectProperty theirs = other.GetFirstProperty();
    for (FbxObjectProperty mine = GetFirstProperty(); mine.IsValid();
         mine = GetNextProperty(mine), theirs = other.GetNextProperty(theirs)) {
        if (mine.GetBasicType() == kFbxReferenceType) continue;
        // Both walks advance together, so with equal order the partner is already at hand. Only
        // when the names differ is it searched by name and type, which keeps the usual case free
        // of lookups.
        FbxObjectProperty match = theirs;
        if (!match.IsValid() || std::strcmp(match.GetNameChars(), mine.GetNameChars()) != 0) {
            FbxValueType type;
            mine.GetDataType(type);
            match = other.FindProperty(mine.GetNameChars(), type, true);
        }
        if (!match.IsValid() || !mine.ValueEquals(match)) return false;
    }
    return true;
}

void FbxObject::ClearConnectionCache() { ObjectKernel::ClearConnectionCache(mRootProperty); }

FbxObjectProperty FbxObject::GetClassTemplateRoot() const
{
    FbxPropertyRef* root = GetClassId().GetTemplateRoot();
    // No registered class, or a template not built yet, gives an invalid property, which makes
    // ResetPropertiesToDefaults do nothing.
    if (root == nullptr || root->GetTable() == nullptr) return {};
    return FbxObjectProperty(root->GetTable(), root->GetIndex());
}

void FbxObject::SetClassTemplateRoot(const FbxObjectProperty& root)
{
    if (FbxPropertyRef* slot = GetClassId().GetTemplateRoot()) *slot = FbxPropertyRef(root.GetTable(), root.GetIndex());
}

void FbxObject::ResetPropertiesToDefaults() { CopyPropertyTree(mRootProperty, GetClassTemplateRoot()); }

namespace {

// A copy that would set the value the destination already shows from the source (an instance's untouched value,
// as every value of a freshly made object is) is left out. Such a copy's set changes nothing, so its owner would
// hear no change; the read and the asking before the set go with it (the classes that listen to those listen
// only to reference properties, which a tree copy passes by).
bool ValueCopyChangesNothing(const FbxObjectProperty& destination, const FbxObjectProperty& source)
{
    // When in doubt the answer is false, so that the copy is carried out: leaving one out is
    // correct only if both sides are known to show the same value.
    if (!destination.IsValid() || !source.IsValid()) return false;
    const int32_t type = destination.GetBasicType();
    if (type != source.GetBasicType()) return false;
    return ObjectKernel::ShowsSameValue(destination.GetTable(), destination.GetIndex(), source.GetTable(),
                                        source.GetIndex(), type);
}

} // namespace

void FbxObject::CopyPropertyTree(const FbxObjectProperty& destinationParent, const FbxObjectProperty& sourceParent)
{
    if (!destinationParent.IsValid() || !sourceParent.IsValid()) return;
    // Depth first, children in order, with an explicit stack of {destination parent, next source child}.
    struct Level {
        FbxObjectProperty destination;
        FbxObjectProperty next;
    };
    std::vector<Level> stack;
    // For a source with children A (holding A1) and B, the order is A, A1, B: A is copied, its
    // level is pushed and emptied, and then B follows from the level below.
    stack.push_back({destinationParent, sourceParent.GetChild()});
    while (!stack.empty()) {
        Level& level = stack.back();
        if (!level.next.IsValid()) {
            stack.pop_back();
            continue;
        }
        const FbxObjectProperty source = level.next;
        const FbxObjectProperty destinationParentHere = level.destination;
        // Advanced before anything is pushed: push_back may move the stack's storage and leave the
        // level reference dangling. For the same reason source and parent are held as copies.
        level.next = source.GetSibling();
        // Passes over the reference property together with everything below it.
        if (source.GetBasicType() == kFbxReferenceType) continue;
        FbxObjectProperty destination = FbxObjectProperty::CreateChildLike(destinationParentHere, source, true);
        if (!ValueCopyChangesNothing(destination, source)) destination.CopyValue(source);
        FbxObjectProperty firstChild = source.GetChild();
        if (firstChild.IsValid() && destination.IsValid()) stack.push_back({destination, firstChild});
    }
}

// ---------------------------------------------------------------------------------------------
// Instances

bool FbxObject::IsInstance() const { return GetInstanceSource() != nullptr; }

// The table behind this object's table is a clone source's or the class template's. The owner of
// that table is the answer, so a table without an owner gives null.
FbxObject* FbxObject::GetInstanceSource() const
{
    if (!mRootProperty.IsValid()) return nullptr;
    FbxPropertyTable* reference = ObjectKernel::ReferenceOf(mRootProperty.GetTable());
    return reference ? ObjectKernel::OwnerOf(reference) : nullptr;
}

bool FbxObject::HasInstances() const { return GetInstanceCount() > 0; }

int32_t FbxObject::GetInstanceCount() const
{
    return mRootProperty.IsValid() ? ObjectKernel::InstanceCount(mRootProperty.GetTable()) : 0;
}

FbxObject* FbxObject::GetInstance(int32_t index) const
{
    if (index < 0 || index >= GetInstanceCount()) return nullptr;
    FbxPropertyTable* instance = ObjectKernel::InstanceAt(mRootProperty.GetTable(), index);
    return instance ? ObjectKernel::OwnerOf(instance) : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Containers

FbxObject* FbxObject::GetDocument() const
{
    return FirstDestinationOfClass(mRootProperty, FbxRegisteredClassId(FbxClassRow::Document));
}

FbxObject* FbxObject::GetRootDocument() const
{
    FbxObject* document = GetDocument();
    if (document == nullptr) {
        return Is(FbxRegisteredClassId(FbxClassRow::Document)) ? const_cast<FbxObject*>(this) : nullptr;
    }
    // Upward without recursion; a loop of documents ends where it closes.
    std::unordered_set<const FbxObject*> seen{this};
    // Insertion fails on a document seen before. With D1 inside D2 and D2 inside D1, an object in
    // D1 visits D1 and D2, returns to D1 and stops there. Starting the set with this object also
    // covers a loop through itself.
    while (seen.insert(document).second) {
        FbxObject* above = document->GetDocument();
        if (above == nullptr) break;
        document = above;
    }
    return document;
}

FbxObject* FbxObject::GetScene() const
{
    return FirstDestinationOfClass(mRootProperty, FbxRegisteredClassId(FbxClassRow::Scene));
}

FbxObject* FbxObject::GetDstScene(int32_t index) const
{
    if (index < 0) return nullptr;
    return FirstDestinationOfClass(mRootProperty, FbxRegisteredClassId(FbxClassRow::Scene), index);
}

FbxObject* FbxObject::GetParentLibrary() const
{
    return FirstDestinationOfClass(mRootProperty, FbxRegisteredClassId(FbxClassRow::Library));
}

// ---------------------------------------------------------------------------------------------
// Implementations

bool FbxObject::AddImplementation(FbxObject* implementation) { return mRootProperty.ConnectDstObject(implementation); }

bool FbxObject::RemoveImplementation(FbxObject* implementation)
{
    // Forgotten before the connection ends, so the default never names an implementation that is
    // no longer connected.
    if (implementation != nullptr && implementation == mDefaultImplementation) mDefaultImplementation = nullptr;
    return mRootProperty.DisconnectDstObject(implementation);
}

bool FbxObject::SetDefaultImplementation(FbxObject* implementation)
{
    // Only an implementation that is already connected can become the default, so
    // AddImplementation has to come first.
    if (implementation == nullptr || !mRootProperty.IsConnectedDstObject(implementation)) return false;
    mDefaultImplementation = implementation;
    return true;
}

int32_t FbxObject::GetImplementationCount() const
{
    const FbxClassHandle implementation = FbxRegisteredClassId(FbxClassRow::Implementation);
    // Serves both as the number found and as the number to skip. With two implementations, skips 0
    // and 1 find one and skip 2 finds none, which leaves 2. Each search starts from the front
    // again.
    int32_t count = 0;
    while (FirstDestinationOfClass(mRootProperty, implementation, count) != nullptr) ++count;
    return count;
}

FbxObject* FbxObject::GetImplementation(int32_t index) const
{
    if (index < 0) return nullptr;
    return FirstDestinationOfClass(mRootProperty, FbxRegisteredClassId(FbxClassRow::Implementation), index);
}

// ---------------------------------------------------------------------------------------------
// User data

void FbxObject::SetUserData(uint64_t key, void* value)
{
    // Keys are unique: setting a known key replaces its value in place and needs no memory.
    for (int32_t i = 0; i < mUserDataCount; ++i) {
        if (mUserData[i].key == key) {
            mUserData[i].value = value;
            return;
        }
    }
    if (mUserDataCount == INT32_MAX) return;
    void* grown = MemReallocate(mUserData, sizeof(UserDataEntry) * (static_cast<size_t>(mUserDataCount) + 1));
    // The member still holds the old array here, so a failed growth leaves the earlier entries
    // readable and the new one unset. The caller is not told.
    if (grown == nullptr) return;
    mUserData = static_cast<UserDataEntry*>(grown);
    mUserData[mUserDataCount++] = {key, value, 0};
}

void* FbxObject::GetUserData(uint64_t key) const
{
    for (int32_t i = 0; i < mUserDataCount; ++i) {
        if (mUserData[i].key == key) return mUserData[i].value;
    }
    // A missing key and a stored null value give the same answer.
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Bulk content, loaded and unloaded by the peripheral of the object's document. Each load counts one more user;
// the content goes only when the last user unloads it. Answers: 0 failed or still in use, 1 done, 2 nothing to do.

int32_t FbxObject::LoadContent()
{
    FbxOffloadPeripheral* peripheral = GetPeripheral();
    if (peripheral == nullptr) return 0;
    if (GetObjectFlags(FlagContentLoaded)) {
        // Content that is already loaded gains a user without another call to the peripheral. Two
        // loads in a row answer 1 and then 2, leave the count at 2, and need two unloads.
        ++mContentLoadCount;
        return 2;
    }
    // A failed load changes neither flag nor count, so it must not be paired with an unload.
    if (!peripheral->LoadContentOf(this)) return 0;
    SetObjectFlags(FlagContentLoaded, true);
    ++mContentLoadCount;
    return 1;
}

int32_t FbxObject::UnloadContent()
{
    FbxOffloadPeripheral* peripheral = GetPeripheral();
    if (peripheral == nullptr) return 0;
    if (!GetObjectFlags(FlagContentLoaded)) return 2;
    // The count drops before the test. From 2 users the first unload leaves 1 and answers 0; the
    // second leaves 0 and goes on to the peripheral.
    if (DecContentLoadCount() >= 1) return 0;
    // On failure the loaded flag stays set while the count is already 0. A later unload therefore
    // gets this far again and can retry.
    if (!peripheral->UnloadContentOf(this)) return 0;
    ClearContent();
    SetObjectFlags(FlagContentLoaded, false);
    return 1;
}

int32_t FbxObject::DecContentLoadCount()
{
    // Stops at 0, so repeated unloads cannot drive the count negative and distort later loads.
    if (mContentLoadCount > 0) --mContentLoadCount;
    return mContentLoadCount;
}

// ---------------------------------------------------------------------------------------------
// Events

void FbxObject::AddEventHandler(FbxObjectEventHandler* handler)
{
    // The object takes ownership of the handler, even on failure: when no list can be allocated
    // the handler is deleted, and the caller must not use it again. The list is created with the
    // first handler, so objects without any carry only a null pointer.
    if (handler == nullptr) return;
    if (mHandlers == nullptr) {
        void* block = MemAllocate(sizeof(FbxObjectHandlerList));
        if (block == nullptr) {
            delete handler;
            return;
        }
        mHandlers = new (block) FbxObjectHandlerList();
    }
    mHandlers->Append(handler);
}

int32_t FbxObject::GetEventHandlerCount() const { return mHandlers ? mHandlers->Count() : 0; }

void FbxObject::EmitEvent(const FbxEventBase& event) const
{
    if (mHandlers != nullptr) mHandlers->Emit(event);
}

} // namespace Tessarine::fbx
