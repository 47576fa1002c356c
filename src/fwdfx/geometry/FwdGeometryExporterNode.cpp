/*
 * Holds the export settings, checks the file name against the file system and arms the run-time
 * exporter. ApplyProperties copies the values to whichever target it is given, BeginExport to
 * m_node itself. Activate, ApplyProperties and BeginExport on an enabled node refresh
 * m_filenameValid, and IsSourceAvailable answers from that flag without touching the disk.
 * BeginExport switches writing on as its last step, and EndExport switches it off.
 */
#include "fwdfx/geometry/FwdGeometryExporterNode.h"

#include "core/system/LogMessage.h"
#include "core/system/StringUtils.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyChoices.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "platform/os/FileSystem.h"

namespace Tessarine::FwdFX {

namespace {

constexpr const char* kGeometryExporterAttributes = "Attributes";
constexpr const char* kFPS = "FPS";
const char* const kSource = "FwdFX\\GeometryExporterNode";
using GeometryExporterR = FXBase::PropertyRequest;
using ExporterRow = FwdGeometryExporterNode::Row;

} // namespace

// The frame rate is kept for the documents that hold one, greyed out.
const ExporterRow FwdGeometryExporterNode::kRows[] = {
        Row{kGeometryExporterAttributes, "Export Properties", "0"}.Kind(FXBase::kRowInt).Widget(GeometryExporterR::WIDGET_BUTTON),
        Row{kGeometryExporterAttributes, "Filename", "export.obj"}.Kind(FXBase::kRowText),
        Row{kGeometryExporterAttributes, "Export Animation Sequence", "0"}
                .Keeps(&GeometryExporterValues::m_exportAnimationSequence)
                .Widget(GeometryExporterR::WIDGET_CHECKBOX),
        Row{kGeometryExporterAttributes, kFPS, "30"}.Kind(FXBase::kRowFloat),
};

FwdGeometryExporterNode::FwdGeometryExporterNode() = default;

bool FwdGeometryExporterNode::IsWritableFilename(const std::string& filename)
{
    if (filename.empty()) return false;
    std::string drive, folder, name, extension;
    Core::SplitPath(filename, drive, folder, name, extension);
    // A drive, or a folder from the root: relative names depend on where
    // the program happens to run.
    const bool absolute = !drive.empty() || (!folder.empty() && (folder[0] == '\\' || folder[0] == '/'));
    // "mesh.obj" stops here, having neither drive nor folder; so does a path whose extension is
    // shorter than two characters, such as a lone dot.
    if (!absolute || folder.empty() || name.empty() || extension.size() < 2) return false;
    Platform::FileInfo info;
    // The file itself need not exist; only its folder is looked up.
    return Platform::GetFileInfo(drive + folder, info) && info.isFolder;
}

// Finds the text by row number, so kFilenameRow has to follow when rows are added or moved before
// "Filename".
const std::string& FwdGeometryExporterNode::GetFilename() const { return RowValues().m_texts[kFilenameRow]; }

// The flag is as old as the last call: a folder removed since then shows only at the next check.
bool FwdGeometryExporterNode::CheckFilename()
{
    m_filenameValid = IsWritableFilename(GetFilename()) ? 1 : 0;
    return m_filenameValid != 0;
}

bool FwdGeometryExporterNode::Activate()
{
    CheckFilename();
    return FwdBaseModifier::Activate();
}

void FwdGeometryExporterNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    Fwd::GeometryExporterNode& node =
        FXBase::ApplyTargetOf<Fwd::GeometryExporterNode>(target, m_node, kApplyTypeId);
    node.m_filename = GetFilename();
    node.m_appendFrameNumber = m_exportAnimationSequence != 0;
    // An unusable name is still copied above; the check updates the flag and holds nothing back.
    CheckFilename();
}

bool FwdGeometryExporterNode::BeginExport()
{
    // Export is off from here on, so each early return below leaves it off.
    EndExport();
    PrepareExport();
    m_frameCounter = 0;
    EvaluateProperties(0.0f, 0.0f);
    // Tested after the evaluation above; a disabled node ends the attempt without a warning.
    if (!m_node.m_enabled) return false;
    TESS_GUARD_FALSE(CheckFilename(), Warning, kSource, "filename",
                     "no geometry export to \"" << GetFilename()
                                                << "\": an absolute path with an extension into a folder that "
                                                   "exists is needed");
    m_node.m_filename = GetFilename();
    m_node.m_appendFrameNumber = m_exportAnimationSequence != 0;
    m_node.ResetFrameCounter();
    m_node.m_exportEnabled = true;
    return true;
}

void FwdGeometryExporterNode::EndExport()
{
    m_node.m_exportEnabled = false;
}

bool FwdGeometryExporterNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    if (FXBase::PropertyChoices::Asks(request, GeometryExporterR::REQUEST_ENABLED, kFPS)) {
        request.m_enabled = false;
        return true;
    }
    return FwdBaseModifier::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
