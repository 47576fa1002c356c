/*
 * Writes a scene as an FBX 5 file, or as records inside a container that another writer has open.
 * Opening creates the container and its header, WriteDocument adapts the scene, lets WriteBody
 * write the sections in a fixed order and undoes the changes, and CloseFile ends the container.
 * The sections report failure through the shared status, which CheckStep reads after each of them,
 * so the first failure stops the rest. Temporary changes to the scene and the writer's tables are
 * undone on success and failure alike.
 */
#include "sdk/fbx/writer/fbx5/FbxFileWriter5.h"

#include "sdk/fbx/core/FbxPathTools.h"
#include "sdk/fbx/writer/FbxExporter.h"
#include "sdk/fbx/io/FbxFieldFile.h"
#include "sdk/fbx/io/FbxIOSettings.h"
#include "sdk/fbx/scene/FbxScene.h"

#include <cstring>

namespace Tessarine::fbx {

FbxFileWriter5::FbxFileWriter5(FbxManager& manager, FbxExporter* exporter, int writerId, FbxErrorState* status)
    : FbxFileWriter(manager, writerId, status), mExporter(exporter)
{
    // The options are taken once, at construction; a later change on the exporter reaches this
    // writer only through SetOptionsObject.
    if (exporter) SetOptionsObject(exporter->OptionsObject());
}

FbxFileWriter5::~FbxFileWriter5()
{
    // A container is still here only when nobody called CloseFile.
    if (mContainer) CloseFile();
    FreeAnimationFlagMaps();
}

// BoolOption compares these paths as text, so they must match the spelling used in WriteBody
// exactly. "Character" is not among them, so characters and constraints follow their own option in
// a pose scene too.
const char* const FbxFileWriter5::kPoseSceneOptions[kPoseSceneOptionCount] = {
        "Export|AdvOptGrp|Fbx|Model",     "Export|AdvOptGrp|Fbx|Material",        "Export|AdvOptGrp|Fbx|Texture",
        "Export|AdvOptGrp|Fbx|Shape",     "Export|AdvOptGrp|Fbx|Gobo",            "Export|AdvOptGrp|Fbx|Pivot",
        "Export|AdvOptGrp|Fbx|Animation", "Export|AdvOptGrp|Fbx|Global_Settings", "Export|AdvOptGrp|Fbx|EMBEDDED"};

bool FbxFileWriter5::BoolOption(const char* path, bool defaultValue) const
{
    // This test comes before the options and the default. With no options object,
    // "Export|AdvOptGrp|Fbx|Texture" with default true would read true and write media; in a pose
    // scene it reads false.
    if (mPoseSceneWrite) {
        for (const char* option : kPoseSceneOptions) {
            if (std::strcmp(option, path) == 0) return false;
        }
    }
    const FbxIOSettings* options = OptionsObject();
    return options ? options->GetBoolOption(path, defaultValue) : defaultValue;
}

// Containers made by MakeContainer are in the legacy layout and give 4004, as does having no
// container.
int FbxFileWriter5::ChannelKeyFormat() const { return mContainer && !mContainer->IsLegacyLayout() ? 4005 : 4004; }

bool FbxFileWriter5::CheckStep()
{
    if (GetStatus().GetCode() == FbxErrorState::Success) return true;
    // Whatever the step reported is replaced by this one message.
    GetStatus().SetError(FbxErrorState::UnknownError, "Out of disk space");
    return false;
}

// ---- Opening and closing ----

static FbxFieldFile* MakeContainer(FbxFieldFile* existing, FbxErrorState& status, const FbxIOSettings* options)
{
    // A container that is already there is used as it stands; cache size and layout are set only
    // on a new one.
    if (existing) return existing;
    auto* container = new FbxFieldFile(0, &status);
    container->SetCacheSize(options ? options->GetIntOption("Export|AdvOptGrp|Cache|CacheSize", 8) : 8);
    container->SetLegacyLayout(true);
    return container;
}

static FbxFileHeaderRecord* PrepareHeader(FbxExporter* exporter)
{
    FbxFileHeaderRecord* header = exporter ? exporter->GetFileHeaderRecord() : nullptr;
    if (header) {
        // The record belongs to the exporter and is changed in place. Each open clears the flag,
        // so a time from an earlier export does not stay marked as valid.
        header->creationTimeStampValid = false;
        header->fileVersion = FbxFileWriter5::kFileVersion;
    }
    return header;
}

bool FbxFileWriter5::OpenFile(const char* fileName)
{
    mContainer = MakeContainer(mContainer, GetStatus(), OptionsObject());
    FbxFileHeaderRecord* header = PrepareHeader(mExporter);
    // Declared outside the block because header may point to it until the open call returns.
    FbxFileHeaderRecord fallback;
    if (!header) {
        fallback.fileVersion = kFileVersion;
        header = &fallback;
    }
    // A system path ("/home/x") is absolute as it stands; any other name is taken from the current folder.
    const char* name = fileName ? fileName : "";
    const FbxText path = name[0] == '/' ? FbxPathTools::FromSystemPath(name)
                                        : FbxPathTools::Join(FbxPathTools::GetCurrentFolder().GetChars(), name, true);
    // Write mode 1 passes true and false, mode 2 passes true and true, and other modes pass false
    // twice.
    return mContainer->OpenForWriteWithHeader(path.GetChars(), this, mWriteMode == 1 || mWriteMode == 2,
                                              mWriteMode == 2, header);
}

bool FbxFileWriter5::OpenStream(FbxStream* stream, void* streamData)
{
    mContainer = MakeContainer(mContainer, GetStatus(), OptionsObject());
    FbxFileHeaderRecord* header = PrepareHeader(mExporter);
    FbxFileHeaderRecord fallback;
    if (!header) {
        fallback.fileVersion = kFileVersion;
        header = &fallback;
    }
    return mContainer->OpenStreamForWriteWithHeader(stream, streamData, this, mWriteMode == 1 || mWriteMode == 2,
                                                    mWriteMode == 2, header);
}

bool FbxFileWriter5::CloseFile()
{
    if (!mContainer) {
        GetStatus().SetError(FbxErrorState::UnknownError, "File not opened");
        return false;
    }
    const bool closed = mContainer->CloseFile();
    // The container goes even when closing failed, so the result is kept first; the next open
    // makes a new one.
    delete mContainer;
    mContainer = nullptr;
    return closed;
}

// ---- The document write ----

bool FbxFileWriter5::WriteDocument(FbxObject* document)
{
    if (!document) {
        GetStatus().SetError(FbxErrorState::UnknownError, "Invalid document handle");
        return false;
    }
    // Both checks stand before PrepareScene, so a refused document is never altered.
    if (!document->Is(FbxScene::StaticClassId())) {
        GetStatus().SetError(FbxErrorState::UnknownError, "Document not supported");
        return false;
    }
    // Numbers are formatted by the container without the locale, so no locale switch is needed here.
    PrepareScene(document);
    const bool written = WriteBody(document, nullptr);
    // Runs after a failed write as well, or the caller's scene would keep the temporary curve
    // nodes and pivot states.
    RestoreScene(document);
    return written;
}

// For the "FBX53_MB55" form every node gets transform curve nodes and both pivot sets in state 0 for the
// duration of the write; RestoreScene destroys the curve nodes and puts the states back. The pivot animation,
// NURBS surfaces and names are written as the scene holds them: converting them would change the caller's scene.
bool FbxFileWriter5::PrepareScene(FbxObject* scene)
{
    // For other versions the scene is left as it is.
    if (std::strcmp(FileVersion().GetChars(), kExportVersion) != 0) return false;
    if (!scene || !scene->Is(FbxScene::StaticClassId())) return false;
    if (FbxNode* root = static_cast<FbxScene*>(scene)->GetRootNode()) {
        CreateTransformCurveNodes(*root);
        ResetPivotStates(*root);
    }
    return false;
}

bool FbxFileWriter5::RestoreScene(FbxObject*)
{
    // Both undo calls run whatever the version; only the answer depends on it.
    DestroyCreatedCurveNodes();
    RestorePivotStates();
    return std::strcmp(FileVersion().GetChars(), kExportVersion) == 0;
}

bool FbxFileWriter5::WriteBody(FbxObject* document, FbxFieldFile* container)
{
    // Refused without a report, unlike in WriteDocument; a caller that comes here directly has to
    // set the status itself.
    if (!document || !document->Is(FbxScene::StaticClassId())) return false;
    auto& scene = *static_cast<FbxScene*>(document);
    // The steps are checked through the status: a failure left from before this write must not stop it.
    GetStatus().Clear();
    // Kept so that a lent container can be swapped out again at the end. With a null container
    // argument the writer's own must already be open.
    FbxFieldFile* const own = mContainer;
    if (container) {
        mContainer = container;
    } else if (!mContainer) {
        GetStatus().SetError(FbxErrorState::UnknownError, "File not created");
        return false;
    }
    FbxNode* root = scene.GetRootNode();
    // From here on there must be no early return: shape names, media names and flag maps are put
    // back or freed further down. That is why the groups below are left with break.
    if (root) PrepareShapeNames(*root);
    mTakeSpans.clear();

    bool result = true;
    int mediaCount = 0;
    // First group: media, switcher, models, password, takes.
    do {
        if (BoolOption("Export|AdvOptGrp|Fbx|Texture", true)) {
            // With textures switched off the count stays 0, and the summary gets that 0.
            mediaCount = WriteMedia(scene, BoolOption("Export|AdvOptGrp|Fbx|EMBEDDED", false));
            if (!(result = CheckStep())) break;
        }
        WriteSwitcherSection(scene);
        if (!(result = CheckStep())) break;
        // Filled before the models and takes are written, and freed after the group whichever step
        // ended it.
        FillAnimationFlagMaps(scene);
        if (root) WriteModelSection(*root);
        if (!(result = CheckStep())) break;
        ApplyPassword();
        if (!(result = CheckStep())) break;
        if (BoolOption("Export|AdvOptGrp|Fbx|Animation", true)) {
            WriteTakes(scene);
            if (!(result = CheckStep())) break;
        }
    } while (false);
    FreeAnimationFlagMaps();

    // Second group, only after a whole first group.
    while (result) {
        // The loop body runs at most once, as it ends in a break; the loop only gives failed steps
        // a way out.
        if (BoolOption("Export|AdvOptGrp|Fbx|Gobo", true)) {
            WriteGoboManager(scene);
            if (!(result = CheckStep())) break;
        }
        if (BoolOption("Export|AdvOptGrp|Fbx|Character", true)) {
            WriteCharacters(scene);
            if (!(result = CheckStep())) break;
        }
        WriteSceneGenericPersistence(scene);
        if (!(result = CheckStep())) break;
        // Constraints have no option of their own. They follow "Character" but come after the
        // generic persistence, apart from the characters.
        if (BoolOption("Export|AdvOptGrp|Fbx|Character", true)) {
            WriteConstraints(scene);
            if (!(result = CheckStep())) break;
        }
        if (BoolOption("Export|AdvOptGrp|Fbx|Global_Settings", true)) {
            WriteSceneSettings(scene);
            WriteRendererSettings(scene);
            result = CheckStep();
        }
        break;
    }

    if (container) {
        // A lent container is handed back still open, without project end or summary, since its
        // owner goes on writing. The writer's own gets both, even after a failed step.
        mContainer = own;
    } else {
        mContainer->CloseProject();
        WriteSummary(scene, mediaCount);
    }
    if (root) RestoreShapeNames(*root);
    RestoreMediaNames();
    // Cleared at both ends, so the spans of one scene never reach the next write.
    mTakeSpans.clear();
    return result;
}

} // namespace Tessarine::fbx
