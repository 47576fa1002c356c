#pragma once
// Two small asset kinds with only a "Filename": colour look-up tables
// (".cube", or ".3dl" by path) loaded into a GPU table for the colour
// post-processes, and application icons (".ico"), kept as a path for an
// exported application and never read.

#include "fwdfx/resources/FileResourceImporter.h"
#include "fxbase/application/Resource.h"

#include <string>

namespace Tessarine::Fwd {
class CubeLUTFile;
}

namespace Tessarine::FwdFX {

class FwdCubeLUTResource : public FXBase::Resource {
public:
    static const char* const kTypeId;
    static const char* const kApplyColourLUTClassId;

    explicit FwdCubeLUTResource(FXBase::ResourceImporter* importer);
    ~FwdCubeLUTResource() override;

    std::string GetTypeId() const override { return kTypeId; }
    // The path without its drive.
    std::string GetName() const override;
    std::string GetTypeName() const override { return "Cube LUT"; }
    // "1D, N" or "3D, N x N x N"; "" without a table.
    std::string GetInfo() const override;
    std::string GetNodeClassId() const override { return kApplyColourLUTClassId; }
    // Sets a node's "Cube LUT" (group "Attributes") to this resource's id
    // when the node has that property.
    void ConfigureNode(FXBase::Node* node) override;
    int32_t GetCategory() const override { return 4; }

    // Reads the table (".3dl" by extension, else ".cube") and uploads it;
    // false, and no table, when the file does not read.
    bool Load(const std::string& path);
    Fwd::CubeLUTFile* GetTable() const { return m_table; }

private:
    std::string m_path;
    Fwd::CubeLUTFile* m_table = nullptr;
};

class FwdIconResource : public FXBase::Resource {
public:
    static const char* const kTypeId;

    explicit FwdIconResource(FXBase::ResourceImporter* importer) : Resource(importer) {}

    std::string GetTypeId() const override { return kTypeId; }
    std::string GetName() const override;
    std::string GetTypeName() const override { return "Icon"; }
    int32_t GetCategory() const override { return 2; }

    // Keeps the path; the file is not opened.
    bool Load(const std::string& path);
    const std::string& GetPath() const { return m_path; }

private:
    std::string m_path;
};

// The ".Cube LUT" importer.
class LoadFwdCubeLUT : public FileResourceImporter {
public:
    LoadFwdCubeLUT();

protected:
    FXBase::Resource* NewResource() override;
    bool LoadResource(FXBase::Resource* resource, const std::string& path) override;
};

// The "Icon" importer.
class LoadIconA : public FileResourceImporter {
public:
    LoadIconA();

protected:
    FXBase::Resource* NewResource() override;
    bool LoadResource(FXBase::Resource* resource, const std::string& path) override;
};

} // namespace Tessarine::FwdFX
