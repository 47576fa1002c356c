#pragma once

#include <cstdint>

namespace Tessarine::fbx {

class FbxManager;
class FbxObject;
class FbxPropertyRef;
struct FbxClassRecord;

// Creates one object of a class: (manager, object name or null, clone source or null). Every
// concrete class has one; abstract classes (and classes not built yet) keep a null callback.
using FbxAllocateCallback = FbxObject* (*)(FbxManager* manager, const char* name, const FbxObject* cloneSource);

// Run-time identity of a class: one pointer to its class record. The null handle names no class.
// Handles are copied freely; each class has exactly one record, made by ConstructNew (the class
// registration) and ended by Destroy. The record keeps the class name, the parent class, the allocate
// callback, the file type and subtype the writers use, the object-name prefix ("Model::") and the
// class's property template together with the number of live objects using it.
class FbxClassHandle {
public:
    FbxClassHandle() = default;
    explicit FbxClassHandle(FbxClassRecord* record) : mRecord(record) {}

    // A new record; null texts become empty, the prefix is empty, the template invalid, no users.
    static void ConstructNew(FbxClassHandle& out, const char* className, const FbxClassHandle& parent,
                             FbxAllocateCallback allocate, const char* fileType, const char* fileSubType);
    // Ends the record (its texts and its template reference) and nulls the handle; a null handle
    // is left alone. The template table itself belongs to the objects of the class.
    static void Destroy(FbxClassHandle& handle);

    FbxClassRecord* GetRecord() const { return mRecord; }
    bool IsValid() const { return mRecord != nullptr; }

    const char* GetName() const;
    void GetParent(FbxClassHandle& out) const;
    FbxClassHandle GetParent() const;

    FbxObject* Allocate(FbxManager* manager, const char* name, const FbxObject* cloneSource) const;
    FbxAllocateCallback GetAllocator() const;
    bool SetAllocator(FbxAllocateCallback allocate);

    // True when this class is the other one or derives from it; false for a null handle on either side.
    bool Is(const FbxClassHandle& other) const;
    bool operator==(const FbxClassHandle& other) const { return mRecord == other.mRecord; }
    bool operator!=(const FbxClassHandle& other) const { return mRecord != other.mRecord; }

    // With inherit, the first non-empty file type up the parents (the root's, maybe empty).
    const char* GetFbxFileTypeName(bool inherit = false) const;
    const char* GetFbxFileSubTypeName() const;
    bool SetFbxFileTypeName(const char* text);
    bool SetFbxFileSubTypeName(const char* text);
    void SetObjectTypePrefix(const char* text);
    // The first non-empty prefix up the parents (the root's, maybe empty).
    const char* GetObjectTypePrefix() const;

    // The class template's root reference ({null, -1} until the first object builds it); null for
    // the null handle.
    FbxPropertyRef* GetTemplateRoot() const;
    int32_t AddTemplateUser();
    int32_t RemoveTemplateUser();
    int32_t TemplateUserCount() const;

private:
    FbxClassRecord* mRecord = nullptr;
};

} // namespace Tessarine::fbx
