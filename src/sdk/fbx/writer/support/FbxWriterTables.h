#pragma once
// The small tables the FBX writers keep for one write: the definitions table (one record per written object type,
// with its count and the flags that decide the generic pass and the property template), the reference list (objects
// of other documents and the names the references section gave them), the per-write object identifiers, and the
// chunked source through which a binary property value reaches the container.

#include "sdk/fbx/core/FbxClassHandle.h"
#include "sdk/fbx/core/FbxDynArray.h"
#include "sdk/fbx/core/FbxPairArray.h"
#include "sdk/fbx/core/FbxText.h"
#include "sdk/fbx/core/FbxTreeMap.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace Tessarine::fbx {

class FbxFieldFile;
class FbxObject;
class FbxObjectProperty;

// How a property record is written: FBX 7 files write "P" with a label and the L and M letters; FBX 6 files write
// "Property", the label only in their Properties70 form, and "N" for properties taken from a node's attribute.
struct FbxPropertyRecordForm {
    const char* recordName = "P";
    bool label = true;
    bool groupLetters = true;
    bool nodeAttributeMark = false;
};
// One property record into the open block: hierarchical name, type word, label, flag letters, the values of its
// basic type and, for user-defined animatable numbers, its bounds (a missing bound is the value; bounds beyond an
// integer kind are held at its limits, NaN is 0; the property is not changed). Nothing for an invalid or not-saved
// property.
void FbxWritePropertyRecord(FbxFieldFile& file, const FbxObjectProperty& property, const FbxPropertyRecordForm& form);

// The property flag of properties that are never written (in any block, template, pose node or connection).
constexpr uint32_t kPropertyNotSaved = 64;

// The number of a file-version identifier: "FBX201800" 201800 ... "FBX201100" 201100, "FBX201000" 201000,
// "FBX200900" 200900, "FBX200611" 200611, "FBX200608" 200608, "FBX200602_MB75" 200602, "FBX60_MB60" 6000,
// "FBX200508_MB70" 2005; -1 for null, empty or any other text.
int FileVersionStrToInt(const char* versionText);

// The object as a T when it is one (its class or a derived one), else null.
template <typename T, typename Object>
T* FbxWriterCast(Object* object)
{
    return (object != nullptr && object->Is(T::StaticClassId())) ? static_cast<T*>(object) : nullptr;
}

// A map from a pointer to a set of pointers (implementations grouped by their document, for one): the value of a new
// key is an empty set, and inserting a key with a set copies the set.
template <typename Key, typename Item>
using FbxNestedTreeMap = FbxTreeMap<Key, FbxTreeSet<Item>>;

// The number of instance sources above the object: 0 for null or an object without one, else its source's depth
// plus 1. A chain of sources that comes back on itself counts each object it reaches once.
int FbxInstanceDepth(const FbxObject* object);

// FbxInstanceDepth for many objects: the depths of the chains walked are kept, so that a chain shared by many
// objects (instances of instances) is walked once rather than once per object.
class FbxInstanceDepthCache {
public:
    int Of(const FbxObject* object);

private:
    std::unordered_map<const FbxObject*, int> mKnown;
    std::unordered_set<const FbxObject*> mOnChain;
    std::vector<const FbxObject*> mChain;
};

// Appends the object with its instance depth to the collection (through the cache when one is given).
bool FbxCollectByInstanceDepth(FbxPairArray& collection, FbxObject* object, FbxInstanceDepthCache* cache = nullptr);

// One written object type of the definitions table.
struct FbxDefinitionRecord {
    // The class of the first object counted under the type.
    FbxClassHandle classId;
    FbxText typeName;
    // The first object's runtime class differs from its static class.
    bool runtimeClass = false;
    int32_t count = 0;
    // Objects of this type are written by the generic object pass.
    bool generic = true;
    // The type's property template is written in the definitions section.
    bool writeTemplate = true;
};

// The definitions table of a writer: type records in order of first use, indexed by type name. This is the one
// table the writers use both for "Definitions" and for the generic object pass.
class FbxDefinitionTable {
public:
    FbxDefinitionTable() = default;
    FbxDefinitionTable(const FbxDefinitionTable&) = delete;
    FbxDefinitionTable& operator=(const FbxDefinitionTable&) = delete;

    // Counts the object under the FBX file type name of its runtime class (inherited from the parent classes when the
    // class has none); false when that name is empty.
    bool AddObject(const FbxObject* object);
    // An empty name is rejected (false); a known name counts one more; a new name appends a record with count 1 and
    // both flags set. Every accepted call adds one to the total.
    bool AddType(const char* typeName, FbxClassHandle classId, bool runtimeClass);
    FbxDefinitionRecord* FindType(const char* typeName);
    const FbxDefinitionRecord* FindType(const char* typeName) const;

    // Takes the record of that name out and inserts it at the position; a negative position or one past the end
    // appends it. Nothing when no record has the name. (The FBX 6 definitions reorder their types this way.)
    void MoveType(const char* typeName, int position);

    int GetCount() const { return static_cast<int>(mRecords.size()); }
    FbxDefinitionRecord& operator[](int index) { return *mRecords[static_cast<size_t>(index)]; }
    const FbxDefinitionRecord& operator[](int index) const { return *mRecords[static_cast<size_t>(index)]; }
    int32_t GetTotal() const { return mTotal; }
    void Clear();

private:
    std::vector<std::unique_ptr<FbxDefinitionRecord>> mRecords;
    FbxTreeMap<std::string, int32_t> mIndex;
    int32_t mTotal = 0;
};

// The objects the generic object pass writes: savable objects whose type record (by the FBX file type name of their
// runtime class, inherited) exists in the definitions table with its generic mark set. Nothing without a table.
struct FbxGenericObjectFilter {
    const FbxDefinitionTable* definitions = nullptr;
    bool Accept(const FbxObject* object) const;
};

// Undoes a collapse of externals when it goes out of scope while armed, also when the write is left through an
// exception, so that the caller's documents get their objects back.
template <typename Writer>
class FbxExternalsGuard {
public:
    explicit FbxExternalsGuard(Writer* writer, bool armed = true) : mWriter(writer), mArmed(armed) {}
    ~FbxExternalsGuard() { Release(); }
    FbxExternalsGuard(const FbxExternalsGuard&) = delete;
    FbxExternalsGuard& operator=(const FbxExternalsGuard&) = delete;
    // Restores now (once).
    void Release()
    {
        if (mArmed && mWriter) mWriter->RestoreExternals();
        mArmed = false;
    }

private:
    Writer* mWriter;
    bool mArmed;
};

// Identifiers of the objects of one write: the root node of the written scene is 0, every other object gets the next
// number of a counter (starting at 1) the first time it is referenced. Identifiers depend only on the order in which
// the write references the objects, so two writes of one scene give the same file.
class FbxObjectIdTable {
public:
    // The root (may be null) is the object written as 0.
    void Reset(const FbxObject* root);
    int64_t IdOf(const FbxObject* object);
    // The id given to the object so far, -1 when it has none yet.
    int64_t Find(const FbxObject* object) const;

private:
    FbxTreeMap<const FbxObject*, int64_t> mIds;
    const FbxObject* mRoot = nullptr;
    int64_t mNext = 1;
};

// The bytes of a binary property value handed out in pieces no larger than the container accepts at once.
class FbxDataChunkSource {
public:
    virtual ~FbxDataChunkSource() = default;
    virtual int32_t TotalSize() const = 0;
    // A null data pointer restarts at the beginning; false at the end (or for an empty chunk).
    virtual bool NextChunk(const void*& data, int32_t& size, int32_t maxSize) = 0;
};

// A chunk source over a copy of the bytes of a blob value.
class FbxBlobChunkSource : public FbxDataChunkSource {
public:
    FbxBlobChunkSource(const void* data, int32_t size);
    int32_t TotalSize() const override { return static_cast<int32_t>(mBytes.size()); }
    bool NextChunk(const void*& data, int32_t& size, int32_t maxSize) override;

private:
    std::vector<uint8_t> mBytes;
    size_t mPosition = 0;
};

} // namespace Tessarine::fbx
