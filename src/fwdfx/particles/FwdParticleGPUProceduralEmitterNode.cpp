/*
 * Keeps a procedural emitter's compiled effect in the project and gives it back to the generator.
 * InstallBakedShader carries a stored block from the resource to the generator, on apply or when
 * the baked shader property changes. StoreBakedShader goes the other way when Update sees a
 * different working shader. Both record the resource in m_installedBakedShader, so a block just
 * stored is not handed straight back.
 */
#include "fwdfx/particles/FwdParticleGPUProceduralEmitterNode.h"

#include "fwd/meshing/BakedShaderBlock.h"
#include "fwd/render/BaseShader.h"
#include "fxbase/application/NodeGeneratedResource.h"
#include "fxbase/property/PropertyResource.h"

#include <cstring>

namespace Tessarine::FwdFX {

void FwdParticleGPUProceduralEmitterNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    E& node = ApplyEmitter(target);
    node.m_lighting = m_lighting != 0 ? 1 : 0;
    node.m_perPixelLighting = m_perPixelLighting != 0 ? 1 : 0;
    // Clamped before the cast, because a negative count would otherwise wrap to a huge unsigned
    // one; -1 gives 0.
    node.m_perPixelLightingSamples = uint32_t(m_perPixelLightingSamples > 0 ? m_perPixelLightingSamples : 0);
    InstallBakedShader();
}

void FwdParticleGPUProceduralEmitterNode::Update(FXBase::UpdateContext& context)
{
    FwdBaseNode::Update(context);
    const void* working = m_node.GetGenerator().GetWorkingShader();
    // Compares addresses, so the block is written when the generator's shader object changes and
    // not on each update.
    if (working != m_storedWorkingShader) {
        StoreBakedShader();
        m_storedWorkingShader = working;
    }
}

int FwdParticleGPUProceduralEmitterNode::OnPropertyChanged(FXBase::Property* property)
{
    if (property && property->GetName() == kBakedShader) {
        // Brings m_bakedShader up to date with the new property value, since InstallBakedShader
        // reads that field and not the property.
        property->Evaluate(0.0f, true);
        InstallBakedShader();
    }
    return FwdBaseNode::OnPropertyChanged(property);
}

std::vector<uint8_t> FwdParticleGPUProceduralEmitterNode::MakeBakedShaderBlock(const std::string& text,
                                                                              const uint8_t* bytes, uint32_t size)
{
    return Fwd::BakedShaderBlock::Write(text, bytes, size);
}

bool FwdParticleGPUProceduralEmitterNode::ReadBakedShaderBlock(const uint8_t* block, uint32_t size,
                                                               const char*& text, const uint8_t*& bytes,
                                                               uint32_t& byteCount)
{
    Fwd::BakedShaderBlock read;
    if (!read.Read(block, size)) return false;
    text = read.m_text;
    bytes = read.m_effect;
    byteCount = read.m_effectSize;
    return true;
}

void FwdParticleGPUProceduralEmitterNode::InstallBakedShader()
{
    const auto* resource = dynamic_cast<const FXBase::NodeGeneratedResource*>(m_bakedShader);
    // A null or differently typed resource fails the cast. One whose data is still missing is not
    // marked as installed, so a later call can pick it up.
    if (!resource || resource == m_installedBakedShader || !resource->GetData()) return;
    m_installedBakedShader = resource;
    Fwd::BakedShaderBlock::Install(resource->GetData(), resource->GetSize(), m_node.GetGenerator().GetGenerator());
}

void FwdParticleGPUProceduralEmitterNode::StoreBakedShader()
{
    Fwd::MeshingParticleGeneratorNode& generator = m_node.GetGenerator();
    const Fwd::BaseShader* working = generator.GetWorkingShader();
    // Without a compiled effect there is nothing to store, and the block already in the project
    // stays as it is.
    if (!working || working->GetCompiledEffectSize() == 0) return;
    auto* property = dynamic_cast<FXBase::PropertyResource*>(FindProperty(kInternal, kBakedShader));
    if (!property) return;
    const std::vector<uint8_t> block =
            MakeBakedShaderBlock(generator.GetGenerator().GetShaderText(), working->GetCompiledEffect(),
                                 uint32_t(working->GetCompiledEffectSize()));
    // The resource is given a raw pointer, so the bytes need a heap copy that outlives the local
    // vector.
    auto* data = new uint8_t[block.size()];
    std::memcpy(data, block.data(), block.size());
    // Evaluated first so that m_bakedShader shows whether the property already names a resource to
    // refill; a new one is made only if it does not.
    property->Evaluate(0.0f, true);
    if (auto* resource = dynamic_cast<FXBase::NodeGeneratedResource*>(m_bakedShader)) {
        resource->SetData(data, uint32_t(block.size()), "", FXBase::NodeFileHome::kShaderCache);
        m_installedBakedShader = resource;
        return;
    }
    const int32_t id =
            FXBase::CreateNodeGeneratedResource(GetName(), GetGuid(), "", data, uint32_t(block.size()), "",
                                                FXBase::NodeFileHome::kShaderCache);
    // An id of 0 means no resource was made, so the copy is still owned here and has to be freed.
    if (id == 0) {
        delete[] data;
        return;
    }
    property->SetValue(id);
    // The second evaluation turns the new id into the m_bakedShader pointer that the next line
    // records.
    property->Evaluate(0.0f, true);
    m_installedBakedShader = m_bakedShader;
}

} // namespace Tessarine::FwdFX
