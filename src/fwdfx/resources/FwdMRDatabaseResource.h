#pragma once
// Machine-learning training databases (".dat") for the face tracker. An
// offline database (the default) keeps only its path, and the detector reads
// the model from the disk; otherwise the file's bytes are read into memory
// (from the project archive when one is open).

#include "fwdfx/resources/FileResourceImporter.h"
#include "fxbase/application/Resource.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Tessarine::FwdFX {

// What the face detector is handed: the bytes, or for an offline database
// the path alone (empty path, null data and size 0 never occur together).
struct TrainingDatabase {
    std::string m_path;
    std::unique_ptr<uint8_t[]> m_data;
    uint32_t m_size = 0;
};

class FwdMRDatabaseResource : public FXBase::Resource {
public:
    static const char* const kTypeId;
    static const char* const kFaceTrackerClassId;

    explicit FwdMRDatabaseResource(FXBase::ResourceImporter* importer);
    ~FwdMRDatabaseResource() override;

    std::string GetTypeId() const override { return kTypeId; }
    std::string GetName() const override;
    std::string GetTypeName() const override { return "Machine-Learning Database"; }
    std::string GetNodeClassId() const override { return kFaceTrackerClassId; }
    // Sets "Attributes" / "Training Database" to this resource's id.
    void ConfigureNode(FXBase::Node* node) override;
    int32_t GetCategory() const override { return 4; }
    bool IsLoaded() const override { return m_database != nullptr; }

    // Offline: a database holding the path when the path names a file or
    // folder on the disk. Otherwise the whole file through the engine's file
    // stream; a file that does not open, or is too large for a 32-bit
    // size, does not load (logged).
    bool Load(const std::string& path, bool offline);

    const TrainingDatabase* GetDatabase() const { return m_database.get(); }
    const std::string& GetPath() const { return m_path; }
    bool PathExisted() const { return m_pathExists; }

private:
    std::unique_ptr<TrainingDatabase> m_database;
    std::string m_path;
    bool m_pathExists = false;
};

// The "Machine-Learning Database" importer: "Filename", "Resource Offline"
// (default 1).
class LoadFwdMRDatabase : public FileResourceImporter {
public:
    LoadFwdMRDatabase();

    // Nothing while offline; else "Filename".
    void GetFiles(std::vector<std::string>& files) override;
    // "Filename", offline or not.
    void GetExportFiles(std::vector<std::string>& files) override;

protected:
    FXBase::Resource* NewResource() override;
    bool LoadResource(FXBase::Resource* resource, const std::string& path) override;
};

} // namespace Tessarine::FwdFX
