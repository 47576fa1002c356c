/*
 * Opens an Alembic archive from a path, a memory block or a stream and hands the scene import to a
 * reader core. Each open builds a fresh core and keeps it only on success, so a held core means an
 * open archive; Read needs one and CloseFile drops it. Streams end up in OpenMemory, either in
 * place or after being gathered into a buffer.
 */
#include "sdk/fbx/alembic/FbxFileReaderAlembic.h"

#include "sdk/fbx/alembic/FbxAlembicReaderCore.h"
#include "sdk/fbx/core/FbxErrorState.h"
#include "sdk/fbx/io/FbxImporter.h"
#include "sdk/fbx/core/FbxStream.h"
#include "sdk/fbx/scene/FbxScene.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tessarine::fbx {

FbxFileReaderAlembic::FbxFileReaderAlembic(FbxManager& manager, int readerId, FbxErrorState* status)
    : FbxFileReader(manager, readerId, status)
{
}

FbxFileReaderAlembic::~FbxFileReaderAlembic() = default;

void FbxFileReaderAlembic::QueryFileVersion(int& major, int& minor, int& revision)
{
    major = 1;
    minor = 0;
    revision = 0;
}

bool FbxFileReaderAlembic::OpenFileName(const char* fileName)
{
    if (!fileName || !*fileName) return false;
    mCore = std::make_unique<FbxAlembicReaderCore>(1);
    if (mCore->Open(fileName, 1, &GetStatus())) return true;
    mCore.reset();
    // The general message is set only when the core reported nothing, so a more exact error is not
    // overwritten.
    if (GetStatus().GetCode() == FbxErrorState::Success)
        GetStatus().SetError(FbxErrorState::InvalidFile, "Cannot read the Alembic archive %s", fileName);
    return false;
}

bool FbxFileReaderAlembic::OpenMemory(const void* bytes, size_t size, const char* name, bool borrowed)
{
    if (!bytes || size == 0) return false;
    mCore = std::make_unique<FbxAlembicReaderCore>(1);
    if (mCore->OpenMemory(bytes, size, name && *name ? name : "memory.abc", &GetStatus(), borrowed)) return true;
    mCore.reset();
    if (GetStatus().GetCode() == FbxErrorState::Success)
        GetStatus().SetError(FbxErrorState::InvalidFile, "Cannot read the Alembic archive %s", name ? name : "");
    return false;
}

bool FbxFileReaderAlembic::OpenStream(FbxStream* stream, void* streamData)
{
    if (!stream || (stream->GetState() != FbxStream::StateOpen && !stream->Open(streamData))) {
        GetStatus().SetError(FbxErrorState::InvalidFile, "Cannot read the Alembic archive %s", "");
        return false;
    }
    // The archive is known by the stream's file name (its last part).
    std::string name = stream->GetFileName() ? stream->GetFileName() : "";
    // Keeps what follows the last slash or backslash: "scenes/a.abc" becomes "a.abc", and a name
    // without either stays whole.
    name.erase(0, name.find_last_of("/\\") == std::string::npos ? 0 : name.find_last_of("/\\") + 1);
    if (name.empty()) name = "memory.abc";
    size_t size = 0;
    // Bytes already in memory are borrowed, not copied, so the stream's memory must outlive the
    // open archive.
    if (const void* bytes = stream->GetMemory(size)) return OpenMemory(bytes, size, name.c_str(), true);
    std::vector<uint8_t> bytes;
    uint8_t chunk[65536];
    // A count above the buffer size, such as a negative result turned unsigned, ends the loop
    // before the insert could read past the chunk.
    for (size_t got; (got = stream->Read(chunk, sizeof(chunk))) > 0 && got <= sizeof(chunk);)
        bytes.insert(bytes.end(), chunk, chunk + got);
    if (bytes.empty()) {
        GetStatus().SetRefusal(FbxErrorState::InvalidFile, "Cannot read the Alembic archive", {name, "", 0, 0},
                               "the file is empty");
        return false;
    }
    // The buffer dies with this call, so it must not be passed as borrowed.
    return OpenMemory(bytes.data(), bytes.size(), name.c_str(), false);
}

bool FbxFileReaderAlembic::CloseFile()
{
    mCore.reset();
    return true;
}

bool FbxFileReaderAlembic::HasOpenFile() const { return mCore && mCore->IsOpen(); }

bool FbxFileReaderAlembic::GetReadOptions(bool /*parse*/) { return true; }

bool FbxFileReaderAlembic::Read(FbxObject* document)
{
    if (!document) {
        GetStatus().SetError(FbxErrorState::UnknownError, "%s", kAlembicInvalidDocument);
        return false;
    }
    // Both cases return false without setting a status.
    if (!document->Is(FbxScene::StaticClassId()) || !mCore) return false;
    return mCore->ReadScene(static_cast<FbxScene*>(document));
}

FbxFileReader* CreateAlembicReader(FbxManager* manager, FbxImporter* importer, int, int formatIndex)
{
    if (manager == nullptr) return nullptr;
    FbxErrorState* status = importer ? &importer->GetStatus() : nullptr;
    // The caller receives the new reader and has to release it.
    return new FbxFileReaderAlembic(*manager, formatIndex, status);
}

} // namespace Tessarine::fbx
