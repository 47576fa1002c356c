// Reads bytes as a whole FBX file into a scene (the FBX 7 reader, or the FBX 6 reader for a file of version 6 or
// older), writes that scene with every FBX writer (7100 to 7500 and 6100, binary and ASCII) to memory, and reads
// each written file again with the reader of its version. A fault shows as a crash, a sanitizer report or an
// allocation beyond the replay's limit; what the reads and writes answer is not judged here.
//
// The work per input is bounded: inputs above 256 KB and scenes with more geometry, nodes or curve keys than a
// small file holds are read but not written (twelve writes and twelve reads of a large scene would make a replay
// slow and tell nothing the small ones do not).
#include "sdk/fbx/animation/FbxAnimCurve.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxMemoryFile.h"
#include "sdk/fbx/geometry/FbxGeometryBase.h"
#include "sdk/fbx/geometry/FbxMesh.h"
#include "sdk/fbx/writer/FbxExporter.h"
#include "sdk/fbx/io/FbxIOSettings.h"
#include "sdk/fbx/readers/FbxBuiltInFormats.h"
#include "sdk/fbx/readers/FbxFileReader6.h"
#include "sdk/fbx/readers/FbxFileReader7.h"
#include "sdk/fbx/scene/FbxScene.h"

#include "../tests/fbx/support/FbxMemoryStream.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

using namespace Tessarine::fbx;

constexpr size_t kMaxInputSize = 256 * 1024;
// Control points plus polygon vertices of all geometry, nodes, and curve keys, above which nothing is written.
constexpr int64_t kMaxGeometrySize = 100000;
constexpr int32_t kMaxNodes = 2000;
constexpr int64_t kMaxKeys = 20000;

template <typename Reader>
FbxScene* ReadWith(FbxManager& manager, FbxIOSettings* settings, FbxMemoryFileAccess& access)
{
    FbxErrorState status;
    Reader reader(manager, nullptr, 0, &status);
    reader.SetIOSettingsObject(settings);
    if (!reader.OpenFileObject(&access)) return nullptr;
    reader.GetReadOptions(true);
    FbxScene* scene = FbxScene::Create(&manager, "read");
    reader.Read(scene);
    return scene;
}

// The bytes read as a file of their own version; null when no reader opens them.
FbxScene* Read(FbxManager& manager, FbxIOSettings* settings, std::vector<uint8_t>& bytes, size_t size)
{
    int major = 0;
    {
        FbxMemoryFileAccess access;
        if (!access.Attach(bytes.data(), size)) return nullptr;
        FbxErrorState status;
        FbxFileReader7 probe(manager, nullptr, 0, &status);
        probe.SetIOSettingsObject(settings);
        if (probe.OpenFileObject(&access)) {
            int minor = 0;
            int revision = 0;
            probe.QueryFileVersion(major, minor, revision);
        }
    }
    FbxMemoryFileAccess access;
    if (!access.Attach(bytes.data(), size)) return nullptr;
    if (major > 0 && major < 7) return ReadWith<FbxFileReader6>(manager, settings, access);
    return ReadWith<FbxFileReader7>(manager, settings, access);
}

bool SmallEnough(FbxScene& scene)
{
    if (scene.GetNodeCount() > kMaxNodes) return false;
    int64_t size = 0;
    for (int32_t i = 0; i < scene.GetGeometryCount(); ++i) {
        if (auto* geometry = dynamic_cast<FbxGeometryBase*>(scene.GetGeometry(i))) {
            size += geometry->GetControlPointsCount();
        }
        if (auto* mesh = dynamic_cast<FbxMesh*>(scene.GetGeometry(i))) size += mesh->GetPolygonVertexCount();
    }
    if (size > kMaxGeometrySize) return false;
    int64_t keys = 0;
    const FbxObjectProperty& root = scene.RootProperty();
    const int32_t sources = root.GetSrcObjectCount();
    for (int32_t i = 0; i < sources; ++i) {
        if (auto* curve = dynamic_cast<FbxAnimCurve*>(root.GetSrcObject(i))) keys += curve->KeyGetCount();
    }
    return keys <= kMaxKeys;
}

struct Target {
    int format;          // the registry's writer index
    const char* version; // the version identifier handed to the writer
};

// FBX 7 binary and ASCII (writers 0 and 1) of every version, FBX 6 binary and ASCII (writers 3 and 4).
constexpr Target kTargets[] = {
        {0, "FBX201100"}, {0, "FBX201200"}, {0, "FBX201300"}, {0, "FBX201400"}, {0, "FBX201800"},
        {1, "FBX201100"}, {1, "FBX201200"}, {1, "FBX201300"}, {1, "FBX201400"}, {1, "FBX201800"},
        {3, ""},          {4, ""},
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > kMaxInputSize) return 0;
    std::vector<uint8_t> bytes(data, data + size);
    bytes.push_back(0);
    // A manager per input: whatever the reads and writes leave behind goes with it.
    FbxManager* manager = FbxManager::Create();
    FbxIOSettings* settings = FbxIOSettings::Create(manager, "IOSRoot");
    FillFbxReaderSettings(*settings);
    // Nothing goes to or comes from the disk: embedded media stay in memory, named media files are not embedded.
    settings->SetBoolOption("Import|AdvOptGrp|FileFormat|Fbx|ExtractEmbeddedData", false);
    settings->SetBoolOption("Import|AdvOptGrp|FileFormat|Fbx|RelaxedFbxCheck", true);

    FbxScene* scene = Read(*manager, settings, bytes, size);
    if (scene && SmallEnough(*scene)) {
        for (const Target& target : kTargets) {
            TessTest::FbxMemoryStream stream;
            FbxExporter* exporter = FbxExporter::Create(manager, "");
            exporter->SetFileExportVersion(target.version);
            if (exporter->OpenStream(&stream, nullptr, target.format, settings)) {
                settings->SetBoolOption("Export|AdvOptGrp|Fbx|EMBEDDED", false);
                exporter->Export(scene);
            }
            exporter->Destroy();
            if (stream.Bytes().empty()) continue;
            std::vector<uint8_t> written = stream.Bytes();
            const size_t writtenSize = written.size();
            written.push_back(0);
            Read(*manager, settings, written, writtenSize);
        }
    }
    manager->Destroy();
    return 0;
}
