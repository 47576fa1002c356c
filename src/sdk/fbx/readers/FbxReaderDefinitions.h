#pragma once
// The first sections of an FBX read: the documents of the file, the references to objects of other documents and
// the definitions (the object types of the file and one property template per class).
//
// FbxPropertyTemplateMap holds the templates: per class, an object whose property values become the defaults of
// every object of that class the objects pass creates. FbxReferenceList holds the "Reference" records of one read;
// the objects pass looks them up by reference name (Find) to clone the objects they name.
//
// The FBX 7 section readers are declared with the reader (FbxFileReader7.h); the FBX 6 ones below.

#include "sdk/fbx/core/FbxClassHandle.h"
#include "sdk/fbx/core/FbxDynArray.h"
#include "sdk/fbx/core/FbxObjectProperty.h"
#include "sdk/fbx/core/FbxStringList.h"
#include "sdk/fbx/core/FbxText.h"
#include "sdk/fbx/core/FbxTreeMap.h"

#include <cstdint>

namespace Tessarine::fbx {

class FbxDocument;
class FbxManager;
class FbxObject;
struct FbxFileReader7Private;
struct FbxReaderContext6;

// Class -> template object (owned). Classes compare by identity.
class FbxPropertyTemplateMap {
public:
    FbxPropertyTemplateMap() = default;
    // Destroys the template objects.
    ~FbxPropertyTemplateMap();
    FbxPropertyTemplateMap(const FbxPropertyTemplateMap&) = delete;
    FbxPropertyTemplateMap& operator=(const FbxPropertyTemplateMap&) = delete;

    // Keeps an existing entry of the class (the caller still owns the template then); true when inserted.
    bool Insert(const FbxClassHandle& classId, FbxObject* templateObject);
    // Takes the template over: a null class destroys it (false); a class that already has one keeps its first
    // template and destroys the offered one, so no stray template stays in the manager (true).
    bool Add(const FbxClassHandle& classId, FbxObject* templateObject);
    // The template of exactly that class; null when none.
    FbxObject* Find(const FbxClassHandle& classId) const;
    int Count() const { return mMap.GetCount(); }
    // Destroys every template object and empties the map.
    void Clear();
    // What the destructor does: the map emptied and its templates destroyed.
    void Destruct() { Clear(); }
    // Whether the template property holds any of the flag bits 0 to 22 itself (bits 23 and up never count).
    static bool HasOverriddenFlags(FbxObjectProperty property);
    // Gives the object the values and flags of its class's template where the object still has its class
    // defaults, and adds the template's properties the object lacks. False (nothing changed) for a null object or
    // a class without a template.
    bool ApplyTemplate(FbxObject* object) const;

private:
    struct ClassLess {
        bool operator()(const FbxClassHandle& a, const FbxClassHandle& b) const
        {
            return a.GetRecord() < b.GetRecord();
        }
    };
    FbxTreeMap<FbxClassHandle, FbxObject*, ClassLess> mMap;
};

// The reader's per-class object templates under their other name.
using FbxObjectTemplateMap = FbxPropertyTemplateMap;

// One "Reference" record.
struct FbxReferenceEntry {
    // "External" kind, or resolved against another file's document.
    bool external = false;
    FbxText referenceName;
    FbxText objectName;
    FbxText rootDocumentName;
    // The document names of the path joined with "::".
    FbxText documentPath;
    // Not owned; null until resolution finds it.
    FbxObject* resolved = nullptr;
    // FBX 7: the referenced object's id, -1 when the record gives none.
    int64_t objectId = -1;
};

class FbxReferenceList {
public:
    FbxReferenceList() = default;
    ~FbxReferenceList() { Clear(); }
    FbxReferenceList(const FbxReferenceList&) = delete;
    FbxReferenceList& operator=(const FbxReferenceList&) = delete;

    // A new entry (empty texts) appended to the list; null when the list cannot grow.
    FbxReferenceEntry* NewEntry();
    void Clear();
    int Count() const { return mEntries.GetCount(); }
    FbxReferenceEntry* At(int index) const;
    // The first entry of that reference name (exact comparison); null when none.
    const FbxReferenceEntry* Find(const char* referenceName) const;
    // True when an external entry has exactly that document path.
    bool HasExternalDocument(const char* documentPath) const;
    // Binds entries to the objects of the other document (and its nested documents) that they name.
    void ResolveAgainst(FbxDocument* document, FbxDocument* other, bool external);
    // The writers' side: an entry for an object of another document under the name the references section gave it,
    // and the name of the first entry of an object (false when the object has none).
    bool Add(FbxObject* object, const char* referenceName);
    bool FindReferenceName(const FbxObject* object, FbxText& name) const;

private:
    FbxDynArray<FbxReferenceEntry*> mEntries;
};

// FBX 7: the document path inside a "Reference" or "FilePathUrl" block ("DocumentPath", or the nested "Document"
// form).
void ReadDocumentPath(FbxFileReader7Private& reader, FbxText& rootName, FbxText& path, FbxText& lastName);

// ---- FBX 6 counterparts ----
// The name of the top-level "Document" block's "Name" field (empty when absent); true.
bool ReadDocumentName6(FbxReaderContext6& reader, FbxDocument* document, FbxText& name);
// "FilePathUrl" fields (each raising the referenced-document event) then "Reference" fields; true.
bool ReadReferences6(FbxReaderContext6& reader, FbxDocument* document, FbxReferenceList& references);
// Object types in file order (no duplicates, "Character" listed as "Constraint") and the property templates into
// the reader's template map; true.
bool ReadDefinitions6(FbxReaderContext6& reader, FbxDocument* document, FbxStringList& objectTypes);
// Resolves the list against the documents the manager knows (other than the document): documents of another root
// always, libraries of the same root only from another library that is none of the manager's own; false when an
// entry marked external is still unresolved afterwards. The FBX 7 reader's ResolveReferences calls this.
bool ResolveReferences(FbxManager& manager, FbxDocument* document, FbxReferenceList& references);

} // namespace Tessarine::fbx
