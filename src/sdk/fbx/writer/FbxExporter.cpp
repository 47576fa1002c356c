/*
 * Runs one export through a writer that lives only from a successful open to the end of that
 * export. Both open calls settle the format index, let CreateWriter build and configure the
 * writer, then open its target; a failure at any of these points leaves no writer behind. Export
 * uses the writer up, so each export needs its own open. Writer and exporter share mStatus, and
 * the general messages of the open calls and of Export are set only while it still reads Success,
 * which keeps a more exact report. WriteNestedFbx5 stands apart: it leaves mWriter alone and works
 * with a temporary writer.
 */
#include "sdk/fbx/writer/FbxExporter.h"

#include "sdk/fbx/core/FbxClassRecords.h"
#include "sdk/fbx/core/FbxDynamicLibrary.h"
#include "sdk/fbx/core/FbxFormatRegistry.h"
#include "sdk/fbx/io/FbxIOSettings.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxMemory.h"
#include "sdk/fbx/core/FbxStream.h"
#include "sdk/fbx/io/FbxFieldFile.h"
#include "sdk/fbx/io/FbxFileWriter.h"
#include "sdk/fbx/writer/fbx5/FbxFileWriter5.h"

#include <new>

namespace Tessarine::fbx {

FBX_IMPLEMENT_CLASS(FbxExporter, Exporter);

FbxExporter::FbxExporter(FbxManager* manager, const char* name) : FbxIOBase(manager, name)
{
    // A failed allocation leaves the record null, so users of GetFileHeaderRecord must check it.
    void* block = MemAllocate(sizeof(FbxFileHeaderRecord));
    mHeaderRecord = block ? ::new (block) FbxFileHeaderRecord() : nullptr;
}

FbxExporter::~FbxExporter() = default;

void FbxExporter::ConstructProperties(const FbxObject* cloneSource) { FbxIOBase::ConstructProperties(cloneSource); }

void FbxExporter::Teardown(bool recursive)
{
    // The writer goes first: closing its file can still need the header record and the options.
    CloseWriter();
    FbxDestroyOwned(mHeaderRecord);
    mOptions = nullptr;
    FbxIOBase::Teardown(recursive);
}

void FbxExporter::SetOptionsObject(FbxIOSettings* settings)
{
    mOptions = settings;
    // A writer that is already open switches to the new options at once.
    if (mWriter) mWriter->SetOptionsObject(settings);
}

void FbxExporter::CloseWriter()
{
    if (!mWriter) return;
    FbxFileWriter* writer = mWriter;
    // The member is cleared before the close, so a nested call finds no writer and returns. The
    // result of this close is dropped; Export closes the file itself beforehand because it needs
    // that result.
    mWriter = nullptr;
    if (writer->HasOpenFile()) writer->CloseFile();
    delete writer;
}

bool FbxExporter::CreateWriter()
{
    CloseWriter();
    const FbxFormatRegistry* registry = GetManager() ? GetManager()->GetFormatRegistry() : nullptr;
    mWriter = registry ? registry->CreateWriter(GetManager(), this, mFormatIndex) : nullptr;
    if (!mWriter) {
        mStatus.SetError(FbxErrorState::UnknownError, "Unexpected file type");
        return false;
    }
    mWriter->SetOptionsObject(mOptions);
    const char* version = mExportVersion.GetChars();
    // With no version chosen, the first entry of the format's list is taken; a missing or empty
    // list gives "".
    if (mExportVersion.IsEmpty()) {
        const char* const* versions = registry->WriterVersions(mFormatIndex);
        version = versions && versions[0] ? versions[0] : "";
    }
    mWriter->SetFileVersion(version);
    return true;
}

bool FbxExporter::OpenFile(const char* fileName, int formatIndex, FbxIOSettings* settings)
{
    CloseWriter();
    FbxIOBase::OpenFile(fileName, formatIndex, settings);
    // Null settings keep the options given earlier instead of clearing them.
    if (settings) SetOptionsObject(settings);
    if (mFileName.IsEmpty()) {
        mStatus.SetError(FbxErrorState::UnknownError, "Uninitialized filename");
        return false;
    }
    // Without a registry the index stays negative and CreateWriter then fails with "Unexpected
    // file type".
    if (formatIndex < 0) {
        const FbxFormatRegistry* registry = GetManager() ? GetManager()->GetFormatRegistry() : nullptr;
        if (registry && !registry->DetectWriterFormat(fileName, formatIndex)) formatIndex = registry->NativeWriter();
    }
    mFormatIndex = formatIndex;
    if (!CreateWriter()) return false;
    if (!mWriter->OpenFile(fileName)) {
        if (mStatus.GetCode() == FbxErrorState::Success) {
            mStatus.SetError(FbxErrorState::UnknownError, "File not created");
        }
        CloseWriter();
        return false;
    }
    return true;
}

bool FbxExporter::OpenStream(FbxStream* stream, void* streamData, int formatIndex, FbxIOSettings* settings)
{
    CloseWriter();
    mStatus.Clear();
    // A stream has no name, so one left from an earlier OpenFile must not remain.
    mFileName.Clear();
    if (settings) SetOptionsObject(settings);
    if (!stream) {
        mStatus.SetError(FbxErrorState::UnknownError, "Uninitialized filename");
        return false;
    }
    mFormatIndex = formatIndex < 0 ? stream->GetWriterId() : formatIndex;
    if (!CreateWriter()) return false;
    if (!mWriter->AcceptsStreams()) {
        mStatus.SetError(FbxErrorState::UnknownError, "Writer doesn't support streams");
        CloseWriter();
        return false;
    }
    if (!mWriter->OpenStream(stream, streamData)) {
        if (mStatus.GetCode() == FbxErrorState::Success) {
            mStatus.SetError(FbxErrorState::UnknownError, "File not created");
        }
        CloseWriter();
        return false;
    }
    return true;
}

bool FbxExporter::Export(FbxObject* document)
{
    // A second Export after one open ends here, since the first has destroyed the writer.
    if (!mWriter || !mWriter->HasOpenFile()) {
        mStatus.SetError(FbxErrorState::UnknownError, "File not opened");
        return false;
    }
    // Handed over here and not at opening, so a tracker set after the open still counts.
    mWriter->SetProgressTracker(mProgress);
    bool written = mWriter->WriteDocument(document);
    // The file is closed whatever the write gave; a close that fails loses the file's end.
    if (!mWriter->CloseFile()) written = false;
    if (!written && mStatus.GetCode() == FbxErrorState::Success) {
        mStatus.SetError(FbxErrorState::UnknownError, "Out of disk space");
    }
    CloseWriter();
    return written;
}

bool FbxExporter::WriteNestedFbx5(FbxObject* document, FbxFieldFile* container)
{
    if (!container) {
        mStatus.SetError(FbxErrorState::UnknownError, "File not created");
        return false;
    }
    // The nested scene is written in the legacy layout with the parts a pose scene does not carry switched off;
    // the caller's options and container get their values back afterwards.
    constexpr int kCount = FbxFileWriter5::kPoseSceneOptionCount;
    bool kept[kCount] = {};
    for (int i = 0; i < kCount; ++i) {
        // Each path may stand in the table only once: a second entry would read the false just
        // set, and the restoring loop would end on that value.
        kept[i] = mOptions && mOptions->GetBoolOption(FbxFileWriter5::kPoseSceneOptions[i], false);
        if (mOptions) mOptions->SetBoolOption(FbxFileWriter5::kPoseSceneOptions[i], false);
    }
    const bool legacy = container->IsLegacyLayout();
    container->SetLegacyLayout(true);

    bool written = false;
    if (GetManager()) {
        // This writer never owns the container. WriteBody takes it back out before returning, so
        // the destructor does not close the caller's file.
        FbxFileWriter5 writer(*GetManager(), this, mFormatIndex, &mStatus);
        // Options the options object lacks read false too.
        writer.SetPoseSceneWrite(true);
        written = writer.WriteBody(document, container);
    }

    container->SetLegacyLayout(legacy);
    for (int i = 0; i < kCount; ++i) {
        if (mOptions) mOptions->SetBoolOption(FbxFileWriter5::kPoseSceneOptions[i], kept[i]);
    }
    if (!written) mStatus.SetError(FbxErrorState::UnknownError, "Out of disk space");
    return written;
}

} // namespace Tessarine::fbx
