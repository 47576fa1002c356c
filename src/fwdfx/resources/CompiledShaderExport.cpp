/*
 * Writes a shader's compiled permutations to a pack file in the export folder and turns that file
 * into a project resource. The export first looks for a compiled uber shader already in the list,
 * then writes the pack, loads it back through the normal importer and switches it to its bare file
 * name. The global current archive is unset while this happens and restored on return.
 */
#include "fwdfx/resources/CompiledShaderExport.h"

#include "core/system/FileStream.h"
#include "core/system/LogMessage.h"
#include "core/system/Ref.h"
#include "core/system/Stream.h"
#include "fwd/render/Shader.h"
#include "fwdfx/resources/CompiledUbershaderResource.h"
#include "fxbase/application/Document.h"
#include "fxbase/application/ResourceHelpers.h"
#include "fxbase/application/ResourceManager.h"

namespace Tessarine::FwdFX {

// The pack is made in memory first, so that a short write to the file is
// seen and reported rather than leaving a pack that cannot be read.
bool WriteCompiledShaderPack(Fwd::Shader& shader, const std::string& path)
{
    Core::MemStream pack;
    shader.WriteCompiledPermutations(pack);
    Core::FileStream file;
    if (!file.Create(path, true, false)) {
        TESS_LOG(2, "ObjectNode", "false") << "unable to create compiled ubershader file: " << path;
        return false;
    }
    // A short write, such as 900 of 1000 bytes on a full disk, makes the counts differ and the
    // result false.
    const bool whole = file.Write(pack.GetData(), pack.GetSize()) == pack.GetSize();
    file.Close();
    if (!whole) TESS_LOG(2, "ObjectNode", "false") << "unable to write compiled ubershader file: " << path;
    return whole;
}

void ExportCompiledShaderResource(Fwd::Shader* shader, std::vector<FXBase::Resource*>& exportResources,
                                  const std::string& folder)
{
    if (!shader) return;
    for (const FXBase::Resource* resource : exportResources)
        if (resource && resource->GetTypeId() == FwdCompiledUbershaderResource::kTypeId) return;

    // The resource made below must load the file just written, not a file
    // of the same name in the project archive.
    struct ArchiveSetAside {
        // The member initialiser saves the pointer before the constructor body clears it; the
        // destructor puts it back on each way out, the early return included.
        Core::ZipUtils::ZipFile* m_kept = Core::g_currentZipFile;
        ArchiveSetAside() { Core::g_currentZipFile = nullptr; }
        ~ArchiveSetAside() { Core::g_currentZipFile = m_kept; }
    } setAside;

    const std::string path = folder + "\\" + kCompiledShaderExportName;
    WriteCompiledShaderPack(*shader, path);

    Core::Ref<LoadCompiledUbershaderResource> importer(new LoadCompiledUbershaderResource());
    importer->SetDescriptor("6FCE1523-8F75-42E8-A22F-4AFE0F030EE0", "Compiled Ubershader", "Compiled Ubershader",
                            "Shader");
    // The full path is needed only for loading; afterwards property and resource switch to the
    // bare name, so neither keeps the export folder's location.
    FXBase::SetPropertyText(*importer, "", "Filename", path);
    FXBase::Resource* resource = nullptr;
    if (!importer->CreateResource(&resource) || !resource) return;
    FXBase::SetPropertyText(*importer, "", "Filename", kCompiledShaderExportName);
    if (auto* compiled = dynamic_cast<FwdCompiledUbershaderResource*>(resource))
        compiled->SetPath(kCompiledShaderExportName);
    exportResources.push_back(resource);
    FXBase::Document* document = FXBase::Document::GetCurrentDocument();
    // Without a document or resource manager the resource still goes out with the export, but gets
    // no id here.
    if (FXBase::ResourceManager* resources = document ? document->GetResourceManager() : nullptr) {
        resource->SetId(resources->GetFreeResourceId());
        resources->AddResource(resource);
    }
}

} // namespace Tessarine::FwdFX
