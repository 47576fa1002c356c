/*
 * Manages the element list of a sky custom data value: creating, cloning, comparing, reading and
 * writing elements, plus a next index stored beside them. An element's preview exists both as an
 * image and, once read from a file, as the raw bytes it came from; writing prefers those bytes.
 * The level passed to the read functions tells which later fields a file holds. SkyObjectsDataType
 * wraps the list functions in callbacks on untyped pointers, through which the custom data type
 * reaches them.
 */
#include "sdk/c4dfile/SkyObjects.h"

#include "sdk/c4dfile/CustomDataType.h"
#include "sdk/c4dfile/Host.h"
#include "sdk/c4dfile/HyperFile.h"
#include "sdk/c4dfile/ValueSupport.h"

#include <cstring>
#include <new>

namespace Tessarine::c4dfile
{

SkyObject::~SkyObject()
{
    HostFree(m_previewBytes);
    m_previewLength = 0;
}

// The new copy is made before the old bytes are freed, so a failed allocation leaves the element
// unchanged. Null bytes or a length of 0 or less drop the stored bytes and count as success.
bool SkyObject::SetPreviewBytes(const void* bytes, int32_t length)
{
    uint8_t* copy = nullptr;
    if (bytes != nullptr && length > 0) {
        copy = static_cast<uint8_t*>(HostAlloc(length));
        if (copy == nullptr) return false;
        std::memcpy(copy, bytes, size_t(length));
    }
    HostFree(m_previewBytes);
    m_previewBytes = copy;
    m_previewLength = copy != nullptr ? length : 0;
    return true;
}

SkyObject* SkyObjects::CreateElement()
{
    auto* element = new (std::nothrow) SkyObject;
    if (element == nullptr) return nullptr;
    // An element is handed out only with a working preview image, so later code can use the image
    // without testing it.
    if (element->preview.Init(20, 20, 24, 0) != ImageResults::Ok) {
        delete element;
        return nullptr;
    }
    return element;
}

// Takes the address of the caller's pointer to reset it after the delete. A pointer that is
// already null is accepted.
void SkyObjects::DestroyElement(SkyObject** element)
{
    if (element == nullptr) return;
    delete *element;
    *element = nullptr;
}

SkyObject* SkyObjects::CloneElement(const SkyObject* element, TransArray*) const
{
    if (element == nullptr) return nullptr;
    // CreateElement is not const but changes nothing in the list, so casting const away has no
    // effect on it.
    SkyObject* clone = const_cast<SkyObjects*>(this)->CreateElement();
    if (clone == nullptr) return nullptr;
    for (int32_t i = 0; i < 4; ++i) clone->values[i] = element->values[i];
    clone->name = element->name;
    clone->file = element->file;
    clone->secondFile = element->secondFile;
    clone->first = element->first;
    clone->second = element->second;
    // Only the image is copied, not the raw preview bytes or the index. WriteElement then takes
    // the clone's bytes from the image.
    if (!element->preview.CopyTo(&clone->preview)) {
        delete clone;
        return nullptr;
    }
    return clone;
}

// Null on either side, even on both, counts as different. Files are compared by name; the preview
// and the index play no part.
bool SkyObjects::CompareElement(const SkyObject* a, const SkyObject* b) const
{
    if (a == nullptr || b == nullptr) return false;
    for (int32_t i = 0; i < 4; ++i)
        if (a->values[i] != b->values[i]) return false;
    return !a->name.Differs(b->name) && !a->file.GetName().Differs(b->file.GetName()) &&
           !a->secondFile.GetName().Differs(b->secondFile.GetName()) && a->first == b->first &&
           a->second == b->second;
}

bool SkyObjects::ReadElement(HyperFile& file, SkyObject* element, int32_t level)
{
    if (element == nullptr) return false;
    int32_t first = 0;
    int32_t second = 0;
    if (!file.ReadReal(element->values[0]) || !file.ReadReal(element->values[1]) ||
        !file.ReadReal(element->values[2]) || !file.ReadString(element->name) || !file.ReadFilename(element->file) ||
        !file.ReadBool(first) || !file.ReadBool(second))
        return false;
    // Reduced to 0 or 1, so that CompareElement can compare the flags directly.
    element->first = first != 0 ? 1 : 0;
    element->second = second != 0 ? 1 : 0;
    void* bytes = nullptr;
    int32_t length = 0;
    if (!file.ReadMemory(bytes, length)) return false;
    const bool kept = element->SetPreviewBytes(bytes, length);
    // The result of decoding is not checked: a preview the image cannot take does not fail the
    // element, and its raw bytes are still kept.
    if (kept && bytes != nullptr && length > 0)
        element->preview.SetFileData(static_cast<const uint8_t*>(bytes), length);
    // Freed before the test below, so the buffer is released on success and on failure.
    HostFree(bytes);
    if (!kept) return false;
    // Level 0 files lack this value, so the default is set first. Level 1 adds the value and level
    // 2 the second file.
    element->values[3] = kSkyObjectFourthDefault;
    if (level >= 1 && !file.ReadReal(element->values[3])) return false;
    if (level >= 2 && !file.ReadFilename(element->secondFile)) return false;
    return true;
}

bool SkyObjects::WriteElement(HyperFile& file, const SkyObject* element) const
{
    if (element == nullptr) return false;
    if (!file.WriteReal(element->values[0]) || !file.WriteReal(element->values[1]) ||
        !file.WriteReal(element->values[2]) || !file.WriteString(element->name) ||
        !file.WriteFilename(element->file) || !file.WriteBool(element->first) || !file.WriteBool(element->second))
        return false;
    const uint8_t* bytes = element->GetPreviewBytes();
    int32_t length = element->GetPreviewLength();
    // Without kept bytes, as in a clone, the image supplies them and sets the length. If it has
    // none either, an empty block is written, so the fields after it keep their place.
    if (bytes == nullptr) bytes = element->preview.GetFileData(&length);
    if (!file.WriteMemory(bytes, bytes != nullptr ? length : 0)) return false;
    return file.WriteReal(element->values[3]) && file.WriteFilename(element->secondFile);
}

bool SkyObjects::CopyTo(SkyObjects& destination, TransArray* table) const
{
    if (&destination == this) return true;
    if (!CDynamicObjectArray<SkyObject>::CopyTo(destination, table, false)) return false;
    // Taken over only after the elements were copied, so a failed copy leaves the destination's
    // next index alone.
    destination.nextIndex = nextIndex;
    return true;
}

// The order of elements matters, as they are compared position by position. Two null lists are not
// equal.
bool SkyObjects::IsEqual(const SkyObjects* a, const SkyObjects* b)
{
    if (a == nullptr || b == nullptr || a->GetCount() != b->GetCount() || a->nextIndex != b->nextIndex) return false;
    for (int32_t i = 0; i < a->GetCount(); ++i)
        if (!a->CompareElement(a->Get(i), b->Get(i))) return false;
    return true;
}

bool SkyObjects::Read(HyperFile& file, int32_t level)
{
    const bool read = ReadElements(file, true);
    // Runs before the result is tested, so the elements read ahead of a failure are numbered too.
    for (int32_t i = 0; i < GetCount(); ++i) Get(i)->index = i;
    if (!read) return false;
    if (level >= 1) return file.ReadInt32(nextIndex);
    // Level 0 files store no next index, so it follows from the count: three elements get 0, 1 and
    // 2, and the next index is 3.
    nextIndex = GetCount();
    return true;
}

bool SkyObjects::Write(HyperFile& file) const
{
    // The next index must follow the elements, where Read looks for it from level 1 on.
    return WriteElements(file, kSkyObjectLevel) && file.WriteInt32(nextIndex);
}

CustomDataType SkyObjectsDataType()
{
    CustomDataType type;
    type.id = kSkyObjectsDataId;
    type.create = []() -> void* { return detail::NewValueObject<SkyObjects>(); };
    type.release = [](void* object) { detail::DeleteValueObject(static_cast<SkyObjects*>(object)); };
    type.copy = [](const void* source, void* destination, TransArray* table) -> int32_t {
        if (source == nullptr || destination == nullptr) return 0;
        return static_cast<const SkyObjects*>(source)->CopyTo(*static_cast<SkyObjects*>(destination), table);
    };
    // Answers 1 for equal and 0 for different, not an ordering.
    type.compare = [](const void* a, const void* b) -> int32_t {
        return SkyObjects::IsEqual(static_cast<const SkyObjects*>(a), static_cast<const SkyObjects*>(b));
    };
    type.read = [](void* object, HyperFile& file, int32_t level) -> int32_t {
        return object != nullptr && static_cast<SkyObjects*>(object)->Read(file, level);
    };
    type.write = [](const void* object, HyperFile& file) -> int32_t {
        return object != nullptr && static_cast<const SkyObjects*>(object)->Write(file);
    };
    return type;
}

} // namespace Tessarine::c4dfile
