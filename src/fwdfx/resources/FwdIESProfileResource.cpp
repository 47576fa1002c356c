/*
 * Loads a light profile file into a reference-counted profile object and hands its look-up texture
 * to the lights. The importer creates the resource and passes it the path; LookupTextureOf later
 * goes from a plain resource pointer to the texture by two checked casts.
 */
#include "fwdfx/resources/FwdIESProfileResource.h"

#include "core/system/Ref.h"
#include "core/system/StringUtils.h"
#include "fwd/lights/IESLightFile.h"

namespace Tessarine::FwdFX {

const char* const FwdIESProfileResource::kTypeId = "46090D0A-7CF9-47CE-948C-787EB36A84D4";

namespace {
FileResourceImporter::Kind IESKind()
{
    FileResourceImporter::Kind kind;
    kind.m_extensions = Extensions({".ies"});
    kind.m_failureText = "unable to load IES Light profile: ";
    static const char filter[] = "IES Light Profiles (*.ies)\0*.ies\0";
    kind.m_dialogFilter = std::string(filter, sizeof(filter) - 1);
    kind.m_dialogTitle = "Load IES Light Profile";
    return kind;
}
} // namespace

FwdIESProfileResource::FwdIESProfileResource(FXBase::ResourceImporter* importer) : Resource(importer) {}

FwdIESProfileResource::~FwdIESProfileResource() = default;

std::string FwdIESProfileResource::GetName() const
{
    // Leading separators are not stripped here, as they are in FwdFontResource::GetName.
    return Core::GetPathWithoutDrive(m_path);
}

bool FwdIESProfileResource::Load(const std::string& path)
{
    m_path = path;
    // The old profile goes first, so a failed reload leaves none rather than one that does not
    // match m_path.
    m_profile.Reset();
    // The renderer's profile builds its look-up texture once the file is read.
    Core::Ref<TessarineResource::IESLightFile> profile(new Fwd::IESLightFile());
    if (!profile->Load(path)) return false;
    m_profile = std::move(profile);
    return true;
}

D3D11::Texture* FwdIESProfileResource::LookupTextureOf(FXBase::Resource* resource)
{
    // The cast of a null pointer gives null, so a light without a profile resource needs no check
    // of its own.
    const auto* profileResource = dynamic_cast<const FwdIESProfileResource*>(resource);
    if (!profileResource) return nullptr;
    // GetProfile returns the base type, while the texture is asked of the renderer's class, hence
    // the second cast.
    const auto* profile = dynamic_cast<const Fwd::IESLightFile*>(profileResource->GetProfile());
    return profile ? profile->GetLookupTexture() : nullptr;
}

LoadIESLightProfile::LoadIESLightProfile() : FileResourceImporter(IESKind())
{
    FinishProperties();
}

FXBase::Resource* LoadIESLightProfile::NewResource()
{
    return new FwdIESProfileResource(this);
}

bool LoadIESLightProfile::LoadResource(FXBase::Resource* resource, const std::string& path)
{
    return static_cast<FwdIESProfileResource*>(resource)->Load(path);
}

} // namespace Tessarine::FwdFX
