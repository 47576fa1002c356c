#include "fwdfx/postfx/FwdVideoExporterPostProcess.h"

#include "core/renderer/BaseRenderReadbackHandler.h"
#include "core/system/LogMessage.h"
#include "d3d11/RenderDevice.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/geometry/FwdGeometryExporterNode.h"
#include "fwdfx/video/VideoProcessExporter.h"
#include "fxbase/application/Document.h"
#include "fxbase/application/Layer.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/application/ResourceHelpers.h"
#include "fxbase/application/Scene.h"
#include "fxbase/application/Settings.h"
#include "fxbase/application/Time.h"
#include "fxbase/property/Property.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace Tessarine::FwdFX {

namespace {

using R = FXBase::PropertyRequest;

constexpr const char* kSource = "FwdVideoExporterPostProcess";
const char* const kAttributes = "Attributes";

bool VideoExporterNamed(const FXBase::Property* property, std::initializer_list<const char*> names)
{
    if (!property) return false;
    for (const char* name : names)
        if (property->GetName() == name) return true;
    return false;
}

std::string VideoExporterText(const char* format, double value)
{
    char text[64];
    std::snprintf(text, sizeof(text), format, value);
    return text;
}

std::string VideoExporterInt(int64_t value)
{
    return std::to_string(value);
}

} // namespace

FwdVideoExporterPostProcess::FwdVideoExporterPostProcess() : FwdBasePostProcessNode("Video Exporter", false, false)
{
    BindSceneNode(&m_node);
    AddIntProperty(kAttributes, "Export Properties", "0", nullptr);
    AddStringProperty(kAttributes, "Filename", "export.mov", &m_fileName);
    AddIntProperty(kAttributes, "Width", "1280", &m_width);
    AddIntProperty(kAttributes, "Height", "720", &m_height);
    AddIntProperty(kAttributes, "Export Type", "0", &m_exportType);
    AddStringProperty(kAttributes, "Codec", "", &m_codec);
    AddIntProperty(kAttributes, "Quality", "100", &m_quality);
    AddFloatProperty(kAttributes, "FPS", "30", &m_fps);
    AddIntProperty(kAttributes, "Write Alpha Channel", "1", &m_writeAlpha);
    AddIntProperty(kAttributes, "Write Audio", "1", &m_writeAudio);
    AddIntProperty(kAttributes, "Audio Offset (Frames)", "0", &m_audioOffset);
}

FwdVideoExporterPostProcess::~FwdVideoExporterPostProcess()
{
    EndExport();
    BindSceneNode(nullptr);
}

uint32_t FwdVideoExporterPostProcess::ParseCodec(const std::string& text)
{
    uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        value = value * 10 + uint64_t(c - '0');
        if (value > 0xFFFFFFFFull) return 0xFFFFFFFFu;
    }
    return uint32_t(value);
}

bool FwdVideoExporterPostProcess::CheckTargetPath()
{
    // An absolute path into a folder that exists, with or without a drive.
    m_targetPathUsable = FwdGeometryExporterNode::IsWritableFilename(m_fileName);
    return m_targetPathUsable;
}

bool FwdVideoExporterPostProcess::Activate()
{
    CheckTargetPath();
    return FwdBasePostProcessNode::Activate();
}

void FwdVideoExporterPostProcess::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    Fwd::ExportVideoPostProcessNode& node = OwnTarget(target, m_node);
    node.m_width = m_width;
    node.m_height = m_height;
    node.m_changed = true;
    node.m_writeAlpha = m_profile.m_alphaEnabled;
}

void FwdVideoExporterPostProcess::PrepareExport()
{
    m_profile.m_width = m_width;
    m_profile.m_height = m_height;
    m_profile.m_exportType = m_exportType;
    m_profile.m_codec = int32_t(ParseCodec(m_codec));
    m_profile.m_quality = m_quality;
    m_profile.m_fps = double(m_fps);
    const FXBase::Layer* layer = GetLayer();
    const int32_t start = GetTime().GetStart(), end = GetTime().GetEnd();
    m_profile.m_startTime = layer ? layer->GetTime().LocalToGlobal(start, 0, nullptr) : start;
    m_profile.m_endTime = layer ? layer->GetTime().LocalToGlobal(end, 0, nullptr) : end;
    m_profile.m_maxFrames = 0;
    m_profile.m_alphaEnabled = m_writeAlpha != 0;
    m_profile.m_audioEnabled = m_writeAudio != 0;
    m_profile.m_audioOffset = m_audioOffset;
    CheckTargetPath();
}

void FwdVideoExporterPostProcess::ApplyExportProfile(const FXBase::ExportVideoProfile& profile)
{
    const std::pair<const char*, std::string> texts[] = {
            {"Width", VideoExporterInt(profile.m_width)},
            {"Height", VideoExporterInt(profile.m_height)},
            {"Export Type", VideoExporterInt(profile.m_exportType)},
            {"Codec", VideoExporterInt(uint32_t(profile.m_codec))},
            {"Quality", VideoExporterInt(profile.m_quality)},
            {"FPS", VideoExporterText("%f", profile.m_fps)},
            {"Write Alpha Channel", VideoExporterInt(profile.m_alphaEnabled ? 1 : 0)},
            {"Write Audio", VideoExporterInt(profile.m_audioEnabled ? 1 : 0)},
            {"Audio Offset (Frames)", VideoExporterInt(profile.m_audioOffset)},
    };
    for (const auto& [name, text] : texts) FXBase::SetPropertyText(*this, kAttributes, name, text);
    EvaluateProperties(0.0f, 0.0f);
    CheckTargetPath();
}

bool FwdVideoExporterPostProcess::BeginExport(const FXBase::ExportVideoProfile& driverProfile)
{
    EndExport();
    PrepareExport();
    m_frameCounter = 0;
    if (!m_node.m_enabled) return false;
    TESS_GUARD_FALSE(m_targetPathUsable, Warning, kSource, "targetPathUsable",
                     "no video export to \"" << m_fileName
                                             << "\": an absolute path with an extension into a folder that exists "
                                                "is needed");
    m_profile.m_fps = driverProfile.m_fps;
    m_profile.m_number = 0;
    // The run-time node writes frames of the size and alpha the exporter is
    // begun with.
    m_node.m_writeAlpha = m_profile.m_alphaEnabled;
    m_node.m_width = std::clamp(m_profile.m_width, 1, Fwd::ExportVideoPostProcessNode::kMaxSize);
    m_node.m_height = std::clamp(m_profile.m_height, 1, Fwd::ExportVideoPostProcessNode::kMaxSize);
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    m_handler.reset(device ? device->CreateRenderReadbackHandler() : nullptr);
    m_exporter.reset(FXBase::CreateVideoProcessExporter(m_profile.m_exportType));
    const bool begun = m_handler && m_exporter &&
                       m_exporter->Begin(m_fileName, m_handler.get(), uint32_t(m_node.m_width), uint32_t(m_node.m_height),
                                         m_profile.m_fps,
                                         m_profile.m_alphaEnabled, uint32_t(m_profile.m_codec),
                                         uint32_t(m_profile.m_quality), 0);
    if (!begun) {
        m_exporter.reset();
        m_handler.reset();
        return false;
    }
    m_node.m_exporting = true;
    m_handler->m_sourceNode = &m_node;
    m_profile.m_text = m_fileName;
    return true;
}

bool FwdVideoExporterPostProcess::ExportFrame()
{
    if (!m_node.m_enabled || !m_exporter || !m_handler || !m_node.TakeFrameReady()) return false;
    if (!m_exporter->CaptureFrame(m_handler.get(), m_frameCounter, false)) return false;
    ++m_frameCounter;
    m_profile.m_number = m_frameCounter;
    return true;
}

void FwdVideoExporterPostProcess::EndExport()
{
    if (m_exporter && m_handler) m_exporter->End(m_handler.get());
    m_exporter.reset();
    m_handler.reset();
    m_node.m_exporting = false;
}

bool FwdVideoExporterPostProcess::BeginExport()
{
    const FXBase::Layer* layer = GetLayer();
    const FXBase::Scene* scene = layer ? layer->GetScene() : nullptr;
    const FXBase::Document* document = scene && scene->GetDocument() ? scene->GetDocument()
                                                                      : FXBase::Document::GetCurrentDocument();
    return BeginExport(document ? document->GetSettings().m_exportProfile : FXBase::ExportVideoProfile());
}

void FwdVideoExporterPostProcess::ExportFrame(int32_t)
{
    ExportFrame();
}

bool FwdVideoExporterPostProcess::DescribeProperty(FXBase::PropertyRequest& request)
{
    static const std::vector<PropertyAnswer> kAnswers = {
            {"Export Type", R::WIDGET_DROPDOWN,
             {{0, "Quicktime GPU (.mov)"},
              {1, "Quicktime for Windows (.mov)"},
              {2, "Windows Media (.avi)"},
              {3, "Image Frame Sequence (.png, .jpg, .bmp)"},
              {4, "Animated Gif (.gif)"}},
             {}},
            {"Write Audio", R::WIDGET_CHECKBOX, {}, {}},
            {"Write Alpha Channel", R::WIDGET_CHECKBOX, {}, {}},
            {"Export Properties", R::WIDGET_BUTTON, {}, {}},
    };
    if (AnswerFromTable(request, kAnswers)) return true;
    if (request.m_code == R::REQUEST_ENABLED &&
        VideoExporterNamed(request.m_property, {"Codec", "Quality", "FPS", "Write Audio", "Audio Offset (Frames)"})) {
        request.m_enabled = false;
        return true;
    }
    if (request.m_code == R::REQUEST_READ_ONLY && VideoExporterNamed(request.m_property, {"Filename"})) {
        request.m_readOnly = true;
        return true;
    }
    if (request.m_code == R::REQUEST_FLAG15 && request.m_property) {
        request.m_flag15 = false;
        return true;
    }
    return FwdBasePostProcessNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
