/*
 * Reads an effect technique once and keeps, for each pass in index order, the pass pointer and a
 * borrowed pointer to its input signature.
 */
#include "d3d11/ShaderTechnique.h"

#include "core/system/LogMessage.h"
#include "platform/gpu/effects/EffectTechnique.h"

namespace Tessarine::D3D11 {

ShaderTechnique::ShaderTechnique(Shader* shader) : m_shader(shader) {}

ShaderTechnique::~ShaderTechnique() = default;

bool ShaderTechnique::Create(Platform::Gpu::EffectTechnique* technique)
{
    if (m_technique) {
        TESS_LOG(2, "ShaderTechnique", "false") << "ShaderTechnique.Create: already created";
        return false;
    }
    m_technique = technique;
    // A null technique succeeds with no passes, and since m_technique stays null a later call can
    // still fill this object.
    if (!technique) return true;
    technique->GetDesc(&m_desc);
    for (uint32_t i = 0; i < m_desc.Passes; ++i) {
        PassRecord record;
        record.m_pass = technique->GetPassByIndex(i);
        if (record.m_pass) {
            Platform::Gpu::EffectPassDesc passDesc;
            record.m_pass->GetDesc(&passDesc);
            record.m_inputSignature = passDesc.pIAInputSignature;
            record.m_inputSignatureSize = uint32_t(passDesc.IAInputSignatureSize);
        }
        // A null pass is recorded too, so position i in m_passes stays pass i.
        m_passes.PushBack(record);
    }
    return true;
}

} // namespace Tessarine::D3D11
