/*
 * Supplies Fwd::Shader objects for uber shader resources, built from source text with or without a
 * stream of compiled permutations, and hands them back typed.
 */
#include "fwdfx/resources/FwdUberShaderResource.h"

#include "fwd/render/Shader.h"

namespace Tessarine::FwdFX {

Core::BaseUberShader* UberShaderResource::CreateShaderWithCache(const char* text, size_t length, Core::Stream& cache)
{
    auto* shader = new Fwd::Shader(text, length);
    // A cache that does not read only means compiling on demand.
    shader->ReadCompiledPermutations(cache);
    return shader;
}

Core::BaseUberShader* UberShaderResource::CreateShader(const char* text, size_t length)
{
    return new Fwd::Shader(text, length);
}

Fwd::Shader* UberShaderResource::GetShaderOf(const FXBase::Resource* resource)
{
    if (!resource || resource->GetTypeId() != kTypeId) return nullptr;
    // The downcast relies on both creation methods here building a Fwd::Shader, and on the type
    // check above coming first.
    return static_cast<Fwd::Shader*>(static_cast<const FXBase::UberShaderResource*>(resource)->GetShader());
}

} // namespace Tessarine::FwdFX
