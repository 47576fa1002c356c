/*
 * Implements a class's run-time identity as a thin pointer to one heap record that every copy of
 * the handle shares. ConstructNew makes the record and links it to the parent's record; the
 * queries read it, and subclass tests and inherited texts are found by climbing those links. A
 * null handle answers with an empty string, null, zero or false. The links are plain pointers, so
 * a parent record has to outlive the records below it.
 */
#include "sdk/fbx/core/FbxClassHandle.h"

#include <new>

#include "sdk/fbx/core/FbxClassRecord.h"
#include "sdk/fbx/core/FbxMemory.h"

namespace Tessarine::fbx {

void FbxClassHandle::ConstructNew(FbxClassHandle& out, const char* className, const FbxClassHandle& parent,
                                  FbxAllocateCallback allocate, const char* fileType, const char* fileSubType)
{
    // The record is built by placement new in a block from MemAllocate, so Destroy must run the
    // destructor by hand and return the block through MemRelease; a plain delete would not match.
    void* block = MemAllocate(sizeof(FbxClassRecord));
    if (block == nullptr) {
        out = FbxClassHandle();
        return;
    }
    auto* record = new (block) FbxClassRecord();
    record->className = className;
    record->parent = parent.mRecord;
    record->allocate = allocate;
    record->fileType = fileType;
    record->fileSubType = fileSubType;
    // Written last, after parent.mRecord has been read, so out and parent may be the same handle.
    out = FbxClassHandle(record);
}

void FbxClassHandle::Destroy(FbxClassHandle& handle)
{
    if (handle.mRecord == nullptr) return;
    handle.mRecord->~FbxClassRecord();
    MemRelease(handle.mRecord);
    // Only the handle passed in is nulled; other copies still point at the ended record and must
    // not be used.
    handle.mRecord = nullptr;
}

const char* FbxClassHandle::GetName() const { return mRecord ? mRecord->className.GetChars() : ""; }

void FbxClassHandle::GetParent(FbxClassHandle& out) const { out = GetParent(); }

FbxClassHandle FbxClassHandle::GetParent() const { return FbxClassHandle(mRecord ? mRecord->parent : nullptr); }

FbxObject* FbxClassHandle::Allocate(FbxManager* manager, const char* name, const FbxObject* cloneSource) const
{
    if (mRecord == nullptr || mRecord->allocate == nullptr) return nullptr;
    return mRecord->allocate(manager, name, cloneSource);
}

FbxAllocateCallback FbxClassHandle::GetAllocator() const { return mRecord ? mRecord->allocate : nullptr; }

bool FbxClassHandle::SetAllocator(FbxAllocateCallback allocate)
{
    if (mRecord == nullptr) return false;
    mRecord->allocate = allocate;
    return true;
}

// Compares record addresses, not names. If the mesh record's parent is the geometry record,
// mesh.Is(geometry) matches on the second step, while geometry.Is(mesh) climbs past the root and
// gives false.
bool FbxClassHandle::Is(const FbxClassHandle& other) const
{
    if (mRecord == nullptr || other.mRecord == nullptr) return false;
    for (const FbxClassRecord* record = mRecord; record != nullptr; record = record->parent) {
        if (record == other.mRecord) return true;
    }
    return false;
}

const char* FbxClassHandle::GetFbxFileTypeName(bool inherit) const
{
    if (mRecord == nullptr) return "";
    if (!inherit) return mRecord->fileType.GetChars();
    const FbxClassRecord* record = mRecord;
    while (record->fileType.IsEmpty() && record->parent != nullptr) record = record->parent;
    return record->fileType.GetChars();
}

const char* FbxClassHandle::GetFbxFileSubTypeName() const { return mRecord ? mRecord->fileSubType.GetChars() : ""; }

bool FbxClassHandle::SetFbxFileTypeName(const char* text)
{
    if (mRecord == nullptr) return false;
    mRecord->fileType = text;
    return true;
}

bool FbxClassHandle::SetFbxFileSubTypeName(const char* text)
{
    if (mRecord == nullptr) return false;
    mRecord->fileSubType = text;
    return true;
}

void FbxClassHandle::SetObjectTypePrefix(const char* text)
{
    if (mRecord != nullptr) mRecord->namePrefix = text;
}

const char* FbxClassHandle::GetObjectTypePrefix() const
{
    if (mRecord == nullptr) return "";
    const FbxClassRecord* record = mRecord;
    while (record->namePrefix.IsEmpty() && record->parent != nullptr) record = record->parent;
    return record->namePrefix.GetChars();
}

FbxPropertyRef* FbxClassHandle::GetTemplateRoot() const { return mRecord ? &mRecord->templateRoot : nullptr; }

// Both count calls return the new total, so the first user sees 1 and the last one to leave sees
// 0.
int32_t FbxClassHandle::AddTemplateUser() { return mRecord ? ++mRecord->templateUsers : 0; }

int32_t FbxClassHandle::RemoveTemplateUser() { return mRecord ? --mRecord->templateUsers : 0; }

int32_t FbxClassHandle::TemplateUserCount() const { return mRecord ? mRecord->templateUsers : 0; }

} // namespace Tessarine::fbx
