/*
 * Loads shader source, builds a shader through two factory methods that derived classes override,
 * and writes source text and compiled permutations under the document's folder. CreateResource
 * loads a new resource and remembers it; GetExportFiles later takes the shader from that resource.
 * Both writers get their target from GetPathInDocumentFolder and must stop when it returns an
 * empty string.
 */
#include "fxbase/application/UberShaderResource.h"

#include "core/renderer/BaseUberShader.h"
#include "core/system/FileStream.h"
#include "core/system/LogMessage.h"
#include "core/system/StringUtils.h"
#include "fxbase/application/Document.h"
#include "fxbase/application/ResourceHelpers.h"

#include <algorithm>

namespace Tessarine::FXBase {

namespace {
const char* const kSource = "Resource\\UberShaderResource";
// Label and pattern pairs, each text ended by a NUL. It has to stay an array, because
// ShowOpenDialog takes its length with sizeof.
const char kShaderFilter[] = "Shader Files (*.fx)\0*.fx\0All Files (*.*)\0*.*\0";

// True when one of the path's folders is "..", or the text holds a NUL
// (whatever follows it would be cut off when the file is opened).
bool HasParentStep(const std::string& path)
{
    if (path.find('\0') != std::string::npos) return true;
    // Compares whole parts, so "a/../b" is refused while "a..b" passes.
    for (const std::string& part : Core::Tokenize(path, "\\/"))
        if (part == "..") return true;
    return false;
}
} // namespace

const char* const UberShaderResource::kTypeId = "E7D95F1F-F293-4266-B369-EC3C5865317C";

// With the folder "D:\Doc", the path "C:/fx/a.fx" becomes "fx\a.fx" and then "D:\Doc\fx\a.fx". A
// ".." part is refused even where the result would still lie inside the folder.
std::string GetPathInDocumentFolder(const std::string& path, const char* source)
{
    const std::string folder = GetDocumentFolder(Document::GetCurrentDocument());
    TESS_GUARD_RETURN(!folder.empty(), std::string(), Error, source, "folder != 0", "no document folder for " << path);
    std::string relative = Core::GetPathWithoutDrive(path);
    std::replace(relative.begin(), relative.end(), '/', '\\');
    TESS_GUARD_RETURN(!relative.empty() && !HasParentStep(relative), std::string(), Error, source, "no \"..\"",
                      "refused path that leads out of the document folder: " << path);
    std::string target = folder;
    // The folder was checked to be non-empty above, so back() is valid here.
    if (target.back() != '\\' && target.back() != '/') target += '\\';
    target += relative;
    // The folder itself may contain "/", so the joined path is converted as a whole.
    std::replace(target.begin(), target.end(), '/', '\\');
    TESS_GUARD_RETURN(IsInsideFolder(target, folder), std::string(), Error, source, "inside folder",
                      "refused path that leads out of the document folder: " << path);
    return target;
}

UberShaderResource::~UberShaderResource()
{
    SetShader(nullptr);
}

void UberShaderResource::SetShader(Core::BaseUberShader* shader)
{
    // Takes over the caller's reference without adding one, so the argument must be a newly made
    // shader or null.
    if (m_shader) m_shader->Release();
    m_shader = shader;
}

std::string UberShaderResource::GetName() const
{
    return Core::GetPathWithoutDrive(m_path);
}

bool UberShaderResource::SaveSourceText()
{
    if (m_sourceText.empty()) return false;
    const std::string target = GetPathInDocumentFolder(m_path, kSource);
    if (target.empty()) return false;
    Core::FileStream file;
    if (!file.Create(target, true, false)) return false;
    // A short write counts as a failure, and the file is closed either way.
    const bool written = file.Write(m_sourceText.data(), m_sourceText.size()) == m_sourceText.size();
    file.Close();
    return written;
}

bool UberShaderResource::ClearMessages()
{
    m_messageText.clear();
    return true;
}

Core::BaseUberShader* UberShaderResource::CreateShaderWithCache(const char*, size_t, Core::Stream&)
{
    // Unless a derived class overrides the factories, Load ends without a shader.
    return nullptr;
}

Core::BaseUberShader* UberShaderResource::CreateShader(const char*, size_t)
{
    return nullptr;
}

std::string UberShaderResource::GetCachePath(const std::string& sourcePath)
{
    std::string drive, directory, name, extension, path;
    Core::SplitPath(sourcePath, drive, directory, name, extension);
    // "C:\fx\a.fx" gives "C:\fx\a.shc".
    Core::MakePath(path, drive, directory, name, ".shc");
    return path;
}

bool UberShaderResource::Load(const std::string& path)
{
    // Stored before the file is opened, so GetName and GetPath answer even when loading fails.
    m_path = path;
    Core::FileStream source;
    if (source.Open(path, true, false)) {
        Core::FileStream cache;
        const bool cached = cache.Open(GetCachePath(path), true, false);
        const uint32_t size = uint32_t(source.GetSize());
        // Sized first because Read fills the string in place.
        m_sourceText.assign(size, '\0');
        const uint64_t read = size ? source.Read(m_sourceText.data(), size) : 0;
        // A short read builds nothing. An empty file gives 0 == 0 and still reaches the factory.
        if (read == size) {
            SetShader(cached ? CreateShaderWithCache(m_sourceText.data(), size, cache)
                             : CreateShader(m_sourceText.data(), size));
        }
        if (cached) cache.Close();
        source.Close();
    }
    // Tests the shader held, not this read: a resource that already had one still answers true
    // when the file cannot be opened.
    return m_shader != nullptr;
}

LoadUberShader::LoadUberShader()
{
    AddImporterProperty(*this, "", "Filename", "", IMPORTER_STRING);
}

bool LoadUberShader::ShowOpenDialog(void* ownerWindow, Resource* currentResource, void* /*reserved*/)
{
    // The explicit length keeps the embedded NULs and drops only the literal's own terminator;
    // built from the bare pointer, the string would end after the first label.
    return ShowFileOpenDialog(ownerWindow, currentResource, std::string(kShaderFilter, sizeof(kShaderFilter) - 1),
                              "Load Shader", true);
}

bool LoadUberShader::CreateResource(Resource** resource)
{
    TESS_GUARD_FALSE(resource, Error, kSource, "resource != 0", "invalid resource ptr");
    // Only logged; creation goes on without a document.
    if (!Document::GetCurrentDocument()) TESS_LOG(2, kSource, "doc != 0") << "invalid doc";
    UberShaderResource* created = CreateResourceObject();
    *resource = created;
    if (!created) return false;
    const std::string path = GetFilenameProperty();
    // Returns before Load, so m_currentResource is set only for a resource that holds a shader.
    if (path.empty()) return true;
    if (created->Load(path)) {
        // No reference is added, so the pointer is valid only while another holder keeps the
        // resource alive.
        m_currentResource = created;
        return true;
    }
    TESS_LOG(2, kSource, "false") << "unable to load uber shader: " << path;
    // Gives back the creation reference; the caller's pointer is then cleared so that it does not
    // refer to the released resource.
    created->Release();
    *resource = nullptr;
    return false;
}

void LoadUberShader::GetFiles(std::vector<std::string>& files)
{
    const std::string path = GetFilenameProperty();
    if (!path.empty()) files.push_back(path);
}

void LoadUberShader::GetExportFiles(std::vector<std::string>& files)
{
    const std::string path = GetFilenameProperty();
    if (path.empty()) return;
    // The source stays listed even when no cache can be written below.
    files.push_back(path);
    Core::BaseUberShader* shader = m_currentResource ? m_currentResource->GetShader() : nullptr;
    if (!shader) return;
    // The listed path and the written path differ: for "C:\fx\a.fx" and the folder "D:\Doc", the
    // cache is written to "D:\Doc\fx\a.shc" but listed as "C:\fx\a.shc".
    const std::string listed = UberShaderResource::GetCachePath(path);
    const std::string target = GetPathInDocumentFolder(listed, kSource);
    if (target.empty()) return;
    shader->ReservedHook();
    Core::FileStream cache;
    if (!cache.Create(target, true, false)) return;
    shader->WriteCompiledPermutations(cache);
    cache.Close();
    // Reached only once the cache file has been created, so a refused target or failed Create
    // lists no cache.
    files.push_back(listed);
}

} // namespace Tessarine::FXBase
