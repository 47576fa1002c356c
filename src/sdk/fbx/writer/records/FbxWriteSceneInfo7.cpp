// The FBX 7 scene-wide records: "SceneInfo" with its thumbnail and "GlobalSettings".
#include "sdk/fbx/io/FbxFieldFile.h"
#include "sdk/fbx/scene/FbxDocumentInfo.h"
#include "sdk/fbx/scene/FbxGlobalSettings.h"
#include "sdk/fbx/scene/FbxThumbnail.h"
#include "sdk/fbx/writer/fbx7/FbxFileWriter7.h"
#include "sdk/fbx/writer/records/FbxWriteAnimShared.h"

namespace Tessarine::fbx {

// A missing thumbnail, one whose size is not set, or a missing field file gives true with nothing
// written, so WriteSceneInfo can carry on with its own record. These checks stay ahead of the
// first FieldWriteBegin, because a record once opened has to be closed again.
bool FbxFileWriter7Impl::WriteThumbnailRecord(FbxThumbnail* thumbnail)
{
    if (thumbnail == nullptr || thumbnail->GetSize() == FbxThumbnail::eNotSet || fieldFile == nullptr) return true;
    FbxFieldFile& file = *fieldFile;
    file.FieldWriteBegin("Thumbnail");
    file.FieldWriteBlockBegin();
    WriteThumbnailHeaderFields(file, *thumbnail);
    // The bytes stay in a local until the ImageData field is closed, since FieldWriteByteArray
    // gets a bare pointer and a length into them.
    const std::vector<uint8_t> image = ThumbnailImageBytes(*thumbnail);
    file.FieldWriteBegin("ImageData");
    file.FieldWriteByteArray(static_cast<int>(image.size()), image.data());
    file.FieldWriteEnd();
    AdvanceProgress(thumbnail);
    WritePropertyBlock(thumbnail);
    file.FieldWriteBlockEnd();
    file.FieldWriteEnd();
    return true;
}

bool FbxFileWriter7Impl::WriteSceneInfo(FbxDocumentInfo* info)
{
    if (info == nullptr || fieldFile == nullptr) return true;
    FbxFieldFile& file = *fieldFile;
    WriteSceneInfoOpening(file);
    // The thumbnail comes as a plain object, so its class is checked before the cast; an object of
    // another class is passed over. Its record is nested inside the open SceneInfo block, ahead of
    // the metadata.
    if (FbxObject* thumbnail = info->SceneThumbnailObject()) {
        if (thumbnail->Is(FbxThumbnail::StaticClassId())) WriteThumbnailRecord(static_cast<FbxThumbnail*>(thumbnail));
    }
    WriteSceneInfoMetaData(file, *info);
    AdvanceProgress(info);
    WritePropertyBlock(info);
    file.FieldWriteBlockEnd();
    file.FieldWriteEnd();
    return true;
}

bool FbxFileWriter7Impl::WriteGlobalSettings(FbxGlobalSettings* settings)
{
    // Missing settings count as nothing to write, not as a failure.
    if (settings == nullptr || fieldFile == nullptr) return true;
    FbxFieldFile& file = *fieldFile;
    file.FieldWriteBegin("GlobalSettings");
    file.FieldWriteBlockBegin();
    file.FieldWriteIntField("Version", kGlobalSettingsVersion);
    AdvanceProgress(settings);
    WritePropertyBlock(settings);
    file.FieldWriteBlockEnd();
    file.FieldWriteEnd();
    return true;
}

} // namespace Tessarine::fbx
