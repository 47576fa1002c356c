#pragma once
// The aw file layer: a registry (awFileSystem) turns a path into a transport
// (awFileTransport) that reads, writes, lists, copies, moves, removes and
// describes one file or directory of one kind of storage; callers hold it in
// an awFile handle, which checks open state before forwarding. Every
// operation fills and returns an awFileResult. The one kind of storage is the
// local file system (awLocalFileTransport.h), served by the registry's
// default factory.

#include "sdk/fbx/components/aw/awFileResult.h"
#include "sdk/fbx/core/FbxDynArray.h"
#include "sdk/fbx/core/FbxMemory.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Tessarine::fbx {

class awWideString;
class awNarrowString;
class awPath;
struct awFileInfo;

// Open-mode flags (as the local transport reads them).
inline constexpr uint32_t kAwOpenText = 0x1;
inline constexpr uint32_t kAwOpenRead = 0x4;
inline constexpr uint32_t kAwOpenWrite = 0x8;
inline constexpr uint32_t kAwOpenAppend = 0x10;
inline constexpr uint32_t kAwOpenCreate = 0x20;
// list: entries as full paths rather than bare names.
inline constexpr uint32_t kAwListFullPaths = 0x1;
// remove: only this resource (a directory must be empty), not the tree.
inline constexpr uint32_t kAwRemoveResourceOnly = 0x40;
// remove: subdirectories go with their contents.
inline constexpr uint32_t kAwRemoveRecursive = 0x80;
// Deepest directory tree that copies and removals descend into.
inline constexpr int kAwMaxTreeDepth = 64;

using awFileNameArray = std::vector<awWideString>;

class awStream {
public:
    // Streams, handles and transports live on the library's heap.
    static void* operator new(size_t size) { return MemAllocate(size); }
    static void operator delete(void* block) { MemRelease(block); }

    virtual ~awStream() = default;
    virtual awFileResult& read(awFileResult& result, void* buffer, size_t size, size_t& countOut) = 0;
    virtual awFileResult& write(awFileResult& result, const void* buffer, size_t size, size_t& countOut) = 0;
};

// One file or directory of one kind of storage. The defaults here serve
// transports that lack an operation: modeOperation, plainOperation and
// createDirectories answer -1 "This function is not implemented."; copyTo
// copies files in 4,096-byte blocks and directories tree-wise; moveTo copies
// and removes; getOwnership reports "Unknown" owner and group.
class awFileTransport : public awStream {
public:
    ~awFileTransport() override = default;

    virtual awFileResult& open(awFileResult& result, uint32_t flags) = 0;
    virtual awFileResult& modeOperation(awFileResult& result, int32_t mode);
    virtual awFileResult& close(awFileResult& result) = 0;
    virtual awFileResult& createDirectory(awFileResult& result) = 0;
    virtual awFileResult& plainOperation(awFileResult& result);
    virtual awFileResult& createDirectories(awFileResult& result);
    virtual awFileResult& list(awFileResult& result, awFileNameArray& entries, uint32_t flags) = 0;
    virtual awFileResult& copyTo(awFileResult& result, awFileTransport& destination);
    virtual awFileResult& moveTo(awFileResult& result, awFileTransport& destination);
    virtual awFileResult& removeResource(awFileResult& result) = 0;
    virtual bool isDirectory() = 0;
    virtual bool isOpen() = 0;
    virtual awWideString& getPath(awWideString& out) = 0;
    virtual awWideString& getDirectoryPart(awWideString& out) = 0;
    virtual awWideString& getNamePart(awWideString& out) = 0;
    virtual char16_t getSeparator() = 0;
    virtual awWideString& getTransportName(awWideString& out) = 0;
    virtual awFileResult& getInfo(awFileResult& result, awFileInfo& info) = 0;
    virtual awFileResult& getOwnership(awFileResult& result, awFileInfo& info);
    // Closes a file whose writing went wrong: transports that write through
    // a temporary file drop it (the default closes).
    virtual awFileResult& abandon(awFileResult& result);
    // A link that a tree removal or copy must not follow into its target.
    virtual bool isSymbolicLink() { return false; }

    // Copies every entry of this directory into the destination directory
    // (removing each copied entry when moving): code 10 unless both are
    // directories; the first failure, or the listing's result. Trees deeper
    // than kAwMaxTreeDepth levels are refused with code 12.
    awFileResult& copyTree(awFileResult& result, awFileTransport& destination, bool move);
    // Removes every entry of this directory (subdirectories with their
    // contents; single failures are not reported), then the directory.
    awFileResult& removeTree(awFileResult& result);

    static awFileResult notImplemented();
};

class awFile : public awStream {
public:
    // The transport that the registry gives for the path (possibly none).
    explicit awFile(const awWideString& path);
    // Takes ownership of the transport.
    explicit awFile(awFileTransport* transport);
    ~awFile() override;
    awFile(const awFile&) = delete;
    awFile& operator=(const awFile&) = delete;

    bool isValid() const { return fTransport != nullptr; }
    awFileTransport* transport() const { return fTransport; }
    awFileTransport* getTransport() const { return fTransport; }

    awFileResult& read(awFileResult& result, void* buffer, size_t size, size_t& countOut) override;
    awFileResult& write(awFileResult& result, const void* buffer, size_t size, size_t& countOut) override;

    // Refused with 9 while the file is open.
    awFileResult& open(awFileResult& result, uint32_t flags);
    awFileResult& modeOperation(awFileResult& result, int32_t mode);
    awFileResult& createDirectory(awFileResult& result);
    awFileResult& plainOperation(awFileResult& result);
    awFileResult& createDirectories(awFileResult& result);
    awFileResult& copyTo(awFileResult& result, awFile& destination);
    awFileResult& moveTo(awFileResult& result, awFile& destination);
    awFileResult& remove(awFileResult& result, uint32_t flags);
    // Refused with 8 when the file is not open.
    awFileResult& close(awFileResult& result);
    // Refused with 10 (array untouched) when not a directory; else the array
    // is emptied and filled.
    awFileResult& list(awFileResult& result, awFileNameArray& entries, uint32_t flags);

    bool isDirectory();
    bool isOpen();
    awWideString& getPath(awWideString& out);
    awWideString& getDirectoryPart(awWideString& out);
    awWideString& getNamePart(awWideString& out);
    char16_t getSeparator();
    awWideString& getTransportName(awWideString& out);
    // Resets the record and fills it; with ownership also owner and group.
    awFileResult& getInfo(awFileResult& result, awFileInfo& info, bool withOwnership);

private:
    awFileTransport* fTransport = nullptr;
};

class awFileTransportFactory {
public:
    static void* operator new(size_t size) { return MemAllocate(size); }
    static void operator delete(void* block) { MemRelease(block); }

    virtual ~awFileTransportFactory() = default;
    // A new transport on the library's heap, or null when the path is not served.
    virtual awFileTransport* createTransport(const awWideString& path) = 0;
};

class awFileSystemInterface {
public:
    virtual ~awFileSystemInterface() = default;
    virtual awFile* openFile(const awWideString& path) = 0;
    virtual awFile* openFile(const awNarrowString& path) = 0;
    virtual awFile* openFile(const char* path) = 0;
    virtual awFileTransport* createTransport(const awWideString& path) = 0;
    virtual awFileTransport* createTransport(const awNarrowString& path) = 0;
    virtual awFileTransport* createTransport(const char* path) = 0;
    virtual int32_t registerFactory(awFileTransportFactory* factory) = 0;
};

class awFileSystem : public awFileSystemInterface {
public:
    static awFileSystem& instance();

    // A new handle (delete it, or awFileSystem::release) or null when no
    // factory serves the path. Narrow paths are UTF-8.
    awFile* openFile(const awWideString& path) override;
    awFile* openFile(const awNarrowString& path) override;
    awFile* openFile(const char* path) override;
    // Registered factories in order, then the default factory.
    awFileTransport* createTransport(const awWideString& path) override;
    awFileTransport* createTransport(const awNarrowString& path) override;
    awFileTransport* createTransport(const char* path) override;
    // Appends the factory (not owned); the new count.
    int32_t registerFactory(awFileTransportFactory* factory) override;
    // Takes a factory out again (tests and plug-ins that end first).
    void unregisterFactory(awFileTransportFactory* factory);

    // Destroys a handle or transport made on the library's heap.
    static void release(awFile* file);
    static void release(awFileTransport* transport);

    ~awFileSystem() override;

private:
    awFileSystem();
    FbxDynArray<awFileTransportFactory*> fFactories;
    awFileTransportFactory* fDefaultFactory = nullptr;
};

// Utilities. Narrow paths are the file system's names: UTF-8 bytes (not the
// C locale's encoding, which would lose every name outside ASCII).
awFileResult& awGetFileInfo(awFileResult& result, const awWideString& path, awFileInfo& info);
awFileResult& awGetFileInfo(awFileResult& result, const awPath& path, awFileInfo& info);
// Bytes read, or -1 (also when the file is shorter than size); 0 for size 0.
int64_t awReadFile(const awWideString& path, void* buffer, int64_t size);
int64_t awReadFile(const char* path, void* buffer, int64_t size);
bool awCopyFile(const awWideString& source, const awWideString& destination);
bool awCopyFile(const char* source, const char* destination);
bool awFileExists(const awWideString& path);
bool awFileExists(const awPath& path);
bool awFileExists(const char* path);
bool awFileIsWritable(const awWideString& path);
bool awFileIsWritable(const awPath& path);
bool awFileIsWritable(const char* path);
bool awPathExists(const char* path);

} // namespace Tessarine::fbx
