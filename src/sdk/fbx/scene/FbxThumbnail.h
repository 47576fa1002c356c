#pragma once
// A small preview picture of a document: an RGB or RGBA pixel buffer of 64 x 64, 128 x 128 or a custom size.

#include <cstdint>

#include "sdk/fbx/core/FbxObject.h"
#include "sdk/fbx/core/FbxClassCreation.h"
#include "sdk/fbx/core/FbxPropertyMembers.h"

namespace Tessarine::fbx {

// The picture a thumbnail owns.
struct FbxThumbnailPicture {
    int32_t dataFormat = 0; // 0 RGB, 1 RGBA
    int32_t size = 0;       // 0 none, 64, 128, -1 custom
    uint8_t* buffer = nullptr;
    int32_t customHeight = 0;
    int32_t customWidth = 0;
    // Bytes of the buffer as allocated by the last size change (0 without a buffer).
    int32_t bufferBytes = 0;

    // The byte size the format and size code now in force give.
    int32_t GetSizeInBytes() const;
};

class FbxThumbnail : public FbxObject {
public:
    enum EDataFormat : int32_t { eRGB_24 = 0, eRGBA_32 = 1 };
    enum EImageSize : int32_t { eNotSet = 0, e64x64 = 64, e128x128 = 128, eCustomSize = -1 };
    // Largest custom width and height.
    static constexpr int32_t kMaxCustomSide = 8192;

    FBX_DECLARE_CLASS(FbxThumbnail);

    FbxThumbnail(FbxManager* manager, const char* name);
    ~FbxThumbnail() override;
    // Same class only: format, size and pixels.
    FbxObject& Copy(const FbxObject& other) override;
    void ConstructProperties(const FbxObject* cloneSource) override;
    void InitPropertyValues(bool force) override;
    void Teardown(bool recursive) override;

    // Formats other than 0 and 1 are ignored.
    void SetDataFormat(EDataFormat format);
    EDataFormat GetDataFormat() const;
    // Frees the buffer; for 64, 128 or -1 (custom, from "CustomWidth" and "CustomHeight") stores the size and
    // allocates the buffer. Any other code, or a custom side below 0 or above kMaxCustomSide, leaves no size and
    // answers false.
    bool SetSize(EImageSize size);
    EImageSize GetSize() const;
    int32_t GetSizeInBytes() const;
    // Copies the pixels into the buffer: as many bytes as the buffer holds, and no more than the format now in
    // force asks for. False without a size.
    bool SetThumbnailImage(const uint8_t* image);
    uint8_t* GetThumbnailImage() const;
    // The bytes GetThumbnailImage may be read for: the size the format asks for, at most what the buffer holds.
    int32_t GetReadableBytes() const;

    FbxIntProperty CustomHeight;
    FbxIntProperty CustomWidth;

private:
    void FreeBuffer();

    FbxThumbnailPicture* mPicture = nullptr;
};

} // namespace Tessarine::fbx
