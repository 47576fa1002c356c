/*
 * Keeps a table of open 3DS files and a list of recorded errors for one Toolkit3ds, which nearly
 * every function here takes as its shared state. An opened file or memory buffer becomes a record
 * owned by the table; selecting that record makes it the target of the tell, seek, size, stream
 * and path functions. Writes go to a temporary file, and closing the record decides whether that
 * file replaces the target or is deleted. Failures go through PushError3ds, which leaves an error
 * pending, and both open functions refuse to start until Ftk3dsClearErrors has run.
 */
#include "sdk/fbx/3ds/Toolkit3ds.h"

#include "sdk/fbx/3ds/ChunkNames3ds.h"

#include "platform/os/FileSystem.h"
#include "sdk/fbx/core/FbxErrorState.h"
#include "sdk/fbx/core/FbxFileAccess.h"
#include "sdk/fbx/core/FbxMemoryFile.h"
#include "sdk/fbx/core/FbxPathTools.h"

#include <cstring>
#include <sys/stat.h>

namespace Tessarine::fbx {

namespace {

// The longest mode text and path the file table takes.
constexpr size_t kMaxModeText = 30;
// The limit is inclusive: a path of 512 characters passes and one of 513 is refused, because the
// checks use a plain greater-than on strlen.
constexpr size_t kMaxPathText = 512;

// ErrorText3ds indexes this table directly with the error code, so the order of entries is part of
// the contract: a text inserted in the middle shifts the meaning of every code after it. Entry 0
// is the text for no error.
const char* const kErrorTexts[] = {
    "3DS-NO_FTK_ERRORS: No errors are pending",
    "3DS-ERR_NO_MEM: Not enough memory to complete operation",
    "3DS-ERR_INVALID_ARG: The argument passed to the function is invalid.  Usually caused by a NULL pointer or an "
    "out of range numeric argument.",
    "3DS-ERR_INVALID_DATA: The structure passed as an argument to the function has invalid or out of range data in "
    "its fields.",
    "3DS-ERR_INVALID_CHUNK: An invalid chunk structure was encountered while reading the database. Usually caused by "
    "a corrupt database or file",
    "3DS-ERR_INVALID_DATABASE: The database passed as an argument has not be created yet.",
    "3DS-ERR_WRONG_DATABASE: The database passed as an argument is the wrong kind of database for this function.",
    "3DS-ERR_UNFOUND_CHUNK: The database is missing important file chunks needed to fill out the requested "
    "structure.  Usually caused by a corrupt database or file",
    "3DS-ERR_WRONG_OBJECT: The name passed to the functions exists, but is not the type of object asked for.  For "
    "example, asking for a mesh object with the GetCameraByName3ds function.",
    "3DS-ERR_NO_SUCH_FILE: The filename passed as an argument for reading does not exist",
    "3DS-ERR_INIT_FAILED: Failed to initialize structure passed as an argument",
    "3DS-ERR_OPENING_FILE: Could not open requested file",
    "3DS-ERR_CLOSING_FILE: Could not close requested file",
    "3DS-ERR_READING_FILE: Error occurred while reading file",
    "3DS-ERR_CREATING_DATABASE: Error occurred while creating database",
    "3DS-ERR_READING_DATABASE: Error occurred while reading database",
    "3DS-ERR_WRITING_DATABASE: Error occurred while writing database",
    "3DS-ERR_WRITING_FILE: Error occurred while writing file",
    "3DS-ERR_STRING_TOO_LONG: String encountered in file, structure, or as an argument was longer than expected.  "
    "Possibly caused by an uninitialized pointer, corrupt file or database",
    "3DS-ERR_TOO_MANY_FILES: The toolkit has reached its maximum open file limit of 252 files.",
};
const char* const kTooManyErrorsText = "3DS-N_ERRORS: More errors were reported then could be recorded.";
const char* const kUnknownErrorText = "Unknown error code was encountered";

// Gives a finished temporary file the permissions the target had, or those a new file gets.
void TakeTargetPermissions(const std::string& temporary, const std::string& target)
{
    // The caller runs this before the rename, so the target path never shows the new content under
    // the temporary file's own permissions.
    struct stat info {};
    mode_t mode = 0;
    const std::string resolved = Platform::ResolveNewPath(target);
    if (!resolved.empty() && ::stat(resolved.c_str(), &info) == 0) {
        // The mask keeps the permission, set-id and sticky bits and drops the file type bits that
        // st_mode also holds.
        mode = info.st_mode & 07777;
    } else {
        // umask can only be read by setting it, so it is set to 0 and put back at once. With a
        // mask of 022 the new file gets 0666 & ~022 = 0644.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    const std::string disk = Platform::ResolvePath(temporary);
    if (!disk.empty()) ::chmod(disk.c_str(), mode);
}

// Closes the record's stream; a write file is then renamed over its target (after a finished save) or deleted.
void CloseRecord(Toolkit3ds& tk, Ftk3dsFile& file)
{
    // Closing comes first because a close can still fail on a write. That failure sets
    // writeFailed, so the test further down deletes the temporary file and leaves the target as it
    // was.
    if (file.stream && file.stream->IsOpen() && !file.stream->Close()) {
        file.writeFailed = true;
        PushError3ds(tk, ERR_CLOSING_FILE);
    }
    // Only records opened for writing by path carry a temporary path; for read and memory records
    // the work ends with the stream.
    if (file.temporaryPath.empty()) return;
    // The saved flag has to be set before the close. Without it the write counts as unfinished and
    // its output is deleted, with no error pushed for that.
    if (file.saved && !file.writeFailed) {
        TakeTargetPermissions(file.temporaryPath, file.path);
        // When the rename fails the target keeps its old content, and the temporary file is
        // deleted so that it does not stay behind beside it.
        if (!Platform::RenameFile(file.temporaryPath, file.path)) {
            PushError3ds(tk, ERR_CLOSING_FILE);
            Platform::DeleteFile(file.temporaryPath);
        }
    } else {
        Platform::DeleteFile(file.temporaryPath);
    }
    file.temporaryPath.clear();
    file.temporary = 0;
}

} // namespace

Ftk3dsFile::Ftk3dsFile() = default;
Ftk3dsFile::~Ftk3dsFile() = default;

Toolkit3ds::Toolkit3ds() = default;

// The status pointer is dropped before closing, so errors pushed during destruction are not
// reported into the caller's status object.
Toolkit3ds::~Toolkit3ds()
{
    // Files still open at the end of a reader or writer are closed; unfinished writes leave their target alone.
    mStatus = nullptr;
    Ftk3dsCloseAllFiles(*this);
}

// ---- Errors ----------------------------------------------------------------------------------------------------

void PushError3ds(Toolkit3ds& tk, int32_t code)
{
    // Code 0 resets the last error but clears neither the pending flag nor the recorded list;
    // Ftk3dsClearErrors does that.
    tk.mLastError = code;
    if (code == 0) return;
    tk.mErrorPending = 1;
    const char* text = ErrorText3ds(code);
    bool stored = false;
    // A code of 0 marks a free slot and also ends the list. Storing an error writes that end mark
    // into the following entry, so the array needs one element more than kRecordedErrors3ds.
    for (int slot = 0; slot < kRecordedErrors3ds; ++slot) {
        if (tk.mErrors[slot].code == 0) {
            tk.mErrors[slot] = {code, text};
            tk.mErrors[slot + 1].code = 0;
            stored = true;
            break;
        }
    }
    // With the list full, the next error is kept whole in mOverflow. One more after that replaces
    // it with N_ERRORS, which says only that errors were lost.
    if (!stored) {
        if (tk.mOverflow.code == 0) {
            tk.mOverflow = {code, text};
        } else {
            tk.mOverflow = {N_ERRORS, kTooManyErrorsText};
        }
    }
    // Only the first error that occurs inside a chunk sets the place; later ones keep it, since
    // they are often consequences of the first. A negative mChunkAt means there is no chunk to
    // point at. The mask limits the tag to four hex digits, as in 0x4D4D, so it fits the buffer,
    // and a missing or empty name is left out along with its comma.
    if (tk.mErrorPlace.IsEmpty() && tk.mChunkAt >= 0) {
        char tag[16];
        std::snprintf(tag, sizeof(tag), "0x%04X", static_cast<unsigned>(tk.mChunkTag & 0xFFFF));
        const char* name = ChunkTagName3ds(tk.mChunkTag);
        const std::string length = FbxErrorState::Grouped(tk.mChunkLength) + " bytes";
        tk.mErrorPlace = {tk.mShownName,
                          std::string("chunk ") + tag + " (" + (name && *name ? std::string(name) + ", " : "") + length
                                  + ")",
                          0, tk.mChunkAt};
        tk.mErrorPlaceWhy = tk.mErrorWhy;
    }
    // Reporting comes last so that the status receives the place just filled in. The text is that
    // of the newest error, while the place remains that of the first.
    if (tk.mStatus) Ftk3dsReportError(tk, *tk.mStatus, text);
}

const char* ErrorText3ds(int32_t code)
{
    // The lower bound matters because codes are signed: a negative one would otherwise index
    // before the table.
    if (code >= 0 && code < static_cast<int32_t>(std::size(kErrorTexts))) return kErrorTexts[code];
    if (code == N_ERRORS) return kTooManyErrorsText;
    return kUnknownErrorText;
}

const char* Ftk3dsLastErrorText(const Toolkit3ds& tk) { return ErrorText3ds(tk.mLastError); }

void Ftk3dsReportError(const Toolkit3ds& tk, FbxErrorState& status, const char* text)
{
    status.SetRefusal(FbxErrorState::UnknownError, text ? text : "", tk.mErrorPlace, tk.mErrorPlaceWhy);
}

// Setting every code to 0 is enough to empty the list, because readers stop at the first 0; the
// old text pointers stay in place unread. The place must be emptied too, or the next error would
// be reported at the old one.
void Ftk3dsClearErrors(Toolkit3ds& tk)
{
    tk.mErrorPending = 0;
    tk.mLastError = 0;
    for (Ftk3dsErrorRecord& record : tk.mErrors) record.code = 0;
    tk.mErrorPlace = FbxPlace();
    tk.mErrorPlaceWhy.clear();
    tk.mErrorWhy.clear();
}

const Ftk3dsErrorRecord* Ftk3dsErrorList(const Toolkit3ds& tk) { return tk.mErrors.data(); }

// Counts up to the first free slot, then prints backwards, so the newest recorded error comes
// first. The overflow record is not printed.
void Ftk3dsPrintErrors(const Toolkit3ds& tk, FILE* stream)
{
    if (!stream) return;
    int count = 0;
    while (count < kRecordedErrors3ds && tk.mErrors[count].code != 0) ++count;
    for (int slot = count - 1; slot >= 0; --slot) {
        std::fputs(tk.mErrors[slot].text ? tk.mErrors[slot].text : "", stream);
        std::fputc('\n', stream);
    }
}

void Ftk3dsSetStatus(Toolkit3ds& tk, FbxErrorState* status) { tk.mStatus = status; }

// ---- File table ------------------------------------------------------------------------------------------------

void Ftk3dsInitFileTable(Toolkit3ds& tk)
{
    // The table gets its full size once, so later registrations never resize it. A second call
    // leaves existing records alone.
    if (tk.mFiles.empty()) tk.mFiles.resize(kMaxFiles3ds);
}

// Destroys the records without going through CloseRecord, so no temporary file is renamed or
// deleted here. Ftk3dsCloseAllFiles therefore closes first and releases afterwards.
void Ftk3dsReleaseFileTable(Toolkit3ds& tk)
{
    tk.mFiles.clear();
    tk.mFiles.shrink_to_fit();
    tk.mFileCount = 0;
    tk.mCurrentFile = nullptr;
    tk.mCurrentIndex = 0;
}

// Takes ownership even when it refuses: with a full table the record is destroyed on return, and a
// raw pointer the caller kept is no longer valid.
void Ftk3dsRegisterFile(Toolkit3ds& tk, std::unique_ptr<Ftk3dsFile> file)
{
    if (!file) {
        PushError3ds(tk, ERR_INVALID_ARG);
        return;
    }
    Ftk3dsInitFileTable(tk);
    size_t slot = 0;
    while (slot < tk.mFileCount && tk.mFiles[slot]) ++slot;
    if (slot >= static_cast<size_t>(kMaxFiles3ds)) {
        PushError3ds(tk, ERR_TOO_MANY_FILES);
        return;
    }
    // mFileCount is the highest slot used so far plus one, not the number of open files. With
    // slots 0 to 2 taken and 1 closed, the next file goes into slot 1 and the count stays 3.
    if (slot == tk.mFileCount) ++tk.mFileCount;
    file->index = static_cast<uint8_t>(slot);
    tk.mFiles[slot] = std::move(file);
}

std::unique_ptr<Ftk3dsFile> Ftk3dsUnregisterFile(Toolkit3ds& tk, Ftk3dsFile* file)
{
    // The pointer comparison makes sure the slot still holds this very record, not another one
    // that has since taken the same index. A record whose stream is not open is refused as well.
    if (!file || !Ftk3dsIsFileIndexValid(tk, file->index) || tk.mFiles[file->index].get() != file) return nullptr;
    std::unique_ptr<Ftk3dsFile> record = std::move(tk.mFiles[file->index]);
    // The selection is a plain pointer, so it is dropped before the caller can destroy the record
    // it points to.
    if (tk.mCurrentFile == file) {
        tk.mCurrentFile = nullptr;
        tk.mCurrentIndex = 0;
    }
    record->index = kNoFile3ds;
    return record;
}

void Ftk3dsSelectFile(Toolkit3ds& tk, Ftk3dsFile* file)
{
    if (!file) {
        PushError3ds(tk, ERR_INVALID_ARG);
        return;
    }
    tk.mCurrentFile = file;
    tk.mCurrentIndex = file->index;
}

// An invalid index is ignored without an error, and the previous selection stays in force.
void Ftk3dsSelectFileByIndex(Toolkit3ds& tk, uint8_t index)
{
    if (Ftk3dsIsFileIndexValid(tk, index)) Ftk3dsSelectFile(tk, tk.mFiles[index].get());
}

bool Ftk3dsIsFileIndexValid(const Toolkit3ds& tk, uint8_t index)
{
    return index != kNoFile3ds && index < tk.mFileCount && index < tk.mFiles.size() && tk.mFiles[index] &&
           tk.mFiles[index]->stream && tk.mFiles[index]->stream->IsOpen();
}

// Unlike Ftk3dsIsFileIndexValid, this also returns a record whose stream is missing or closed; an
// empty slot gives null.
Ftk3dsFile* Ftk3dsFileByIndex(const Toolkit3ds& tk, uint8_t index)
{
    return (index < tk.mFileCount && index < tk.mFiles.size()) ? tk.mFiles[index].get() : nullptr;
}

Ftk3dsFile* Ftk3dsCurrentFile(const Toolkit3ds& tk) { return tk.mCurrentFile; }

// Returns 0 when nothing is selected, which is also the number of a real slot. Ftk3dsCurrentFile
// tells the two cases apart.
uint8_t Ftk3dsCurrentFileIndex(const Toolkit3ds& tk) { return tk.mCurrentIndex; }

FbxFileAccess* Ftk3dsCurrentStream(const Toolkit3ds& tk)
{
    return tk.mCurrentFile ? tk.mCurrentFile->stream.get() : nullptr;
}

void Ftk3dsSetCurrentStream(Toolkit3ds& tk, std::unique_ptr<FbxFileAccess> stream)
{
    if (!stream || !tk.mCurrentFile) {
        PushError3ds(tk, ERR_INVALID_ARG);
        return;
    }
    // The assignment destroys the stream the record held before, so pointers from
    // Ftk3dsCurrentStream must not be used after this.
    tk.mCurrentFile->stream = std::move(stream);
}

const char* Ftk3dsCurrentFilePath(const Toolkit3ds& tk)
{
    return tk.mCurrentFile ? tk.mCurrentFile->path.c_str() : "";
}

void Ftk3dsSetCurrentFilePath(Toolkit3ds& tk, const char* path)
{
    if (!path || !tk.mCurrentFile) {
        PushError3ds(tk, ERR_INVALID_ARG);
        return;
    }
    if (std::strlen(path) > kMaxPathText) {
        PushError3ds(tk, ERR_STRING_TOO_LONG);
        return;
    }
    // For a file being written, this path is where CloseRecord renames the temporary file to, so
    // changing it redirects the save.
    tk.mCurrentFile->path = path;
}

std::unique_ptr<Ftk3dsFile> Ftk3dsNewFileRecord(Toolkit3ds&) { return std::make_unique<Ftk3dsFile>(); }

// A result of 0 can mean the start of the file or that no stream is selected.
int64_t Ftk3dsTell(Toolkit3ds& tk)
{
    FbxFileAccess* stream = Ftk3dsCurrentStream(tk);
    return stream ? stream->Tell() : 0;
}

void Ftk3dsSeek(Toolkit3ds& tk, int64_t position)
{
    FbxFileAccess* stream = Ftk3dsCurrentStream(tk);
    if (!stream || !stream->IsOpen() || position < 0 || stream->Seek(position, 0) != 0) {
        PushError3ds(tk, ERR_READING_FILE);
    }
}

int64_t Ftk3dsFileSize(Toolkit3ds& tk)
{
    FbxFileAccess* stream = Ftk3dsCurrentStream(tk);
    return (stream && stream->IsOpen()) ? stream->GetSize() : 0;
}

// Paths are compared as exact text, so two spellings of the same file do not match. The mode is
// not checked: with one record reading and one writing the same path, the lower slot wins. Memory
// records are skipped, as their path is only a label.
Ftk3dsFile* Ftk3dsFindOpenFile(Toolkit3ds& tk, const char* path)
{
    if (!path) return nullptr;
    for (size_t slot = 0; slot < tk.mFileCount && slot < tk.mFiles.size(); ++slot) {
        Ftk3dsFile* file = tk.mFiles[slot].get();
        if (file && file->memory.empty() && file->path == path) return file;
    }
    return nullptr;
}

// ---- Opening and closing ---------------------------------------------------------------------------------------

Ftk3dsFile* Ftk3dsOpenFile(Toolkit3ds& tk, const char* path, const char* mode)
{
    if (!path || !mode) {
        PushError3ds(tk, ERR_INVALID_ARG);
        return nullptr;
    }
    if (tk.mErrorPending) {
        PushError3ds(tk, ERR_INIT_FAILED);
        return nullptr;
    }
    if (std::strlen(mode) > kMaxModeText) {
        PushError3ds(tk, ERR_STRING_TOO_LONG);
        return nullptr;
    }
    if (std::strlen(path) > kMaxPathText) {
        PushError3ds(tk, ERR_STRING_TOO_LONG);
        return nullptr;
    }
    int32_t bits = 0;
    // The first r or w decides and all other letters are ignored: "rb" reads, "wb" writes, "rw"
    // reads, and "b" alone is refused.
    for (const char* c = mode; *c && bits == 0; ++c) {
        if (*c == 'r') bits = kFileRead3ds;
        if (*c == 'w') bits = kFileWrite3ds;
    }
    if (bits == 0) {
        PushError3ds(tk, ERR_INIT_FAILED);
        return nullptr;
    }
    // The same path open in the same mode: that record serves again. Open for writing while the path is being
    // written by another record: that unfinished write is given up.
    for (size_t slot = 0; slot < tk.mFileCount && slot < tk.mFiles.size(); ++slot) {
        Ftk3dsFile* open = tk.mFiles[slot].get();
        if (!open || !open->memory.empty() || open->path != path) continue;
        if (open->mode == bits) return open;
        // With the two modes set here, this is reached when a path being written is opened for
        // reading. The writer is closed before the new open, so the reader sees the new content if
        // the save had finished and the old target otherwise. A reader on the path is left open
        // when a writer is added.
        if ((open->mode & kFileRead3ds) == 0) {
            Ftk3dsCloseFile(tk, open);
            if (Stopped3ds(tk)) return nullptr;
        }
    }

    std::unique_ptr<Ftk3dsFile> record = Ftk3dsNewFileRecord(tk);
    record->path = path;
    record->mode = bits;
    record->stream = std::make_unique<FbxFileAccess>();
    Ftk3dsFile* file = record.get();
    Ftk3dsRegisterFile(tk, std::move(record));
    // The stop test has to come before the index test, because a refused registration has already
    // destroyed the record that file points to.
    if (Stopped3ds(tk) || file->index == kNoFile3ds) return nullptr;

    bool opened = false;
    if (bits == kFileRead3ds) {
        opened = file->stream->OpenPath(path, FbxFileAccess::ModeRead, true);
    } else {
        // Writes go to a new file beside the target; closing renames it over the target once a save finished.
        // A file being read from that same path keeps its bytes until then.
        const FbxText folder = FbxPathTools::GetFolderName(path);
        // The temporary file is placed in the target's own folder, since a rename replaces a file
        // in one step only within one file system. A bare file name has no folder part, so "."
        // stands in.
        const FbxText temporary =
            FbxPathTools::GenerateTempFileName(folder.IsEmpty() ? "." : folder.GetChars(), ".tess3ds");
        if (!temporary.IsEmpty()) {
            file->temporary = 1;
            file->temporaryPath = temporary.GetChars();
            opened = file->stream->OpenPath(temporary.GetChars(), FbxFileAccess::ModeWrite, true);
        }
    }
    if (!opened) {
        PushError3ds(tk, ERR_OPENING_FILE);
        return nullptr;
    }
    return file;
}

// The input is copied into the record, so the caller may free its bytes after this returns. The
// name serves as a label and may be null.
Ftk3dsFile* Ftk3dsOpenMemory(Toolkit3ds& tk, const void* bytes, size_t size, const char* name)
{
    if (!bytes && size != 0) {
        PushError3ds(tk, ERR_INVALID_ARG);
        return nullptr;
    }
    if (tk.mErrorPending) {
        PushError3ds(tk, ERR_INIT_FAILED);
        return nullptr;
    }
    std::unique_ptr<Ftk3dsFile> record = Ftk3dsNewFileRecord(tk);
    record->path = name ? name : "";
    record->mode = kFileRead3ds;
    // One extra byte keeps the buffer non-null for an empty input.
    record->memory.assign(static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + size);
    // The extra byte also means a memory record never has an empty buffer, which is how the path
    // lookups tell it from a file on disk.
    record->memory.push_back(0);
    auto stream = std::make_unique<FbxMemoryFileAccess>();
    // Attaching must wait until the buffer is complete, because push_back can move it. The size
    // passed is the input's own, so the extra byte is never read as data.
    const bool opened = stream->Attach(record->memory.data(), size);
    record->stream = std::move(stream);
    Ftk3dsFile* file = record.get();
    Ftk3dsRegisterFile(tk, std::move(record));
    if (Stopped3ds(tk) || file->index == kNoFile3ds) return nullptr;
    if (!opened) {
        PushError3ds(tk, ERR_OPENING_FILE);
        return nullptr;
    }
    return file;
}

void Ftk3dsCloseFile(Toolkit3ds& tk, Ftk3dsFile* file)
{
    if (!file) {
        PushError3ds(tk, ERR_INVALID_ARG);
        return;
    }
    // Unregistering first frees the slot and clears the selection. The record then lives only in
    // this function and is destroyed on return, so the caller's pointer is dead afterwards.
    std::unique_ptr<Ftk3dsFile> record = Ftk3dsUnregisterFile(tk, file);
    if (!record) {
        // Not registered (the table holds only registered records): nothing owns it here.
        PushError3ds(tk, ERR_INVALID_ARG);
        return;
    }
    CloseRecord(tk, *record);
}

void Ftk3dsCloseAllFiles(Toolkit3ds& tk)
{
    // Closing empties a slot but does not lower mFileCount, so the loop bound holds steady and no
    // slot is skipped.
    for (size_t slot = 0; slot < tk.mFileCount && slot < tk.mFiles.size(); ++slot) {
        if (tk.mFiles[slot]) Ftk3dsCloseFile(tk, tk.mFiles[slot].get());
    }
    Ftk3dsReleaseFileTable(tk);
}

} // namespace Tessarine::fbx
