#pragma once
// Byte streams: the interface through which callers hand their own storage to the readers and
// writers, the stream over a temporary file, and the peripherals that off-load the bulk content
// of objects into such a file and bring it back on demand.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "sdk/fbx/core/FbxSortedTables.h"
#include "sdk/fbx/core/FbxText.h"

namespace Tessarine::fbx {

class FbxObject;

// A byte stream supplied by a caller. Positions and offsets are 64-bit on both sides.
class FbxStream {
public:
    enum : int { StateClosed = 0, StateOpen = 1, StateEmptied = 2 };

    FbxStream() = default;
    FbxStream(const FbxStream&) = delete;
    FbxStream& operator=(const FbxStream&) = delete;
    virtual ~FbxStream();

    // StateClosed, StateOpen, or StateEmptied once Reset discarded the storage.
    virtual int GetState() const = 0;
    // The data pointer is the caller's, handed through unchanged.
    virtual bool Open(void* streamData) = 0;
    virtual bool Close() = 0;
    // Back to the initial state.
    virtual bool Reset() = 0;
    virtual size_t Write(const void* data, size_t size) = 0;
    // 0 at the end.
    virtual size_t Read(void* buffer, size_t size) = 0;
    // At most size - 1 bytes, read one at a time through Read. With stopAtWhitespace a byte
    // 0x09..0x0D or 0x20 ends the word and is consumed, not stored; without it a stored '\r' or
    // '\n' ends the line (each on its own). Size 1 or less gives the empty text without reading;
    // null when the first Read finds nothing.
    virtual char* ReadString(char* buffer, int64_t size, bool stopAtWhitespace = false);
    // The file-format reader or writer meant for the data; -1 for none.
    virtual int GetReaderId() const = 0;
    virtual int GetWriterId() const = 0;
    // Origins 0 start, 1 current, 2 end; 0 on success.
    virtual int Seek(int64_t offset, int origin) = 0;
    virtual int64_t GetPosition() const = 0;
    // Seeks from the start.
    virtual void SetPosition(int64_t position) = 0;
    // 0 for no error.
    virtual int GetError() const = 0;
    virtual void ClearError() = 0;
    // The whole of a file that the stream's data names, for readers whose files name others (an OBJ model's
    // material libraries): the name as the data writes it, relative to the stream's own file. A stream over a file
    // of some larger store (a project) opens it there, beside that file. False when there is no such file, and
    // always for a stream that stands alone (this default): a reader then opens nothing else.
    virtual bool ReadNeighbour(const char* name, std::string& bytes);
    // The stream's whole contents where they already lie in memory (size in `size`), valid while the stream
    // stays open and unchanged; null for a stream that reads them from elsewhere (this default). Readers that
    // would copy the whole stream read these bytes in place instead.
    virtual const void* GetMemory(size_t& size) const;
    // Whether GetMemory's bytes are still being written into that memory by another thread (a model inflated out
    // of an archive as it is read): a reader that reads them as they come takes GetMemoryFilling's and waits with
    // WaitForMemory for each byte before it reads it. False by default.
    virtual bool IsFilling() const;
    // The memory while it is being written: the whole size is given at once. This default is GetMemory's.
    virtual const void* GetMemoryFilling(size_t& size) const;
    // Waits until the first `end` bytes of GetMemoryFilling's memory are written; false when they never will be
    // (the memory's writing failed: nothing of it is to be trusted then). Always true by default.
    virtual bool WaitForMemory(size_t end) const;
    // The name of the file the stream reads, as the caller knows it (folders may be written with either
    // slash); null for a stream that stands alone (this default).
    virtual const char* GetFileName() const;
};

// A stream over a new temporary file (prefix "tolp" in the temporary folder), created
// exclusively at each opening and deleted by Reset.
class FbxTempFileStream : public FbxStream {
public:
    FbxTempFileStream() = default;
    ~FbxTempFileStream() override;

    int GetState() const override;
    bool Open(void* streamData) override;
    bool Close() override;
    bool Reset() override;
    size_t Write(const void* data, size_t size) override;
    size_t Read(void* buffer, size_t size) override;
    int GetReaderId() const override { return -1; }
    int GetWriterId() const override { return -1; }
    // Fails (non-zero) when closed or for another origin.
    int Seek(int64_t offset, int origin) override;
    // -1 when closed.
    int64_t GetPosition() const override;
    void SetPosition(int64_t position) override;
    int GetError() const override { return 0; }
    void ClearError() override {}

    // Writes pending bytes to the file; false when closed or when that fails.
    bool Flush();
    // The file's path while it exists.
    const char* GetPath() const { return mPath.GetChars(); }

private:
    // The run-time library needs a seek between writing and reading; see Turn.
    void Turn(bool writing);

    FILE* mFile = nullptr;
    bool mOpen = false;
    bool mWriting = false;
    bool mTransferred = false;
    bool mEmptied = false;
    FbxText mPath;
};

// Where a document off-loads the bulk content of its objects. The content itself is written and
// read by the objects' WriteContent and ReadContent.
class FbxOffloadPeripheral {
public:
    FbxOffloadPeripheral() = default;
    FbxOffloadPeripheral(const FbxOffloadPeripheral&) = delete;
    FbxOffloadPeripheral& operator=(const FbxOffloadPeripheral&) = delete;
    virtual ~FbxOffloadPeripheral();

    virtual bool Reset() = 0;
    virtual bool UnloadContentOf(FbxObject* object) = 0;
    virtual bool LoadContentOf(FbxObject* object) = 0;
    virtual bool CanUnload(FbxObject* object) = 0;
    virtual bool CanLoad(FbxObject* object) = 0;
    virtual void SendToDisk(FbxObject* object);
    virtual void TakeFromDisk(FbxObject* object);
};

// Keeps every unloaded copy in one temporary file: a marker byte (LiveMarker, or DeadMarker once
// a later unload superseded the copy) followed by the object's content. A loaded copy stays live,
// so the object can be loaded from it again.
class FbxTempFilePeripheral : public FbxOffloadPeripheral {
public:
    enum : uint8_t { DeadMarker = 254, LiveMarker = 255 };

    FbxTempFilePeripheral();
    ~FbxTempFilePeripheral() override;

    // Deletes the file and every record, then opens a new file.
    bool Reset() override;
    bool UnloadContentOf(FbxObject* object) override;
    bool LoadContentOf(FbxObject* object) override;
    bool CanUnload(FbxObject* object) override { return object != nullptr; }
    bool CanLoad(FbxObject* object) override { return CanUnload(object); }

    FbxTempFileStream& GetStream() { return mStream; }
    // The file offset of the object's live copy; -1 when it has none.
    int64_t GetOffsetOf(const FbxObject* object);

private:
    struct Record {
        FbxObject* object;
        int64_t offset;
    };
    void FreeRecords();

    FbxTempFileStream mStream;
    Record** mRecords = nullptr;
    int32_t mRecordCount = 0;
    int32_t mRecordCapacity = 0;
    FbxPointerMap mIndex;
};

// Keeps nothing: unloading succeeds and loading never does.
class FbxNullPeripheral : public FbxOffloadPeripheral {
public:
    bool Reset() override { return true; }
    bool UnloadContentOf(FbxObject*) override { return true; }
    bool LoadContentOf(FbxObject*) override { return false; }
    bool CanUnload(FbxObject* object) override { return object != nullptr; }
    bool CanLoad(FbxObject*) override { return false; }
};

// The module-wide default peripherals: created when absent (with the manager), destroyed and
// cleared with it.
void CreateDefaultPeripherals();
void DestroyDefaultPeripherals();
FbxTempFilePeripheral* GetTempFilePeripheral();
FbxNullPeripheral* GetNullPeripheral();

} // namespace Tessarine::fbx
