/*
 * Keeps the export settings as document properties and runs at most one export at a time from
 * them. PrepareExport gathers the properties into m_profile; BeginExport then reads the profile,
 * creates a readback handler and an exporter, and sets m_node exporting. Each ExportFrame passes a
 * ready frame from the handler to the exporter, and EndExport finishes and releases both. The two
 * objects are created and dropped together, so a failed start leaves neither behind.
 */
#include "fwdfx/postfx/FwdVideoExporterPostProcess.h"

#include "core/renderer/BaseRenderReadbackHandler.h"
#include "core/system/LogMessage.h"
#include "d3d11/RenderDevice.h"
#include "fwdfx/geometry/FwdGeometryExporterNode.h"
#include "fwdfx/video/VideoProcessExporter.h"
#include "fxbase/application/Document.h"
#include "fxbase/application/Layer.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/application/ResourceHelpers.h"
#include "fxbase/application/Scene.h"
#include "fxbase/application/Settings.h"
#include "fxbase/application/Time.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/property/Property.h"

#include <algorithm>
#include <cstdio>

namespace Tessarine::FwdFX {

namespace {

using R = FXBase::PropertyRequest;

constexpr const char* kSource = "FwdVideoExporterPostProcess";
constexpr const char* kExporterAttributes = "Attributes";
constexpr const char* kFilename = "Filename";
constexpr const char* kWidth = "Width";
constexpr const char* kHeight = "Height";
constexpr const char* kExportType = "Export Type";
constexpr const char* kCodec = "Codec";
constexpr const char* kQuality = "Quality";
constexpr const char* kFPS = "FPS";
constexpr const char* kWriteAlpha = "Write Alpha Channel";
constexpr const char* kWriteAudio = "Write Audio";
constexpr const char* kAudioOffset = "Audio Offset (Frames)";
constexpr int32_t kCheckBox = R::WIDGET_CHECKBOX;
constexpr FXBase::PropertyChoice kExportTypes[] = {{0, "Quicktime GPU (.mov)"},
                                                   {1, "Quicktime for Windows (.mov)"},
                                                   {2, "Windows Media (.avi)"},
                                                   {3, "Image Frame Sequence (.png, .jpg, .bmp)"},
                                                   {4, "Animated Gif (.gif)"}};

// A null property matches no name, so callers need not test for it first.
bool VideoExporterNamed(const FXBase::Property* property, std::initializer_list<const char*> names)
{
    if (!property) return false;
    for (const char* name : names)
        if (property->GetName() == name) return true;
    return false;
}

// With "%f" the text has six decimals: 29.97 becomes "29.970000". Text beyond 63 characters would
// be cut, not overrun the buffer.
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
    // The file name and the codec stay off the rows, which keep no text in
    // a member; the rows around them keep their order.
    using T = FwdVideoExporterPostProcess;
    using Row = FXBase::PropertyRow<Fwd::ExportVideoPostProcessNode, T>;
    static const Row kButton[] = {
            Row{kExporterAttributes, "Export Properties", "0"}.Kind(FXBase::kRowInt).Widget(R::WIDGET_BUTTON),
    };
    static const Row kFrame[] = {
            Row{kExporterAttributes, kWidth, "1280"}.Keeps(&T::m_width),
            Row{kExporterAttributes, kHeight, "720"}.Keeps(&T::m_height),
            Row{kExporterAttributes, kExportType, "0"}.Keeps(&T::m_exportType).NumberedChoices(kExportTypes),
    };
    static const Row kCoding[] = {
            Row{kExporterAttributes, kQuality, "100"}.Keeps(&T::m_quality),
            Row{kExporterAttributes, kFPS, "30"}.Keeps(&T::m_fps),
            Row{kExporterAttributes, kWriteAlpha, "1"}.Keeps(&T::m_writeAlpha).Widget(kCheckBox),
            Row{kExporterAttributes, kWriteAudio, "1"}.Keeps(&T::m_writeAudio).Widget(kCheckBox),
            Row{kExporterAttributes, kAudioOffset, "0"}.Keeps(&T::m_audioOffset),
    };
    // The order of these five calls is the order in which the properties are added: button, file
    // name, frame settings, codec, then the remaining coding settings.
    FXBase::AddPropertyRows(*this, kButton, m_node);
    AddStringProperty(kExporterAttributes, kFilename, "export.mov", &m_fileName);
    FXBase::AddPropertyRows(*this, kFrame, m_node);
    AddStringProperty(kExporterAttributes, kCodec, "", &m_codec);
    FXBase::AddPropertyRows(*this, kCoding, m_node);
}

FwdVideoExporterPostProcess::~FwdVideoExporterPostProcess()
{
    // The handler points at m_node through m_sourceNode, and m_node is the first member to be
    // destroyed, so the export has to end before members go.
    EndExport();
    BindSceneNode(nullptr);
}

// Reads up to the first character that is not a digit: "12ab" gives 12, while "-1" gives 0 because
// the sign already stops it.
uint32_t FwdVideoExporterPostProcess::ParseCodec(const std::string& text)
{
    uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        value = value * 10 + uint64_t(c - '0');
        // Too large a number sticks at the maximum: "4294967296" gives 4294967295. Leaving at once
        // also keeps the 64-bit value from overflowing on long digit strings.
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
    // Refreshes the answer IsSourceAvailable gives. An unusable path does not stop activation; the
    // result is the base's alone.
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
    // The number is stored signed and cast back to unsigned in BeginExport, so values above
    // 2147483647 keep their bits.
    m_profile.m_codec = int32_t(ParseCodec(m_codec));
    m_profile.m_quality = m_quality;
    m_profile.m_fps = double(m_fps);
    const FXBase::Layer* layer = GetLayer();
    const int32_t start = GetTime().GetStart(), end = GetTime().GetEnd();
    // The node's times are relative to its layer, so the layer converts both ends; without a layer
    // they are taken as they stand.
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
    // The codec is cast to unsigned before printing: a stored -1 becomes "4294967295", which
    // ParseCodec reads back to the same bits, whereas "-1" would be read as 0. The file name is
    // not among these texts and stays as it was.
    const std::pair<const char*, std::string> texts[] = {
            {kWidth, VideoExporterInt(profile.m_width)},
            {kHeight, VideoExporterInt(profile.m_height)},
            {kExportType, VideoExporterInt(profile.m_exportType)},
            {kCodec, VideoExporterInt(uint32_t(profile.m_codec))},
            {kQuality, VideoExporterInt(profile.m_quality)},
            {kFPS, VideoExporterText("%f", profile.m_fps)},
            {kWriteAlpha, VideoExporterInt(profile.m_alphaEnabled ? 1 : 0)},
            {kWriteAudio, VideoExporterInt(profile.m_audioEnabled ? 1 : 0)},
            {kAudioOffset, VideoExporterInt(profile.m_audioOffset)},
    };
    for (const auto& [name, text] : texts) FXBase::SetPropertyText(*this, kExporterAttributes, name, text);
    EvaluateProperties(0.0f, 0.0f);
    CheckTargetPath();
}

bool FwdVideoExporterPostProcess::BeginExport(const FXBase::ExportVideoProfile& driverProfile)
{
    // A running export must be finished with the handler it was begun with, so this comes before
    // the new handler replaces it.
    EndExport();
    // Also rechecks the target path, so the test below judges the present file name and folder.
    PrepareExport();
    m_frameCounter = 0;
    if (!m_node.m_enabled) return false;
    TESS_GUARD_FALSE(m_targetPathUsable, Warning, kSource, "targetPathUsable",
                     "no video export to \"" << m_fileName
                                             << "\": an absolute path with an extension into a folder that exists "
                                                "is needed");
    // Replaces the rate PrepareExport took from the "FPS" property. It is the one value used from
    // the driver's profile.
    m_profile.m_fps = driverProfile.m_fps;
    m_profile.m_number = 0;
    // The run-time node writes frames of the size and alpha the exporter is
    // begun with.
    m_node.m_writeAlpha = m_profile.m_alphaEnabled;
    // A width of 0 becomes 1, and one above kMaxSize becomes kMaxSize. The exporter is begun with
    // these limited sizes, not with those in m_profile, so that it agrees with the node.
    m_node.m_width = std::clamp(m_profile.m_width, 1, Fwd::ExportVideoPostProcessNode::kMaxSize);
    m_node.m_height = std::clamp(m_profile.m_height, 1, Fwd::ExportVideoPostProcessNode::kMaxSize);
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    m_handler.reset(device ? device->CreateRenderReadbackHandler() : nullptr);
    m_exporter.reset(FXBase::CreateVideoProcessExporter(m_profile.m_exportType));
    // Begin is reached only when both objects exist; a missing device leaves the handler null and
    // ends in the failure branch.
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
    // Set only once the exporter has begun, so a refused start never leaves the node exporting.
    m_node.m_exporting = true;
    m_handler->m_sourceNode = &m_node;
    m_profile.m_text = m_fileName;
    return true;
}

bool FwdVideoExporterPostProcess::ExportFrame()
{
    // TakeFrameReady comes last, so a frame is not taken when the node is off or no export runs.
    if (!m_node.m_enabled || !m_exporter || !m_handler || !m_node.TakeFrameReady()) return false;
    if (!m_exporter->CaptureFrame(m_handler.get(), m_frameCounter, false)) return false;
    // Advances only after a successful capture, so a failed one leaves no gap in the numbering.
    // The first frame is passed as 0, after which m_number is 1, the count captured so far.
    ++m_frameCounter;
    m_profile.m_number = m_frameCounter;
    return true;
}

void FwdVideoExporterPostProcess::EndExport()
{
    // End uses the handler, so it runs before either object is released. With no export running,
    // both pointers are null and only the flag is cleared, which makes repeated calls harmless.
    if (m_exporter && m_handler) m_exporter->End(m_handler.get());
    m_exporter.reset();
    m_handler.reset();
    m_node.m_exporting = false;
}

bool FwdVideoExporterPostProcess::BeginExport()
{
    const FXBase::Layer* layer = GetLayer();
    const FXBase::Scene* scene = layer ? layer->GetScene() : nullptr;
    // Prefers the document that owns this node's layer and falls back to the current one; with
    // neither, a default profile supplies the rate.
    const FXBase::Document* document = scene && scene->GetDocument() ? scene->GetDocument()
                                                                      : FXBase::Document::GetCurrentDocument();
    return BeginExport(document ? document->GetSettings().m_exportProfile : FXBase::ExportVideoProfile());
}

// The driver's frame number is ignored, since m_frameCounter numbers the frames, and the result of
// the capture is dropped.
void FwdVideoExporterPostProcess::ExportFrame(int32_t)
{
    ExportFrame();
}

bool FwdVideoExporterPostProcess::DescribeProperty(FXBase::PropertyRequest& request)
{
    // These five properties are reported as disabled whatever the export type. Returning true
    // settles the request without asking the base.
    if (request.m_code == R::REQUEST_ENABLED &&
        VideoExporterNamed(request.m_property, {kCodec, kQuality, kFPS, kWriteAudio, kAudioOffset})) {
        request.m_enabled = false;
        return true;
    }
    if (request.m_code == R::REQUEST_READ_ONLY && VideoExporterNamed(request.m_property, {kFilename})) {
        request.m_readOnly = true;
        return true;
    }
    // Holds for every property of the node; a request without a property goes on to the base.
    if (request.m_code == R::REQUEST_FLAG15 && request.m_property) {
        request.m_flag15 = false;
        return true;
    }
    return FwdBasePostProcessNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
