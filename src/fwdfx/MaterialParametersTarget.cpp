/*
 * Passes material settings into a parameter record, finding envelopes and modes by name; plain
 * values, shaders and textures are ignored.
 */
#include "fwdfx/MaterialParametersTarget.h"

#include "resource/MaterialParameters.h"

namespace Tessarine::FwdFX {

Core::Envelope* MaterialParametersTarget::FindEnvelope(const char* name)
{
    return m_parameters.FindEnvelope(name);
}

void MaterialParametersTarget::SetOption(const char* name, int32_t value)
{
    // A name the record does not know is dropped silently.
    if (int32_t* mode = m_parameters.FindMode(name)) *mode = value;
}

void MaterialParametersTarget::SetValue(const char*, float) {}

void MaterialParametersTarget::SetShader(FXBase::Resource*) {}

void MaterialParametersTarget::SetTexture(const char*, FXBase::Resource*) {}

} // namespace Tessarine::FwdFX
