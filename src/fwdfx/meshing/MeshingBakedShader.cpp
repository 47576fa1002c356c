/*
 * Keeps a generator's compiled shader in a document resource and gives it back later. Update and
 * Export carry it from the generator to the resource, while OnPropertyChanged and Install carry it
 * the other way. Both directions meet in the resource pointer bound to the property, which is
 * refreshed when the property is evaluated.
 */
#include "fwdfx/meshing/MeshingBakedShader.h"

#include "fwd/meshing/BakedShaderBlock.h"
#include "fwd/meshingbase/ProceduralShaderGenerator.h"
#include "fwd/render/BaseShader.h"
#include "fxbase/effect/Effect.h"
#include "fxbase/application/NodeGeneratedResource.h"
#include "fxbase/property/PropertyResource.h"

#include <cstring>
#include <memory>
#include <vector>

namespace Tessarine::FwdFX {

void MeshingBakedShader::AddProperty() { m_owner.AddResourceProperty(kGroup, kProperty, "0", &m_resource); }

void MeshingBakedShader::Update(const Fwd::ProceduralShaderGenerator& generator)
{
    const Fwd::BaseShader* current = generator.GetShader();
    // Compared by address, so an unchanged shader costs no export on later updates.
    if (current == m_lastExported) return;
    Export(generator.GetShaderText(), current);
    // Noted whatever Export answers, so a shader it turned down is not tried again while it stays
    // current.
    m_lastExported = current;
}

bool MeshingBakedShader::Export(const std::string& text, const Fwd::BaseShader* shader)
{
    auto* property = dynamic_cast<FXBase::PropertyResource*>(m_owner.FindProperty(kGroup, kProperty));
    if (!property || !shader || shader->GetCompiledEffectSize() == 0) return false;
    const std::vector<uint8_t> block =
            Fwd::BakedShaderBlock::Write(text, shader->GetCompiledEffect(), uint32_t(shader->GetCompiledEffectSize()));
    // A separate array, because the resource takes over a raw pointer and the vector keeps its own
    // storage.
    std::unique_ptr<uint8_t[]> data(new uint8_t[block.size()]);
    std::memcpy(data.get(), block.data(), block.size());
    // A resource already in place is refilled, so the property keeps its id.
    if (auto* resource = dynamic_cast<FXBase::NodeGeneratedResource*>(m_resource)) {
        // The resource takes the block even when its file cannot be written.
        resource->SetData(data.release(), uint32_t(block.size()), "", FXBase::NodeFileHome::kShaderCache);
        return true;
    }
    // A generated effect: held in memory (its compiled effect is in the
    // shader cache), nothing written beside the document.
    const int32_t id = FXBase::CreateNodeGeneratedResource(m_owner.GetName(), m_owner.GetGuid(), "", data.get(),
                                                           uint32_t(block.size()), "", FXBase::NodeFileHome::kShaderCache);
    // Ownership passes only on success; with an id of 0 the array is freed here.
    if (id != 0) data.release();
    property->SetValue(id);
    // Evaluated at once so the bound pointer follows the new id, and the next export can refill
    // that resource.
    property->Evaluate(0.0f, true);
    return id != 0;
}

bool MeshingBakedShader::Install(Fwd::ProceduralShaderGenerator& generator)
{
    const auto* resource = dynamic_cast<const FXBase::NodeGeneratedResource*>(m_resource);
    if (!resource || !resource->GetData()) return false;
    return Fwd::BakedShaderBlock::Install(resource->GetData(), resource->GetSize(), generator);
}

bool MeshingBakedShader::OnPropertyChanged(FXBase::Property* property, Fwd::ProceduralShaderGenerator& generator)
{
    if (!property || property->GetName() != kProperty) return false;
    // Must come before the install, which reads the resource pointer this evaluation refreshes.
    property->Evaluate(0.0f, true);
    Install(generator);
    // Says that the property was the baked shader's, not that its block was accepted.
    return true;
}

} // namespace Tessarine::FwdFX
