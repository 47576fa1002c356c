#include "sdk/fbx/scene/FbxThumbnail.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "sdk/fbx/core/FbxClassRecords.h"
#include "sdk/fbx/core/FbxDataTypes.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxMemory.h"

namespace Tessarine::fbx {

namespace {

int32_t BytesPerPixel(int32_t format) { return format == 1 ? 4 : 3; }

} // namespace

int32_t FbxThumbnailPicture::GetSizeInBytes() const
{
    switch (size) {
    case 64:
        return 64 * 64 * BytesPerPixel(dataFormat);
    case 128:
        return 128 * 128 * BytesPerPixel(dataFormat);
    case -1:
        // Sides are kept within 0..8192, so the product fits.
        return customWidth * customHeight * BytesPerPixel(dataFormat);
    default:
        return 0;
    }
}

FBX_IMPLEMENT_CLASS(FbxThumbnail, Thumbnail);

FbxThumbnail::FbxThumbnail(FbxManager* manager, const char* name) : FbxObject(manager, name) {}

FbxThumbnail::~FbxThumbnail()
{
    // Teardown normally frees the picture; an object that never got that far frees it here.
    FreeBuffer();
    if (mPicture != nullptr) {
        mPicture->~FbxThumbnailPicture();
        MemRelease(mPicture);
        mPicture = nullptr;
    }
}

FbxObject& FbxThumbnail::Copy(const FbxObject& other)
{
    if (&other == this || !IsSameClass(other)) return *this;
    FbxObject::Copy(other);
    const auto& thumbnail = static_cast<const FbxThumbnail&>(other);
    SetDataFormat(thumbnail.GetDataFormat());
    if (thumbnail.mPicture != nullptr && thumbnail.mPicture->size == -1) {
        // The custom sides come from the other's picture, not from properties that may have changed since.
        if (mPicture != nullptr) {
            FreeBuffer();
            mPicture->size = -1;
            mPicture->customHeight = thumbnail.mPicture->customHeight;
            mPicture->customWidth = thumbnail.mPicture->customWidth;
            const int32_t bytes = mPicture->GetSizeInBytes();
            if (bytes > 0) {
                mPicture->buffer = static_cast<uint8_t*>(MemAllocate(static_cast<size_t>(bytes)));
                mPicture->bufferBytes = mPicture->buffer != nullptr ? bytes : 0;
            }
        }
    } else {
        SetSize(thumbnail.GetSize());
    }
    uint8_t* pixels = thumbnail.GetThumbnailImage();
    if (pixels != nullptr) SetThumbnailImage(pixels);
    return *this;
}

void FbxThumbnail::ConstructProperties(const FbxObject* cloneSource)
{
    FbxObject::ConstructProperties(cloneSource);
    if (mPicture == nullptr) {
        void* block = MemAllocate(sizeof(FbxThumbnailPicture));
        if (block != nullptr) mPicture = new (block) FbxThumbnailPicture();
    }
}

void FbxThumbnail::InitPropertyValues(bool force)
{
    FbxObject::InitPropertyValues(force);
    const int32_t side = 100;
    CustomHeight.StaticInit(this, "CustomHeight", FbxDataTypeHandle(FbxDataTypeIndex::Integer), &side, force);
    CustomWidth.StaticInit(this, "CustomWidth", FbxDataTypeHandle(FbxDataTypeIndex::Integer), &side, force);
}

void FbxThumbnail::Teardown(bool recursive)
{
    FreeBuffer();
    if (mPicture != nullptr) {
        mPicture->~FbxThumbnailPicture();
        MemRelease(mPicture);
        mPicture = nullptr;
    }
    FbxObject::Teardown(recursive);
}

void FbxThumbnail::FreeBuffer()
{
    if (mPicture == nullptr) return;
    if (mPicture->buffer != nullptr) MemRelease(mPicture->buffer);
    mPicture->buffer = nullptr;
    mPicture->bufferBytes = 0;
    mPicture->size = 0;
}

void FbxThumbnail::SetDataFormat(EDataFormat format)
{
    if (mPicture != nullptr && (format == eRGB_24 || format == eRGBA_32)) mPicture->dataFormat = format;
}

FbxThumbnail::EDataFormat FbxThumbnail::GetDataFormat() const
{
    return mPicture != nullptr ? static_cast<EDataFormat>(mPicture->dataFormat) : eRGB_24;
}

bool FbxThumbnail::SetSize(EImageSize size)
{
    if (mPicture == nullptr) return false;
    FreeBuffer();
    if (size != e64x64 && size != e128x128 && size != eCustomSize) return false;
    if (size == eCustomSize) {
        const int32_t height = CustomHeight.GetInt();
        const int32_t width = CustomWidth.GetInt();
        if (height < 0 || width < 0 || height > kMaxCustomSide || width > kMaxCustomSide) return false;
        mPicture->customHeight = height;
        mPicture->customWidth = width;
    }
    mPicture->size = size;
    const int32_t bytes = mPicture->GetSizeInBytes();
    if (bytes > 0) {
        mPicture->buffer = static_cast<uint8_t*>(MemAllocate(static_cast<size_t>(bytes)));
        if (mPicture->buffer == nullptr) {
            mPicture->size = 0;
            return false;
        }
        mPicture->bufferBytes = bytes;
    }
    return true;
}

FbxThumbnail::EImageSize FbxThumbnail::GetSize() const
{
    return mPicture != nullptr ? static_cast<EImageSize>(mPicture->size) : eNotSet;
}

int32_t FbxThumbnail::GetSizeInBytes() const { return mPicture != nullptr ? mPicture->GetSizeInBytes() : 0; }

int32_t FbxThumbnail::GetReadableBytes() const
{
    if (mPicture == nullptr || mPicture->buffer == nullptr) return 0;
    return std::min(mPicture->bufferBytes, mPicture->GetSizeInBytes());
}

bool FbxThumbnail::SetThumbnailImage(const uint8_t* image)
{
    if (mPicture == nullptr || mPicture->size == 0 || image == nullptr) return false;
    // The buffer was sized by the last size change; a format changed since then must neither overrun it nor
    // read past the caller's pixels, which are laid out for the format now in force.
    const int32_t bytes = std::min(mPicture->bufferBytes, mPicture->GetSizeInBytes());
    if (bytes > 0) std::memcpy(mPicture->buffer, image, static_cast<size_t>(bytes));
    return true;
}

uint8_t* FbxThumbnail::GetThumbnailImage() const { return mPicture != nullptr ? mPicture->buffer : nullptr; }

} // namespace Tessarine::fbx
