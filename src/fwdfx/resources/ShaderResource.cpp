/*
 * Compiles an effect file and wraps it in a document resource that shares ownership of the effect
 * by reference count. CreateResource does the whole load itself: it reads the file name property,
 * compiles, and only after success makes the resource and gives it the effect. The resource then
 * holds one reference until the effect is replaced or the resource is destroyed.
 */
#include "fwdfx/resources/ShaderResource.h"

#include "core/system/LogMessage.h"
#include "core/system/Ref.h"
#include "core/system/StringUtils.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/ShaderInclude.h"
#include "fxbase/application/Document.h"

namespace Tessarine::FwdFX {

namespace {
const char* const kShaderResourceSource = "Resource\\ShaderResource";

FileResourceImporter::Kind ShaderKind()
{
    FileResourceImporter::Kind kind;
    kind.m_extensions = Extensions({".fx"});
    // The length is given because the filter holds embedded nulls: 19 characters, a null, 4
    // characters, a null make 25. Without it the string would end at the first null.
    kind.m_dialogFilter = std::string("Shader Files (*.fx)\0*.fx\0", 25);
    kind.m_dialogTitle = "Load Shader";
    return kind;
}
} // namespace

const char* const ShaderResource::kTypeId = "758CADC4-212C-43dc-BC58-25A46F00C252";

ShaderResource::~ShaderResource()
{
    SetShader(nullptr);
}

bool ShaderResource::SetShader(Fwd::BaseShader* shader)
{
    // The new reference is taken before the old one is released, so setting the effect already
    // held cannot drop its count to zero in between.
    if (shader) shader->AddRef();
    if (m_shader) m_shader->Release();
    m_shader = shader;
    return true;
}

std::string ShaderResource::GetName() const
{
    TESS_GUARD_RETURN(m_shader, std::string(), Error, kShaderResourceSource, "shader != 0", "invalid shader");
    return Core::GetPathWithoutDrive(m_shader->GetFilePath());
}

Fwd::BaseShader* ShaderResource::GetShaderOf(const FXBase::Resource* resource)
{
    // This test has to come first, as the static_cast below checks nothing at run time.
    if (!resource || resource->GetTypeId() != kTypeId) return nullptr;
    return static_cast<const ShaderResource*>(resource)->GetShader();
}

LoadShader::LoadShader() : FileResourceImporter(ShaderKind())
{
    FinishProperties();
}

bool LoadShader::CreateResource(FXBase::Resource** resource)
{
    TESS_GUARD_FALSE(resource, Error, kShaderResourceSource, "resource != 0", "invalid resource ptr");
    if (!FXBase::Document::GetCurrentDocument()) TESS_LOG(2, kShaderResourceSource, "doc != 0") << "invalid doc";
    const std::string path = GetFilenameProperty();
    if (path.empty()) return true;
    Fwd::ShaderInclude include;
    Core::Ref<Fwd::BaseShader> shader(new Fwd::BaseShader());
    // On failure no resource has been made yet, so the caller's pointer stays untouched.
    if (!shader->CreateFromFile(path, &include, nullptr, 0)) {
        SetErrorText(shader->GetErrors());
        return false;
    }
    shader->SetName(Core::GetFileName(path));
    auto* created = static_cast<ShaderResource*>(NewResource());
    created->SetShader(shader.Get());
    *resource = created;
    SetCurrentResource(created);
    return true;
}

FXBase::Resource* LoadShader::NewResource()
{
    return new ShaderResource(this);
}

bool LoadShader::LoadResource(FXBase::Resource*, const std::string&)
{
    // Nothing is left to load here, since CreateResource compiles the effect before the resource
    // exists.
    return true;
}

} // namespace Tessarine::FwdFX
