/*
 * Loads training databases for the face tracker and keeps them either as a path or as bytes in
 * memory. The importer's "Resource Offline" option picks the form: LoadResource reads it at each
 * load and passes it to Load, which builds the TrainingDatabase. Offline, the path only has to
 * exist; otherwise the whole file is read. The same option empties GetFiles, while GetExportFiles
 * still lists the file. A load that fails leaves the resource without a database.
 */
#include "fwdfx/resources/FwdMRDatabaseResource.h"

#include "core/system/FileStream.h"
#include "core/system/LogMessage.h"
#include "core/system/StringUtils.h"
#include "fxbase/application/Node.h"
#include "fxbase/application/ResourceHelpers.h"
#include "platform/os/FileSystem.h"

#include <limits>

namespace Tessarine::FwdFX {

const char* const FwdMRDatabaseResource::kTypeId = "5AC5E4AB-5BCB-4474-8102-C34452C0952A";
const char* const FwdMRDatabaseResource::kFaceTrackerClassId = "B1B33D27-03CC-442B-8205-ED479B23F5B9";

namespace {
const char* const kMRDatabaseSource = "Resource\\MRDatabase";

FileResourceImporter::Kind DatabaseKind()
{
    FileResourceImporter::Kind kind;
    kind.m_extensions = Extensions({".dat"});
    kind.m_failureText = "unable to load database file: ";
    // The length is passed because the literal holds NULs; built from the pointer alone, the
    // string would end after the description.
    static const char filter[] = "Training Database Files (*.dat)\0*.dat\0";
    kind.m_dialogFilter = std::string(filter, sizeof(filter) - 1);
    kind.m_dialogTitle = "Load Training Database File";
    kind.m_hasOfflineProperty = true;
    return kind;
}
} // namespace

FwdMRDatabaseResource::FwdMRDatabaseResource(FXBase::ResourceImporter* importer) : Resource(importer) {}

FwdMRDatabaseResource::~FwdMRDatabaseResource() = default;

std::string FwdMRDatabaseResource::GetName() const
{
    return Core::GetPathWithoutDrive(m_path);
}

void FwdMRDatabaseResource::ConfigureNode(FXBase::Node* node)
{
    if (!node || node->IsInstance()) return;
    FXBase::SetNodePropertyText(node, "Attributes", "Training Database", std::to_string(GetId()));
}

bool FwdMRDatabaseResource::Load(const std::string& path, bool offline)
{
    m_path = path;
    // Dropped first, so that every failed return below leaves IsLoaded false.
    m_database.reset();
    Platform::FileInfo info;
    m_pathExists = Platform::GetFileInfo(path, info);
    if (offline) {
        if (!m_pathExists) return false;
        m_database = std::make_unique<TrainingDatabase>();
        m_database->m_path = path;
        return true;
    }
    // m_pathExists is not tested on this road, since the stream can also read from the project
    // archive.
    Core::FileStream file;
    if (!file.Open(path, true, false)) return false;
    const uint64_t size = file.GetSize();
    TESS_GUARD_FALSE(size <= std::numeric_limits<uint32_t>::max(), Warning, kMRDatabaseSource, "",
                     "database file too large: " << path);
    // Filled aside and moved into m_database only after a full read. Its m_path stays empty, which
    // tells it from an offline database. A size of 0 still gets a one-byte buffer.
    auto database = std::make_unique<TrainingDatabase>();
    database->m_data = std::make_unique<uint8_t[]>(size ? size_t(size) : 1);
    database->m_size = uint32_t(size);
    TESS_GUARD_FALSE(file.Read(database->m_data.get(), size) == size, Warning, kMRDatabaseSource, "",
                     "unable to read database file: " << path);
    m_database = std::move(database);
    return true;
}

LoadFwdMRDatabase::LoadFwdMRDatabase() : FileResourceImporter(DatabaseKind())
{
    AddOption("Resource Offline", "1", FXBase::IMPORTER_INTEGER);
    FinishProperties();
}

void LoadFwdMRDatabase::GetFiles(std::vector<std::string>& files)
{
    if (!IsResourceOffline()) FileResourceImporter::GetFiles(files);
}

void LoadFwdMRDatabase::GetExportFiles(std::vector<std::string>& files)
{
    // Names the base version, because this class's own GetFiles gives nothing while offline.
    FileResourceImporter::GetFiles(files);
}

FXBase::Resource* LoadFwdMRDatabase::NewResource()
{
    return new FwdMRDatabaseResource(this);
}

bool LoadFwdMRDatabase::LoadResource(FXBase::Resource* resource, const std::string& path)
{
    return static_cast<FwdMRDatabaseResource*>(resource)->Load(path, IsResourceOffline());
}

} // namespace Tessarine::FwdFX
