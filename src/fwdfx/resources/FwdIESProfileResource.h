#pragma once
// Photometric light profiles (".ies", IESNA LM-63) as document resources,
// for the lights' "IES Profile" property.

#include "core/system/Ref.h"
#include "fwdfx/resources/FileResourceImporter.h"
#include "fxbase/application/Resource.h"

#include <string>

namespace Tessarine::D3D11 {
class Texture;
}
namespace Tessarine::TessarineResource {
class IESLightFile;
}

namespace Tessarine::FwdFX {

class FwdIESProfileResource : public FXBase::Resource {
public:
    static const char* const kTypeId;

    explicit FwdIESProfileResource(FXBase::ResourceImporter* importer);
    // Releases its reference on the profile.
    ~FwdIESProfileResource() override;

    std::string GetTypeId() const override { return kTypeId; }
    std::string GetName() const override;
    std::string GetTypeName() const override { return "IES Light Profile"; }
    int32_t GetCategory() const override { return 6; }

    // Reads the profile through the engine's file stream; false, and no
    // profile, when it does not read.
    bool Load(const std::string& path);

    const std::string& GetPath() const { return m_path; }
    // The profile (no reference for the caller), or null.
    TessarineResource::IESLightFile* GetProfile() const { return m_profile.Get(); }
    // The profile's look-up texture for the lights, or null (no profile
    // resource, no profile, or no usable candela values).
    static D3D11::Texture* LookupTextureOf(FXBase::Resource* resource);

private:
    std::string m_path;
    Core::Ref<TessarineResource::IESLightFile> m_profile;
};

// The "IES Light Profile" importer.
class LoadIESLightProfile : public FileResourceImporter {
public:
    LoadIESLightProfile();

protected:
    FXBase::Resource* NewResource() override;
    bool LoadResource(FXBase::Resource* resource, const std::string& path) override;
};

} // namespace Tessarine::FwdFX
