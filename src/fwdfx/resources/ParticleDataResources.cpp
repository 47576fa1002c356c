/*
 * Turns three kinds of recorded data files into document resources. For each kind an importer
 * supplies dialog texts and options, makes an empty resource in NewResource, and has LoadResource
 * pass the path and options to that resource's Load. A frame sequence is read from its cache or
 * rebuilt frame by frame, a particle cache is opened as a stream with its first frames requested
 * early, and a pressure recording is read whole and offered to PressureFloorHandler. The resources
 * own their data; the handler is the one party outside them that is told of it, so each Offer is
 * paired with a later Withdraw.
 */
#include "fwdfx/resources/ParticleDataResources.h"

#include "core/system/FileStream.h"
#include "core/system/LogMessage.h"
#include "core/system/StringUtils.h"
#include "fwd/particles/ParticleCacheStream.h"
#include "fwd/input/PressureFloorHandler.h"
#include "fwd/input/PressureFloorRecording.h"
#include "fxbase/application/Document.h"
#include "fxbase/application/ResourceHelpers.h"
#include "platform/os/FileSystem.h"
#include "resource/RealflowData.h"
#include "resource/RealflowFrame.h"

namespace Tessarine::FwdFX {

const char* const FwdRealflowResource::kTypeId = "442AF980-738F-4E3D-8601-B47D850A7BBD";
const char* const FwdParticleCacheResource::kTypeId = "D963B38A-D37E-49F0-AACF-FC3C047FF29A";
const char* const FwdPressureFloorDataResource::kTypeId = "8CB077AA-26E6-4B78-8308-00560A31AE51";

// One value for the whole program rather than one per importer. ShowOpenDialog copies it into the
// importer's own option and property.
int32_t LoadRealflowData::m_defaultOption = 1;

namespace {
const char* const kDataResourcesSource = "Resource\\ParticleData";
FileResourceImporter::Kind RealflowKind()
{
    FileResourceImporter::Kind kind;
    kind.m_failureText = "unable to load realflow data: ";
    static const char filter[] = "Realflow Data Files (*.bin)\0*.bin\0";
    // The filter text has null characters inside it, so building the string from a plain pointer
    // would stop after the first label. The explicit length keeps them all; the minus one drops
    // only the terminator the compiler adds to the literal, not the written \0 that closes the
    // last pattern.
    kind.m_dialogFilter = std::string(filter, sizeof(filter) - 1);
    kind.m_dialogTitle = "Load Realflow Data";
    return kind;
}

FileResourceImporter::Kind ParticleCacheKind()
{
    FileResourceImporter::Kind kind;
    kind.m_failureText = "unable to load particle cache: ";
    static const char filter[] = "Particle Cache Files (*.pcache)\0*.pcache\0";
    kind.m_dialogFilter = std::string(filter, sizeof(filter) - 1);
    kind.m_dialogTitle = "Load Particle Cache";
    kind.m_hasOfflineProperty = true;
    return kind;
}

FileResourceImporter::Kind PressureFloorKind()
{
    FileResourceImporter::Kind kind;
    kind.m_failureText = "unable to load pressure floor data: ";
    static const char filter[] = "Pressure Floor Data Files (*.fr)\0*.fr\0";
    kind.m_dialogFilter = std::string(filter, sizeof(filter) - 1);
    kind.m_dialogTitle = "Load Pressure Floor Data";
    kind.m_hasOfflineProperty = true;
    return kind;
}

// Tests a path by trying to open it for reading. The stream is local and is not handed on, so
// callers open the file again when they want its contents.
bool FileOpens(const std::string& path)
{
    Core::FileStream file;
    return file.Open(path, true, false);
}
} // namespace

// RealFlow sequences.

FwdRealflowResource::FwdRealflowResource(FXBase::ResourceImporter* importer) : Resource(importer) {}

FwdRealflowResource::~FwdRealflowResource() = default;

std::string FwdRealflowResource::GetName() const
{
    return Core::GetPathWithoutDrive(m_path);
}

bool FwdRealflowResource::ShouldTakeCache(const std::string& path) const
{
    if (m_cachePath.empty()) return false;
    // Inside an exported project (or with search folders) the cache that
    // came with it is the data; the frames are usually not there at all.
    if (Core::g_currentZipFile || Core::HasSearchFolders()) return true;
    // Each step has to succeed for the cache to be taken: if it does not open, or either time
    // cannot be read, the answer is false and Load rebuilds. Equal times count as up to date, so a
    // cache written in the same tick as the frame is still used.
    int64_t cacheTime = 0, frameTime = 0;
    return FileOpens(m_cachePath) && Platform::GetLastWriteTime(m_cachePath, cacheTime) &&
           Platform::GetLastWriteTime(path, frameTime) && cacheTime >= frameTime;
}

// The old data is dropped first, so after a failed load GetData returns null while GetPath already
// gives the new path. The option is passed on to Rebuild only; data that comes from the cache is
// used as it was stored.
bool FwdRealflowResource::Load(const std::string& path, bool splineOptimisation)
{
    m_path = path;
    m_data.reset();
    std::string drive, directory, name, extension;
    Core::SplitPath(path, drive, directory, name, extension);
    // The last three characters of the name are the frame number.
    const std::string stem = name.size() >= 4 ? name.substr(0, name.size() - 3) : std::string();
    // For "C:\sim\drop012.bin" the name is "drop012", the stem "drop" and the cache
    // "C:\sim\drop.rfa". A name of three characters or fewer gives an empty stem, which leaves the
    // cache path empty and makes Rebuild refuse.
    m_cachePath = stem.empty() ? std::string() : drive + directory + stem + ".rfa";

    if (ShouldTakeCache(path)) {
        Core::FileStream cache;
        auto data = std::make_unique<TessarineResource::RealflowData>();
        // A cache that does not open or does not parse is no failure in itself: control falls
        // through to the rebuild from frames. Reading into a local object keeps half-read data out
        // of m_data.
        if (cache.Open(m_cachePath, true, false) && data->LoadCache(cache)) {
            m_data = std::move(data);
            return true;
        }
    }
    if (!Rebuild(path, stem, splineOptimisation)) return false;
    // Rebuild has set m_data whenever it returns true, so it can be used here. The outcome of the
    // save is not checked, so a folder that cannot be written to does not fail the load.
    if (!Core::g_currentZipFile) m_data->SaveCache(m_cachePath);
    return true;
}

// Collects the frame files, then builds the data in a local object that becomes m_data only at the
// end, so an early return leaves m_data as Load reset it.
bool FwdRealflowResource::Rebuild(const std::string& path, const std::string& stem, bool splineOptimisation)
{
    m_frameFiles.clear();
    if (stem.empty()) return false;
    std::string drive, directory, name, extension;
    Core::SplitPath(path, drive, directory, name, extension);
    std::vector<std::string> frames;
    // Probing starts at 000 whichever frame was chosen and stops at the first gap: with 000, 001
    // and 003 present, two frames are used. The limit of 1000 makes 999 the last number, which
    // still fits the three digits of the format.
    for (int32_t i = 0; i < kMaxFrames; ++i) {
        const std::string frame = drive + directory + stem + Core::FormatString("%03d", i) + extension;
        if (!FileOpens(frame)) break;
        frames.push_back(frame);
    }
    if (frames.empty()) return false;

    TessarineResource::RealflowFrame first;
    // The first frame must read, because Init sets up the data from it together with the frame
    // count. It is therefore the one frame whose failure fails the whole rebuild.
    if (!first.Read(frames[0])) return false;
    m_frameFiles.push_back(frames[0]);
    auto data = std::make_unique<TessarineResource::RealflowData>();
    data->Init(first, int32_t(frames.size()));
    for (size_t k = 1; k < frames.size(); ++k) {
        // A frame that does not read adds no particles.
        TessarineResource::RealflowFrame frame;
        frame.Read(frames[k]);
        // The index is passed even for a frame that did not read, so later frames keep their own
        // position in the sequence.
        data->AddFrame(frame, int32_t(k));
        m_frameFiles.push_back(frames[k]);
    }
    if (splineOptimisation)
        data->Optimise();
    else
        data->Compact();
    m_data = std::move(data);
    return true;
}

LoadRealflowData::LoadRealflowData() : FileResourceImporter(RealflowKind())
{
    AddOption("Spline Optimisation Enabled", "1", FXBase::IMPORTER_INTEGER);
    FinishProperties();
}

// A cancelled dialog returns before the option is touched. The shared default is written back only
// if the property accepted the value.
bool LoadRealflowData::ShowOpenDialog(void* ownerWindow, FXBase::Resource* currentResource, void* reserved)
{
    if (!FileResourceImporter::ShowOpenDialog(ownerWindow, currentResource, reserved)) return false;
    m_option = m_defaultOption;
    if (FXBase::SetPropertyText(*this, "", "Spline Optimisation Enabled", std::to_string(m_option)))
        m_defaultOption = m_option;
    return true;
}

void LoadRealflowData::GetFiles(std::vector<std::string>& files)
{
    // The cast relies on NewResource, which makes no other type for this importer. The same holds
    // for the casts in the other importers here.
    const auto* resource = static_cast<const FwdRealflowResource*>(GetCurrentResource());
    if (resource && !resource->GetCachePath().empty()) files.push_back(resource->GetCachePath());
}

void LoadRealflowData::GetExportFiles(std::vector<std::string>& files)
{
    GetFiles(files);
}

void LoadRealflowData::ReadOptions()
{
    // Any non-zero number turns the option on. LoadResource uses this flag, which starts as false,
    // so the options have to be read before a load for the property to count.
    m_splineOptimisation = GetIntOption("Spline Optimisation Enabled", 0) != 0;
}

FXBase::Resource* LoadRealflowData::NewResource()
{
    return new FwdRealflowResource(this);
}

bool LoadRealflowData::LoadResource(FXBase::Resource* resource, const std::string& path)
{
    return static_cast<FwdRealflowResource*>(resource)->Load(path, m_splineOptimisation);
}

// Particle caches.

FwdParticleCacheResource::FwdParticleCacheResource(FXBase::ResourceImporter* importer) : Resource(importer) {}

FwdParticleCacheResource::~FwdParticleCacheResource() = default;

std::string FwdParticleCacheResource::GetName() const
{
    return Core::GetPathWithoutDrive(m_path);
}

// The stream is stored only after it has opened, so GetStream returns null after a failed load.
// The path is kept either way.
bool FwdParticleCacheResource::Load(const std::string& path, bool offline)
{
    m_path = path;
    m_stream.reset();
    auto stream = std::make_unique<Fwd::ParticleCacheStream>();
    bool opened = stream->Open(path, offline);
    if (!opened && offline) {
        // An exported project carries offline caches beside its file.
        const std::string folder = FXBase::GetDocumentFolder(FXBase::Document::GetCurrentDocument());
        // The folder and name are joined without a separator, so the folder text has to end with
        // one. With the folder "D:\show\", a cache saved as "C:\work\rain.pcache" is tried as
        // "D:\show\rain.pcache". m_path still holds the first path, even when this second one
        // opens.
        if (!folder.empty()) opened = stream->Open(folder + Core::GetFileName(path), true);
    }
    if (!opened) return false;
    // The first frames are loaded now, so that playback from the start of
    // the cache finds its first frame ready.
    stream->Prefetch(0, 4);
    // Frame index 0 is shown as frame 1 in the message. A negative result only leaves out the
    // message; the load still succeeds.
    if (stream->Fetch(0) >= 0)
        TESS_LOG(Core::LogLevel::Info, kDataResourcesSource, "")
            << "particle cache " << Core::GetPathWithoutDrive(path) << ": frame 1 of " << stream->GetFrameCount()
            << " ready (" << stream->GetParticleCount() << " particles)";
    m_stream = std::move(stream);
    return true;
}

LoadParticleCache::LoadParticleCache() : FileResourceImporter(ParticleCacheKind())
{
    AddOption("Resource Offline", "1", FXBase::IMPORTER_INTEGER);
    FinishProperties();
}

FXBase::Resource* LoadParticleCache::NewResource()
{
    return new FwdParticleCacheResource(this);
}

bool LoadParticleCache::LoadResource(FXBase::Resource* resource, const std::string& path)
{
    return static_cast<FwdParticleCacheResource*>(resource)->Load(path, IsResourceOffline());
}

// Pressure-floor data.

FwdPressureFloorDataResource::FwdPressureFloorDataResource(FXBase::ResourceImporter* importer)
    : Resource(importer), m_recording(std::make_unique<Fwd::PressureFloorRecording>())
{
}

FwdPressureFloorDataResource::~FwdPressureFloorDataResource()
{
    // The destructor body runs before the members are destroyed, so m_recording still holds the
    // arrays that are named to the handler here.
    Fwd::PressureFloorHandler::Withdraw(m_recording->GetFrames(), m_recording->GetFrameTimes());
}

std::string FwdPressureFloorDataResource::GetName() const
{
    return Core::GetPathWithoutDrive(m_path);
}

bool FwdPressureFloorDataResource::Load(const std::string& path, bool offline)
{
    m_path = path;
    // Must come before Clear: the handler is told which recording to give up by its arrays, and
    // Clear may change them. On a first load the recording is still empty. If the new file then
    // fails, nothing is offered and the old frames are gone.
    Fwd::PressureFloorHandler::Withdraw(m_recording->GetFrames(), m_recording->GetFrameTimes());
    m_recording->Clear();
    Core::FileStream file;
    if (!(offline ? file.OpenDirect(path, true, false) : file.Open(path, true, false))) return false;
    if (!m_recording->Read(file)) return false;
    // Kept for a handler made later when there is none yet.
    Fwd::PressureFloorHandler::Offer(m_recording->GetFrames(), m_recording->GetFrameTimes(), m_recording->GetCount(),
                                     m_recording->GetWidth(), m_recording->GetHeight());
    return true;
}

LoadPressureFloorData::LoadPressureFloorData() : FileResourceImporter(PressureFloorKind())
{
    AddOption("Resource Offline", "1", FXBase::IMPORTER_INTEGER);
    FinishProperties();
}

bool LoadPressureFloorData::ShowOpenDialog(void* ownerWindow, FXBase::Resource* /*currentResource*/, void* reserved)
{
    // Null goes to the base dialog in place of the current resource, so the dialog does not take
    // its start from that resource.
    return FileResourceImporter::ShowOpenDialog(ownerWindow, nullptr, reserved);
}

void LoadPressureFloorData::GetFiles(std::vector<std::string>& files)
{
    if (IsResourceOffline()) return;
    const auto* resource = static_cast<const FwdPressureFloorDataResource*>(GetCurrentResource());
    // Load stores the path before it opens the file, so a resource whose file failed to load still
    // has a path to list.
    if (resource && !resource->GetPath().empty()) files.push_back(resource->GetPath());
}

void LoadPressureFloorData::GetExportFiles(std::vector<std::string>& files)
{
    GetFiles(files);
}

FXBase::Resource* LoadPressureFloorData::NewResource()
{
    return new FwdPressureFloorDataResource(this);
}

bool LoadPressureFloorData::LoadResource(FXBase::Resource* resource, const std::string& path)
{
    return static_cast<FwdPressureFloorDataResource*>(resource)->Load(path, IsResourceOffline());
}

} // namespace Tessarine::FwdFX
