#pragma once
// An exported project's compiled uber shader (".ubc", see
// fwd/render/PermutationPack.h): loading it fills the built-in uber shader's
// permutation table before rendering starts, so those permutations are
// drawn without compiling. The resource holds the built-in uber shader for
// its whole life. A damaged file (wrong magic, lengths that do not fit) is
// refused whole; entries holding Direct3D bytecode are refused one by one
// and their permutations compile from source when first drawn.

#include "fwdfx/resources/FileResourceImporter.h"
#include "fxbase/application/Resource.h"

#include <string>

namespace Tessarine::Fwd {
class Shader;
}

namespace Tessarine::FwdFX {

class FwdCompiledUbershaderResource : public FXBase::Resource {
public:
    static const char* const kTypeId;

    // Takes a reference on the built-in uber shader.
    explicit FwdCompiledUbershaderResource(FXBase::ResourceImporter* importer);
    ~FwdCompiledUbershaderResource() override;

    std::string GetTypeId() const override { return kTypeId; }
    std::string GetName() const override;
    std::string GetTypeName() const override { return "Compiled Ubershader"; }
    int32_t GetCategory() const override { return 9; }

    // Reads the file into the built-in uber shader; false for a file that
    // does not open or is not a whole compiled uber shader.
    bool Load(const std::string& path);
    const std::string& GetPath() const { return m_path; }
    void SetPath(const std::string& path) { m_path = path; }

private:
    std::string m_path;
    Fwd::Shader* m_defaultUberShader = nullptr;
};

// The "Compiled Ubershader" importer.
class LoadCompiledUbershaderResource : public FileResourceImporter {
public:
    LoadCompiledUbershaderResource();

    // Always starts in the document's folder for this importer.
    bool ShowOpenDialog(void* ownerWindow, FXBase::Resource* currentResource, void* reserved) override;
    // Both list the path held by the current resource, nothing without one.
    void GetFiles(std::vector<std::string>& files) override;
    void GetExportFiles(std::vector<std::string>& files) override;

protected:
    FXBase::Resource* NewResource() override;
    bool LoadResource(FXBase::Resource* resource, const std::string& path) override;
};

} // namespace Tessarine::FwdFX
