#pragma once
// The 3D Studio file toolkit's context: everything the toolkit used to keep module-wide (the error list and its
// flags, the table of open files with the current file, the keyframer node list of the hierarchy pass) lives in
// one Toolkit3ds object, one per 3DS reader or writer. Every toolkit operation is a free function that takes the
// context first.
//
// Errors: an operation that fails pushes a toolkit error code (PushError3ds); the pending flag stays set until
// the errors are cleared, and every routine stops at once after a pushed error unless the ignore flag is set
// (Stopped3ds). When an FBX error state is attached, each recorded error is also reported there.
//
// Files: at most 252 files are open at once, each in one slot of the file table. Files open by path (read or
// write) or over bytes in memory (read). A file opened for writing is written as a temporary file in the target's
// folder and renamed over the target when it is closed after a successful save; the target is never touched
// before that, so a failed save leaves the former file as it was.

#include "sdk/fbx/core/FbxErrorState.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Tessarine::fbx {

class FbxFileAccess;

// Toolkit error codes.
enum Error3ds : int32_t {
    NO_FTK_ERRORS = 0,
    ERR_NO_MEM = 1,
    ERR_INVALID_ARG = 2,
    ERR_INVALID_DATA = 3,
    ERR_INVALID_CHUNK = 4,
    ERR_INVALID_DATABASE = 5,
    ERR_WRONG_DATABASE = 6,
    ERR_UNFOUND_CHUNK = 7,
    ERR_WRONG_OBJECT = 8,
    ERR_NO_SUCH_FILE = 9,
    ERR_INIT_FAILED = 10,
    ERR_OPENING_FILE = 11,
    ERR_CLOSING_FILE = 12,
    ERR_READING_FILE = 13,
    ERR_CREATING_DATABASE = 14,
    ERR_READING_DATABASE = 15,
    ERR_WRITING_DATABASE = 16,
    ERR_WRITING_FILE = 17,
    ERR_STRING_TOO_LONG = 18,
    ERR_TOO_MANY_FILES = 19,
    N_ERRORS = 22
};

// One recorded error: the code and its message text (static).
struct Ftk3dsErrorRecord {
    int32_t code = 0;
    const char* text = nullptr;
};

// Slots of the error list: 19 take errors, the one after the newest recorded error has code 0.
constexpr int kErrorSlots3ds = 20;
constexpr int kRecordedErrors3ds = 19;
// Files the table can hold.
constexpr int kMaxFiles3ds = 252;
// "No file" as a file index.
constexpr uint8_t kNoFile3ds = 255;
// File modes (bits).
constexpr int32_t kFileRead3ds = 1;
constexpr int32_t kFileWrite3ds = 2;

// One open toolkit file.
struct Ftk3dsFile {
    Ftk3dsFile();
    ~Ftk3dsFile();
    Ftk3dsFile(const Ftk3dsFile&) = delete;
    Ftk3dsFile& operator=(const Ftk3dsFile&) = delete;

    std::unique_ptr<FbxFileAccess> stream;
    std::string path;
    int32_t mode = 0;
    uint8_t index = kNoFile3ds;
    // Set on a write file: the bytes go to this temporary file beside the target until the file is closed.
    uint8_t temporary = 0;
    std::string temporaryPath;
    // A write file is renamed over its target on closing only once a save into it has finished without error.
    bool saved = false;
    bool writeFailed = false;
    // The bytes of a file opened over memory (a copy: the caller's buffer may go away).
    std::vector<uint8_t> memory;
};

// One keyframer node of the hierarchy pass (see KeyframerTree3ds.h): the node's id, tag, name, instance name
// (object nodes), parent id. The list is kept in visiting order.
struct KfNodeEntry3ds {
    int16_t id = 0;
    uint32_t tag = 0;
    std::string name;
    std::optional<std::string> instance;
    int16_t parent = 0;
};

class Toolkit3ds {
public:
    Toolkit3ds();
    ~Toolkit3ds();
    Toolkit3ds(const Toolkit3ds&) = delete;
    Toolkit3ds& operator=(const Toolkit3ds&) = delete;

    // Error state.
    std::array<Ftk3dsErrorRecord, kErrorSlots3ds> mErrors{};
    Ftk3dsErrorRecord mOverflow{};
    int32_t mLastError = 0;
    uint8_t mErrorPending = 0;
    uint8_t mIgnoreErrors = 0;
    // Receives every recorded error as code 1 with the error's text; not owned, may be null.
    FbxErrorState* mStatus = nullptr;
    // The chunk being read (mChunkAt -1: none) and, once an error is recorded while one is, where and why: the
    // place "chunk 0x4110 (POINT_ARRAY, 400 bytes) at byte 1,234" of the file and the reason. The status carries
    // them with the error's text.
    uint32_t mChunkTag = 0;
    int64_t mChunkAt = -1;
    uint32_t mChunkLength = 0;
    std::string mErrorWhy;
    FbxPlace mErrorPlace;
    std::string mErrorPlaceWhy;
    // The file's name for those messages (the reader sets it; empty: none).
    std::string mShownName;

    // File table: kMaxFiles3ds slots once the first file is registered; the count of slots in use never shrinks
    // while the table lives.
    std::vector<std::unique_ptr<Ftk3dsFile>> mFiles;
    uint8_t mFileCount = 0;
    Ftk3dsFile* mCurrentFile = nullptr;
    uint8_t mCurrentIndex = 0;

    // The keyframer node list of the hierarchy pass; empty between passes.
    std::vector<KfNodeEntry3ds> mKfNodes;
};

// The chunk the next errors are about (see Toolkit3ds::mChunkAt).
inline void NoteChunk3ds(Toolkit3ds& tk, uint32_t tag, int64_t at, uint32_t length)
{
    tk.mChunkTag = tag;
    tk.mChunkAt = at;
    tk.mChunkLength = length;
}

// True when a pushed error should end the running routine: an error is pending and errors are not ignored.
inline bool Stopped3ds(const Toolkit3ds& tk) { return tk.mErrorPending != 0 && tk.mIgnoreErrors == 0; }

// ---- Errors ----------------------------------------------------------------------------------------------------

// Records the code (see the header comment); code 0 only resets the last code.
void PushError3ds(Toolkit3ds& tk, int32_t code);
// The whole message text of a code, "Unknown error code was encountered" for a code without one.
const char* ErrorText3ds(int32_t code);
// The text of the last pushed code.
const char* Ftk3dsLastErrorText(const Toolkit3ds& tk);
// Sets the status to code 1 with the error's text and, when an error was recorded in a chunk, its place and why.
void Ftk3dsReportError(const Toolkit3ds& tk, FbxErrorState& status, const char* text);
// Clears the pending flag, the last code and the codes of the list; the overflow record keeps its value.
void Ftk3dsClearErrors(Toolkit3ds& tk);
// The slot array (the slot after the newest recorded error has code 0).
const Ftk3dsErrorRecord* Ftk3dsErrorList(const Toolkit3ds& tk);
// Writes each recorded text and a newline, the newest first.
void Ftk3dsPrintErrors(const Toolkit3ds& tk, FILE* stream);
// Attaches (or, with null, detaches) the FBX error state that receives the recorded errors.
void Ftk3dsSetStatus(Toolkit3ds& tk, FbxErrorState* status);

inline void Ftk3dsSetError(Toolkit3ds& tk, int32_t code) { PushError3ds(tk, code); }
inline const char* Ftk3dsErrorText(int32_t code) { return ErrorText3ds(code); }

// ---- Files -----------------------------------------------------------------------------------------------------

// Opens a path: a mode text whose first "r" or "w" decides reading or writing (neither: code 10; longer than 30
// characters: code 18). Opening a path again in the same mode gives the open record. A pending error makes the
// open fail with code 10. Null on failure.
Ftk3dsFile* Ftk3dsOpenFile(Toolkit3ds& tk, const char* path, const char* mode);
// Opens bytes in memory for reading (they are copied); the name is only for messages and may be null.
Ftk3dsFile* Ftk3dsOpenMemory(Toolkit3ds& tk, const void* bytes, size_t size, const char* name = nullptr);
// Closes the file and frees its record. A write file whose save finished is renamed over its target (failure:
// code 12); otherwise its temporary file is deleted.
void Ftk3dsCloseFile(Toolkit3ds& tk, Ftk3dsFile* file);
// Closes every registered file in slot order and frees the table.
void Ftk3dsCloseAllFiles(Toolkit3ds& tk);
// The first registered file with the path, in slot order; null when none.
Ftk3dsFile* Ftk3dsFindOpenFile(Toolkit3ds& tk, const char* path);

void Ftk3dsInitFileTable(Toolkit3ds& tk);
void Ftk3dsReleaseFileTable(Toolkit3ds& tk);
// Puts the record into the first free slot below the count, else slot count; code 19 past the last slot.
void Ftk3dsRegisterFile(Toolkit3ds& tk, std::unique_ptr<Ftk3dsFile> file);
// Takes the record out of its slot (index 255) and hands it back.
std::unique_ptr<Ftk3dsFile> Ftk3dsUnregisterFile(Toolkit3ds& tk, Ftk3dsFile* file);
void Ftk3dsSelectFile(Toolkit3ds& tk, Ftk3dsFile* file);
// Makes the file of that index current when the index names a registered file; otherwise the current file stays.
void Ftk3dsSelectFileByIndex(Toolkit3ds& tk, uint8_t index);
// False for 255, for indexes at or above the count and for empty slots.
bool Ftk3dsIsFileIndexValid(const Toolkit3ds& tk, uint8_t index);
Ftk3dsFile* Ftk3dsFileByIndex(const Toolkit3ds& tk, uint8_t index);
Ftk3dsFile* Ftk3dsCurrentFile(const Toolkit3ds& tk);
uint8_t Ftk3dsCurrentFileIndex(const Toolkit3ds& tk);
FbxFileAccess* Ftk3dsCurrentStream(const Toolkit3ds& tk);
// A null stream is code 2.
void Ftk3dsSetCurrentStream(Toolkit3ds& tk, std::unique_ptr<FbxFileAccess> stream);
const char* Ftk3dsCurrentFilePath(const Toolkit3ds& tk);
// A path of more than 512 characters is code 18.
void Ftk3dsSetCurrentFilePath(Toolkit3ds& tk, const char* path);
std::unique_ptr<Ftk3dsFile> Ftk3dsNewFileRecord(Toolkit3ds& tk);
// Position of the current file (0 without one).
int64_t Ftk3dsTell(Toolkit3ds& tk);
// Absolute position in the current file; a failed seek is code 13.
void Ftk3dsSeek(Toolkit3ds& tk, int64_t position);
// The size of the current file (0 without one).
int64_t Ftk3dsFileSize(Toolkit3ds& tk);

inline void SelectFile3ds(Toolkit3ds& tk, uint8_t index) { Ftk3dsSelectFileByIndex(tk, index); }
inline bool IsFileIndexValid3ds(const Toolkit3ds& tk, uint8_t index) { return Ftk3dsIsFileIndexValid(tk, index); }
inline FbxFileAccess* CurrentStream3ds(const Toolkit3ds& tk) { return Ftk3dsCurrentStream(tk); }
inline int64_t TellFile3ds(Toolkit3ds& tk) { return Ftk3dsTell(tk); }
inline void SeekFile3ds(Toolkit3ds& tk, int64_t position) { Ftk3dsSeek(tk, position); }

} // namespace Tessarine::fbx
