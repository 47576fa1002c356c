/*
 * Implements a document: a collection whose members are the sources of its root property, with an
 * information object and take records that it owns directly. Lookups of animation stacks, media
 * and references run over those root connections, so an object that is not connected there is not
 * found. A take record can be stored only once a stack of the same name exists, and storing it
 * also updates that stack. The reference queries follow instance links between documents and
 * descend into nested documents, each walk carrying a visited set. Teardown releases the take
 * records and the information before the base class takes the connections apart.
 */
#include "sdk/fbx/scene/FbxDocument.h"

#include <cstring>
#include <new>
#include <unordered_set>
#include <vector>

#include "sdk/fbx/animation/FbxAnimStack.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxMemory.h"
#include "sdk/fbx/core/FbxValueConvert.h"
#include "sdk/fbx/core/FbxObjectQuery.h"
#include "sdk/fbx/scene/FbxDocumentInfo.h"
#include "sdk/fbx/scene/FbxMediaClip.h"
#include "sdk/fbx/scene/FbxScenePropertyInit.h"
#include "sdk/fbx/shading/FbxBindingTable.h"
#include "sdk/fbx/shading/FbxFileTexture.h"

namespace Tessarine::fbx {

FBX_IMPLEMENT_CLASS(FbxDocument, Document);

namespace {

using DocumentSet = std::unordered_set<const FbxObject*>;

FbxClassHandle DocAnimStackClass() { return FbxRegisteredClassId(FbxClassRow::AnimStack); }

// Guards the static_cast to FbxDocument in the reference walks below.
bool DocIsDocument(const FbxObject* object) { return object != nullptr && object->Is(FbxDocument::StaticClassId()); }

// Appends the object unless the array holds it already.
void DocAddUnique(FbxDynArray<FbxObject*>& out, FbxObject* object)
{
    // The null test lets callers pass the result of GetDocument directly, even for an object
    // without a document. Entries keep the order in which they were first met.
    if (object != nullptr && out.Find(object) == -1) out.Add(object);
}

void DocEmpty(FbxDynArray<FbxObject*>& out)
{
    while (out.GetCount() > 0) out.RemoveAt(out.GetCount() - 1);
}

// The documents enclosing the object, innermost first, each once (a loop of documents ends where it closes).
std::vector<FbxObject*> DocEnclosing(const FbxObject* object)
{
    std::vector<FbxObject*> chain;
    // The set starts with the object itself, so a loop ends before it is listed: for A inside B
    // inside A, the chain of A is just B.
    DocumentSet seen{object};
    for (FbxObject* document = object->GetDocument(); document != nullptr && seen.insert(document).second;
         document = document->GetDocument()) {
        chain.push_back(document);
    }
    return chain;
}

FbxObject* DocFindStack(const FbxDocument& document, const char* name)
{
    if (name == nullptr) return nullptr;
    FbxObjectQuery stacks;
    FbxObjectQuery::ObjectType(stacks, DocAnimStackClass());
    const int32_t count = document.RootProperty().GetSrcObjectCountMatching(stacks);
    for (int32_t i = 0; i < count; ++i) {
        FbxObject* stack = document.RootProperty().GetSrcObjectMatching(stacks, i);
        // The comparison is exact, including case, and the first match in connection order wins.
        if (stack != nullptr && std::strcmp(stack->GetName(), name) == 0) return stack;
    }
    return nullptr;
}

// Collects the documents that hold the originals of this document's instances. For example, if a
// node in B is an instance of a node in A, the walk over B yields A.
void ReferencedDocumentsOf(const FbxDocument* document, FbxDynArray<FbxObject*>& out, DocumentSet& visited)
{
    // Nested documents may contain each other; without this set the recursion would not end.
    if (!visited.insert(document).second) return;
    const FbxObjectProperty& root = document->RootProperty();
    const int32_t count = root.GetSrcObjectCount();
    for (int32_t i = 0; i < count; ++i) {
        FbxObject* source = root.GetSrcObject(i);
        if (source == nullptr) continue;
        if (FbxObject* instanceSource = source->GetInstanceSource()) DocAddUnique(out, instanceSource->GetDocument());
        if (DocIsDocument(source)) ReferencedDocumentsOf(static_cast<FbxDocument*>(source), out, visited);
    }
    // The document can itself be an instance, which the loop over its sources does not see.
    if (FbxObject* instanceSource = document->GetInstanceSource()) DocAddUnique(out, instanceSource->GetDocument());
}

// The same walk as ReferencedDocumentsOf, but it collects the originals themselves and keeps only
// those that live in the target. Two instances of one original give a single entry.
void ReferencedObjectsOf(const FbxDocument* document, const FbxDocument* target, FbxDynArray<FbxObject*>& out,
                         DocumentSet& visited)
{
    if (!visited.insert(document).second) return;
    const FbxObjectProperty& root = document->RootProperty();
    const int32_t count = root.GetSrcObjectCount();
    for (int32_t i = 0; i < count; ++i) {
        FbxObject* source = root.GetSrcObject(i);
        if (source == nullptr) continue;
        FbxObject* instanceSource = source->GetInstanceSource();
        if (instanceSource != nullptr && instanceSource->GetDocument() == target) DocAddUnique(out, instanceSource);
        if (DocIsDocument(source)) ReferencedObjectsOf(static_cast<FbxDocument*>(source), target, out, visited);
    }
    FbxObject* instanceSource = document->GetInstanceSource();
    if (instanceSource != nullptr && instanceSource->GetDocument() == target) DocAddUnique(out, instanceSource);
}

// The opposite direction: it goes from each source to its instances and collects the documents
// those live in. With a node in B that is an instance of a node in A, the walk over A yields B.
void ReferencingDocumentsOf(const FbxDocument* document, FbxDynArray<FbxObject*>& out, DocumentSet& visited)
{
    if (!visited.insert(document).second) return;
    const FbxObjectProperty& root = document->RootProperty();
    const int32_t count = root.GetSrcObjectCount();
    for (int32_t i = 0; i < count; ++i) {
        FbxObject* source = root.GetSrcObject(i);
        if (source == nullptr) continue;
        const int32_t instances = source->GetInstanceCount();
        for (int32_t k = 0; k < instances; ++k) {
            if (FbxObject* instance = source->GetInstance(k)) DocAddUnique(out, instance->GetDocument());
        }
        if (DocIsDocument(source)) ReferencingDocumentsOf(static_cast<FbxDocument*>(source), out, visited);
    }
    const int32_t instances = document->GetInstanceCount();
    for (int32_t k = 0; k < instances; ++k) {
        FbxObject* instance = document->GetInstance(k);
        FbxObject* owner = instance != nullptr ? instance->GetDocument() : nullptr;
        // An instance of the document that lies inside the document itself is not counted as a
        // reference from elsewhere.
        if (owner != document) DocAddUnique(out, owner);
    }
}

// Walks the target's sources, not the document's, because the instances being looked for live
// there. The visited set therefore holds targets, and the document stays the same through the
// recursion.
void ReferencingObjectsOf(const FbxDocument* document, const FbxDocument* target, FbxDynArray<FbxObject*>& out,
                          DocumentSet& visited)
{
    if (!visited.insert(target).second) return;
    const FbxObjectProperty& root = target->RootProperty();
    const int32_t count = root.GetSrcObjectCount();
    for (int32_t i = 0; i < count; ++i) {
        FbxObject* source = root.GetSrcObject(i);
        if (source == nullptr) continue;
        FbxObject* instanceSource = source->GetInstanceSource();
        if (instanceSource != nullptr && instanceSource->GetDocument() == document) DocAddUnique(out, source);
        if (DocIsDocument(source)) ReferencingObjectsOf(document, static_cast<FbxDocument*>(source), out, visited);
    }
    // Instances of the document as a whole are checked for each target visited, so one placed
    // directly in a nested document is found as well.
    const int32_t instances = document->GetInstanceCount();
    for (int32_t k = 0; k < instances; ++k) {
        FbxObject* instance = document->GetInstance(k);
        if (instance != nullptr && instance->GetDocument() == target) DocAddUnique(out, instance);
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Heap texts for the name arrays

FbxText* FbxTextNewHeapCopy(const char* text)
{
    // Storage comes from MemAllocate and the text is built in place, so it must be given back
    // through FbxTextDeleteHeap and not with a plain delete.
    void* block = MemAllocate(sizeof(FbxText));
    if (block == nullptr) return nullptr;
    return new (block) FbxText(text);
}

void FbxTextDeleteHeap(FbxText* text)
{
    if (text == nullptr) return;
    // The destructor runs before the storage is released, since placement new leaves both steps to
    // the owner.
    text->~FbxText();
    MemRelease(text);
}

// ---------------------------------------------------------------------------------------------
// Life

FbxDocument::FbxDocument(FbxManager* manager, const char* name) : FbxCollection(manager, name) {}

FbxDocument::~FbxDocument()
{
    // Teardown deleted them already when the document went through Destroy.
    mTakes.DeleteAll();
}

void FbxDocument::ConstructProperties(const FbxObject* cloneSource)
{
    FbxCollection::ConstructProperties(cloneSource);
    // The peripheral is not taken from the clone source here; Copy is what carries it over.
    mPeripheral = nullptr;
    // The document, not the manager, owns its information.
    mDocumentInfo = FbxDocumentInfo::Create(GetManager(), "");
    if (mDocumentInfo != nullptr && GetManager() != nullptr) GetManager()->UnregisterObject(mDocumentInfo);
    // The cast gives null for a missing source or one that is not a document, and the new
    // information object then stays as created.
    const auto* source = dynamic_cast<const FbxDocument*>(cloneSource);
    if (source != nullptr && source->mDocumentInfo != nullptr && mDocumentInfo != nullptr) {
        mDocumentInfo->Copy(*source->mDocumentInfo);
        // The thumbnail is passed on as a step of its own, after the information has been copied.
        mDocumentInfo->SetSceneThumbnail(source->mDocumentInfo->SceneThumbnailObject());
    }
}

void FbxDocument::InitPropertyValues(bool force)
{
    FbxCollection::InitPropertyValues(force);
    // Roots is the handle of the property named "SourceObject", separate from the document's root
    // property. The root member methods read its sources, while the member methods of the
    // collection read those of the root property.
    Roots = FbxSceneInitProperty(RootProperty(), FbxDataTypeIndex::Object, "SourceObject", force, 0, FbxSceneNoDefault);
    ActiveAnimStackName = FbxSceneInitProperty(RootProperty(), FbxDataTypeIndex::KString, "ActiveAnimStackName", force,
                                               0, [](FbxObjectProperty& property) {
                                                   const FbxText empty;
                                                   property.SetValue(&empty, kFbxTextType, false);
                                               });
}

void FbxDocument::Teardown(bool recursive)
{
    // The document's own data goes while the object is still whole; the base teardown comes last.
    ClearTakeRecords();
    ReplaceDocumentInfo(nullptr);
    FbxCollection::Teardown(recursive);
}

FbxObject& FbxDocument::Copy(const FbxObject& other)
{
    const auto* document = dynamic_cast<const FbxDocument*>(&other);
    // Copying from itself, from something other than a document or from a different class changes
    // nothing.
    if (document == nullptr || document == this || !IsSameClass(other)) return *this;
    FbxCollection::Copy(other);
    // Only the pointer is copied, so both documents then use the same peripheral.
    mPeripheral = document->mPeripheral;
    if (ActiveAnimStackName.IsValid() && document->ActiveAnimStackName.IsValid()) {
        ActiveAnimStackName.SetText(document->ActiveAnimStackName.GetText().GetChars());
    }
    for (const FbxTakeRecord* take : document->mTakes) {
        // Copying the takes stops at the first one that cannot be appended; the rest of the copy
        // still goes on.
        if (take != nullptr && mTakes.AddNew(*take) == nullptr) break;
    }
    if (mDocumentInfo != nullptr) {
        // Clearing first means that a source without information leaves this document's
        // information empty instead of keeping the old values.
        mDocumentInfo->Clear();
        if (document->mDocumentInfo != nullptr) mDocumentInfo->Copy(*document->mDocumentInfo);
    }
    return *this;
}

void FbxDocument::Compact()
{
    const int32_t count = RootProperty().GetSrcObjectCount();
    for (int32_t i = 0; i < count; ++i) {
        FbxObject* source = RootProperty().GetSrcObject(i);
        // A document connected to itself would otherwise call its own Compact without end.
        if (source != nullptr && source != this) source->Compact();
    }
    mTakes.Resize(mTakes.GetCount());
    FbxCollection::Compact();
}

bool FbxDocument::Clear()
{
    // The information object is destroyed and not replaced, so it is null after Clear, and a later
    // Copy skips the information step. The take records stay. The members are only disconnected,
    // and the result tells whether that succeeded.
    ReplaceDocumentInfo(nullptr);
    return RootProperty().DisconnectAllSrcObject();
}

FbxOffloadPeripheral* FbxDocument::GetPeripheral() const { return mPeripheral; }

// Moves this document into another one. The old connection is cut before the new one is made;
// passing null or the document itself only detaches it, and passing the current document changes
// nothing.
void FbxDocument::SetDocument(FbxObject* document)
{
    FbxObject* current = GetDocument();
    if (current != nullptr && current != document) current->RootProperty().DisconnectSrcObject(this);
    if (document == nullptr || document == this) return;
    // Testing first avoids asking for a second connection, which ConnectNotify of the receiving
    // document would refuse.
    if (!document->RootProperty().IsConnectedSrcObject(this)) document->RootProperty().ConnectSrcObject(this, 0);
}

bool FbxDocument::ConnectNotify(const FbxConnectEvent& event)
{
    // Only requests that make something a source of this document's root property are examined
    // here; other events go straight to the base class.
    if (event.kind == FbxConnectEvent::ConnectRequest && event.direction == FbxConnectEvent::FromDestination
        && event.destination == RootProperty()) {
        FbxObject* member = event.source.IsRoot() ? event.source.GetOwnerObject() : nullptr;
        // An object that is already a member is refused, so it cannot appear twice among the
        // sources and be counted twice. A source that is not a root property gives no member and
        // is left to the base class.
        if (member != nullptr && member->RootProperty().IsConnectedDstObject(this)) return false;
    }
    return FbxCollection::ConnectNotify(event);
}

bool FbxDocument::IsRootMember(const FbxObject* object) const
{
    // Roots has no valid handle until InitPropertyValues has run. Until then this method answers
    // false, and its neighbours answer 0 or null.
    return object != nullptr && Roots.IsValid() && Roots.IsConnectedSrcObject(object);
}

int32_t FbxDocument::GetRootMemberCount() const { return Roots.IsValid() ? Roots.GetSrcObjectCount() : 0; }

int32_t FbxDocument::GetRootMemberCount(const FbxObjectQuery& criteria) const
{
    return Roots.IsValid() ? Roots.GetSrcObjectCountMatching(criteria) : 0;
}

FbxObject* FbxDocument::GetRootMember(int32_t index) const
{
    // Negative indexes are stopped here; the upper end is left to the property's own lookup.
    return Roots.IsValid() && index >= 0 ? Roots.GetSrcObject(index) : nullptr;
}

FbxObject* FbxDocument::GetRootMember(const FbxObjectQuery& criteria, int32_t index) const
{
    return Roots.IsValid() && index >= 0 ? Roots.GetSrcObjectMatching(criteria, index) : nullptr;
}

void FbxDocument::ReplaceDocumentInfo(FbxDocumentInfo* info)
{
    FbxDocumentInfo* previous = mDocumentInfo;
    // The new pointer is stored before the old object is destroyed, so the document never refers
    // to an object that is being torn down. Passing the object already held does nothing.
    mDocumentInfo = info;
    // The document owns it from now on: were the manager to list it too, both would destroy it.
    if (info != nullptr && info != previous && info->GetManager() != nullptr)
        info->GetManager()->UnregisterObject(info);
    if (previous != nullptr && previous != info) previous->Destroy();
}

// ---------------------------------------------------------------------------------------------
// Content off-loading

int32_t FbxDocument::MembersContentPass(int32_t (FbxObject::*pass)(), FbxErrorState* error)
{
    const int32_t count = RootProperty().GetSrcObjectCount();
    // With no members the error state is not even cleared, so an earlier error remains in it.
    if (count == 0) return 0;
    if (error != nullptr) error->Clear();
    if (mPeripheral == nullptr) {
        if (error != nullptr) error->SetError(1, "There is no Off-load peripheral associated to the Document");
        return 0;
    }
    int32_t handled = 0;
    for (int32_t i = 0; i < count; ++i) {
        FbxObject* source = RootProperty().GetSrcObject(i);
        // A result of 1 counts as handled, 0 records an error, and any other value does neither.
        // Results of 1, 0 and 2 thus return 1 with the error set. A null source is treated like a
        // result of 0, and the loop carries on after a failure.
        const int32_t result = source != nullptr ? (source->*pass)() : 0;
        if (result == 1) ++handled;
        if (result == 0 && error != nullptr) error->SetError(1, "Failed to off-load one or more objects");
    }
    return handled;
}

int32_t FbxDocument::UnloadContent(FbxErrorState* error)
{
    return MembersContentPass(&FbxObject::UnloadContent, error);
}

int32_t FbxDocument::LoadContent(FbxErrorState* error) { return MembersContentPass(&FbxObject::LoadContent, error); }

// ---------------------------------------------------------------------------------------------
// Animation stacks and take records

bool FbxDocument::CreateAnimStack(const char* name, FbxErrorState* error)
{
    if (error != nullptr) error->Clear();
    // A null name is treated as an empty one, so a second call without a name is refused as a
    // duplicate.
    const char* stackName = name != nullptr ? name : "";
    if (DocFindStack(*this, stackName) != nullptr) {
        if (error != nullptr) error->SetError(1, "An AnimStack with this name already exists: %s", stackName);
        return false;
    }
    FbxManager* manager = GetManager();
    FbxObject* stack = manager ? manager->CreateObject(DocAnimStackClass(), stackName, this, nullptr) : nullptr;
    // The layer is attempted only when the stack exists, which also guarantees that the manager is
    // not null here.
    FbxObject* layer = stack != nullptr ? manager->CreateObject(FbxRegisteredClassId(FbxClassRow::AnimLayer), "Layer0",
                                                                this, nullptr)
                                        : nullptr;
    if (stack == nullptr || layer == nullptr) {
        if (error != nullptr) error->SetError(1, "Unable to create the the animation stack: %s", stackName);
        return false;
    }
    // A stack that is a collection takes the layer through its virtual AddMember, so that its own
    // membership rules apply; otherwise the root properties are connected directly.
    if (auto* collection = dynamic_cast<FbxCollection*>(stack)) {
        collection->AddMember(layer);
    } else {
        stack->RootProperty().ConnectSrcObject(layer, 0);
    }
    return true;
}

bool FbxDocument::RemoveAnimStack(const char* name)
{
    // A null name finds nothing and gives false. If several stacks share the name, one call
    // removes only the first.
    FbxObject* stack = DocFindStack(*this, name);
    if (stack == nullptr) return false;
    stack->Destroy(false);
    return true;
}

void FbxDocument::FillAnimStackNameArray(FbxDynArray<FbxText*>& names) const
{
    // Texts already in the array are deleted first, so they must be null or come from
    // FbxTextNewHeapCopy. Afterwards the caller owns the new ones and must release each with
    // FbxTextDeleteHeap.
    for (FbxText* text : names) FbxTextDeleteHeap(text);
    names.Free();
    FbxObjectQuery stacks;
    FbxObjectQuery::ObjectType(stacks, DocAnimStackClass());
    const int32_t count = RootProperty().GetSrcObjectCountMatching(stacks);
    for (int32_t i = 0; i < count; ++i) {
        FbxObject* stack = RootProperty().GetSrcObjectMatching(stacks, i);
        FbxText* text = stack != nullptr ? FbxTextNewHeapCopy(stack->GetName()) : nullptr;
        if (text == nullptr) continue;
        // A text that did not fit into the array has no other owner and is released at once.
        if (names.Add(text) == -1) FbxTextDeleteHeap(text);
    }
}

bool FbxDocument::HasAnimStackNamed(const char* name) const
{
    if (name == nullptr) return false;
    FbxDynArray<FbxText*> names;
    FillAnimStackNameArray(names);
    bool found = false;
    for (FbxText* text : names) {
        // The loop does not stop at a match, because it also has to release every remaining text.
        if (text != nullptr && std::strcmp(text->GetChars(), name) == 0) found = true;
        FbxTextDeleteHeap(text);
    }
    names.Free();
    return found;
}

FbxTakeRecord* FbxDocument::FindTakeRecord(const char* name) const
{
    if (name == nullptr) return nullptr;
    for (FbxTakeRecord* take : mTakes) {
        if (take != nullptr && std::strcmp(take->name.GetChars(), name) == 0) return take;
    }
    return nullptr;
}

bool FbxDocument::StoreTakeRecord(const FbxTakeRecord& record)
{
    // A record without a stack of its name is refused before anything is changed.
    if (!HasAnimStackNamed(record.name.GetChars())) return false;
    if (FbxTakeRecord* existing = FindTakeRecord(record.name.GetChars())) {
        // Replacing in place keeps pointers from GetTakeRecord usable. The address test covers a
        // caller that passes back the very record stored here.
        if (existing != &record) *existing = record;
    } else if (mTakes.AddNew(record) == nullptr) {
        return false;
    }
    // The stack of that name takes the record's description and time spans.
    const FbxTakeRecord* stored = FindTakeRecord(record.name.GetChars());
    FbxObjectQuery stacks;
    FbxObjectQuery::ObjectType(stacks, DocAnimStackClass());
    FbxObject* found = RootProperty().FindSrcObjectMatching(stacks, record.name.GetChars());
    // The stack is given the document's stored record rather than the caller's. An object of
    // another class under that name is passed over, and the record still counts as stored.
    if (auto* stack = dynamic_cast<FbxAnimStack*>(found)) stack->Reset(stored);
    return true;
}

FbxTakeRecord* FbxDocument::GetTakeRecord(int32_t index) const
{
    // The record stays owned by the document, so the pointer ends with ClearTakeRecords or the
    // teardown.
    return index >= 0 && index < mTakes.GetCount() ? mTakes[index] : nullptr;
}

void FbxDocument::ClearTakeRecords() { mTakes.DeleteAll(); }

// ---------------------------------------------------------------------------------------------
// References between documents

int32_t FbxDocument::GetReferencedDocuments(FbxDynArray<FbxObject*>& out) const
{
    // Earlier entries are dropped without being destroyed, as the array only borrows its objects.
    // The other three queries do the same.
    DocEmpty(out);
    DocumentSet visited;
    ReferencedDocumentsOf(this, out, visited);
    return out.GetCount();
}

int32_t FbxDocument::GetReferencedObjects(const FbxDocument* document, FbxDynArray<FbxObject*>& out) const
{
    DocEmpty(out);
    // The array has already been emptied, so a null document gives 0 and no stale entries.
    if (document == nullptr) return 0;
    DocumentSet visited;
    ReferencedObjectsOf(this, document, out, visited);
    return out.GetCount();
}

int32_t FbxDocument::GetReferencingDocuments(FbxDynArray<FbxObject*>& out) const
{
    DocEmpty(out);
    DocumentSet visited;
    ReferencingDocumentsOf(this, out, visited);
    return out.GetCount();
}

int32_t FbxDocument::GetReferencingObjects(const FbxDocument* document, FbxDynArray<FbxObject*>& out) const
{
    DocEmpty(out);
    if (document == nullptr) return 0;
    DocumentSet visited;
    // With a node in B that is an instance of a node in A, calling this on A with B yields the
    // node in B, while GetReferencedObjects called on B with A yields the node in A.
    ReferencingObjectsOf(this, document, out, visited);
    return out.GetCount();
}

// ---------------------------------------------------------------------------------------------
// Paths

FbxText FbxDocument::GetDocumentQualifiedName(const FbxObject* object)
{
    if (object == nullptr) return FbxText();
    const std::vector<FbxObject*> chain = DocEnclosing(object);
    FbxText name;
    // The chain runs from the innermost document outwards, so it is read backwards. An object
    // "Wheel" in document "Car", itself in document "City", becomes "City::Car::Wheel"; an object
    // without a document gives just its own name.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (!name.IsEmpty()) name += "::";
        name += (*it)->GetLocalName();
    }
    if (!name.IsEmpty()) name += "::";
    name += object->GetLocalName();
    return name;
}

void FbxDocument::GetDocumentChain(const FbxObject* object, FbxDynArray<FbxObject*>& out, bool clear)
{
    // Without clearing, the new chain is appended to what the array already holds, and no
    // duplicates are removed.
    if (clear) DocEmpty(out);
    if (object == nullptr) return;
    // The object itself comes first, followed by its documents from the innermost outwards. The
    // cast is needed because the array holds non-const pointers.
    out.Add(const_cast<FbxObject*>(object));
    for (FbxObject* document : DocEnclosing(object)) out.Add(document);
}

// ---------------------------------------------------------------------------------------------
// Media references

void FbxDocument::CreateVideosForFileReferences()
{
    // File textures first: each one that names a file gets a video clip carrying its names.
    FbxObjectQuery textures;
    FbxObjectQuery::ObjectType(textures, FbxFileTexture::StaticClassId());
    const int32_t textureCount = RootProperty().GetSrcObjectCountMatching(textures);
    for (int32_t i = 0; i < textureCount; ++i) {
        auto* texture = static_cast<FbxFileTexture*>(RootProperty().GetSrcObjectMatching(textures, i));
        if (texture == nullptr || texture->IsInstance()) continue;
        const FbxText fileName(texture->GetFileName());
        const FbxText relativeName(texture->GetRelativeFileName());
        const FbxText mediaName(texture->MediaNameText());
        // Any one of the three names is enough. A texture with only a media name passes an empty
        // file name, which CreateVideoForObject accepts, since it rejects only null.
        if (fileName.IsEmpty() && relativeName.IsEmpty() && mediaName.IsEmpty()) continue;
        CreateVideoForObject(texture, fileName.GetChars(), relativeName.GetChars(), mediaName.GetChars(),
                             texture->GetName());
    }
    FbxObjectQuery nodes;
    FbxObjectQuery::ObjectType(nodes, FbxRegisteredClassId(FbxClassRow::Node));
    FbxObjectQuery lights;
    FbxObjectQuery::ObjectType(lights, FbxRegisteredClassId(FbxClassRow::Light));
    const int32_t count = RootProperty().GetSrcObjectCountMatching(nodes);
    for (int32_t i = 0; i < count; ++i) {
        FbxObject* node = RootProperty().GetSrcObjectMatching(nodes, i);
        if (node == nullptr || node->IsInstance()) continue;
        // Only the first light connected to the node is considered.
        FbxObject* light = node->RootProperty().GetSrcObjectMatching(lights, 0);
        if (light == nullptr || light->IsInstance()) continue;
        const FbxObjectProperty fileName = light->FindProperty("FileName");
        if (!fileName.IsValid()) continue;
        const FbxText text = fileName.GetText();
        if (text.IsEmpty()) continue;
        // The media name falls back to the file's name without folder and extension.
        const char* chars = text.GetChars();
        const char* slash = std::strrchr(chars, '/');
        const char* backslash = std::strrchr(chars, '\\');
        const char* base = slash > backslash ? slash : backslash;
        base = base != nullptr ? base + 1 : chars;
        // The dot is searched after the last separator, so dots in folder names do not count:
        // "maps.v1/star" gives "star", and "maps/star.v2.tif" gives "star.v2".
        const char* dot = std::strrchr(base, '.');
        const FbxText fallback = dot != nullptr ? FbxText(base, static_cast<int>(dot - base)) : FbxText(base);
        // The clip is connected to the node, not to the light that names the file. The empty media
        // name makes DocNewVideo use the fallback, and the null relative name leaves that field
        // unset.
        CreateVideoForObject(node, chars, nullptr, "", fallback.GetChars());
    }
    // Binding tables that name a description file: the clip hangs on "DescAbsoluteURL" and in the document.
    FbxObjectQuery tables;
    FbxObjectQuery::ObjectType(tables, FbxBindingTable::StaticClassId());
    const int32_t tableCount = RootProperty().GetSrcObjectCountMatching(tables);
    for (int32_t i = 0; i < tableCount; ++i) {
        auto* table = static_cast<FbxBindingTable*>(RootProperty().GetSrcObjectMatching(tables, i));
        if (table == nullptr) continue;
        FbxText absolute;
        FbxText relative;
        table->DescAbsoluteURL.GetText(absolute);
        table->DescRelativeURL.GetText(relative);
        if (absolute.IsEmpty() && relative.IsEmpty()) continue;
        CreateVideoForProperty(table->DescAbsoluteURL, absolute.GetChars(), relative.GetChars(), table->GetName(),
                               table->GetName());
    }
}

namespace {

FbxObject* DocNewVideo(FbxManager* manager, const char* fileName, const char* relativeName, const char* mediaName,
                       const char* fallbackName)
{
    if (manager == nullptr) return nullptr;
    // The media name is used when it has characters, otherwise the fallback.
    const char* name = mediaName != nullptr && mediaName[0] != '\0' ? mediaName : fallbackName;
    // The clip is created without a container, so the caller has to connect it.
    FbxObject* video = manager->CreateObject(FbxRegisteredClassId(FbxClassRow::Video), name, nullptr, nullptr);
    if (video == nullptr) return nullptr;
    // The file names are set only on an object that really is an FbxVideo; another class is
    // returned as created.
    if (video->Is(FbxVideo::StaticClassId())) {
        auto* clip = static_cast<FbxVideo*>(video);
        clip->SetFileName(fileName);
        if (relativeName != nullptr) clip->SetRelativeFileName(relativeName);
    }
    return video;
}

} // namespace

void FbxDocument::CreateVideoForObject(FbxObject* object, const char* fileName, const char* relativeName,
                                       const char* mediaName, const char* fallbackName)
{
    if (object == nullptr || fileName == nullptr) return;
    FbxObjectQuery videos;
    FbxObjectQuery::ObjectType(videos, FbxRegisteredClassId(FbxClassRow::Video));
    // An object that already has a clip is left alone, so running CreateVideosForFileReferences
    // again does not add a second one.
    if (object->RootProperty().GetSrcObjectCountMatching(videos) != 0) return;
    FbxObject* video = DocNewVideo(GetManager(), fileName, relativeName, mediaName, fallbackName);
    if (video != nullptr) object->RootProperty().ConnectSrcObject(video, 0);
}

void FbxDocument::CreateVideoForProperty(const FbxObjectProperty& property, const char* fileName,
                                         const char* relativeName, const char* mediaName, const char* fallbackName)
{
    if (!property.IsValid() || fileName == nullptr) return;
    FbxObjectQuery videos;
    FbxObjectQuery::ObjectType(videos, FbxRegisteredClassId(FbxClassRow::Video));
    // The test looks at the clips on this property, not at those in the document, so a clip
    // connected elsewhere does not prevent a new one.
    if (property.GetSrcObjectCountMatching(videos) != 0) return;
    FbxObject* video = DocNewVideo(GetManager(), fileName, relativeName, mediaName, fallbackName);
    if (video == nullptr) return;
    // Connecting needs a non-const handle, so a temporary copy of the handle is used.
    FbxObjectProperty(property).ConnectSrcObject(video, 0);
    RootProperty().ConnectSrcObject(video, 0);
}

} // namespace Tessarine::fbx
