/*
 * Loads three kinds of sensor recordings as document resources: camera streams or skeleton files,
 * motion-capture streams, and facial recordings. Each importer makes its resource and passes the
 * path to Load, which stores the path first and then keeps the data only if reading succeeds. The
 * importers treat failure differently: the first two log a warning and report success, so the
 * resource stays in the document without data, while the facial one returns the failure. The two
 * stream resources can also write their own id into a node's attributes through one shared helper.
 */
#include "fwdfx/resources/SensorRecordingResources.h"

#include "core/system/FacialRecordingData.h"
#include "core/system/LogMessage.h"
#include "core/system/MocapStreamRecording.h"
#include "core/system/StringUtils.h"
#include "fwd/input/KinectSkeletonRecording.h"
#include "fwd/video/KinectStream.h"
#include "fxbase/application/Node.h"
#include "fxbase/application/ResourceHelpers.h"

#include <cstdio>

namespace Tessarine::FwdFX {

const char* const FwdKinectStreamResource::kTypeId = "AFAB48FF-8147-47cf-83B1-CA51E576E015";
const char* const FwdKinectStreamResource::kKinectSourceClassId = "E3C168EF-0548-450D-BF2E-1E975B6E143F";
const char* const FwdPNMocapStreamResource::kTypeId = "845C3A1C-FB09-45B4-95D9-DBB88F79149A";
const char* const FwdPNMocapStreamResource::kMocapStreamClassId = "2D940946-51E3-4E8F-83D2-6BEBC756A917";
const char* const FwdFacialDataRecordingResource::kTypeId = "96FF6CB7-FE21-473E-8394-A58E3231E7FD";

namespace {
const char* const kSensorRecordingResourcesSource = "Resource\\SensorRecordings";

bool IsSkeletonPath(const std::string& path)
{
    // Lower-casing first makes ".KSKEL" count too. Both Load and ShowOpenDialog decide by this
    // test, so they agree on which files are skeletons.
    return Core::ToLower(Core::GetExtension(path)) == ".kskel";
}

FileResourceImporter::Kind KinectKind()
{
    FileResourceImporter::Kind kind;
    // Only the stream extension is registered here, although the dialog filter below offers
    // skeleton files as well.
    kind.m_extensions = Extensions({".kinect"});
    kind.m_failureText = "unable to kinect stream: ";
    static const char filter[] = "Kinect Stream Files (*.kinect)\0*.kinect\0Kinect Skeleton Files (*.kskel)\0*.kskel\0";
    // The filter is a list of label and pattern pairs parted by null characters. The explicit
    // length carries both pairs into the string, where a plain pointer would stop after the first
    // label.
    kind.m_dialogFilter = std::string(filter, sizeof(filter) - 1);
    kind.m_dialogTitle = "Load Kinect Stream";
    kind.m_hasOfflineProperty = true;
    return kind;
}

FileResourceImporter::Kind MocapKind()
{
    FileResourceImporter::Kind kind;
    kind.m_extensions = Extensions({".pnmocap"});
    kind.m_failureText = "unable to mocap stream: ";
    static const char filter[] = "Mocap Stream Files (*.pnmocap)\0*.pnmocap\0";
    kind.m_dialogFilter = std::string(filter, sizeof(filter) - 1);
    kind.m_dialogTitle = "Load Mocap Stream";
    return kind;
}

FileResourceImporter::Kind FacialKind()
{
    FileResourceImporter::Kind kind;
    kind.m_extensions = Extensions({".frecord"});
    kind.m_failureText = "unable to load Facial Data Recording: ";
    static const char filter[] = "Facial Data Recording (*.frecord)\0*.frecord\0";
    kind.m_dialogFilter = std::string(filter, sizeof(filter) - 1);
    kind.m_dialogTitle = "Load Facial Data Recording";
    return kind;
}

void SetResourceIdOn(FXBase::Node* node, const char* name, int32_t id)
{
    // A null node is ignored, and instance nodes are left unchanged.
    if (!node || node->IsInstance()) return;
    FXBase::SetNodePropertyText(node, "Attributes", name, std::to_string(id));
}
} // namespace

// Kinect streams and skeleton recordings.

FwdKinectStreamResource::FwdKinectStreamResource(FXBase::ResourceImporter* importer) : Resource(importer) {}

FwdKinectStreamResource::~FwdKinectStreamResource() = default;

std::string FwdKinectStreamResource::GetName() const
{
    return Core::GetPathWithoutDrive(m_path);
}

std::string FwdKinectStreamResource::GetInfo() const
{
    // A skeleton recording fills m_skeleton and leaves m_stream null, so it gives an empty text,
    // as does a resource that failed to load.
    if (!m_stream) return std::string();
    return Core::FormatString("%d Frames", m_stream->GetFrameCount());
}

void FwdKinectStreamResource::ConfigureNode(FXBase::Node* node)
{
    SetResourceIdOn(node, "Kinect Stream", GetId());
}

bool FwdKinectStreamResource::IsLoaded() const
{
    // Answers for the stream alone, so it is false while a skeleton recording is held.
    return m_stream != nullptr;
}

// Both holders are emptied before the file type is looked at, so at most one of them is set
// afterwards, and neither after a failure. The offline flag reaches only the stream; skeleton
// files are loaded without it.
bool FwdKinectStreamResource::Load(const std::string& path, bool offline)
{
    m_path = path;
    m_stream.reset();
    m_skeleton.reset();
    if (IsSkeletonPath(path)) {
        auto skeleton = std::make_unique<Fwd::KinectSkeletonRecording>();
        if (!skeleton->Load(path)) return false;
        m_skeleton = std::move(skeleton);
        // Set only once the recording has been read, unlike m_path, which is set even when the
        // load fails.
        m_skeletonPath = path;
        return true;
    }
    auto stream = std::make_unique<Fwd::KinectStream>();
    if (!stream->Open(path, offline)) return false;
    // The first frames are decompressed now, so that a source starting at
    // the beginning of the stream finds its first frame ready.
    if (stream->PlayFrame(0))
        TESS_LOG(Core::LogLevel::Info, kSensorRecordingResourcesSource, "")
            << "kinect stream " << Core::GetPathWithoutDrive(path) << ": frame 1 of " << stream->GetFrameCount()
            << " ready (" << stream->GetColourWidth() << " x " << stream->GetColourHeight() << " colour, "
            << stream->GetDepthWidth() << " x " << stream->GetDepthHeight() << " depth)";
    // The result of PlayFrame above decides only whether the message is logged. A stream that
    // opened is kept even if its first frame does not play.
    m_stream = std::move(stream);
    return true;
}

LoadKinectStream::LoadKinectStream() : FileResourceImporter(KinectKind())
{
    AddOption("Resource Offline", "1", FXBase::IMPORTER_INTEGER);
    FinishProperties();
}

bool LoadKinectStream::ShowOpenDialog(void* ownerWindow, FXBase::Resource* currentResource, void* reserved)
{
    if (!FileResourceImporter::ShowOpenDialog(ownerWindow, currentResource, reserved)) return false;
    // The options start with offline set to 1, and GetFiles lists nothing while it is on. Clearing
    // it for a skeleton file gets that file listed. The base dialog has to run first, since the
    // file name is read from the property it fills.
    if (IsSkeletonPath(GetFilenameProperty())) FXBase::SetPropertyText(*this, "", "Resource Offline", "0");
    return true;
}

void LoadKinectStream::GetFiles(std::vector<std::string>& files)
{
    if (IsResourceOffline()) return;
    const auto* resource = static_cast<const FwdKinectStreamResource*>(GetCurrentResource());
    if (!resource) return;
    // The current resource may hold a path even when its data did not load, so the tests are on
    // the paths and not on the data.
    if (!resource->GetSkeletonPath().empty()) files.push_back(resource->GetSkeletonPath());
    if (!resource->GetPath().empty()) files.push_back(resource->GetPath());
}

void LoadKinectStream::GetExportFiles(std::vector<std::string>& files)
{
    GetFiles(files);
}

FXBase::Resource* LoadKinectStream::NewResource()
{
    return new FwdKinectStreamResource(this);
}

// Returns true whatever Load says, and the warning is the only sign of a failure. The resource
// keeps its path, so it can still be named and listed, but users of its stream or skeleton must
// expect null.
bool LoadKinectStream::LoadResource(FXBase::Resource* resource, const std::string& path)
{
    // A recording that is missing stays in the document, unloaded.
    if (!static_cast<FwdKinectStreamResource*>(resource)->Load(path, IsResourceOffline()))
        TESS_LOG(Core::LogLevel::Warning, kSensorRecordingResourcesSource, "") << GetKind().m_failureText << path;
    return true;
}

// Perception Neuron streams.

FwdPNMocapStreamResource::FwdPNMocapStreamResource(FXBase::ResourceImporter* importer) : Resource(importer) {}

FwdPNMocapStreamResource::~FwdPNMocapStreamResource() = default;

std::string FwdPNMocapStreamResource::GetName() const
{
    return Core::GetPathWithoutDrive(m_path);
}

std::string FwdPNMocapStreamResource::GetInfo() const
{
    if (!m_recording) return std::string();
    // The duration is narrowed to single precision and widened again, because a variadic call
    // passes floating-point values as double. A recording of 300 frames lasting 12.34 seconds
    // reads "300 Frames, 12.3 Seconds".
    return Core::FormatString("%d Frames, %.1f Seconds", m_recording->GetNumFrames(),
                              double(float(m_recording->GetDuration())));
}

void FwdPNMocapStreamResource::ConfigureNode(FXBase::Node* node)
{
    SetResourceIdOn(node, "Mocap Stream", GetId());
}

// The old recording stays in place while the new one is read, and is then either replaced or, on
// failure, dropped. It never remains beside a path it does not belong to.
bool FwdPNMocapStreamResource::Load(const std::string& path)
{
    m_path = path;
    auto recording = std::make_unique<Core::MocapStreamRecording>();
    if (!recording->Load(path)) {
        m_recording.reset();
        return false;
    }
    m_recording = std::move(recording);
    return true;
}

LoadPNMocapStream::LoadPNMocapStream() : FileResourceImporter(MocapKind())
{
    // This importer adds no options of its own, so there is no offline switch and GetFiles has no
    // such test.
    FinishProperties();
}

void LoadPNMocapStream::GetFiles(std::vector<std::string>& files)
{
    const auto* resource = static_cast<const FwdPNMocapStreamResource*>(GetCurrentResource());
    if (resource && !resource->GetPath().empty()) files.push_back(resource->GetPath());
}

void LoadPNMocapStream::GetExportFiles(std::vector<std::string>& files)
{
    GetFiles(files);
}

FXBase::Resource* LoadPNMocapStream::NewResource()
{
    return new FwdPNMocapStreamResource(this);
}

bool LoadPNMocapStream::LoadResource(FXBase::Resource* resource, const std::string& path)
{
    // As with the camera streams, a failed load is logged and the empty resource is kept.
    if (!static_cast<FwdPNMocapStreamResource*>(resource)->Load(path))
        TESS_LOG(Core::LogLevel::Warning, kSensorRecordingResourcesSource, "") << GetKind().m_failureText << path;
    return true;
}

// Facial data recordings.

FwdFacialDataRecordingResource::FwdFacialDataRecordingResource(FXBase::ResourceImporter* importer)
    : Resource(importer)
{
}

FwdFacialDataRecordingResource::~FwdFacialDataRecordingResource() = default;

std::string FwdFacialDataRecordingResource::GetName() const
{
    return Core::GetPathWithoutDrive(m_path);
}

// Reads into a local object first, so m_recording holds either a fully loaded recording or null,
// never a partly read one.
bool FwdFacialDataRecordingResource::Load(const std::string& path)
{
    m_path = path;
    auto recording = std::make_unique<Core::FacialRecordingData>();
    if (!recording->Load(path)) {
        m_recording.reset();
        return false;
    }
    m_recording = std::move(recording);
    return true;
}

LoadFacialDataRecording::LoadFacialDataRecording() : FileResourceImporter(FacialKind())
{
    FinishProperties();
}

bool LoadFacialDataRecording::ShowOpenDialog(void* ownerWindow, FXBase::Resource* /*currentResource*/,
                                             void* reserved)
{
    // The current resource is deliberately not passed on; the base dialog receives null whatever
    // the caller gave.
    return FileResourceImporter::ShowOpenDialog(ownerWindow, nullptr, reserved);
}

FXBase::Resource* LoadFacialDataRecording::NewResource()
{
    return new FwdFacialDataRecordingResource(this);
}

bool LoadFacialDataRecording::LoadResource(FXBase::Resource* resource, const std::string& path)
{
    // Failure goes back to the caller and nothing is logged here, unlike in the two stream
    // importers above.
    return static_cast<FwdFacialDataRecordingResource*>(resource)->Load(path);
}

} // namespace Tessarine::FwdFX
