#pragma once
// Fuzz helper of the FBX file readers: the input read as a whole file, from memory, through one reader class into
// a scene (open, options and take list, the read with its fix-ups), strict and then relaxed. Embedded media are not
// extracted (nothing is written to disk).
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxMemoryFile.h"
#include "sdk/fbx/io/FbxIOSettings.h"
#include "sdk/fbx/readers/FbxBuiltInFormats.h"
#include "sdk/fbx/scene/FbxScene.h"

#include <cstddef>
#include <cstdint>
#include <vector>

template <typename Reader>
int FuzzFbxReader(const uint8_t* data, size_t size)
{
    using namespace Tessarine::fbx;
    std::vector<uint8_t> bytes(data, data + size);
    bytes.push_back(0);
    FbxMemoryFileAccess access;
    if (!access.Attach(bytes.data(), size)) return 0;
    // A manager per input: whatever a read leaves behind goes with it.
    FbxManager* manager = FbxManager::Create();
    FbxIOSettings* settings = FbxIOSettings::Create(manager, "IOSRoot");
    FillFbxReaderSettings(*settings);
    settings->SetBoolOption("Import|AdvOptGrp|FileFormat|Fbx|ExtractEmbeddedData", false);
    for (bool relaxed : {false, true}) {
        settings->SetBoolOption("Import|AdvOptGrp|FileFormat|Fbx|RelaxedFbxCheck", relaxed);
        FbxErrorState status;
        Reader reader(*manager, nullptr, 0, &status);
        reader.SetIOSettingsObject(settings);
        if (!reader.OpenFileObject(&access)) break;
        reader.GetReadOptions(true);
        FbxScene* scene = FbxScene::Create(manager, "fuzz");
        reader.Read(scene);
    }
    manager->Destroy();
    return 0;
}
