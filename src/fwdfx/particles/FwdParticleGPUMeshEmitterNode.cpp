#include "fwdfx/particles/FwdParticleGPUMeshEmitterNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/particles/FwdParticleEmitterMaterial.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

#include <algorithm>

namespace Tessarine::FwdFX {

namespace {

const char* const kMeshAttributes = "Attributes";
const char* const kMeshEmission = "Emission";
const char* const kMeshColourControl = "Colour Control";

using MeshEmitter = Fwd::ParticleGPUMeshEmitterNode;

const std::vector<PropertyAnswer>& MeshEmitterAnswers()
{
    using R = FXBase::PropertyRequest;
    static const std::vector<PropertyAnswer> kAnswers = {
        {"Spawn Mode", R::WIDGET_DROPDOWN, {{0, "Vertices"}, {1, "Polygons"}, {2, "Edges"}}, {}},
        {"Colour Selection Mode", R::WIDGET_DROPDOWN,
         {{0, "Input Colour"}, {1, "Selected Single Colour"}, {2, "Emission Time"}, {3, "Random Colour"}},
         {}},
        {"Pixel Cull Mode", R::WIDGET_DROPDOWN,
         {{0, "Disabled"}, {1, "Alpha Channel"}, {2, "Luminance"}, {3, "Luminance * Alpha"}},
         {}},
        {"Bake Texture Colours", R::WIDGET_CHECKBOX, {{0, "No"}}, {}},
        {"Randomise Order", R::WIDGET_CHECKBOX, {{0, "No"}}, {}},
        {"Use Mesh Colours", R::WIDGET_CHECKBOX, {}, {}},
        {"Use Vertex Colours", R::WIDGET_CHECKBOX, {}, {}},
        {"Respawn Enabled", R::WIDGET_CHECKBOX, {}, {}},
        {"Distribution Weightmap Index", R::WIDGET_NUMBER, {}, {}},
        {"Colour", R::WIDGET_COLOUR, {}, {}},
        {"Shader", 0, {}, {kShaderResourceType}},
    };
    return kAnswers;
}

struct MeshEnvelopeBinding {
    const char* m_group;
    const char* m_property;
    const char* m_default;
    Scenegraph::Envelope MeshEmitter::* m_envelope;
};

// In the order the property panel lists them.
const MeshEnvelopeBinding kMeshEnvelopeBindings[] = {
    {kMeshAttributes, "Parent Transform Weight", "0", &MeshEmitter::m_parentTransformWeight},
    {kMeshAttributes, "Parent Transform Randomness", "0", &MeshEmitter::m_parentTransformRandomness},
    {kMeshAttributes, "Emission Velocity", "0", &MeshEmitter::m_emissionVelocity},
    {kMeshAttributes, "Emission Normal Direction Velocity", "0", &MeshEmitter::m_emissionNormalVelocity},
    {kMeshAttributes, "Polys To Emit From Amount", "1", &MeshEmitter::m_polyUseFraction},
    {kMeshAttributes, "Emit Distance From Surface", "0", &MeshEmitter::m_emitDistanceFromSurface},
    {kMeshEmission, "Emitter Active", "1.0", &MeshEmitter::m_emitterActive},
    {kMeshEmission, "Life", "5.0", &MeshEmitter::m_life},
    {kMeshEmission, "Randomness", "0", &MeshEmitter::m_randomness},
    {kMeshEmission, "Life Randomness", "0.9", &MeshEmitter::m_lifeRandomness},
    {kMeshEmission, "Emission Rate", "1", &MeshEmitter::m_emissionRate},
    {kMeshEmission, "Max Particle Count", "30000", &MeshEmitter::m_maxParticleCount},
    {kMeshEmission, "Emitter Sort Key", "0", &MeshEmitter::m_emitterSortKey},
    {kMeshEmission, "Alpha Threshold", "0", &MeshEmitter::m_alphaThreshold},
    {kMeshColourControl, "Colour Selection Parameter", "1", &MeshEmitter::m_colourSelectionParameter},
};

uint32_t MeshChoice(int value, int count) { return value >= 0 && value < count ? uint32_t(value) : 0u; }

} // namespace

const char* const FwdParticleGPUMeshEmitterNode::kClassId = "988D2344-DE6D-416C-A6B6-FE38A86C0E5F";

FwdParticleGPUMeshEmitterNode::FwdParticleGPUMeshEmitterNode() : FwdBaseModifier("Mesh Emitter")
{
    BindSceneNode(&m_node);
    AddIntProperty(kMeshAttributes, "Spawn Mode", "0", &m_spawnMode);
    AddFloatProperty(kMeshAttributes, "Incidence Angle Emission Coeffs", "1,1,1,1", m_incidenceCoeffs);
    AddFloatProperty(kMeshAttributes, "Parent Transform Weight", "0", nullptr);
    AddFloatProperty(kMeshAttributes, "Parent Transform Weight Life Coeffs", "1,1,1,1", m_lifeCoeffs);
    AddFloatProperty(kMeshAttributes, "Parent Transform Randomness", "0", nullptr);
    AddFloatProperty(kMeshAttributes, "Emission Velocity", "0", nullptr);
    AddFloatProperty(kMeshAttributes, "Emission Normal Direction Velocity", "0", nullptr);
    AddIntProperty(kMeshAttributes, "Use Vertex Colours", "1", &m_useVertexColours);
    AddIntProperty(kMeshAttributes, "Use Mesh Colours", "1", &m_useMeshColours);
    AddIntProperty(kMeshAttributes, "Distribution Weightmap Index", "0", &m_weightMapIndex);
    AddIntProperty(kMeshAttributes, "Bake Texture Colours", "1", &m_bakeTextureColours);
    AddIntProperty(kMeshAttributes, "Randomise Order", "1", &m_randomiseOrder);
    AddFloatProperty(kMeshAttributes, "Polys To Emit From Amount", "1", nullptr);
    AddFloatProperty(kMeshAttributes, "Emit Distance From Surface", "0", nullptr);
    AddFloatProperty(kMeshEmission, "Emitter Active", "1.0", nullptr);
    AddFloatProperty(kMeshEmission, "Life", "5.0", nullptr);
    AddFloatProperty(kMeshEmission, "Randomness", "0", nullptr);
    AddFloatProperty(kMeshEmission, "Life Randomness", "0.9", nullptr);
    AddFloatProperty(kMeshEmission, "Emission Rate", "1", nullptr);
    AddFloatProperty(kMeshEmission, "Max Particle Count", "30000", nullptr);
    AddIntProperty(kMeshEmission, "Respawn Enabled", "1", &m_respawnEnabled);
    AddFloatProperty(kMeshEmission, "Emitter Sort Key", "0", nullptr);
    AddIntProperty(kMeshEmission, "Pixel Cull Mode", "0", &m_pixelCullMode);
    AddFloatProperty(kMeshEmission, "Alpha Threshold", "0", nullptr);
    AddResourceProperty(kMeshEmission, "Shader", "0", &m_shader);
    AddIntProperty(kMeshColourControl, "Colour Selection Mode", "0", &m_colourSelectionMode);
    AddFloatProperty(kMeshColourControl, "Colour Selection Parameter", "1", nullptr);
    AddParticleEmitterMaterialProperties(*this);
}

FwdParticleGPUMeshEmitterNode::~FwdParticleGPUMeshEmitterNode()
{
    BindSceneNode(nullptr);
}

void FwdParticleGPUMeshEmitterNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    MeshEmitter& node = FXBase::ApplyTargetOf<MeshEmitter>(target, m_node);
    node.m_spawnMode = MeshChoice(m_spawnMode, MeshEmitter::kSpawnModeCount);
    node.m_useVertexColours = m_useVertexColours != 0 ? 1 : 0;
    node.m_useMeshColours = m_useMeshColours != 0 ? 1 : 0;
    node.m_weightMapIndex = std::max(m_weightMapIndex, 0);
    node.m_bakeTextureColours = m_bakeTextureColours != 0 ? 1 : 0;
    node.m_randomiseOrder = m_randomiseOrder != 0 ? 1 : 0;
    node.m_respawn = m_respawnEnabled != 0 ? 1 : 0;
    node.m_pixelCullMode = MeshChoice(m_pixelCullMode, 4);
    node.m_colourSelectionMode = MeshChoice(m_colourSelectionMode, 4);
    node.m_shader = ShaderResource::GetShaderOf(m_shader);
    std::copy(m_incidenceCoeffs, m_incidenceCoeffs + 4, node.m_incidenceCoeffs);
    std::copy(m_lifeCoeffs, m_lifeCoeffs + 4, node.m_parentTransformLifeCoeffs);
    for (const MeshEnvelopeBinding& b : kMeshEnvelopeBindings)
        BindEnvelope(b.m_group, b.m_property, 0, &(node.*b.m_envelope));
    BindParticleEmitterMaterial(*this, node);
}

void FwdParticleGPUMeshEmitterNode::Update(FXBase::UpdateContext& context)
{
    FwdBaseModifier::Update(context);
    std::copy(m_incidenceCoeffs, m_incidenceCoeffs + 4, m_node.m_incidenceCoeffs);
    std::copy(m_lifeCoeffs, m_lifeCoeffs + 4, m_node.m_parentTransformLifeCoeffs);
}

bool FwdParticleGPUMeshEmitterNode::IsSourceAvailable() const
{
    // The link walk does not change the emitter.
    return const_cast<MeshEmitter&>(m_node).HasEmissionSource();
}

bool FwdParticleGPUMeshEmitterNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    if (AnswerFromTable(request, MeshEmitterAnswers())) return true;
    return FwdBaseModifier::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
