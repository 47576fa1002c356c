/*
 * Gives streams their default behaviour, implements a stream over a temporary file, and uses that
 * stream to move object content to disk and back. Each copy is a marker byte followed by what the
 * object writes, appended at the end of the file. A record per object holds the offset of its
 * current copy, and the pointer map leads from the object to the record's position in the array.
 * Replaced and incomplete copies are marked, not reclaimed, so the file grows until Reset. Two
 * shared peripherals are created and destroyed by the functions at the end.
 */
#include "sdk/fbx/core/FbxStream.h"

#include <new>

#include "platform/os/FileSystem.h"
#include "sdk/fbx/core/FbxMemory.h"
#include "sdk/fbx/core/FbxObject.h"
#include "sdk/fbx/core/FbxPathTools.h"

namespace Tessarine::fbx {

namespace {

// Both are null before CreateDefaultPeripherals and after DestroyDefaultPeripherals, so the
// getters can return null.
FbxTempFilePeripheral* gTempFilePeripheral = nullptr;
FbxNullPeripheral* gNullPeripheral = nullptr;

// Constructs in memory from MemAllocate, so the object must end through DestroyOnHeap, which runs
// the destructor and then MemRelease; a plain delete would not match.
template <typename T>
T* CreateOnHeap()
{
    void* block = MemAllocate(sizeof(T));
    return block ? new (block) T() : nullptr;
}

template <typename T>
void DestroyOnHeap(T* object)
{
    if (!object) return;
    object->~T();
    MemRelease(object);
}

bool IsWhitespace(unsigned char c) { return (c >= 0x09 && c <= 0x0D) || c == 0x20; }

} // namespace

// --- FbxStream ---------------------------------------------------------------------------------

FbxStream::~FbxStream() = default;

bool FbxStream::ReadNeighbour(const char*, std::string&) { return false; }

// Reads byte by byte so that nothing beyond the delimiter is consumed. A line end is stored, a
// whitespace delimiter is not: "ab\ncd" gives "ab\n" in line mode and "ab" in whitespace mode.
char* FbxStream::ReadString(char* buffer, int64_t size, bool stopAtWhitespace)
{
    if (!buffer) return nullptr;
    // A size of 1 holds only the terminator, so the answer is an empty string and nothing is read.
    // Smaller sizes give null.
    if (size - 1 <= 0) {
        if (size == 1) buffer[0] = '\0';
        return size == 1 ? buffer : nullptr;
    }
    int64_t stored = 0;
    bool readAny = false;
    while (stored < size - 1) {
        unsigned char c;
        if (Read(&c, 1) != 1) break;
        readAny = true;
        if (stopAtWhitespace) {
            // The delimiter is already consumed here, so leading whitespace yields an empty
            // string, not null.
            if (IsWhitespace(c)) break;
            buffer[stored++] = char(c);
        } else {
            buffer[stored++] = char(c);
            // A CR LF pair ends at the CR; the LF stays in the stream and forms the next string by
            // itself.
            if (c == '\r' || c == '\n') break;
        }
    }
    // Null means that not one byte could be read, which sets the end of the data apart from an
    // empty word.
    if (!readAny) return nullptr;
    buffer[stored] = '\0';
    return buffer;
}

const char* FbxStream::GetFileName() const { return nullptr; }

const void* FbxStream::GetMemory(size_t& size) const
{
    size = 0;
    return nullptr;
}

bool FbxStream::IsFilling() const { return false; }

const void* FbxStream::GetMemoryFilling(size_t& size) const { return GetMemory(size); }

bool FbxStream::WaitForMemory(size_t) const { return true; }

// --- FbxTempFileStream -------------------------------------------------------------------------

FbxTempFileStream::~FbxTempFileStream() { Reset(); }

// Closed means that Close ran after the last Open; emptied means that Reset has run since.
int FbxTempFileStream::GetState() const
{
    if (mOpen) return StateOpen;
    return mEmptied ? StateEmptied : StateClosed;
}

bool FbxTempFileStream::Open(void*)
{
    // An open stream counts as success, which lets the peripheral call Open before each transfer.
    if (mOpen) return true;
    const FbxText folder = FbxPathTools::GetTempFolder();
    if (folder.IsEmpty()) return false;
    // The file is created exclusively under its new name, so no other process can slip one in.
    FbxText path;
    const int handle = FbxPathTools::CreateTempFile(folder.GetChars(), "tolp", path);
    if (handle < 0) return false;
    mFile = ::fdopen(handle, "w+b");
    if (!mFile) {
        // Without a FILE nothing else owns the descriptor, so it is closed and the new file
        // deleted here. After success, fclose closes both.
        Platform::CloseFile(handle);
        Platform::DeleteFile(path.GetChars());
        return false;
    }
    mPath = path;
    mOpen = true;
    mTransferred = false;
    mEmptied = false;
    return true;
}

// The file stays on disk and its path is kept, so that Reset can delete it.
bool FbxTempFileStream::Close()
{
    if (mOpen && mFile) std::fclose(mFile);
    mFile = nullptr;
    mOpen = false;
    return true;
}

bool FbxTempFileStream::Reset()
{
    if (!Close()) return false;
    if (!mPath.IsEmpty()) Platform::DeleteFile(mPath.GetChars());
    mPath.Clear();
    mOpen = false;
    mEmptied = true;
    return true;
}

void FbxTempFileStream::Turn(bool writing)
{
    // The C standard requires a positioning call between reading and writing on an update stream.
    // Seeking by 0 from the current position meets that without moving.
    if (mTransferred && writing != mWriting) ::fseeko(mFile, 0, SEEK_CUR);
    mWriting = writing;
    mTransferred = true;
}

size_t FbxTempFileStream::Write(const void* data, size_t size)
{
    if (!mOpen || !data) return 0;
    Turn(true);
    return std::fwrite(data, 1, size, mFile);
}

size_t FbxTempFileStream::Read(void* buffer, size_t size)
{
    if (!mOpen || !buffer) return 0;
    Turn(false);
    return std::fread(buffer, 1, size, mFile);
}

int FbxTempFileStream::Seek(int64_t offset, int origin)
{
    static const int whence[3] = {SEEK_SET, SEEK_CUR, SEEK_END};
    if (!mOpen || origin < 0 || origin > 2) return -1;
    // The seek below already separates reads from writes, so the next transfer needs no extra one.
    mTransferred = false;
    return ::fseeko(mFile, off_t(offset), whence[origin]);
}

int64_t FbxTempFileStream::GetPosition() const { return mOpen ? int64_t(::ftello(mFile)) : -1; }

void FbxTempFileStream::SetPosition(int64_t position) { Seek(position, 0); }

bool FbxTempFileStream::Flush() { return mOpen && std::fflush(mFile) == 0; }

// --- peripherals -------------------------------------------------------------------------------

FbxOffloadPeripheral::~FbxOffloadPeripheral() = default;
void FbxOffloadPeripheral::SendToDisk(FbxObject*) {}
void FbxOffloadPeripheral::TakeFromDisk(FbxObject*) {}

FbxTempFilePeripheral::FbxTempFilePeripheral() : mIndex(20) {}

FbxTempFilePeripheral::~FbxTempFilePeripheral()
{
    mStream.Reset();
    FreeRecords();
}

// The index goes together with the records, because its values are positions in mRecords.
void FbxTempFilePeripheral::FreeRecords()
{
    for (int32_t i = 0; i < mRecordCount; ++i) MemRelease(mRecords[i]);
    MemRelease(mRecords);
    mRecords = nullptr;
    mRecordCount = 0;
    mRecordCapacity = 0;
    mIndex.Clear();
}

bool FbxTempFilePeripheral::Reset()
{
    mStream.Reset();
    // The offsets refer to the deleted file, so they must go before a new one opens. Content held
    // only there is lost.
    FreeRecords();
    return mStream.Open(nullptr);
}

int64_t FbxTempFilePeripheral::GetOffsetOf(const FbxObject* object)
{
    int32_t at = -1;
    const intptr_t index = mIndex.Find(object, &at);
    // Position 0 is a valid index value, so presence is judged by `at`. The answer is also -1 for
    // a record whose last write failed.
    return at >= 0 ? mRecords[index]->offset : -1;
}

bool FbxTempFilePeripheral::UnloadContentOf(FbxObject* object)
{
    if (!object || !object->IsContentLoaded()) return false;
    if (!mStream.Open(nullptr)) return false;

    int32_t at = -1;
    const intptr_t index = mIndex.Find(object, &at);
    Record* record = at >= 0 ? mRecords[index] : nullptr;
    if (record && record->offset >= 0) {
        // The copy written before is superseded: its marker loses bit 0.
        uint8_t marker = 0;
        if (mStream.Seek(record->offset, 0) == 0 && mStream.Read(&marker, 1) == 1
            && (marker == DeadMarker || marker == LiveMarker)) {
            marker = uint8_t(marker & ~1u);
            // Reading the marker moved the position on by one byte, so the stream seeks back
            // before overwriting it.
            if (mStream.Seek(record->offset, 0) == 0) mStream.Write(&marker, 1);
        }
        // Cleared before the new copy is written, so that if writing fails, a later load finds no
        // copy instead of the superseded one.
        record->offset = -1;
    }
    if (mStream.Seek(0, 2) != 0) return false;

    // An object seen before keeps its record and index entry; only a new one has to be registered
    // once its content is written.
    const bool fresh = record == nullptr;
    if (fresh) {
        record = static_cast<Record*>(MemAllocate(sizeof(Record)));
        if (!record) return false;
        record->object = object;
        record->offset = -1;
    }
    // Taken before the marker is written, so the stored offset points at the marker and not at the
    // content.
    const int64_t offset = mStream.GetPosition();
    const uint8_t live = LiveMarker;
    bool written = offset >= 0 && mStream.Write(&live, 1) == 1 && object->WriteContent(&mStream);
    if (written && fresh) {
        if (mRecordCount == mRecordCapacity) {
            // Capacities run 16, 32, 64 and so on. If growth fails, the old array remains and the
            // count test below turns the failure into written = false.
            const int32_t capacity = mRecordCapacity ? mRecordCapacity * 2 : 16;
            void* grown = MemReallocateArray(mRecords, size_t(capacity), sizeof(Record*));
            if (grown) {
                mRecords = static_cast<Record**>(grown);
                mRecordCapacity = capacity;
            }
        }
        written = mRecordCount < mRecordCapacity && mIndex.Add(object, mRecordCount);
        // The slot is filled only after the index accepted the position, so the array and the
        // index agree.
        if (written) mRecords[mRecordCount++] = record;
    }
    if (written) {
        record->offset = offset;
    } else if (offset >= 0 && mStream.Seek(offset, 0) == 0) {
        // A copy left incomplete is never taken for a live one.
        const uint8_t dead = DeadMarker;
        mStream.Write(&dead, 1);
    }
    // A new record that failed is not in the array, so FreeRecords would never reach it.
    if (!written && fresh) MemRelease(record);
    // Flush comes first in the expression so that it also runs after a failure, pushing the dead
    // marker out.
    return mStream.Flush() && written;
}

bool FbxTempFilePeripheral::LoadContentOf(FbxObject* object)
{
    if (!object || !mStream.Open(nullptr)) return false;
    const int64_t offset = GetOffsetOf(object);
    if (offset < 0) return false;
    uint8_t marker = 0;
    bool loaded = false;
    // Reading the marker leaves the stream at the first content byte, where ReadContent begins.
    if (mStream.Seek(offset, 0) == 0 && mStream.Read(&marker, 1) == 1 && marker == LiveMarker)
        loaded = object->ReadContent(&mStream);
    mStream.Flush();
    return loaded;
}

// --- default peripherals -----------------------------------------------------------------------

void CreateDefaultPeripherals()
{
    // An existing instance is kept, so repeated calls are harmless, and one that could not be
    // allocated is tried again.
    if (!gTempFilePeripheral) gTempFilePeripheral = CreateOnHeap<FbxTempFilePeripheral>();
    if (!gNullPeripheral) gNullPeripheral = CreateOnHeap<FbxNullPeripheral>();
}

void DestroyDefaultPeripherals()
{
    // The destructor also deletes the temporary file. Clearing the pointers lets
    // CreateDefaultPeripherals build new instances later.
    DestroyOnHeap(gTempFilePeripheral);
    gTempFilePeripheral = nullptr;
    DestroyOnHeap(gNullPeripheral);
    gNullPeripheral = nullptr;
}

FbxTempFilePeripheral* GetTempFilePeripheral() { return gTempFilePeripheral; }
FbxNullPeripheral* GetNullPeripheral() { return gNullPeripheral; }

} // namespace Tessarine::fbx
