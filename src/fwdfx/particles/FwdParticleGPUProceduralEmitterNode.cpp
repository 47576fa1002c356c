#include "fwdfx/particles/FwdParticleGPUProceduralEmitterNode.h"

#include "core/system/LogMessage.h"
#include "fwd/meshing/BakedShaderBlock.h"
#include "fwd/render/BaseShader.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/particles/FwdParticleEmitterMaterial.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/NodeGeneratedResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "fxbase/property/PropertyResource.h"

#include <cstring>

namespace Tessarine::FwdFX {

namespace {

const char* const kProceduralSource = "Particles\\FwdParticleGPUProceduralEmitterNode";
const char* const kProceduralAttributes = "Attributes";
const char* const kProceduralInternal = "Internal";
const char* const kProceduralBakedShader = "Baked Shader";

using ProceduralEmitter = Fwd::ParticleGPUProceduralEmitterNode;

// The emitters' common answers ("Colour", "Respawn Enabled", "Shader")
// and these.
const std::vector<PropertyAnswer>& ProceduralEmitterAnswers()
{
    using R = FXBase::PropertyRequest;
    static const std::vector<PropertyAnswer> kAnswers = {
        {"Lighting", R::WIDGET_CHECKBOX, {}, {}},
        {"Per Pixel Lighting", R::WIDGET_CHECKBOX, {}, {}},
    };
    return kAnswers;
}

struct ProceduralEnvelopeBinding {
    const char* m_property;
    const char* m_default;
    Scenegraph::Envelope ProceduralEmitter::* m_envelope;
};

// The Attributes float rows in the property panel's order; the integer
// rows and "Shader" follow "Shadow Opacity". The Material group (the
// emitters' common one) follows.
const ProceduralEnvelopeBinding kProceduralEnvelopeBindings[] = {
    {"Randomness", "0", &ProceduralEmitter::m_randomness},
    {"Life", "5", &ProceduralEmitter::m_life},
    {"Life Randomness", "0.9", &ProceduralEmitter::m_lifeRandomness},
    {"Emission Rate", "1", &ProceduralEmitter::m_emissionRate},
    {"Max Particle Count", "30000", &ProceduralEmitter::m_maxParticleCount},
    {"Shadow Opacity", "1", &ProceduralEmitter::m_shadowOpacity},
};

} // namespace

const char* const FwdParticleGPUProceduralEmitterNode::kClassId = "933CA495-CD02-4E07-926E-861E7DA45FA0";

FwdParticleGPUProceduralEmitterNode::FwdParticleGPUProceduralEmitterNode() : FwdBaseNode("Procedural Emitter")
{
    SetName("Procedural Emitter");
    BindSceneNode(&m_node);
    for (const ProceduralEnvelopeBinding& b : kProceduralEnvelopeBindings) {
        if (b.m_envelope == &ProceduralEmitter::m_shadowOpacity)
            AddIntProperty(kProceduralAttributes, "Respawn Enabled", "1", &m_respawnEnabled);
        AddFloatProperty(kProceduralAttributes, b.m_property, b.m_default, nullptr);
    }
    AddIntProperty(kProceduralAttributes, "Lighting", "1", &m_lighting);
    AddIntProperty(kProceduralAttributes, "Per Pixel Lighting", "0", &m_perPixelLighting);
    AddIntProperty(kProceduralAttributes, "Per Pixel Lighting Samples", "4", &m_perPixelLightingSamples);
    AddResourceProperty(kProceduralAttributes, "Shader", "0", &m_shader);
    AddParticleEmitterMaterialProperties(*this);
    AddResourceProperty(kProceduralInternal, kProceduralBakedShader, "0", &m_bakedShader);
}

FwdParticleGPUProceduralEmitterNode::~FwdParticleGPUProceduralEmitterNode()
{
    BindSceneNode(nullptr);
}

void FwdParticleGPUProceduralEmitterNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    ProceduralEmitter& node = FXBase::ApplyTargetOf<ProceduralEmitter>(target, m_node);
    for (const ProceduralEnvelopeBinding& b : kProceduralEnvelopeBindings)
        BindEnvelope(kProceduralAttributes, b.m_property, 0, &(node.*b.m_envelope));
    BindParticleEmitterMaterial(*this, node);
    node.m_shader = ShaderResource::GetShaderOf(m_shader);
    node.m_respawn = m_respawnEnabled != 0 ? 1 : 0;
    node.m_lighting = m_lighting != 0 ? 1 : 0;
    node.m_perPixelLighting = m_perPixelLighting != 0 ? 1 : 0;
    node.m_perPixelLightingSamples = uint32_t(m_perPixelLightingSamples > 0 ? m_perPixelLightingSamples : 0);
    InstallBakedShader();
}

bool FwdParticleGPUProceduralEmitterNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    if (AnswerFromTable(request, ParticleEmitterCommonAnswers())) return true;
    if (AnswerFromTable(request, ProceduralEmitterAnswers())) return true;
    return FwdBaseNode::DescribeProperty(request);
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
        resource->SetData(data, uint32_t(block.size()), "");
        m_installedBakedShader = resource;
        return;
    }
    const int32_t id =
            FXBase::CreateNodeGeneratedResource(GetName(), GetGuid(), "", data, uint32_t(block.size()), "");
    if (id == 0) {
        delete[] data;
        return;
    }
    property->SetValue(id);
    property->Evaluate(0.0f, true);
    m_installedBakedShader = m_bakedShader;
}

} // namespace Tessarine::FwdFX
