// Point-cache records of FBX 7 and 6 files: the cache's names are read with its properties; when the absolute
// name no longer leads to a file, the relative name is tried beside the FBX file and, when a file is there,
// becomes the absolute name.

#include "sdk/fbx/geometry/FbxCache.h"
#include "sdk/fbx/core/FbxFile.h"
#include "sdk/fbx/core/FbxPathTools.h"
#include "sdk/fbx/io/FbxFieldFile.h"
#include "sdk/fbx/readers/FbxFileReader7.h"
#include "sdk/fbx/readers/FbxReaderObjects.h"
#include "sdk/fbx/readers/FbxReaderProperties.h"

namespace Tessarine::fbx {

namespace {

void LocateCacheFile(FbxFieldFile& file, FbxObject& object)
{
    auto* cache = dynamic_cast<FbxCache*>(&object);
    if (cache == nullptr) return;
    FbxText relative;
    FbxText absolute;
    cache->GetCacheFileName(relative, absolute);
    if (FbxFileTools::Exists(absolute.GetChars())) return;
    FbxText folder(file.PathInFileFolder(""));
    if (folder.IsEmpty() || FbxPathTools::IsRelative(folder.GetChars()))
        folder = FbxPathTools::GetFolderName(FbxPathTools::GetFullPath(folder.GetChars()).GetChars());
    const FbxText path = FbxPathTools::Clean((folder + "/" + relative).GetChars());
    if (FbxFileTools::Exists(path.GetChars())) cache->SetCacheFileName(relative.GetChars(), path.GetChars());
}

} // namespace

bool ReadCache7(FbxFileReader7Private& reader, FbxObject& object, const FbxObjectRecord&)
{
    FbxFieldFile* file = reader.container;
    if (file == nullptr) return true;
    file->FieldReadIntField("Version", 100);
    reader.AdvanceProgress(&object);
    ReadProperties70(*file, *reader.status, object);
    LocateCacheFile(*file, object);
    return true;
}

bool ReadCache6(FbxReaderContext6& reader, FbxObject& object, const FbxObjectRecord&)
{
    FbxFieldFile* file = reader.container;
    if (file == nullptr) return true;
    file->FieldReadIntField("Version", 100);
    reader.AdvanceProgress(&object);
    ReadProperties6(*file, *reader.status, object, true);
    LocateCacheFile(*file, object);
    return true;
}

} // namespace Tessarine::fbx
