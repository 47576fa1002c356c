// The "Embedding" section of FBX 7 files: whole files stored in the FBX file, written into the media folder, and
// the properties (path lists) that use them.
#include "sdk/fbx/readers/FbxReaderProperties.h"

#include "sdk/fbx/core/FbxErrorState.h"
#include "sdk/fbx/core/FbxFile.h"
#include "sdk/fbx/core/FbxObject.h"
#include "sdk/fbx/core/FbxObjectProperty.h"
#include "sdk/fbx/core/FbxPathTools.h"
#include "sdk/fbx/core/FbxValueConvert.h"
#include "sdk/fbx/io/FbxFieldFile.h"
#include "sdk/fbx/core/FbxPathLists.h"
#include "sdk/fbx/readers/FbxFileReader7.h"

#include <string>

namespace Tessarine::fbx {

// ---- File sink ----

FbxFileSink::~FbxFileSink() { mFile.Close(); }

// Ignores the announced size, since the file grows as it is written. A file still open from an
// earlier call is closed first and the failure flag is reset, so the sink can start over.
bool FbxFileSink::Reserve(int32_t)
{
    if (mFile.IsOpen()) mFile.Close();
    mWriteFailed = false;
    const FbxText folder = FbxPathTools::GetFolderName(mPath.GetChars());
    // A path with no folder part needs no folder, so the file is opened directly.
    if (!folder.IsEmpty() && !FbxPathTools::FolderExists(folder.GetChars())
        && !FbxPathTools::CreateFolder(folder.GetChars())) {
        return false;
    }
    return mFile.OpenPath(mPath.GetChars(), FbxFileAccess::ModeWrite, true);
}

bool FbxFileSink::Write(const void* bytes, int32_t count)
{
    if (!mFile.IsOpen() || count < 0) return false;
    if (mFile.Write(bytes, size_t(count)) != size_t(count)) {
        // A short write is remembered, so Close still reports failure if later writes succeed.
        mWriteFailed = true;
        return false;
    }
    return true;
}

bool FbxFileSink::Close()
{
    if (!mFile.IsOpen()) return false;
    // The file is closed before the flag is looked at, so a failed write doesn't leave it open. A
    // sink that never opened has already returned false above.
    return mFile.Close() && !mWriteFailed;
}

// ---- Path lists ----

FbxText ReplacePathListEntry(const char* list, int index, const char* replacement)
{
    // Rebuilds the list token by token: "a|b|c" with index 1 and replacement "x" gives "a|x|c". An
    // index that matches no token changes no entry, and a null replacement leaves that entry
    // empty.
    const FbxText text(list ? list : "");
    const int count = text.CountTokens("|");
    FbxText result;
    for (int i = 0; i < count; ++i) {
        if (i > 0) result += "|";
        if (i == index) result += replacement ? replacement : "";
        else result += text.TokenAt(i, "|");
    }
    return result;
}

void ReadEmbeddedFileConsumers(FbxFileReader7Private& reader, const char* name)
{
    FbxFieldFile& file = *reader.container;
    if (!file.FieldReadBlockBegin()) return;
    while (file.FieldReadBegin("Consumer")) {
        // The three values are read in their stored order before the object is looked up, so a
        // consumer with an unknown id is still read through and then skipped.
        const int64_t id = file.FieldReadInt64();
        const std::string propertyName = file.FieldReadText();
        const int32_t index = file.FieldReadInt();
        FbxObject* object = FindObjectById(reader, id);
        FbxObjectProperty property =
                object ? object->FindPropertyByPath(propertyName.c_str(), true) : FbxObjectProperty();
        if (property.IsValid()) {
            FbxText entry;
            GetPathListEntry(entry, property, index);
            // Only an entry that differs from the name is written, so a property that already
            // matches isn't set again.
            if (entry.Compare(name) != 0) {
                const FbxText list = property.GetText();
                const FbxText replaced = ReplacePathListEntry(list.GetChars(), index, name);
                property.SetValue(&replaced, kFbxTextType, true);
            }
        }
        file.FieldReadEnd();
    }
    file.FieldReadBlockEnd();
}

// ---- The section ----

namespace {

// Where a stored file goes: inside the media folder, under the last component of its name. A name from the file
// never reaches outside the folder ("../x" and "C:\x" give "<folder>/x"); a name without a plain last component is
// refused with code 3 (an invalid value), as the container refuses it.
bool MediaTargetPath(FbxText& out, const char* folder, const char* name, FbxErrorState& status)
{
    const FbxText leaf = FbxLastPathComponent(name);
    if (!FbxIsPlainFileName(leaf.GetChars())) {
        // The error also ends the file loop in ReadEmbeddedFiles, once the current record has been
        // finished.
        status.SetError(FbxErrorState::InvalidParameter, "Invalid embedded file name %s", name ? name : "");
        return false;
    }
    out = FbxPathTools::Join(folder, leaf.GetChars());
    return true;
}

} // namespace

bool ReadEmbeddedFiles(FbxFileReader7Private& reader, FbxDocument*)
{
    FbxFieldFile* file = reader.container;
    FbxErrorState& status = *reader.status;
    // A file without this section has nothing to extract, which counts as success.
    if (!file || !file->FieldReadBegin("Embedding")) return true;
    // With extraction turned off the whole section is passed over, so the consumers' paths stay as
    // they were read.
    if (!reader.BoolOption("Import|AdvOptGrp|FileFormat|Fbx|ExtractEmbeddedData", true)) {
        file->FieldReadEnd();
        return true;
    }
    if (!file->FieldReadBlockBegin()) {
        file->FieldReadEnd();
        return status.GetCode() == 0;
    }
    FbxText folder;
    while (status.GetCode() == 0 && file->FieldReadBegin("File")) {
        // The folder is requested at the first "File" record and reused for the rest; a section
        // without files never asks for one.
        if (folder.IsEmpty()) {
            const FbxText preferred = reader.TextOption("Import|IncludeGrp|EmbedTexture|ExtractFolder", "");
            folder = FbxText(file->GetMediaFolder(true, preferred.IsEmpty() ? nullptr : preferred.GetChars()));
            if (folder.IsEmpty()) {
                // Closes this "File" field before leaving the loop, so the calls after it close
                // the section's block and field at the right level.
                file->FieldReadEnd();
                status.SetError(1, "Unable to create .fbm folder to extract embedded files");
                break;
            }
        }
        if (!file->FieldReadBlockBegin()) {
            file->FieldReadEnd();
            continue;
        }
        const std::string name = file->FieldReadTextField("Filename", "");
        if (file->FieldReadBegin("Content")) {
            FbxText target;
            if (MediaTargetPath(target, folder.GetChars(), name.c_str(), status)) {
                FbxFileSink sink(target.GetChars());
                bool ok = ReadBinaryData(*file, status, sink);
                // Close stands first so that it runs even when reading failed; the file has to be
                // closed before it is removed below. Success needs both the read and the close to
                // succeed.
                ok = sink.Close() && ok;
                // A partly written file is deleted rather than left in the media folder.
                if (!ok) FbxFileTools::Remove(target.GetChars());
            }
            file->FieldReadEnd();
        }
        // Consumers are handled even when the record has no "Content". They receive the name as
        // stored in the record, not the path of the extracted copy.
        if (file->FieldReadBegin("Consumers")) {
            ReadEmbeddedFileConsumers(reader, name.c_str());
            file->FieldReadEnd();
        }
        file->FieldReadBlockEnd();
        file->FieldReadEnd();
    }
    file->FieldReadBlockEnd();
    file->FieldReadEnd();
    return status.GetCode() == 0;
}

} // namespace Tessarine::fbx
