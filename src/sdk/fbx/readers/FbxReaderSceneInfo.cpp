// "SceneInfo" records (document information with its descriptive texts and user properties) and thumbnails, as
// FBX 7, 6 and 5 files store them; and the summary writer of the FBX 6 and 5 readers.
#include "sdk/fbx/readers/FbxReaderProperties.h"

#include "sdk/fbx/core/FbxObject.h"
#include "sdk/fbx/io/FbxFieldFile.h"
#include "sdk/fbx/readers/FbxFileReader7.h"
#include "sdk/fbx/scene/FbxDocumentInfo.h"
#include "sdk/fbx/scene/FbxThumbnail.h"
#include "sdk/fbx/readers/FbxReaderObjects.h"

#include <algorithm>
#include <cstring>

namespace Tessarine::fbx {

namespace {

// What differs between the versions: the reader state, the property block and the form of "ImageData".
struct InfoReader {
    FbxFieldFile* file;
    FbxManager* manager;
    int version;
    FbxFileReader7Private* reader7;
    FbxReaderContext6* reader6;

    // The progress step and the property block (FBX 7 and 6); the property reading's result.
    bool Properties(FbxObject& object) const
    {
        if (version == 7) {
            reader7->AdvanceProgress(&object);
            return ReadProperties70(*file, *reader7->status, object);
        }
        if (version == 6) {
            reader6->AdvanceProgress(&object);
            return ReadProperties6(*file, *reader6->status, object, true);
        }
        return true;
    }
    // The current field's values into the thumbnail's buffer: raw bytes (FBX 7) or one int per byte.
    void ImageData(FbxThumbnail& thumbnail) const
    {
        uint8_t* buffer = thumbnail.GetThumbnailImage();
        const int32_t bytes = thumbnail.GetSizeInBytes();
        if (!buffer || bytes <= 0) return;
        if (version == 7) {
            ReadThumbnailBytes7(*file, bytes, buffer);
            return;
        }
        for (int32_t i = 0; i < bytes; ++i) buffer[i] = uint8_t(file->FieldReadInt() & 0xFF);
    }
};

bool InfoApplyFormat(FbxThumbnail& thumbnail, int32_t format)
{
    if (format == FbxThumbnail::eRGB_24 || format == FbxThumbnail::eRGBA_32)
        thumbnail.SetDataFormat(FbxThumbnail::EDataFormat(format));
    return true;
}

// A new buffer is not cleared by the thumbnail: a record without "ImageData" would hand out whatever the memory
// held, so the reader clears it.
void InfoApplySize(FbxThumbnail& thumbnail, int32_t size)
{
    thumbnail.SetSize(FbxThumbnail::EImageSize(size));
    uint8_t* buffer = thumbnail.GetThumbnailImage();
    const int32_t bytes = thumbnail.GetSizeInBytes();
    if (buffer && bytes > 0) std::memset(buffer, 0, size_t(bytes));
}

bool InfoHasBuffer(const FbxThumbnail& thumbnail) { return thumbnail.GetSize() != FbxThumbnail::eNotSet; }

FbxThumbnail* InfoReadThumbnail(const InfoReader& in)
{
    FbxFieldFile& file = *in.file;
    if (!file.FieldReadBegin("Thumbnail")) return nullptr;
    FbxThumbnail* thumbnail = FbxThumbnail::Create(in.manager, "");
    bool accepted = false;
    if (thumbnail && file.FieldReadBlockBegin()) {
        file.FieldReadIntField("Version", 100);
        InfoApplyFormat(*thumbnail, file.FieldReadIntField("Format", 0));
        InfoApplySize(*thumbnail, file.FieldReadIntField("Size", 0));
        if (file.FieldReadIntField("ImageEncoding", 0) == 0 && InfoHasBuffer(*thumbnail)) {
            if (file.FieldReadBegin("ImageData")) {
                in.ImageData(*thumbnail);
                file.FieldReadEnd();
            }
            accepted = true;
        }
        in.Properties(*thumbnail);
        file.FieldReadBlockEnd();
    }
    file.FieldReadEnd();
    if (accepted) return thumbnail;
    if (thumbnail) thumbnail->Destroy();
    return nullptr;
}

FbxDocumentInfo* InfoReadBody(const InfoReader& in, const char* type)
{
    if (!type || FbxCompareNoCase(type, "UserData") != 0) return nullptr;
    FbxFieldFile& file = *in.file;
    FbxDocumentInfo* info = FbxDocumentInfo::Create(in.manager, "");
    if (!info) return nullptr;
    file.FieldReadIntField("Version", 0);
    info->SetSceneThumbnail(InfoReadThumbnail(in));
    if (file.FieldReadBegin("MetaData")) {
        if (file.FieldReadBlockBegin()) {
            file.FieldReadIntField("Version", 0);
            info->mTitle = FbxText(file.FieldReadTextField("Title", ""));
            info->mSubject = FbxText(file.FieldReadTextField("Subject", ""));
            info->mAuthor = FbxText(file.FieldReadTextField("Author", ""));
            info->mKeywords = FbxText(file.FieldReadTextField("Keywords", ""));
            info->mRevision = FbxText(file.FieldReadTextField("Revision", ""));
            info->mComment = FbxText(file.FieldReadTextField("Comment", ""));
            file.FieldReadBlockEnd();
        }
        file.FieldReadEnd();
    }
    in.Properties(*info);
    return info;
}

FbxDocumentInfo* InfoReadSceneInfo(const InfoReader& in)
{
    FbxFieldFile& file = *in.file;
    if (!file.FieldReadBegin("SceneInfo")) return nullptr;
    FbxDocumentInfo* info = nullptr;
    if (file.FieldReadBlockBegin()) {
        const FbxText type(file.FieldReadTextField("Type", ""));
        info = InfoReadBody(in, type.GetChars());
        file.FieldReadBlockEnd();
    }
    file.FieldReadEnd();
    return info;
}

InfoReader InfoOf(FbxFileReader7Private& reader, FbxFieldFile* file = nullptr)
{
    return InfoReader{file ? file : reader.container, reader.manager, 7, &reader, nullptr};
}

InfoReader InfoOf(FbxReaderContext6& reader, int version)
{
    return InfoReader{reader.container, reader.manager, version, nullptr, &reader};
}

} // namespace

// ---- FBX 7 ----

FbxDocumentInfo* ReadSceneInfo(FbxFileReader7Private& reader)
{
    return reader.container ? InfoReadSceneInfo(InfoOf(reader)) : nullptr;
}

FbxDocumentInfo* ReadSceneInfo(FbxFileReader7Private& reader, FbxFieldFile& file)
{
    return InfoReadSceneInfo(InfoOf(reader, &file));
}

FbxDocumentInfo* ReadSceneInfoBody7(FbxFileReader7Private& reader, const char* type)
{
    return reader.container ? InfoReadBody(InfoOf(reader), type) : nullptr;
}

FbxThumbnail* ReadSceneThumbnail7(FbxFileReader7Private& reader)
{
    return reader.container ? InfoReadThumbnail(InfoOf(reader)) : nullptr;
}

void ReadThumbnailBytes7(FbxFieldFile& file, int32_t count, uint8_t* buffer)
{
    if (count <= 0 || !buffer) return;
    int length = 0;
    const void* bytes = file.FieldReadBytes(length);
    const int32_t copied = bytes ? std::clamp<int32_t>(length, 0, count) : 0;
    if (copied > 0) std::memcpy(buffer, bytes, size_t(copied));
    if (copied < count) std::memset(buffer + copied, 0, size_t(count - copied));
}

bool ReadThumbnailObject7(FbxFileReader7Private& reader, FbxThumbnail& thumbnail)
{
    FbxFieldFile& file = *reader.container;
    if (file.FieldReadBegin("Version")) file.FieldReadEnd();
    if (file.FieldReadBegin("Format")) {
        InfoApplyFormat(thumbnail, file.FieldReadInt());
        file.FieldReadEnd();
    }
    if (file.FieldReadBegin("Size")) {
        InfoApplySize(thumbnail, file.FieldReadInt());
        file.FieldReadEnd();
    }
    if (file.FieldReadBegin("ImageEncoding")) file.FieldReadEnd();
    bool present = false;
    if (InfoHasBuffer(thumbnail) && file.FieldReadBegin("ImageData")) {
        ReadThumbnailBytes7(file, thumbnail.GetSizeInBytes(), thumbnail.GetThumbnailImage());
        file.FieldReadEnd();
        present = true;
    }
    const bool properties = InfoOf(reader).Properties(thumbnail);
    return properties && present;
}

bool ReadThumbnail7(FbxFileReader7Private& reader, FbxObject& object, const FbxObjectRecord&)
{
    if (auto* thumbnail = dynamic_cast<FbxThumbnail*>(&object); thumbnail && reader.container)
        ReadThumbnailObject7(reader, *thumbnail);
    return true;
}

// ---- FBX 6 ----

FbxDocumentInfo* ReadSceneInfo6(FbxReaderContext6& reader)
{
    return reader.container ? InfoReadSceneInfo(InfoOf(reader, 6)) : nullptr;
}

FbxDocumentInfo* ReadSceneInfoBody6(FbxReaderContext6& reader, const char* type)
{
    return reader.container ? InfoReadBody(InfoOf(reader, 6), type) : nullptr;
}

FbxThumbnail* ReadSceneThumbnail6(FbxReaderContext6& reader)
{
    return reader.container ? InfoReadThumbnail(InfoOf(reader, 6)) : nullptr;
}

bool ReadThumbnailRecord6(FbxReaderContext6& reader, FbxThumbnail& thumbnail)
{
    FbxFieldFile& file = *reader.container;
    if (file.FieldReadBegin("Version")) file.FieldReadEnd();
    if (file.FieldReadBegin("Format")) {
        InfoApplyFormat(thumbnail, file.FieldReadInt());
        file.FieldReadEnd();
    }
    if (file.FieldReadBegin("Size")) {
        InfoApplySize(thumbnail, file.FieldReadInt());
        file.FieldReadEnd();
    }
    if (file.FieldReadBegin("ImageEncoding")) file.FieldReadEnd();
    const InfoReader in = InfoOf(reader, 6);
    bool present = false;
    if (InfoHasBuffer(thumbnail) && file.FieldReadBegin("ImageData")) {
        in.ImageData(thumbnail);
        file.FieldReadEnd();
        present = true;
    }
    const bool properties = in.Properties(thumbnail);
    return present && properties;
}

bool ReadThumbnail6(FbxReaderContext6& reader, FbxObject& object, const FbxObjectRecord&)
{
    if (auto* thumbnail = dynamic_cast<FbxThumbnail*>(&object); thumbnail && reader.container)
        ReadThumbnailRecord6(reader, *thumbnail);
    return true;
}

FbxObject* ReadSceneInfoRecord6(FbxReaderContext6& reader, const FbxObjectRecord&)
{
    if (!reader.container) return nullptr;
    const FbxText type(reader.container->FieldReadTextField("Type", ""));
    return InfoReadBody(InfoOf(reader, reader.version == 5 ? 5 : 6), type.GetChars());
}

// ---- FBX 5 ----

FbxDocumentInfo* ReadSceneInfo5(FbxReaderContext6& reader)
{
    return reader.container ? InfoReadSceneInfo(InfoOf(reader, 5)) : nullptr;
}

FbxDocumentInfo* ReadSceneInfoBody5(FbxReaderContext6& reader, const char* type)
{
    return reader.container ? InfoReadBody(InfoOf(reader, 5), type) : nullptr;
}

FbxThumbnail* ReadSceneThumbnail5(FbxReaderContext6& reader)
{
    return reader.container ? InfoReadThumbnail(InfoOf(reader, 5)) : nullptr;
}

// ---- The summary writer (FBX 6 and 5) ----

void WriteThumbnail(FbxFieldFile& file, FbxThumbnail* thumbnail)
{
    if (!thumbnail || !InfoHasBuffer(*thumbnail)) return;
    const uint8_t* buffer = thumbnail->GetThumbnailImage();
    const int32_t bytes = buffer ? thumbnail->GetSizeInBytes() : 0;
    file.FieldWriteBegin("Thumbnail");
    file.FieldWriteBlockBegin();
    file.FieldWriteIntField("Version", 100);
    file.FieldWriteIntField("Format", thumbnail->GetDataFormat());
    file.FieldWriteIntField("Size", thumbnail->GetSize());
    file.FieldWriteIntField("ImageEncoding", 0);
    file.FieldWriteBegin("ImageData");
    for (int32_t i = 0; i < bytes; ++i) file.FieldWriteInt(buffer[i]);
    file.FieldWriteEnd();
    file.FieldWriteBlockEnd();
    file.FieldWriteEnd();
}

void WriteSceneInfo(FbxFieldFile& file, FbxDocumentInfo* info)
{
    if (!info) return;
    file.FieldWriteBegin("SceneInfo");
    file.FieldWriteObjectName("SceneInfo::GlobalInfo");
    file.FieldWriteString("UserData");
    file.FieldWriteBlockBegin();
    file.FieldWriteStringField("Type", "UserData");
    file.FieldWriteIntField("Version", 100);
    WriteThumbnail(file, dynamic_cast<FbxThumbnail*>(info->SceneThumbnailObject()));
    file.FieldWriteBegin("MetaData");
    file.FieldWriteBlockBegin();
    file.FieldWriteIntField("Version", 100);
    file.FieldWriteStringField("Title", info->mTitle.GetChars());
    file.FieldWriteStringField("Subject", info->mSubject.GetChars());
    file.FieldWriteStringField("Author", info->mAuthor.GetChars());
    file.FieldWriteStringField("Keywords", info->mKeywords.GetChars());
    file.FieldWriteStringField("Revision", info->mRevision.GetChars());
    file.FieldWriteStringField("Comment", info->mComment.GetChars());
    file.FieldWriteBlockEnd();
    file.FieldWriteEnd();
    file.FieldWriteBlockEnd();
    file.FieldWriteEnd();
}

} // namespace Tessarine::fbx
