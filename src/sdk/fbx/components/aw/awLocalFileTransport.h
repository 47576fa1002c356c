#pragma once
// The local file system as an aw transport: one file or directory named by a
// path (UTF-8 on disk, '/' as separator), read and written through a C
// stream, described through stat, listed through opendir, moved with rename.
// Owner and group are the account names of the file's ids, "Unknown" when
// the system has none. Sizes are 64-bit. A regular file opened for writing
// alone is written to a temporary file beside it (mkstemp) that replaces it
// at close, so a failed write never leaves the old content half-overwritten.

#include "sdk/fbx/components/aw/awFile.h"
#include "sdk/fbx/components/aw/awString.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace Tessarine::fbx {

// What getInfo and getOwnership report of a path.
struct awFileInfo {
    uint8_t exists = 0;
    uint8_t readable = 0;
    uint8_t writable = 0;
    uint8_t isDirectory = 0;
    uint8_t isFile = 0;
    uint8_t reserved1 = 0;
    uint8_t reserved2 = 0;
    int64_t size = 0;
    int64_t creationTime = 0;     // seconds since 1970-01-01 00:00 UTC (birth time where the system keeps it)
    int64_t modificationTime = 0; // seconds since 1970-01-01 00:00 UTC
    awNarrowString owner;
    awNarrowString group;

    // Clears the flags, size and times and empties both names.
    void reset();
};

class LocalFileTransport : public awFileTransport {
public:
    explicit LocalFileTransport(const char* utf8Path);
    explicit LocalFileTransport(const awNarrowString& utf8Path);
    explicit LocalFileTransport(const awWideString& path);
    ~LocalFileTransport() override;

    static LocalFileTransport* create(const awWideString& path);

    awFileResult& read(awFileResult& result, void* buffer, size_t size, size_t& countOut) override;
    awFileResult& write(awFileResult& result, const void* buffer, size_t size, size_t& countOut) override;
    awFileResult& open(awFileResult& result, uint32_t flags) override;
    awFileResult& close(awFileResult& result) override;
    awFileResult& abandon(awFileResult& result) override;
    awFileResult& createDirectory(awFileResult& result) override;
    awFileResult& createDirectories(awFileResult& result) override;
    awFileResult& list(awFileResult& result, awFileNameArray& entries, uint32_t flags) override;
    awFileResult& moveTo(awFileResult& result, awFileTransport& destination) override;
    awFileResult& removeResource(awFileResult& result) override;
    bool isDirectory() override;
    bool isSymbolicLink() override;
    bool isOpen() override { return fStream != nullptr; }
    awWideString& getPath(awWideString& out) override;
    awWideString& getDirectoryPart(awWideString& out) override;
    awWideString& getNamePart(awWideString& out) override;
    char16_t getSeparator() override { return u'/'; }
    awWideString& getTransportName(awWideString& out) override;
    awFileResult& getInfo(awFileResult& result, awFileInfo& info) override;
    awFileResult& getOwnership(awFileResult& result, awFileInfo& info) override;

private:
    awWideString fPath;
    FILE* fStream = nullptr;
    bool fDirectoryKnown = false;
    bool fDirectory = false;
    bool fWritten = false;
    bool fWriteFailed = false;
    // A file opened for writing alone is written here and renamed over the
    // path at close (dropped when a write failed).
    std::string fTemporaryPath;
};

class LocalFileTransportFactory : public awFileTransportFactory {
public:
    // "file:" paths are served by what follows the colon (leading slashes
    // collapsed to one); every other path as it is.
    awFileTransport* createTransport(const awWideString& path) override;
};

// The absolute form of a path: relative paths are put under the current
// directory (read without a fixed limit). Code 14 when it cannot be read.
awFileResult& localLongPath(awFileResult& result, const awWideString& path, awWideString& out);
// The system's text for an errno value, or "An unknown system error occurred: N".
awWideString& localErrorText(awWideString& out, int errorNumber);

// Longest local path a listing accepts (longer ones: code 12).
inline constexpr size_t kAwLocalMaxPath = 4095;

} // namespace Tessarine::fbx
