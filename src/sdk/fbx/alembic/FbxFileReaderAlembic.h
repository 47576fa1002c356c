#pragma once
// The Alembic reader: opens an archive (".abc", Ogawa layout) from a path or from memory through its own Alembic
// reader core and imports it into a scene with the core's scene import walk. Every reader reports into its own
// status (the importer's when it has one); closing drops the core, and the next open makes a new one, so a closed
// reader opens again.

#include "sdk/fbx/io/FbxFileReader.h"

#include <cstddef>
#include <memory>

namespace Tessarine::fbx {

class FbxAlembicReaderCore;
class FbxFormatRegistry;
class FbxImporter;
class FbxManager;

inline constexpr const char* kAlembicInvalidDocument = "Invalid document handle";

class FbxFileReaderAlembic : public FbxFileReader {
public:
    FbxFileReaderAlembic(FbxManager& manager, int readerId, FbxErrorState* status = nullptr);
    ~FbxFileReaderAlembic() override;

    // 1, 0, 0.
    void QueryFileVersion(int& major, int& minor, int& revision) override;
    // False for a null or empty path and for anything that is not a sound archive.
    bool OpenFileName(const char* fileName) override;
    // The archive's bytes (copied); `name` stands for the file name (the stack, the cache and their names).
    bool OpenMemory(const void* bytes, size_t size, const char* name = "memory.abc", bool borrowed = false);
    // A stream whose bytes lie in memory is read in place (they must stay
    // until the reader closes); any other is read whole into the reader.
    bool OpenStream(FbxStream* stream, void* streamData) override;
    bool AcceptsStreams() const override { return true; }
    bool CloseFile() override;
    bool HasOpenFile() const override;
    bool GetReadOptions(bool parse) override;
    // A null document: "Invalid document handle"; a document that is not a scene, or no open archive: false.
    bool Read(FbxObject* document) override;

    // The core of the open archive; null when closed.
    FbxAlembicReaderCore* GetCore() const { return mCore.get(); }

private:
    std::unique_ptr<FbxAlembicReaderCore> mCore;
};

FbxFileReader* CreateAlembicReader(FbxManager* manager, FbxImporter* importer, int subId, int formatIndex);

} // namespace Tessarine::fbx
