/*
 * Connects the C3D marker file to the generic optical import and export. The reader and writer
 * each supply an FbxC3dFile that is given their settings, and the shared base classes do the scene
 * work through it. What is added here is the C3D defaults, a check that the frame range fits the
 * format, and the passing on of the file's own error text. The two functions at the end create the
 * reader and writer for a manager.
 */
#include "sdk/fbx/motion/FbxC3dReaderWriter.h"

#include "sdk/fbx/core/FbxErrorState.h"
#include "sdk/fbx/io/FbxImporter.h"
#include "sdk/fbx/writer/FbxExporter.h"
#include "sdk/fbx/io/FbxIOSettings.h"
#include "sdk/fbx/motion/FbxC3dFile.h"
#include "sdk/fbx/motion/FbxMotionFormats.h"

#include <cmath>

namespace Tessarine::fbx {

namespace {

const char kImportBase[] = "Import|AdvOptGrp|FileFormat|Motion_Base|";
const char kExportBase[] = "Export|AdvOptGrp|FileFormat|Motion_Base|";

std::string C3dOption(const char* base, const char* name)
{
    return std::string(base) + name;
}

// Options missing from the settings are skipped.
void SetIfPresent(FbxIOSettings* settings, const std::string& path, bool value)
{
    if (settings && settings->FindOption(path.c_str()).IsValid()) settings->SetBoolOption(path.c_str(), value);
}

} // namespace

FbxFileReaderC3d::FbxFileReaderC3d(FbxManager& manager, int readerId, FbxErrorState* status)
    : FbxFileReaderOptical(manager, readerId, status, "Vicon C3D File Importer", "C3D")
{
}

std::unique_ptr<FbxMarkerMotionFile> FbxFileReaderC3d::NewMarkerFile()
{
    auto file = std::make_unique<FbxC3dFile>();
    file->ioSettings = IOSettingsObject();
    return file;
}

void FbxFileReaderC3d::SetDefaultOptions()
{
    FbxIOSettings* settings = IOSettingsObject();
    SetIfPresent(settings, C3dOption(kImportBase, "MotionAsOpticalSegments"), true);
    SetIfPresent(settings, C3dOption(kImportBase, "MotionSetOccludedToLastValidPos"), true);
    SetIfPresent(settings, C3dOption(kImportBase, "MotionActorPrefix"), true);
    // ReadTimecode adds to MotionStart instead of replacing it, so every further call on the same
    // settings would shift the start again. The cast gives null, and the step is skipped, when
    // there is no marker file.
    if (auto* file = dynamic_cast<FbxC3dFile*>(GetMarkerFile())) file->ReadTimecode(settings);
}

FbxFileWriterC3d::FbxFileWriterC3d(FbxManager& manager, int writerId, FbxErrorState* status)
    : FbxFileWriterOptical(manager, writerId, status, "Vicon C3D File Exporter")
{
}

std::unique_ptr<FbxMarkerMotionFile> FbxFileWriterC3d::NewMarkerFile()
{
    auto file = std::make_unique<FbxC3dFile>();
    file->ioSettings = OptionsObject();
    return file;
}

bool FbxFileWriterC3d::SetDefaultOptions()
{
    FbxIOSettings* settings = OptionsObject();
    SetIfPresent(settings, C3dOption(kExportBase, "MotionGapsAsValidData"), false);
    SetIfPresent(settings, C3dOption(kExportBase, "MotionC3DRealFormat"), true);
    SetIfPresent(settings, C3dOption(kExportBase, "MotionFromGlobalPosition"), false);
    return true;
}

// Refuses an export whose frame numbers would not fit 16 bits. Without settings the count is 0, so
// the export is refused as well.
bool FbxFileWriterC3d::PreprocessScene(FbxObject*)
{
    FbxIOSettings* settings = OptionsObject();
    const int64_t count = settings ? settings->GetIntOption(C3dOption(kExportBase, "MotionFrameCount").c_str(), 0) : 0;
    const double start =
        settings ? settings->GetTimeOption(C3dOption(kExportBase, "MotionStart").c_str()).GetSecondsDouble() : 0.0;
    const double rate = settings ? settings->GetDoubleOption(C3dOption(kExportBase, "MotionFrameRate").c_str(), 0.0) : 0.0;
    const double x = start * rate;
    const double whole = std::floor(x);
    // Rounds the start to the nearest frame, halves upward: x = 240.4 gives 240 and 240.5 gives
    // 241.
    const double first = x - whole < 0.5 ? whole : whole + 1.0;
    // The last frame is first + count - 1: a start of 540 s at 120 frames per second is frame
    // 64800, so 736 frames end at 65535 and pass, while 737 are refused.
    if (count >= 1 && first >= 0.0 && first <= 65535.0 && first + static_cast<double>(count) - 1.0 <= 65535.0)
        return true;
    GetStatus().SetError(1, "Vicon C3D only support frame range [0, 65536]");
    return false;
}

bool FbxFileWriterC3d::WriteDocument(FbxObject* document)
{
    if (FbxFileWriterOptical::WriteDocument(document)) return true;
    const auto* file = dynamic_cast<const FbxC3dFile*>(GetMarkerFile());
    // The file's message replaces the general error only when there is one. It goes through "%s"
    // so that a percent sign in it is not taken as a format.
    if (file != nullptr && !file->LastError().empty()) GetStatus().SetError(1, "%s", file->LastError().c_str());
    return false;
}

FbxFileReader* CreateC3dReader(FbxManager* manager, FbxImporter* importer, int, int formatIndex)
{
    if (manager == nullptr) return nullptr;
    // The caller receives ownership of the new object. Without an importer the reader gets a null
    // status.
    return new FbxFileReaderC3d(*manager, formatIndex, importer ? &importer->GetStatus() : nullptr);
}

FbxFileWriter* CreateC3dWriter(FbxManager* manager, FbxExporter* exporter, int, int formatIndex)
{
    if (manager == nullptr) return nullptr;
    return new FbxFileWriterC3d(*manager, formatIndex, exporter ? &exporter->GetStatus() : nullptr);
}

} // namespace Tessarine::fbx
