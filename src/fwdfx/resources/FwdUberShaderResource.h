#pragma once
// The renderer's side of a document's own uber shader: the resource builds
// a Fwd::Shader from the source (with the permutations of its ".shc" cache
// when there is one) and the importer makes such resources. Object nodes
// given one render with its shader instead of the built-in one.

#include "fxbase/application/UberShaderResource.h"

namespace Tessarine::Fwd {
class Shader;
}

namespace Tessarine::FwdFX {

class UberShaderResource : public FXBase::UberShaderResource {
public:
    explicit UberShaderResource(FXBase::ResourceImporter* importer) : FXBase::UberShaderResource(importer) {}

    Core::BaseUberShader* CreateShaderWithCache(const char* text, size_t length, Core::Stream& cache) override;
    Core::BaseUberShader* CreateShader(const char* text, size_t length) override;

    // The uber shader of a resource of this kind, null for any other
    // resource or one without a shader.
    static Fwd::Shader* GetShaderOf(const FXBase::Resource* resource);
};

// The "UberShader" importer.
class LoadUberShader : public FXBase::LoadUberShader {
protected:
    FXBase::UberShaderResource* CreateResourceObject() override { return new UberShaderResource(this); }
};

} // namespace Tessarine::FwdFX
