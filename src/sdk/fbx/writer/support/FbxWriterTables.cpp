/*
 * Implements the bookkeeping that FBX writers consult during a write: version numbers, instance
 * depths, type definitions, object identifiers and blob chunks. Objects are counted by type in the
 * definitions table, and the generic filter later looks up the same type name there to decide
 * whether to accept an object. Identifiers are handed out on first request, so Reset has to come
 * before the first IdOf of a write. The depth cache and the chunk source likewise carry state from
 * call to call.
 */
#include "sdk/fbx/writer/support/FbxWriterTables.h"

#include "sdk/fbx/core/FbxClassHandle.h"
#include "sdk/fbx/core/FbxObject.h"

#include <algorithm>
#include <cstring>

namespace Tessarine::fbx {

int FileVersionStrToInt(const char* versionText)
{
    if (!versionText || !*versionText) return -1;
    static const struct {
        const char* text;
        int number;
    } kVersions[] = {{"FBX201800", 201800}, {"FBX201600", 201600},      {"FBX201400", 201400},
                     {"FBX201300", 201300}, {"FBX201200", 201200},      {"FBX201100", 201100},
                     {"FBX201000", 201000}, {"FBX200900", 200900},      {"FBX200611", 200611},
                     {"FBX200608", 200608}, {"FBX200602_MB75", 200602}, {"FBX60_MB60", 6000},
                     {"FBX200508_MB70", 2005}};
    for (const auto& entry : kVersions) {
        // The whole text must match, case included: "FBX200602_MB75" gives 200602, but "FBX200602"
        // gives -1.
        if (std::strcmp(entry.text, versionText) == 0) return entry.number;
    }
    return -1;
}

// ---- Instance depth ----

int FbxInstanceDepth(const FbxObject* object)
{
    if (object == nullptr || object->GetInstanceSource() == nullptr) return 0;
    FbxTreeSet<const FbxObject*> seen;
    int depth = 0;
    for (const FbxObject* source = object->GetInstanceSource(); source; source = source->GetInstanceSource()) {
        // The object itself is not entered at the start, so for A and B that are each other's
        // source, A counts B and then A, and gets 2.
        if (!seen.Insert(source).second) break;
        ++depth;
    }
    return depth;
}

int FbxInstanceDepthCache::Of(const FbxObject* object)
{
    // Most objects are no instance: nothing to walk or keep.
    if (object == nullptr || object->GetInstanceSource() == nullptr) return 0;
    mChain.clear();
    mOnChain.clear();
    int base = -1; // the depth of what ends the walk: -1 for the end of the chain
    for (const FbxObject* at = object; at; at = at->GetInstanceSource()) {
        const auto known = mKnown.find(at);
        if (known != mKnown.end()) {
            base = known->second;
            break;
        }
        // A cycle of instance sources: the object's own count, as FbxInstanceDepth gives it; nothing is kept.
        if (!mOnChain.insert(at).second) return FbxInstanceDepth(object);
        mChain.push_back(at);
    }
    const int count = static_cast<int>(mChain.size());
    // For a new chain A, B, C where C has no source, base is -1 and count 3, which gives A 2, B 1
    // and C 0. If B was already known with 1, the chain is A alone and A gets 1 + 1 = 2.
    for (int i = 0; i < count; ++i) mKnown.emplace(mChain[i], base + count - i);
    return base + count;
}

bool FbxCollectByInstanceDepth(FbxPairArray& collection, FbxObject* object, FbxInstanceDepthCache* cache)
{
    return collection.Append(object, cache != nullptr ? cache->Of(object) : FbxInstanceDepth(object));
}

// ---- Definitions table ----

bool FbxDefinitionTable::AddObject(const FbxObject* object)
{
    if (!object) return false;
    const FbxClassHandle classId = object->GetRuntimeClassId();
    return AddType(classId.GetFbxFileTypeName(true), classId, object->RuntimeClassDiffers());
}

bool FbxDefinitionTable::AddType(const char* typeName, FbxClassHandle classId, bool runtimeClass)
{
    if (!typeName || !*typeName) return false;
    // The value offered is the position the new record will take; for a known name the stored
    // position stays and is used to find the record.
    auto [node, inserted] = mIndex.Insert(std::string(typeName), static_cast<int32_t>(mRecords.size()));
    if (inserted) {
        // Each record has its own allocation, so a pointer from FindType stays valid while the
        // table grows or is reordered, until Clear.
        auto record = std::make_unique<FbxDefinitionRecord>();
        record->classId = classId;
        record->typeName = typeName;
        record->runtimeClass = runtimeClass;
        record->count = 1;
        mRecords.push_back(std::move(record));
    } else {
        ++mRecords[static_cast<size_t>(node->value)]->count;
    }
    ++mTotal;
    return true;
}

FbxDefinitionRecord* FbxDefinitionTable::FindType(const char* typeName)
{
    if (!typeName) return nullptr;
    auto* node = mIndex.Find(std::string(typeName));
    return node ? mRecords[static_cast<size_t>(node->value)].get() : nullptr;
}

const FbxDefinitionRecord* FbxDefinitionTable::FindType(const char* typeName) const
{
    return const_cast<FbxDefinitionTable*>(this)->FindType(typeName);
}

void FbxDefinitionTable::MoveType(const char* typeName, int position)
{
    auto* node = typeName ? mIndex.Find(std::string(typeName)) : nullptr;
    if (!node) return;
    const auto from = mRecords.begin() + node->value;
    std::unique_ptr<FbxDefinitionRecord> record = std::move(*from);
    mRecords.erase(from);
    // The position counts in the list without the moved record: moving A to 1 in A, B, C gives B,
    // A, C, and moving it to 2 appends it.
    if (position < 0 || position >= static_cast<int>(mRecords.size()))
        mRecords.push_back(std::move(record));
    else
        mRecords.insert(mRecords.begin() + position, std::move(record));
    // The index follows the new positions.
    mIndex.Clear();
    for (size_t i = 0; i < mRecords.size(); ++i)
        mIndex.Insert(std::string(mRecords[i]->typeName.GetChars()), static_cast<int32_t>(i));
}

void FbxDefinitionTable::Clear()
{
    mIndex.Clear();
    mRecords.clear();
    mTotal = 0;
}

bool FbxGenericObjectFilter::Accept(const FbxObject* object) const
{
    // The name is looked up the way AddObject forms it; a different form would miss the record.
    if (definitions == nullptr || object == nullptr || !object->GetObjectFlags(FbxObject::FlagSavable)) return false;
    const FbxDefinitionRecord* record = definitions->FindType(object->GetRuntimeClassId().GetFbxFileTypeName(true));
    return record != nullptr && record->generic;
}

// ---- Object identifiers ----

void FbxObjectIdTable::Reset(const FbxObject* root)
{
    mIds.Clear();
    mRoot = root;
    mNext = 1;
}

int64_t FbxObjectIdTable::IdOf(const FbxObject* object)
{
    // Null shares 0 with the root and uses up no number.
    if (object == nullptr || object == mRoot) return 0;
    auto [node, inserted] = mIds.Insert(object, mNext);
    if (inserted) ++mNext;
    return node->value;
}

int64_t FbxObjectIdTable::Find(const FbxObject* object) const
{
    // The null test keeps a null root from matching a null object, which gets -1 here, unlike in
    // IdOf.
    if (object != nullptr && object == mRoot) return 0;
    auto* node = mIds.Find(object);
    return node ? node->value : -1;
}

// ---- Blob chunks ----

FbxBlobChunkSource::FbxBlobChunkSource(const void* data, int32_t size)
{
    if (data && size > 0) {
        const auto* bytes = static_cast<const uint8_t*>(data);
        mBytes.assign(bytes, bytes + size);
    }
}

bool FbxBlobChunkSource::NextChunk(const void*& data, int32_t& size, int32_t maxSize)
{
    // With 10 bytes and a limit of 4 the calls give 4, 4 and 2 bytes, then false. The caller
    // passes the returned pointer back in to go on, since null starts over.
    if (data == nullptr) mPosition = 0;
    size = 0;
    if (mPosition >= mBytes.size()) return false;
    const size_t left = mBytes.size() - mPosition;
    // A limit of 0 or less yields an empty chunk and false without moving the position.
    const size_t take = maxSize > 0 ? std::min(left, static_cast<size_t>(maxSize)) : 0;
    data = mBytes.data() + mPosition;
    size = static_cast<int32_t>(take);
    mPosition += take;
    return take > 0;
}

} // namespace Tessarine::fbx
