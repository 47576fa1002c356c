// The FBX 5 header pre-read: the options that describe the file (template, password, content counts, current
// take), the take list and the header scene information, from a "Summary" extension section when the file has one,
// otherwise from a scan of the main section.
#include "sdk/fbx/readers/FbxFileReader5.h"
#include "sdk/fbx/readers/FbxReaderProperties.h"
#include "sdk/fbx/readers/FbxReaderShared.h"

#include "sdk/fbx/core/FbxTakeRecord.h"
#include "sdk/fbx/io/FbxFieldFile.h"
#include "sdk/fbx/io/FbxIOSettings.h"
#include "sdk/fbx/scene/FbxDocumentInfo.h"

#include <cstring>

namespace Tessarine::fbx {

namespace {

// Each name is both a field of "ContentCount" and the stem of an option: "Model" fills
// "Model_Count". ScanFileContents writes the same six options, so both routes report alike.
constexpr const char* kReader5CountNames[] = {"Model", "Device", "Character", "Actor", "Constraint", "Media"};

void Reader5SetInt(FbxIOSettings* settings, const char* name, int value)
{
    // Without settings the value is dropped and the read goes on, which still fills the take list
    // and the scene information.
    if (settings != nullptr) settings->SetIntOption(FbxReaderOptionPath(name).GetChars(), value);
}

void Reader5SetBool(FbxIOSettings* settings, const char* name, bool value)
{
    if (settings != nullptr) settings->SetBoolOption(FbxReaderOptionPath(name).GetChars(), value);
}

// The number of fields of that name in each block of the named records.
int Reader5CountInBlocks(FbxFieldFile& file, const char* blockName, const char* fieldName)
{
    int total = 0;
    const int blocks = file.FieldInstanceCount(blockName);
    for (int i = 0; i < blocks; ++i) {
        // A record that cannot be begun is skipped without an end call; begin and end must stay
        // paired, for the block as for the record. Groups holding 2, 0 and 5 fields give 7.
        if (!file.FieldReadBeginAt(blockName, i)) continue;
        if (file.FieldReadBlockBegin()) {
            total += file.FieldInstanceCount(fieldName);
            file.FieldReadBlockEnd();
        }
        file.FieldReadEnd();
    }
    return total;
}

} // namespace

bool FbxFileReader5::GetReadOptions(bool parse) { return GetReadOptions(nullptr, parse); }

bool FbxFileReader5::GetReadOptions(FbxFieldFile* container, bool parse)
{
    FbxFieldFile* const previous = mContext.container;
    // The helpers below reach the file through mContext.container, so it is switched for the
    // length of this call. A null argument selects the reader's own container.
    mContext.container = container != nullptr ? container : mOwnContainer;
    FbxFieldFile* file = mContext.container;
    bool result = true;
    if (file == nullptr) {
        GetStatus().SetError(FbxErrorState::UnknownError, "File not opened");
        // A project is already open, so it is used as it stands and left open for whoever opened
        // it. No summary is looked for; without parse nothing is read and the answer is false.
        result = false;
    } else if (file->CurrentProjectIndex() != -1) {
        if (parse) ScanFileContents();
        result = parse;
    } else if (ReadSummary()) {
        DecideLegacyLayout(true);
    } else if (!parse) {
        // Without parse only a summary can answer; the main section is not opened.
        result = false;
    } else {
        result = file->OpenProject();
        // The layout is decided before the scan, and the project opened here is closed here.
        if (result) {
            DecideLegacyLayout(false);
            ScanFileContents();
            file->CloseProject();
        }
    }
    // A borrowed container gives way to the one set before the call; otherwise the reader's own
    // stays in place.
    mContext.container = container != nullptr ? previous : mOwnContainer;
    return result;
}

bool FbxFileReader5::ReadSummary()
{
    FbxFieldFile& file = *mContext.container;
    bool found = false;
    // Runs from the last section down, so with several summaries the one with the highest index is
    // taken. Its section stays open for the reads below, while sections without a summary are
    // closed at once.
    for (int i = file.ExtensionSectionCount() - 1; i >= 0 && !found; --i) {
        if (!file.OpenExtensionSection(i)) continue;
        if (file.FieldInstanceCount("Summary") > 0) found = true;
        else file.CloseProject();
    }
    if (!found) return false;
    FbxIOSettings* settings = mContext.settings;
    if (file.FieldReadBegin("Summary")) {
        if (file.FieldReadBlockBegin()) {
            // A missing "Version" reads as 100, which is below the 101 needed for scene
            // information further down.
            const int version = file.FieldReadIntField("Version", 100);
            Reader5SetBool(settings, "Template", file.FieldReadBoolField("Template", false));
            Reader5SetBool(settings, "Password_Enable", file.FieldReadBoolField("PasswordProtection", false));
            if (file.FieldReadBegin("ContentCount")) {
                if (file.FieldReadBlockBegin()) {
                    for (const char* name : kReader5CountNames) {
                        FbxText option(name);
                        option += "_Count";
                        // A count missing from the block is stored as 0, so no earlier value of
                        // the option survives.
                        Reader5SetInt(settings, option.GetChars(), file.FieldReadIntField(name, 0));
                    }
                    file.FieldReadBlockEnd();
                }
                file.FieldReadEnd();
            }
            if (version >= 101) {
                FbxDocumentInfo* info = ReadSceneInfo5(mContext);
                // The reader owns the header information: the old one is destroyed before the
                // pointer is replaced, here even when the new read gave null.
                if (mHeaderSceneInfo != nullptr) mHeaderSceneInfo->Destroy();
                mHeaderSceneInfo = info;
            }
            ReadTakeList();
            file.FieldReadBlockEnd();
        }
        file.FieldReadEnd();
    }
    file.CloseProject();
    // True as soon as a "Summary" was found, whatever could be read from it, so GetReadOptions
    // does not scan the main section as well.
    return true;
}

void FbxFileReader5::ScanFileContents()
{
    FbxFieldFile& file = *mContext.container;
    FbxIOSettings* settings = mContext.settings;
    // Starts from the top of the block, wherever earlier reads stopped; the rewind at the end does
    // the same for the next reader.
    file.FieldReadRewindBlock();
    Reader5SetBool(settings, "Password_Enable", file.IsPasswordProtected());
    const int models = file.FieldInstanceCount("Model");
    Reader5SetInt(settings, "Model_Count", models);
    for (int i = 0; i < models; ++i) {
        if (!file.FieldReadBeginAt("Model", i)) continue;
        const char* name = file.FieldReadText();
        // Only the part after the last colon counts: "Model::~fbxexport~" compares as
        // "~fbxexport~", and a name without a colon is compared whole. The comparison is done
        // before the field is ended.
        const char* colon = std::strrchr(name, ':');
        const bool isTemplate = std::strcmp(colon != nullptr ? colon + 1 : name, "~fbxexport~") == 0;
        file.FieldReadEnd();
        if (isTemplate) {
            Reader5SetBool(settings, "Template", true);
            // One template model settles the option. When there is none, "Template" is not written
            // here.
            break;
        }
    }
    Reader5SetInt(settings, "Device_Count", file.FieldInstanceCount("Device"));
    // The main section spells these records in capitals, unlike the "Character" and "Actor" fields
    // of the summary.
    Reader5SetInt(settings, "Character_Count", file.FieldInstanceCount("CHARACTER"));
    Reader5SetInt(settings, "Actor_Count", file.FieldInstanceCount("ACTOR"));

    // Constraints lie two levels down, in the "Group" blocks inside "Constraints"; a file without
    // that record reports 0.
    int constraints = 0;
    if (file.FieldReadBegin("Constraints")) {
        if (file.FieldReadBlockBegin()) {
            constraints = Reader5CountInBlocks(file, "Group", "Constraint");
            file.FieldReadBlockEnd();
        }
        file.FieldReadEnd();
    }
    Reader5SetInt(settings, "Constraint_Count", constraints);

    int clips = 0;
    if (file.FieldReadBegin("Media")) {
        if (file.FieldReadBlockBegin()) {
            if (file.FieldReadBegin("Video")) {
                if (file.FieldReadBlockBegin()) {
                    // The outer "Video" record is a container for records of the same name, and
                    // only those whose "Type" is "Clip" are counted: types "Clip", "Image" and
                    // none give 1.
                    const int videos = file.FieldInstanceCount("Video");
                    for (int i = 0; i < videos; ++i) {
                        if (!file.FieldReadBeginAt("Video", i)) continue;
                        if (file.FieldReadBlockBegin()) {
                            if (std::strcmp(file.FieldReadTextField("Type", ""), "Clip") == 0) ++clips;
                            file.FieldReadBlockEnd();
                        }
                        file.FieldReadEnd();
                    }
                    file.FieldReadBlockEnd();
                }
                file.FieldReadEnd();
            }
            file.FieldReadBlockEnd();
        }
        file.FieldReadEnd();
    }
    Reader5SetInt(settings, "Media_Count", clips);

    // Both calls read from the current block, so each block entered above must have been left by
    // now.
    ReadTakeList();
    ReadHeaderSceneInfo();
    file.FieldReadRewindBlock();
}

// Reads at the file's current position: inside the "Summary" block when called from ReadSummary,
// in the main section when called from the scan.
void FbxFileReader5::ReadTakeList() { ReadHeaderTakeList(*mContext.container, this, mTakes, mContext.settings); }

void FbxFileReader5::ReadHeaderSceneInfo()
{
    FbxFieldFile& file = *mContext.container;
    if (!file.FieldReadBegin("SceneGenericPersistence")) return;
    if (file.FieldReadBlockBegin()) {
        FbxDocumentInfo* info = ReadSceneInfo5(mContext);
        // Information already held is given up only once its replacement exists; a failed read
        // keeps it.
        if (info != nullptr) {
            if (mHeaderSceneInfo != nullptr) mHeaderSceneInfo->Destroy();
            mHeaderSceneInfo = info;
        }
        file.FieldReadBlockEnd();
    }
    file.FieldReadEnd();
}

} // namespace Tessarine::fbx
