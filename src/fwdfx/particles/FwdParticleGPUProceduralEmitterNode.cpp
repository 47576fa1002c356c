#include "fwdfx/particles/FwdParticleGPUProceduralEmitterNode.h"

#include "fwd/meshing/BakedShaderBlock.h"
#include "fwd/render/BaseShader.h"
#include "fwdfx/particles/FwdParticleEmitterMaterial.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/NodeGeneratedResource.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "fxbase/property/PropertyResource.h"

#include <cstring>

namespace Tessarine::FwdFX {

namespace {

constexpr const char* kProceduralInternal = "Internal";
constexpr const char* kProceduralBakedShader = "Baked Shader";

} // namespace

const char* const FwdParticleGPUProceduralEmitterNode::kClassId = "933CA495-CD02-4E07-926E-861E7DA45FA0";

FwdParticleGPUProceduralEmitterNode::FwdParticleGPUProceduralEmitterNode() : FwdBaseNode("Procedural Emitter")
{
    SetName("Procedural Emitter");
    BindSceneNode(&m_node);
    using E = Fwd::ParticleGPUProceduralEmitterNode;
    using Self = FwdParticleGPUProceduralEmitterNode;
    using Row = FXBase::PropertyRow<E, Self>;
    constexpr const char* kAttributes = "Attributes";
    constexpr int32_t kCheck = FXBase::PropertyRequest::WIDGET_CHECKBOX;
    // In the property panel's order: the emitters' life rows, these, the
    // Material group (the emitters' common one), then the baked shader.
    static constexpr EmitterLifeRowTable<E> kLifeRows =
            EmitterLifeRows(kAttributes, Fwd::kParticleGPUProceduralEmitterNodeParameters);
    static const Row kRows[] = {
            EmitterRespawnRow<Row>(kAttributes, &Self::m_respawnEnabled),
            Row::Of(kAttributes, Fwd::kParticleGPUProceduralEmitterNodeParameters, &E::m_shadowOpacity),
            Row{kAttributes, "Lighting", "1"}.Keeps(&Self::m_lighting).Widget(kCheck),
            Row{kAttributes, "Per Pixel Lighting", "0"}.Keeps(&Self::m_perPixelLighting).Widget(kCheck),
            Row{kAttributes, "Per Pixel Lighting Samples", "4"}.Keeps(&Self::m_perPixelLightingSamples),
            EmitterShaderRow<Row>(kAttributes, &Self::m_shader),
    };
    static const Row kInternalRows[] = {
            Row{kProceduralInternal, kProceduralBakedShader, "0"}.Keeps(&Self::m_bakedShader),
    };
    FXBase::AddPropertyRows(*this, kLifeRows.m_rows, m_node);
    FXBase::AddPropertyRows(*this, kRows, m_node);
    AddParticleEmitterMaterialRows(*this, m_node, E::kTypeId);
    FXBase::AddPropertyRows(*this, kInternalRows, m_node);
}

FwdParticleGPUProceduralEmitterNode::~FwdParticleGPUProceduralEmitterNode()
{
    BindSceneNode(nullptr);
}

void FwdParticleGPUProceduralEmitterNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    auto& node = FXBase::ApplyTargetOf<Fwd::ParticleGPUProceduralEmitterNode>(target, m_node);
    node.m_shader = ShaderResource::GetShaderOf(m_shader);
    node.m_respawn = m_respawnEnabled != 0 ? 1 : 0;
    node.m_lighting = m_lighting != 0 ? 1 : 0;
    node.m_perPixelLighting = m_perPixelLighting != 0 ? 1 : 0;
    node.m_perPixelLightingSamples = uint32_t(m_perPixelLightingSamples > 0 ? m_perPixelLightingSamples : 0);
    InstallBakedShader();
}

void FwdParticleGPUProceduralEmitterNode::Update(FXBase::UpdateContext& context)
{
    FwdBaseNode::Update(context);
    const void* working = m_node.GetGenerator().GetWorkingShader();
    if (working != m_storedWorkingShader) {
        StoreBakedShader();
        m_storedWorkingShader = working;
    }
}

int FwdParticleGPUProceduralEmitterNode::OnPropertyChanged(FXBase::Property* property)
{
    if (property && property->GetName() == kProceduralBakedShader) {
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
    if (!resource || resource == m_installedBakedShader || !resource->GetData()) return;
    m_installedBakedShader = resource;
    Fwd::BakedShaderBlock::Install(resource->GetData(), resource->GetSize(), m_node.GetGenerator().GetGenerator());
}

void FwdParticleGPUProceduralEmitterNode::StoreBakedShader()
{
    Fwd::MeshingParticleGeneratorNode& generator = m_node.GetGenerator();
    const Fwd::BaseShader* working = generator.GetWorkingShader();
    if (!working || working->GetCompiledEffectSize() == 0) return;
    auto* property = dynamic_cast<FXBase::PropertyResource*>(FindProperty(kProceduralInternal, kProceduralBakedShader));
    if (!property) return;
    const std::vector<uint8_t> block =
            MakeBakedShaderBlock(generator.GetGenerator().GetShaderText(), working->GetCompiledEffect(),
                                 uint32_t(working->GetCompiledEffectSize()));
    auto* data = new uint8_t[block.size()];
    std::memcpy(data, block.data(), block.size());
    property->Evaluate(0.0f, true);
    if (auto* resource = dynamic_cast<FXBase::NodeGeneratedResource*>(m_bakedShader)) {
        resource->SetData(data, uint32_t(block.size()), "", FXBase::NodeFileHome::kShaderCache);
        m_installedBakedShader = resource;
        return;
    }
    const int32_t id =
            FXBase::CreateNodeGeneratedResource(GetName(), GetGuid(), "", data, uint32_t(block.size()), "",
                                                FXBase::NodeFileHome::kShaderCache);
    if (id == 0) {
        delete[] data;
        return;
    }
    property->SetValue(id);
    property->Evaluate(0.0f, true);
    m_installedBakedShader = m_bakedShader;
}

} // namespace Tessarine::FwdFX
