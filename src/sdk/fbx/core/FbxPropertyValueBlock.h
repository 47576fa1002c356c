// A property's value in shared, reference-counted storage: the entries of a
// template and of its instances point at one block until an instance writes
// its own copy. Reads and writes convert between basic types.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Tessarine::fbx {

class FbxPropertyValueBlock {
public:
    // A new block from the SDK heap with count 0 and storage for the type
    // (none for a type of size 0); the initial value, when given, is copied
    // in, except for references (type 20), which always start empty. Null
    // when the block cannot be allocated.
    static FbxPropertyValueBlock* Create(const void* initial, int32_t type);
    // Frees the storage and the block whatever the count; nothing for null.
    static void Delete(FbxPropertyValueBlock* block);

    // A new block of the same type holding a copy of the value.
    FbxPropertyValueBlock* Clone() const;

    // Converts the held value into the destination's type; false without
    // storage or when the types do not convert.
    bool GetValue(void* destination, int32_t destinationType) const;
    // Converts the given value into the block's type; false without storage
    // or when the types do not convert.
    bool SetValue(const void* source, int32_t sourceType);
    // Whether the held value, converted to the given type, equals the given
    // value (false when it does not convert or the type has no equality).
    bool EqualsValue(const void* value, int32_t type) const;

    size_t GetValueSize() const;
    int GetComponentCount() const;
    int32_t GetType() const { return m_type; }
    bool HasStorage() const { return m_storage != nullptr; }
    // The raw storage (of the block's type), null without storage.
    void* GetStorage() const { return m_storage; }

    void AddRef() { ++m_refCount; }
    // Count - 1; at 0 the storage and the block are freed.
    void Release();
    int32_t GetRefCount() const { return m_refCount; }
    // Frees the storage; the block stays (without storage).
    void FreeStorage();

private:
    FbxPropertyValueBlock() = default;
    ~FbxPropertyValueBlock() = default;
    bool Construct(const void* initial, int32_t type);

    int32_t m_refCount = 0;
    int32_t m_type = 0;
    void* m_storage = nullptr;
};

} // namespace Tessarine::fbx
