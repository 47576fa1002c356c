#pragma once
// A custom effect of a document: one ".fx" file compiled through the
// engine's effect layer when the resource is made. Nodes that take a
// custom effect check the resource's type id and read the held effect
// directly. A file that does not open or compile makes no resource; the
// importer's error text holds the reason and the compiler's messages are
// in the log.

#include "fwdfx/resources/FileResourceImporter.h"
#include "fxbase/application/Resource.h"

#include <string>

namespace Tessarine::Fwd {
class BaseShader;
}

namespace Tessarine::FwdFX {

class ShaderResource : public FXBase::Resource {
public:
    static const char* const kTypeId;

    explicit ShaderResource(FXBase::ResourceImporter* importer) : Resource(importer) {}
    ~ShaderResource() override;

    std::string GetTypeId() const override { return kTypeId; }
    // The effect's source path without drive and leading separator; ""
    // (logged) without an effect.
    std::string GetName() const override;
    std::string GetTypeName() const override { return "Shader"; }
    int32_t GetCategory() const override { return 9; }

    // Releases the effect held before and takes one reference on the new
    // one (null leaves the resource empty).
    bool SetShader(Fwd::BaseShader* shader);
    // No reference is taken.
    Fwd::BaseShader* GetShader() const { return m_shader; }

    // The effect of a resource of this kind, null for any other resource.
    static Fwd::BaseShader* GetShaderOf(const FXBase::Resource* resource);

private:
    Fwd::BaseShader* m_shader = nullptr; // one reference
};

// The "Shader" importer.
class LoadShader : public FileResourceImporter {
public:
    LoadShader();

    // An empty "Filename" answers true and hands out nothing; an effect that
    // does not open or compile answers false with the reason as the
    // importer's error text.
    bool CreateResource(FXBase::Resource** resource) override;

protected:
    FXBase::Resource* NewResource() override;
    bool LoadResource(FXBase::Resource* resource, const std::string& path) override;
};

} // namespace Tessarine::FwdFX
