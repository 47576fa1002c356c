/*
 * Routes a material group's settings, by name, into the run-time material's parameters. Names
 * without a mode word or texture input change nothing.
 */
#include "fwdfx/shading/MaterialParametersTarget.h"

#include "d3d11/Texture.h"
#include "fwdfx/resources/Image.h"
#include "resource/MaterialParameters.h"

namespace Tessarine::FwdFX {

Core::Envelope* MaterialParametersTarget::FindEnvelope(const char* name)
{
    return m_parameters.FindEnvelope(name);
}

void MaterialParametersTarget::SetOption(const char* name, int32_t value)
{
    if (int32_t* mode = m_parameters.FindMode(name)) *mode = value;
}

void MaterialParametersTarget::SetValue(const char*, float) {}

void MaterialParametersTarget::SetShader(FXBase::Resource*) {}

void MaterialParametersTarget::SetTexture(const char* map, FXBase::Resource* image)
{
    const int32_t slot = TessarineResource::MaterialParameters::TextureInputOf(map);
    // A negative slot means the map name has no texture input; it must not index the array below.
    if (slot < 0) return;
    auto* picture = dynamic_cast<Image*>(image);
    Core::BaseTexture* texture = picture ? picture->GetDeviceTexture() : nullptr;
    // The fallback and the current texture are set together, so a null picture clears both and no
    // earlier image remains in either.
    m_parameters.m_fallbackTextures[slot] = texture;
    m_parameters.SetTexture(slot, texture);
}

} // namespace Tessarine::FwdFX
