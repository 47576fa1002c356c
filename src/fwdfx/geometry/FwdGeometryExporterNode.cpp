#include "fwdfx/geometry/FwdGeometryExporterNode.h"

#include "core/system/LogMessage.h"
#include "core/system/StringUtils.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "fxbase/property/Property.h"
#include "platform/os/FileSystem.h"

namespace Tessarine::FwdFX {

namespace {

const char* const kAttributes = "Attributes";
const char* const kSource = "FwdFX\\GeometryExporterNode";
using R = FXBase::PropertyRequest;

bool IsNamed(const FXBase::Property* property, const char* name)
{
    return property && property->GetName() == name;
}

} // namespace

FwdGeometryExporterNode::FwdGeometryExporterNode() : FwdBaseModifier("Geometry Exporter")
{
    BindSceneNode(&m_node);
    AddIntProperty(kAttributes, "Export Properties", "0", nullptr);
    AddStringProperty(kAttributes, "Filename", "export.obj", &m_filename);
    AddIntProperty(kAttributes, "Export Animation Sequence", "0", &m_exportAnimationSequence);
    AddFloatProperty(kAttributes, "FPS", "30", &m_fps);
    SetName("Geometry Exporter");
}

FwdGeometryExporterNode::~FwdGeometryExporterNode()
{
    BindSceneNode(nullptr);
}

bool FwdGeometryExporterNode::IsWritableFilename(const std::string& filename)
{
    if (filename.empty()) return false;
    std::string drive, folder, name, extension;
    Core::SplitPath(filename, drive, folder, name, extension);
    // A drive, or a folder from the root: relative names depend on where
    // the program happens to run.
    const bool absolute = !drive.empty() || (!folder.empty() && (folder[0] == '\\' || folder[0] == '/'));
    if (!absolute || folder.empty() || name.empty() || extension.size() < 2) return false;
    Platform::FileInfo info;
    return Platform::GetFileInfo(drive + folder, info) && info.isFolder;
}

bool FwdGeometryExporterNode::CheckFilename()
{
    m_filenameValid = IsWritableFilename(m_filename) ? 1 : 0;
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
        FXBase::ApplyTargetOf<Fwd::GeometryExporterNode>(target, m_node, Scenegraph::BaseNode::kTypeId);
    node.m_filename = m_filename;
    node.m_appendFrameNumber = m_exportAnimationSequence != 0;
    CheckFilename();
}

bool FwdGeometryExporterNode::BeginExport()
{
    EndExport();
    PrepareExport();
    m_frameCounter = 0;
    EvaluateProperties(0.0f, 0.0f);
    if (!m_node.m_enabled) return false;
    TESS_GUARD_FALSE(CheckFilename(), Warning, kSource, "filename",
                     "no geometry export to \"" << m_filename
                                                   << "\": an absolute path with an extension into a folder that "
                                                      "exists is needed");
    m_node.m_filename = m_filename;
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
    if (request.m_code == R::REQUEST_WIDGET_KIND && IsNamed(request.m_property, "Export Animation Sequence")) {
        request.m_widgetKind = R::WIDGET_CHECKBOX;
        return true;
    }
    if (request.m_code == R::REQUEST_WIDGET_KIND && IsNamed(request.m_property, "Export Properties")) {
        request.m_widgetKind = R::WIDGET_BUTTON;
        return true;
    }
    if (request.m_code == R::REQUEST_ENABLED && IsNamed(request.m_property, "FPS")) {
        request.m_enabled = false;
        return true;
    }
    return FwdBaseModifier::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
