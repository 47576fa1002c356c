/*
 * Loads a compiled uber shader file straight into the shared built-in uber shader; the resource
 * itself keeps only the path and a reference to that shader. The importer creates the resource and
 * forwards the load, while the base importer runs the sequence and logs failures. Loading
 * therefore changes state that other users of the shader see too.
 */
#include "fwdfx/resources/CompiledUbershaderResource.h"

#include "core/system/FileStream.h"
#include "core/system/StringUtils.h"
#include "fwd/render/Shader.h"

namespace Tessarine::FwdFX {

namespace {
FileResourceImporter::Kind CompiledUbershaderKind()
{
    FileResourceImporter::Kind kind;
    kind.m_failureText = "unable to load compiled ubershader data: ";
    kind.m_dialogFilter = std::string("Compiled Ubershader Files (*.ubc)\0*.ubc\0", 41);
    kind.m_dialogTitle = "Load Compiled Ubershader";
    return kind;
}
} // namespace

const char* const FwdCompiledUbershaderResource::kTypeId = "8F53A0B2-B3D6-4CC6-AEF5-3D50A45A08AB";

FwdCompiledUbershaderResource::FwdCompiledUbershaderResource(FXBase::ResourceImporter* importer)
    : Resource(importer), m_defaultUberShader(Fwd::Shader::AcquireDefaultUberShader())
{
}

FwdCompiledUbershaderResource::~FwdCompiledUbershaderResource()
{
    // Releases only what the constructor really acquired, so the two calls stay paired even when
    // no shader was available.
    if (m_defaultUberShader) Fwd::Shader::ReleaseDefaultUberShader();
}

std::string FwdCompiledUbershaderResource::GetName() const
{
    return Core::GetPathWithoutDrive(m_path);
}

bool FwdCompiledUbershaderResource::Load(const std::string& path)
{
    m_path = path;
    Core::FileStream file;
    if (!file.Open(path, true, false)) return false;
    // Without a built-in shader the read is skipped and the load fails, but the file is still
    // closed.
    const bool loaded = m_defaultUberShader && m_defaultUberShader->ReadCompiledPermutations(file);
    file.Close();
    return loaded;
}

LoadCompiledUbershaderResource::LoadCompiledUbershaderResource() : FileResourceImporter(CompiledUbershaderKind())
{
    FinishProperties();
}

bool LoadCompiledUbershaderResource::ShowOpenDialog(void* ownerWindow, FXBase::Resource*, void* reserved)
{
    return FileResourceImporter::ShowOpenDialog(ownerWindow, nullptr, reserved);
}

void LoadCompiledUbershaderResource::GetFiles(std::vector<std::string>& files)
{
    // Uses the path stored in the resource, not the "Filename" property as the base does, so a
    // later SetPath changes what is listed.
    if (auto* resource = static_cast<FwdCompiledUbershaderResource*>(GetCurrentResource()))
        files.push_back(resource->GetPath());
}

void LoadCompiledUbershaderResource::GetExportFiles(std::vector<std::string>& files)
{
    // Leaves out the base class's offline check, so the file is listed whatever that option says.
    GetFiles(files);
}

FXBase::Resource* LoadCompiledUbershaderResource::NewResource()
{
    return new FwdCompiledUbershaderResource(this);
}

bool LoadCompiledUbershaderResource::LoadResource(FXBase::Resource* resource, const std::string& path)
{
    return static_cast<FwdCompiledUbershaderResource*>(resource)->Load(path);
}

} // namespace Tessarine::FwdFX
