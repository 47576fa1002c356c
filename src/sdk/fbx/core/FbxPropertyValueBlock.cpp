/*
 * Each block owns one heap value whose size, copying and conversion follow from its type code.
 * Create allocates the block and has Construct make the storage; reads and writes then go through
 * FbxValueConvert. Storage can be absent, for a type of size 0 or after FreeStorage, and reads,
 * writes and comparisons then return false.
 */
#include "sdk/fbx/core/FbxPropertyValueBlock.h"

#include "sdk/fbx/core/FbxKernelMemory.h"
#include "sdk/fbx/core/FbxValueConvert.h"

#include <new>

namespace Tessarine::fbx {

bool FbxPropertyValueBlock::Construct(const void* initial, int32_t type)
{
    m_refCount = 0;
    m_type = type;
    m_storage = nullptr;
    // A type of size 0 succeeds with null storage, whereas a failed allocation below returns false
    // and makes Create give up the block.
    if (ValueByteSize(type) == 0) return true;
    m_storage = NewValue(type);
    if (m_storage == nullptr) return false;
    if (initial != nullptr && type != kFbxReferenceType) FbxValueConvert(m_storage, type, initial, type);
    return true;
}

FbxPropertyValueBlock* FbxPropertyValueBlock::Create(const void* initial, int32_t type)
{
    void* memory = KernelAllocate(sizeof(FbxPropertyValueBlock));
    if (memory == nullptr) return nullptr;
    auto* block = new (memory) FbxPropertyValueBlock();
    if (!block->Construct(initial, type)) {
        Delete(block);
        return nullptr;
    }
    return block;
}

void FbxPropertyValueBlock::Delete(FbxPropertyValueBlock* block)
{
    if (block == nullptr) return;
    block->FreeStorage();
    block->~FbxPropertyValueBlock();
    KernelRelease(block);
}

FbxPropertyValueBlock* FbxPropertyValueBlock::Clone() const { return Create(m_storage, m_type); }

bool FbxPropertyValueBlock::GetValue(void* destination, int32_t destinationType) const
{
    return m_storage != nullptr && destination != nullptr
           && FbxValueConvert(destination, destinationType, m_storage, m_type);
}

bool FbxPropertyValueBlock::SetValue(const void* source, int32_t sourceType)
{
    return m_storage != nullptr && source != nullptr && FbxValueConvert(m_storage, m_type, source, sourceType);
}

bool FbxPropertyValueBlock::EqualsValue(const void* value, int32_t type) const
{
    if (m_storage == nullptr || value == nullptr) return false;
    // The same type converts by copying: compare in place.
    if (type == m_type) return ValueByteSize(type) != 0 && ValuesEqual(m_storage, value, type);
    // The held value is converted into a scratch value of the caller's type, which is freed
    // whether or not the conversion succeeds.
    void* scratch = NewValue(type);
    if (scratch == nullptr) return false;
    const bool equal = FbxValueConvert(scratch, type, m_storage, m_type) && ValuesEqual(scratch, value, type);
    DeleteValue(type, scratch);
    return equal;
}

size_t FbxPropertyValueBlock::GetValueSize() const { return ValueByteSize(m_type); }

int FbxPropertyValueBlock::GetComponentCount() const { return ValueComponentCount(m_type); }

void FbxPropertyValueBlock::Release()
{
    // Counts start at 0, so a Release with no AddRef before it reaches -1 and frees the block too.
    if (--m_refCount <= 0) Delete(this);
}

void FbxPropertyValueBlock::FreeStorage()
{
    if (m_storage != nullptr) DeleteValue(m_type, m_storage);
    // Clearing the pointer lets Delete run after FreeStorage without freeing the value twice.
    m_storage = nullptr;
}

} // namespace Tessarine::fbx
