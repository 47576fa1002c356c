#pragma once
// The zip reader: imports the first file of a zip archive that a registered reader accepts.
//
// Opening (a file, or bytes in memory or a stream, read where they lie) extracts the archive's entries into a private
// folder made for this reader alone (mode 0700, a fresh name under the preset folder or the library's temporary
// folder) and removes that folder again when the reader closes or goes.
// Nothing is extracted unless the whole archive passes the checks first: every entry name stays inside the folder
// ("..", absolute names, drive letters and names over 4,096 bytes are refused), at most 10,000 entries, and the
// sizes the archive declares add up to no more than the size limit; while extracting, the bytes actually written
// are counted against the same limit and every entry's CRC is checked. Files are created exclusively (never through
// an existing file or link). The process's current folder is never changed: every path is absolute.
//
// The extracted files are tried in archive order: the first whose extension names a reader that opens it is the
// chosen entry, and Read imports it through a nested importer. An archive inside the archive is read the same way,
// once: a third level of archives is refused.

#include "sdk/fbx/core/FbxText.h"
#include "sdk/fbx/io/FbxFileReader.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Tessarine::fbx {

class FbxFormatRegistry;
class FbxImporter;
class FbxManager;
class FbxObject;

inline constexpr const char* kZipInvalidDocument = "Invalid document handle";
inline constexpr const char* kZipNoContent = "Cannot access file content";
inline constexpr const char* kZipUnsupportedContent = "Unsupported file content";

class FbxFileReaderZip : public FbxFileReader {
public:
    // The default limit on the extracted bytes of one archive: 256 MiB.
    static constexpr uint64_t kDefaultSizeLimit = uint64_t(256) << 20;
    static constexpr uint64_t kMaxEntries = 10000;
    static constexpr size_t kMaxNameLength = 4096;
    // Archives read inside one another on one thread, the outermost included.
    static constexpr int kMaxNesting = 2;

    // The private folder is made inside the preset folder when one is given, else in the temporary folder.
    FbxFileReaderZip(FbxManager& manager, int readerId, FbxErrorState* status = nullptr,
                     const char* presetFolder = nullptr);
    ~FbxFileReaderZip() override;

    bool OpenFileName(const char* fileName) override;
    // The archive's bytes, read where they lie (kept by the caller only during the call).
    bool OpenMemory(const void* bytes, size_t size);
    // The stream's bytes: in place when the stream holds them in memory.
    bool OpenStream(FbxStream* stream, void* streamData) override;
    bool AcceptsStreams() const override { return true; }
    // Removes the private folder and forgets the preset folder; true.
    bool CloseFile() override;
    bool HasOpenFile() const override { return !mFolder.empty(); }
    bool GetReadOptions(bool parse) override;
    bool Read(FbxObject* document) override;

    void SetSizeLimit(uint64_t bytes) { mSizeLimit = bytes; }
    uint64_t GetSizeLimit() const { return mSizeLimit; }
    // The private folder while open (empty when closed), the files extracted in archive order, the chosen file.
    const std::string& GetExtractionFolder() const { return mFolder; }
    const std::vector<std::string>& GetExtractedFiles() const { return mExtracted; }
    const std::string& GetChosenEntry() const { return mChosen; }

    // Whether an entry name stays inside the extraction folder ('\' counts as '/').
    static bool IsConfinedName(const std::string& name);

private:
    // From the archive file at the path, or (null path) from the bytes.
    bool OpenArchive(const char* path, const void* bytes, size_t size);
    // From the archive file at the path, or (null path) from the bytes.
    bool Extract(const char* archivePath, const void* bytes, size_t size, const std::string& target);
    // A nested importer opened on the path with the reader of its extension; null when none opens it.
    FbxImporter* OpenNested(const std::string& path);
    void RemoveFolder();
    // Sets the status of an archive that did not open; false.
    bool Refused();

    FbxText mPresetFolder;
    std::string mFolder;
    std::vector<std::string> mExtracted;
    std::string mChosen;
    uint64_t mEntryCount = 0;
    uint64_t mSizeLimit = kDefaultSizeLimit;
};

FbxFileReader* CreateZipReader(FbxManager* manager, FbxImporter* importer, int subId, int formatIndex);
// Takes the place of the "zip" entry the registry lists among the built-in formats.
bool RegisterZipReader(FbxFormatRegistry& registry, int& outFirst, int& outCount);

} // namespace Tessarine::fbx
