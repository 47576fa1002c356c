#pragma once

// The list of objects a sky can carry: each with three numbers and a
// fourth, a name, two file references, two switches and a small preview
// picture. The list lives in a generic value as a custom data type.

#include "sdk/c4dfile/BaseBitmap.h"
#include "sdk/c4dfile/GeFilename.h"
#include "sdk/c4dfile/GeString.h"
#include "sdk/c4dfile/ObjectArrays.h"

#include <cstdint>

namespace Tessarine::c4dfile
{

class HyperFile;
class TransArray;
struct CustomDataType;

constexpr int32_t kSkyObjectsDataId = 450000019;
// The element level the list writes its elements at.
constexpr int32_t kSkyObjectLevel = 2;
// The fourth number of an element read without it: 0.1 in single precision.
constexpr double kSkyObjectFourthDefault = double(0.1f);

class SkyObject
{
public:
    SkyObject() = default;
    virtual ~SkyObject();
    SkyObject(const SkyObject&) = delete;
    SkyObject& operator=(const SkyObject&) = delete;

    // Replaces the stored preview bytes (null or 0 drops them); false when
    // memory runs out.
    bool SetPreviewBytes(const void* bytes, int32_t length);
    const uint8_t* GetPreviewBytes() const { return m_previewBytes; }
    int32_t GetPreviewLength() const { return m_previewLength; }

    double values[4] = {0.0, 0.0, 0.0, 0.0};
    GeString name;
    GeFilename file;
    GeFilename secondFile;
    int32_t first = 0;
    int32_t second = 0;
    BaseBitmap preview;
    int32_t index = 0;

private:
    uint8_t* m_previewBytes = nullptr;
    int32_t m_previewLength = 0;
};

class SkyObjects : public CDynamicObjectArray<SkyObject>
{
public:
    SkyObjects() = default;
    // Destroys the elements.
    ~SkyObjects() override { FreeAll(); }

    // A new element with a 20 x 20 preview of 24 bits; null when that fails.
    SkyObject* CreateElement() override;
    void DestroyElement(SkyObject** element) override;
    // The numbers, name, files, switches and the preview's content; not
    // the index and not the stored preview bytes.
    SkyObject* CloneElement(const SkyObject* element, TransArray* table) const override;
    bool ReadElement(HyperFile& file, SkyObject* element, int32_t level) override;
    bool WriteElement(HyperFile& file, const SkyObject* element) const override;
    bool CompareElement(const SkyObject* a, const SkyObject* b) const override;

    bool CopyTo(SkyObjects& destination, TransArray* table) const;
    static bool IsEqual(const SkyObjects* a, const SkyObjects* b);
    // Emptied first. From level 1 on the stored next index is read; at
    // level 0 the elements are numbered by position and the next index is
    // their count.
    bool Read(HyperFile& file, int32_t level);
    bool Write(HyperFile& file) const;

    int32_t nextIndex = 0;
};

CustomDataType SkyObjectsDataType();

} // namespace Tessarine::c4dfile
