// Documents, references, definitions and the property templates of FBX 7 and FBX 6 reads.
#include "sdk/fbx/readers/FbxReaderDefinitions.h"

#include "sdk/fbx/core/FbxClassRecords.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxMemory.h"
#include "sdk/fbx/core/FbxObject.h"
#include "sdk/fbx/core/FbxObjectProperty.h"
#include "sdk/fbx/core/FbxPropertyTable.h"
#include "sdk/fbx/io/FbxFieldFile.h"
#include "sdk/fbx/readers/FbxFileReader7.h"
#include "sdk/fbx/readers/FbxObjectCreation.h"
#include "sdk/fbx/readers/FbxReaderObjects.h"
#include "sdk/fbx/scene/FbxDocument.h"
#include "sdk/fbx/scene/FbxDocumentInfo.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxScene.h"

#include <cstring>
#include <new>

namespace Tessarine::fbx {

// ---- FbxPropertyTemplateMap ----

FbxPropertyTemplateMap::~FbxPropertyTemplateMap() { Clear(); }

// Answers true only when the class had no entry yet.
bool FbxPropertyTemplateMap::Insert(const FbxClassHandle& classId, FbxObject* templateObject)
{
    return mMap.Insert(classId, templateObject).second;
}

// Takes ownership of the template in every case, so the caller must not use or destroy it
// afterwards. The first template of a class wins: a second one is destroyed and the answer is
// still true. Only an invalid class answers false.
bool FbxPropertyTemplateMap::Add(const FbxClassHandle& classId, FbxObject* templateObject)
{
    if (!classId.IsValid()) {
        if (templateObject) templateObject->Destroy();
        return false;
    }
    // Adding the very object already stored must not destroy it, or the map would keep a dangling
    // pointer; hence the comparison with Find.
    if (!Insert(classId, templateObject) && templateObject && Find(classId) != templateObject)
        templateObject->Destroy();
    return true;
}

// The map keeps ownership of the object returned, which lives only until Clear or the map's
// destruction.
FbxObject* FbxPropertyTemplateMap::Find(const FbxClassHandle& classId) const
{
    auto* node = mMap.Find(classId);
    return node ? node->value : nullptr;
}

void FbxPropertyTemplateMap::Clear()
{
    // The templates are destroyed before the entries go, because the map holds the only pointers
    // used to free them.
    for (auto& entry : mMap)
        if (entry.value) entry.value->Destroy();
    mMap.Clear();
}

namespace {

// Flags are tested one bit at a time, from 1 << 0 up to 1 << 22.
constexpr int kObjectsTemplateFlagBits = 23;

// Keeps the object's name cache open for a whole template walk, closed on every way out.
class ObjectsNameCacheScope {
public:
    explicit ObjectsNameCacheScope(FbxPropertyTable* table) : mTable(table)
    {
        if (mTable) mTable->BeginNameCache();
    }
    ~ObjectsNameCacheScope()
    {
        if (mTable) mTable->EndNameCache();
    }
    // A copy would end the name cache a second time for a single begin.
    ObjectsNameCacheScope(const ObjectsNameCacheScope&) = delete;
    ObjectsNameCacheScope& operator=(const ObjectsNameCacheScope&) = delete;

private:
    FbxPropertyTable* mTable;
};

} // namespace

bool FbxPropertyTemplateMap::HasOverriddenFlags(FbxObjectProperty property)
{
    for (int bit = 0; bit < kObjectsTemplateFlagBits; ++bit)
        if (property.IsFlagOverridden(1u << bit)) return true;
    return false;
}

// Fills in what the object has not set for itself, from the template of its runtime class. The
// object's own values and flags win, and the template is only read. False means that there was no
// object, no valid class or no template; true does not promise that anything changed.
bool FbxPropertyTemplateMap::ApplyTemplate(FbxObject* object) const
{
    if (object == nullptr) return false;
    const FbxClassHandle classId = object->GetRuntimeClassId();
    if (!classId.IsValid()) return false;
    FbxObject* templateObject = Find(classId);
    if (templateObject == nullptr) return false;

    // Opened on the object's table, not the template's, because the path lookups in the loop
    // search the object.
    const ObjectsNameCacheScope cache(object->RootProperty().GetTable());
    const FbxObjectProperty templateRoot = templateObject->RootProperty();
    const FbxObjectProperty objectRoot = object->RootProperty();
    for (FbxObjectProperty property = templateRoot.GetFirstBelow(); property.IsValid();
         property = templateRoot.GetNextBelow(property)) {
        const bool ownValue = !property.IsValueInherited();
        const bool anyFlag = HasOverriddenFlags(property);
        // A template property that inherits its value and overrides no flag has nothing to hand
        // on.
        if (!ownValue && !anyFlag) continue;
        const FbxText path = property.GetHierarchicalName();
        FbxObjectProperty target = objectRoot.FindChildByPath(path.GetChars());
        if (target.IsValid()) {
            // The value is copied only when the template has one of its own and the object has not
            // overridden it.
            if (!target.IsValueOverridden() && ownValue) target.CopyValue(property);
            if (anyFlag) {
                // Flags are merged bit by bit. If the object overrides bit 3 and the template bits
                // 3 and 5, bit 3 stays as the object has it and bit 5 is taken over. The flag's
                // state is copied, so a flag the template switches off is switched off here too.
                for (int bit = 0; bit < kObjectsTemplateFlagBits; ++bit) {
                    const uint32_t mask = 1u << bit;
                    if (!target.IsFlagOverridden(mask) && property.IsFlagOverridden(mask))
                        target.ModifyFlag(mask, property.GetFlag(mask));
                }
            }
            continue;
        }
        // A property only the template has: made below the object's property of the same parent.
        const FbxObjectProperty parent = property.GetParent();
        FbxObjectProperty objectParent = objectRoot;
        if (!parent.IsRoot()) {
            objectParent = objectRoot.FindChildByPath(parent.GetHierarchicalName().GetChars());
            // With no matching parent on the object there is nowhere to put the property, so it is
            // passed over.
            if (!objectParent.IsValid()) continue;
        }
        FbxObjectProperty created = FbxObjectProperty::CreateChildLike(objectParent, property, false);
        if (created.IsValid()) created.CopyValue(property);
    }
    return true;
}

// ---- FbxReferenceList ----

FbxReferenceEntry* FbxReferenceList::NewEntry()
{
    // The entry is built by placement new in a block from MemAllocate, so it must be ended by an
    // explicit destructor call and MemRelease, as Clear does, and never by delete. The list owns
    // it; callers only fill it in.
    void* block = MemAllocate(sizeof(FbxReferenceEntry));
    if (block == nullptr) return nullptr;
    auto* entry = ::new (block) FbxReferenceEntry();
    // A negative index means the array could not take the entry. It belongs to no one then, so it
    // is destroyed and its block released before null is returned.
    if (mEntries.Add(entry) < 0) {
        entry->~FbxReferenceEntry();
        MemRelease(block);
        return nullptr;
    }
    return entry;
}

// Releases the entries only; the objects they resolved to are not owned by the list and stay
// alive.
void FbxReferenceList::Clear()
{
    for (int i = 0; i < mEntries.GetCount(); ++i) {
        FbxReferenceEntry* entry = mEntries[i];
        entry->~FbxReferenceEntry();
        MemRelease(entry);
    }
    mEntries.Free();
}

// Makes an entry that is resolved from the start, with just the object and its reference name
// filled in. A null name is stored as an empty one.
bool FbxReferenceList::Add(FbxObject* object, const char* referenceName)
{
    FbxReferenceEntry* entry = NewEntry();
    if (entry == nullptr) return false;
    entry->resolved = object;
    entry->referenceName = referenceName ? referenceName : "";
    return true;
}

// Answers with the first entry that resolved to this object. The name is left untouched when there
// is none.
bool FbxReferenceList::FindReferenceName(const FbxObject* object, FbxText& name) const
{
    for (int i = 0; i < mEntries.GetCount(); ++i) {
        if (mEntries[i]->resolved == object) {
            name = mEntries[i]->referenceName;
            return true;
        }
    }
    return false;
}

FbxReferenceEntry* FbxReferenceList::At(int index) const
{
    return index >= 0 && index < mEntries.GetCount() ? mEntries[index] : nullptr;
}

// The first entry of that name wins when several share it; a null name finds nothing.
const FbxReferenceEntry* FbxReferenceList::Find(const char* referenceName) const
{
    if (referenceName == nullptr) return nullptr;
    for (int i = 0; i < mEntries.GetCount(); ++i)
        if (std::strcmp(mEntries[i]->referenceName.GetChars(), referenceName) == 0) return mEntries[i];
    return nullptr;
}

// Looks at external entries only, whether the file marked them so or ResolveAgainst did. The path
// must be non-null and is compared whole, in the "::" form.
bool FbxReferenceList::HasExternalDocument(const char* documentPath) const
{
    for (int i = 0; i < mEntries.GetCount(); ++i)
        if (mEntries[i]->external && std::strcmp(mEntries[i]->documentPath.GetChars(), documentPath) == 0) return true;
    return false;
}

namespace {

// "parent path::local name" of a document (its enclosing documents joined with "::"), at most 64 levels up.
FbxText ObjectsDocumentPathName(const FbxObject* document)
{
    // Built from the inside out. For "Shot" in "Library" in "Root", the path grows from "Shot" to
    // "Library::Shot" to "Root::Library::Shot".
    FbxText path(document->GetName());
    const FbxObject* current = document;
    for (int depth = 0; depth < 64; ++depth) {
        const FbxObject* parent = current->GetDocument();
        // A document that reports itself as its own document ends the climb, as does one without
        // an enclosing document.
        if (parent == nullptr || parent == current) break;
        FbxText longer(parent->GetName());
        longer += "::";
        longer += path;
        path = longer;
        current = parent;
    }
    return path;
}

// Looks for the objects that the entries name among the sources of one document, going down into
// nested documents first. An entry matches when both its document path and its object name are
// equal, so an object in a nested document is found only under that document's full path.
void ObjectsResolveIn(FbxReferenceList& list, FbxDocument* document, FbxDocument* other, bool mark, int depth)
{
    // The depth limit ends the recursion even if documents contain one another.
    if (other == nullptr || depth > 64) return;
    const FbxText otherPath = ObjectsDocumentPathName(other);
    const FbxObjectProperty root = other->RootProperty();
    const int count = root.GetSrcObjectCount();
    for (int i = 0; i < count; ++i) {
        FbxObject* source = root.GetSrcObject(i);
        if (source == nullptr) continue;
        if (source->Is(FbxDocument::StaticClassId()))
            ObjectsResolveIn(list, document, static_cast<FbxDocument*>(source), mark, depth + 1);
        // The entries hold object names with their type prefix, so the comparison needs the same
        // form.
        const FbxText prefixed = source->GetNameWithTypePrefix();
        for (int e = 0; e < list.Count(); ++e) {
            FbxReferenceEntry* entry = list.At(e);
            // The scan does not stop at a match, since several entries may name the same object.
            // An entry already resolved is not skipped either: a later match replaces the earlier
            // one.
            if (entry->documentPath == otherPath && entry->objectName == prefixed) {
                entry->resolved = source;
                entry->external = mark;
            }
        }
    }
}

} // namespace

void FbxReferenceList::ResolveAgainst(FbxDocument* document, FbxDocument* other, bool external)
{
    if (document == nullptr || other == nullptr) return;
    // A document under another root counts as external whatever the caller says. The argument
    // matters only for two documents under the same root.
    const bool mark = external || document->GetRootDocument() != other->GetRootDocument();
    ObjectsResolveIn(*this, document, other, mark, 0);
}

// ---- The FBX 7 entry points of the read ----

FbxPropertyTemplateMap* NewPropertyTemplateMap()
{
    // Must be freed with DeletePropertyTemplateMap, which matches this allocation. Null when no
    // memory could be had.
    void* block = MemAllocate(sizeof(FbxPropertyTemplateMap));
    return block ? ::new (block) FbxPropertyTemplateMap() : nullptr;
}

void DeletePropertyTemplateMap(FbxPropertyTemplateMap* map)
{
    if (map == nullptr) return;
    // The destructor clears the map, so the template objects are destroyed along with it.
    map->~FbxPropertyTemplateMap();
    MemRelease(map);
}

void ClearPropertyTemplateMap(FbxPropertyTemplateMap& map) { map.Clear(); }

FbxReferenceList* NewReferenceList()
{
    // Pairs with DeleteReferenceList in the same way; null when the allocation fails.
    void* block = MemAllocate(sizeof(FbxReferenceList));
    return block ? ::new (block) FbxReferenceList() : nullptr;
}

void DeleteReferenceList(FbxReferenceList* list)
{
    if (list == nullptr) return;
    list->~FbxReferenceList();
    MemRelease(list);
}

// The first "Document" record describes the document passed in; each later one makes a new
// document. Documents and root nodes are registered under their file ids, so later sections can
// find them by id. A missing section is a success; a count below one, a document that cannot be
// made or properties that cannot be read answer false.
bool ReadDocuments(FbxFileReader7Private& reader, FbxDocument* document)
{
    FbxFieldFile* file = reader.container;
    if (file == nullptr || !file->FieldReadBegin("Documents")) return true;
    if (!file->FieldReadBlockBegin()) {
        file->FieldReadEnd();
        return true;
    }
    bool result = true;
    // A missing "Count" reads as 0 and is refused just like a written 0.
    if (file->FieldReadIntField("Count", 0) < 1) {
        reader.status->SetRefusal(FbxErrorState::InvalidFile, "File is corrupted",
                                  {reader.FileName(), "record \"Documents\"/\"Count\""}, "fewer than one document");
        result = false;
    }
    // The result is tested before the next field is begun; the other way round, a failure would
    // leave a begun field that nobody ends.
    for (int number = 1; result && file->FieldReadBegin("Document"); ++number) {
        const int64_t id = file->FieldReadInt64();
        const FbxText name(file->FieldReadText());
        const FbxText typeName(file->FieldReadText());
        if (file->FieldReadBlockBegin()) {
            // -1 stands for a document without a root node.
            const int64_t rootId = file->FieldReadInt64Field("RootNode", -1);
            FbxDocument* target = nullptr;
            if (number == 1) {
                target = document;
            } else {
                // A type name no class answers to makes a scene (with a root node) or a plain document; it
                // registers no class of its own.
                FbxClassHandle classId = FindObjectClass(typeName.GetChars(), "", reader.manager);
                FbxObject* created = nullptr;
                if (classId.IsValid()) created = reader.manager->CreateObject(classId, name.GetChars());
                if (created == nullptr)
                    created = reader.manager->CreateObject(
                            rootId != -1 ? FbxScene::StaticClassId() : FbxDocument::StaticClassId(), name.GetChars());
                // The type name may belong to a class that is not a document. Such an object is
                // destroyed here, which keeps the cast below valid.
                if (created && !created->Is(FbxDocument::StaticClassId())) {
                    created->Destroy();
                    created = nullptr;
                }
                target = static_cast<FbxDocument*>(created);
            }
            if (target == nullptr) {
                result = false;
            } else {
                // Only the caller's document needs its name set; the others were created with
                // theirs.
                if (number == 1) {
                    target->SetInitialName(name.GetChars());
                    target->SetName(name.GetChars());
                }
                RegisterObject(reader, id, target);
                if (rootId != -1) {
                    FbxObject* root = nullptr;
                    // A scene brings its own root node, which is registered under the file's id
                    // instead of making a second one. Any other document gets a new node for it.
                    if (target->Is(FbxScene::StaticClassId())) root = static_cast<FbxScene*>(target)->GetRootNode();
                    else root = FbxNode::CreateIn(target, "RootNode");
                    if (root) RegisterObject(reader, rootId, root);
                }
                // The scene info is read only once the properties have succeeded.
                result = ReadProperties70(reader, target);
                if (result) {
                    if (FbxDocumentInfo* info = ReadSceneInfo(reader)) target->ReplaceDocumentInfo(info);
                }
            }
            file->FieldReadBlockEnd();
        }
        file->FieldReadEnd();
    }
    // Also reached after a failure, so the container is left outside the section either way.
    file->FieldReadBlockEnd();
    file->FieldReadEnd();
    return result;
}

namespace {

// The older nested form of a document path: "Document" fields, each block holding the next level. Each level whose
// block is entered adds its name; every block entered is left and every field begun ended, innermost first.
void ObjectsReadNestedDocumentPath(FbxFieldFile* file, FbxText& rootName, FbxText& path, FbxText& lastName)
{
    // Two counts are kept because the last field may have no block. For "A" and "B" with blocks
    // and "C" without, three fields are opened and two blocks entered: the path is "A::B" and the
    // last name "B". Going back, level 3 only ends its field, while levels 2 and 1 leave their
    // block first.
    int entered = 0;
    int opened = 0;
    while (file->FieldReadBegin("Document")) {
        ++opened;
        const char* value = file->FieldReadText();
        if (!file->FieldReadBlockBegin()) break;
        ++entered;
        if (entered == 1) {
            rootName = value;
            path = value;
        } else {
            path += "::";
            path += value;
        }
        lastName = value;
    }
    for (int level = opened; level > 0; --level) {
        if (level <= entered) file->FieldReadBlockEnd();
        file->FieldReadEnd();
    }
}

} // namespace

// Accepts two forms: one "DocumentPath" field with a value per level, or nested "Document" fields.
// The values "Root", "Library", "Shot" give the root name "Root", the path "Root::Library::Shot"
// and the last name "Shot". The separator must stay the one ObjectsDocumentPathName uses, since
// resolving compares the two paths as text.
void ReadDocumentPath(FbxFileReader7Private& reader, FbxText& rootName, FbxText& path, FbxText& lastName)
{
    FbxFieldFile* file = reader.container;
    // Cleared first, so that a reference without any document path gives three empty texts.
    rootName = "";
    path = "";
    lastName = "";
    if (file->FieldReadBegin("DocumentPath")) {
        const int count = file->FieldReadValueCount();
        for (int i = 0; i < count; ++i) {
            const char* value = file->FieldReadText();
            if (i == 0) {
                path = value;
                rootName = value;
            } else {
                path += "::";
                path += value;
            }
            lastName = value;
        }
        file->FieldReadEnd();
        return;
    }
    ObjectsReadNestedDocumentPath(file, rootName, path, lastName);
}

// Only collects the entries; none is resolved to an object here. ResolveReferences does that
// later, by document path and object name. A missing or empty section is a success.
bool ReadReferences(FbxFileReader7Private& reader, FbxDocument*, FbxReferenceList& references)
{
    FbxFieldFile* file = reader.container;
    if (file == nullptr || !file->FieldReadBegin("References")) return true;
    if (!file->FieldReadBlockBegin()) {
        file->FieldReadEnd();
        return true;
    }
    while (file->FieldReadBegin("Reference")) {
        const FbxText referenceName(file->FieldReadText());
        const bool external = std::strcmp(file->FieldReadText(), "External") == 0;
        if (file->FieldReadBlockBegin()) {
            FbxText objectName;
            int64_t objectId = -1;
            if (file->FieldReadBegin("Object")) {
                // Only an internal reference has an id in front of the object name. Reading one
                // for an external reference would use up the name's place.
                if (!external) objectId = file->FieldReadInt64();
                objectName = file->FieldReadText();
                file->FieldReadEnd();
            }
            FbxText rootName, path, lastName;
            ReadDocumentPath(reader, rootName, path, lastName);
            // If no entry can be made, the record is dropped, but its block and field are still
            // closed below.
            if (FbxReferenceEntry* entry = references.NewEntry()) {
                entry->external = external;
                entry->referenceName = referenceName;
                entry->objectName = objectName;
                entry->rootDocumentName = rootName;
                entry->documentPath = path;
                entry->objectId = objectId;
            }
            file->FieldReadBlockEnd();
        }
        file->FieldReadEnd();
    }
    // "FilePathUrl" records name documents of other files; the referenced-document event that announces them has
    // no receiver in this library, so their blocks are only walked past.
    file->FieldReadBlockEnd();
    file->FieldReadEnd();
    return true;
}

// Tries the references against the manager's other documents. False means that an external
// reference found no object; an internal one left unresolved does not count as a failure.
bool ResolveReferences(FbxManager& manager, FbxDocument* document, FbxReferenceList& references)
{
    if (document == nullptr) return true;
    for (int i = 0; i < manager.DocumentCount(); ++i) {
        FbxObject* other = manager.DocumentAt(i);
        if (other == nullptr || other == document || !other->Is(FbxDocument::StaticClassId())) continue;
        // Different roots already make the match external inside ResolveAgainst, so false is
        // enough here.
        if (other->GetRootDocument() != document->GetRootDocument()) {
            references.ResolveAgainst(document, static_cast<FbxDocument*>(other), false);
            continue;
        }
        // Under one root only a library reads from another library, never from the manager's own ones.
        const FbxClassHandle library = FbxRegisteredClassId(FbxClassRow::Library);
        // Both documents share a root here, so true has to be passed for the matches to be marked
        // external.
        if (document->Is(library) && other->Is(library) && other != manager.RootLibrary()
            && other != manager.SystemLibrary() && other != manager.UserLibrary())
            references.ResolveAgainst(document, static_cast<FbxDocument*>(other), true);
    }
    // Checked after the whole walk, since the last document may still supply what the earlier ones
    // lacked.
    for (int i = 0; i < references.Count(); ++i) {
        const FbxReferenceEntry* entry = references.At(i);
        if (entry->external && entry->resolved == nullptr) return false;
    }
    return true;
}

bool ResolveReferences(FbxFileReader7Private& reader, FbxDocument* document, FbxReferenceList& references)
{
    return ResolveReferences(*reader.manager, document, references);
}

namespace {

// The walk shared by both versions: the type list, and one template per known class (read by readTemplate).
template <typename ReadTemplate>
void ObjectsReadDefinitionsBlock(FbxFieldFile* file, FbxManager* manager, FbxPropertyTemplateMap* templates,
                                 FbxStringList& objectTypes, ReadTemplate readTemplate)
{
    file->FieldReadIntField("Version", 0);
    while (file->FieldReadBegin("ObjectType")) {
        FbxText typeName(file->FieldReadText());
        // Renamed before the duplicate test, so "Character" and "Constraint" share one entry in
        // the type list. Whichever comes second is skipped whole, its templates included.
        if (typeName == "Character") typeName = "Constraint";
        if (objectTypes.FindString(typeName.GetChars()) >= 0) {
            file->FieldReadEnd();
            continue;
        }
        objectTypes.Add(typeName.GetChars());
        if (file->FieldReadBlockBegin()) {
            while (file->FieldReadBegin("PropertyTemplate")) {
                const FbxText className(file->FieldReadText());
                if (file->FieldReadBlockBegin()) {
                    const FbxClassHandle classId = manager->FindClassByName(className.GetChars());
                    // An unknown class, or a read without a template map, still has its block and
                    // field closed below; the type name is already in the list.
                    if (classId.IsValid() && templates != nullptr) {
                        FbxText objectName(className);
                        objectName += "_TemplateObject";
                        FbxObject* templateObject = manager->CreateObject(classId, objectName.GetChars());
                        if (templateObject) {
                            // Taken out of the manager's register, so that the template does not
                            // appear among the objects being read. From here on it is ended by the
                            // map or by the Destroy below.
                            manager->UnregisterObject(templateObject);
                            // Add takes the object over even when the class already has a
                            // template, so it must not be touched after this call.
                            if (readTemplate(templateObject)) templates->Add(classId, templateObject);
                            else templateObject->Destroy();
                        }
                    }
                    file->FieldReadBlockEnd();
                }
                file->FieldReadEnd();
            }
            file->FieldReadBlockEnd();
        }
        file->FieldReadEnd();
    }
}

} // namespace

// The type list is filled even when the reader has no template map. A template whose properties
// cannot be read is dropped without failing the section.
bool ReadDefinitions(FbxFileReader7Private& reader, FbxDocument*, FbxStringList& objectTypes)
{
    FbxFieldFile* file = reader.container;
    if (file == nullptr || !file->FieldReadBegin("Definitions")) return true;
    if (file->FieldReadBlockBegin()) {
        // The lambda is what ties the shared walk to the FBX 7 property format; ReadDefinitions6
        // passes the FBX 6 one.
        ObjectsReadDefinitionsBlock(file, reader.manager, reader.templates, objectTypes,
                                    [&](FbxObject* object) { return ReadProperties70(reader, object); });
        file->FieldReadBlockEnd();
    }
    file->FieldReadEnd();
    return true;
}

// ---- FBX 6 ----

bool ReadDocumentName6(FbxReaderContext6& reader, FbxDocument* document, FbxText& name)
{
    name = "";
    FbxFieldFile* file = reader.container;
    // Without the section the name comes back empty and the document keeps the name it had.
    if (file == nullptr || !file->FieldReadBegin("Document")) return true;
    if (file->FieldReadBlockBegin()) {
        name = file->FieldReadTextField("Name", "");
        file->FieldReadBlockEnd();
    }
    file->FieldReadEnd();
    // Once the section exists, its name is applied even if it is empty. The initial and the
    // current name are set together so that they agree.
    if (document) {
        document->SetInitialName(name.GetChars());
        document->SetName(name.GetChars());
    }
    return true;
}

// Fills the same kind of entries as ReadReferences, but an FBX 6 record names its object by text
// alone, so objectId keeps its default. Resolving needs only names and paths and works the same
// for both.
bool ReadReferences6(FbxReaderContext6& reader, FbxDocument*, FbxReferenceList& references)
{
    FbxFieldFile* file = reader.container;
    if (file == nullptr || !file->FieldReadBegin("References")) return true;
    if (!file->FieldReadBlockBegin()) {
        file->FieldReadEnd();
        return true;
    }
    while (file->FieldReadBegin("Reference")) {
        const FbxText referenceName(file->FieldReadText());
        const bool external = std::strcmp(file->FieldReadText(), "External") == 0;
        if (file->FieldReadBlockBegin()) {
            const FbxText objectName(file->FieldReadTextField("Object", ""));
            FbxText rootName, path;
            FbxText lastName;
            // FBX 6 reads only the nested form of the path. The call leaves every block it
            // entered, so the reader is back in the reference's own block.
            ObjectsReadNestedDocumentPath(file, rootName, path, lastName);
            if (FbxReferenceEntry* entry = references.NewEntry()) {
                entry->external = external;
                entry->referenceName = referenceName;
                entry->objectName = objectName;
                entry->rootDocumentName = rootName;
                entry->documentPath = path;
            }
            file->FieldReadBlockEnd();
        }
        file->FieldReadEnd();
    }
    file->FieldReadBlockEnd();
    file->FieldReadEnd();
    return true;
}

// Gives the same type list and template map as the FBX 7 read, so ApplyTemplate needs no knowledge
// of the file's version.
bool ReadDefinitions6(FbxReaderContext6& reader, FbxDocument*, FbxStringList& objectTypes)
{
    FbxFieldFile* file = reader.container;
    if (file == nullptr || !file->FieldReadBegin("Definitions")) return true;
    if (file->FieldReadBlockBegin()) {
        ObjectsReadDefinitionsBlock(file, reader.manager, reader.templates, objectTypes,
                                    [&](FbxObject* object) { return ReadProperties6(reader, *object); });
        file->FieldReadBlockEnd();
    }
    file->FieldReadEnd();
    return true;
}

} // namespace Tessarine::fbx
