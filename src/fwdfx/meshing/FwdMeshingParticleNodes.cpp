#include "fwdfx/meshing/FwdMeshingParticleNodes.h"

#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/property/Property.h"
#include "fxbase/property/PropertyNumber.h"

#include <algorithm>

namespace Tessarine::FwdFX {

namespace {

using Request = FXBase::PropertyRequest;

const char* const kParticleGroup = "Attributes";
const std::vector<PropertyChoice> kParticleColourChoices = {{0, "No"}, {1, "Yes"}};

// The answers of the particle types' shared properties and of their own.
std::vector<PropertyAnswer> ParticleAnswers(std::vector<PropertyChoice> csgModes, std::vector<PropertyAnswer> own)
{
    own.push_back({"Use Particle Colours", Request::WIDGET_DROPDOWN, kParticleColourChoices, {}});
    own.push_back({"CSG Mode", Request::WIDGET_DROPDOWN, std::move(csgModes), {}});
    own.push_back({"Shader", Request::WIDGET_NONE, {}, {kShaderResourceType}});
    own.push_back({"Material Colour", Request::WIDGET_COLOUR, {}, {}});
    return own;
}

} // namespace

template <class Runtime> void MeshingParticleNodeType<Runtime>::ApplyShared(Runtime& node)
{
    this->BindEnvelope(kParticleGroup, "CSG Blend Weight", 0, &node.m_csgBlendWeight);
    node.m_csgMode = m_csgMode;
    // Null without a compiled shader: the node takes its built-in one.
    node.m_shader.m_inUse = ShaderResource::GetShaderOf(m_shader);
    node.m_useParticleColours = m_useParticleColours;
}

template <class Runtime> void MeshingParticleNodeType<Runtime>::Update(FXBase::UpdateContext& context)
{
    FwdBaseModifier::Update(context);
    std::copy(m_materialColour, m_materialColour + 4, this->m_node.m_materialColour);
}

// --- "Particles" ----------------------------------------------------------------

FwdMeshingParticleNode::FwdMeshingParticleNode()
{
    AddFloatProperty(kParticleGroup, "Particle Size", "0.1", &m_particleSize);
    AddFloatProperty(kParticleGroup, "Blob Softness", "0.5", &m_blobSoftness);
    AddFloatProperty(kParticleGroup, "Size Randomness", "0", &m_sizeRandomness);
    AddFloatProperty(kParticleGroup, "Error Distance", "0", &m_errorDistance);
    AddIntProperty(kParticleGroup, "Use Particle Colours", "0", &m_useParticleColours);
    AddIntProperty(kParticleGroup, "Field Mode", "0", &m_fieldMode);
    AddIntProperty(kParticleGroup, "CSG Mode", "1", &m_csgMode);
    AddFloatProperty(kParticleGroup, "CSG Blend Weight", "1", &m_csgBlendWeight);
    AddResourceProperty(kParticleGroup, "Shader", "0", &m_shader);
    AddFloatProperty(kParticleGroup, "Material Colour", "1,1,1,1", m_materialColour);
    NameAfterType();
}

void FwdMeshingParticleNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    Fwd::MeshingParticleNode2& node = ApplyTarget(target);
    BindEnvelope(kParticleGroup, "Particle Size", 0, &node.m_particleSize);
    BindEnvelope(kParticleGroup, "Blob Softness", 0, &node.m_blobSoftness);
    BindEnvelope(kParticleGroup, "Error Distance", 0, &node.m_errorDistance);
    BindEnvelope(kParticleGroup, "Size Randomness", 0, &node.m_sizeRandomness);
    ApplyShared(node);
    node.m_fieldMode = m_fieldMode;
}

bool FwdMeshingParticleNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    static const std::vector<PropertyAnswer> answers =
            ParticleAnswers(MeshingCsgModeChoices(),
                            {{"Field Mode", Request::WIDGET_DROPDOWN, {{0, "Spheres"}, {1, "Blobs"}}, {}}});
    if (request.m_code == Request::REQUEST_ENABLED && request.m_property &&
        request.m_property->GetName() == "Blob Softness") {
        // Read from the property: the member is refreshed only when evaluated.
        const auto* mode = dynamic_cast<const FXBase::PropertyNumber*>(FindProperty(kParticleGroup, "Field Mode"));
        request.m_enabled = mode && int32_t(mode->GetChannelValue(0)) == 1;
        return true;
    }
    return AnswerFromTable(request, answers) || FwdBaseModifier::DescribeProperty(request);
}

// --- "Particles As Primitives" --------------------------------------------------

FwdMeshingParticleSphereNode::FwdMeshingParticleSphereNode()
{
    AddFloatProperty(kParticleGroup, "Particle Size", "0.1", &m_particleSize);
    AddFloatProperty(kParticleGroup, "Potential Cutoff", "1.0", &m_potentialCutoff);
    AddIntProperty(kParticleGroup, "Use Particle Colours", "0", &m_useParticleColours);
    AddIntProperty(kParticleGroup, "Primitive Type", "0", &m_primitiveType);
    AddIntProperty(kParticleGroup, "CSG Mode", "1", &m_csgMode);
    AddFloatProperty(kParticleGroup, "CSG Blend Weight", "1", &m_csgBlendWeight);
    AddResourceProperty(kParticleGroup, "Shader", "0", &m_shader);
    AddFloatProperty(kParticleGroup, "Material Colour", "1,1,1,1", m_materialColour);
    NameAfterType("Particles As Primitives");
}

void FwdMeshingParticleSphereNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    Fwd::MeshingParticleSphereNode& node = ApplyTarget(target);
    BindEnvelope(kParticleGroup, "Particle Size", 0, &node.m_particleSize);
    BindEnvelope(kParticleGroup, "Potential Cutoff", 0, &node.m_potentialCutoff);
    ApplyShared(node);
    node.m_primitiveType = m_primitiveType;
}

bool FwdMeshingParticleSphereNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    static const std::vector<PropertyAnswer> answers = ParticleAnswers(
            MeshingCsgModeChoices({Fwd::kCsgSmoothSubtract}),
            {{"Primitive Type",
              Request::WIDGET_DROPDOWN,
              {{0, "Spheres"}, {1, "Blobs"}, {2, "Boxes"}, {3, "Torus"}, {4, "Prisms"}, {5, "Hex Prisms"}},
              {}}});
    return AnswerFromTable(request, answers) || FwdBaseModifier::DescribeProperty(request);
}

// --- "Fluid Affector" -----------------------------------------------------------

FwdMeshingFluidNode::FwdMeshingFluidNode()
{
    AddResourceProperty(kParticleGroup, "Shader", "0", &m_shader);
    AddFloatProperty(kParticleGroup, "Fluid Simulation Speed", "1", &m_simulationSpeed);
    AddFloatProperty(kParticleGroup, "Curl Noise Amount", "10.0", &m_curlNoiseAmount);
    AddFloatProperty(kParticleGroup, "Noise Size", "1.0", &m_noiseSize);
    AddIntProperty(kParticleGroup, "Solver Mode", "1", &m_solverMode);
    AddIntProperty(kParticleGroup, "Grid Width", "128", &m_grid[0]);
    AddIntProperty(kParticleGroup, "Grid Height", "128", &m_grid[1]);
    AddIntProperty(kParticleGroup, "Grid Depth", "128", &m_grid[2]);
    NameAfterType();
}

void FwdMeshingFluidNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::MeshingFluidNode& node = ApplyTarget(target);
    // Null without a compiled shader: the solver draws with its own.
    node.m_solver.m_shaderInUse = ShaderResource::GetShaderOf(m_shader);
    node.m_solverMode = m_solverMode;
    static const char* const kGridNames[3] = {"Grid Width", "Grid Height", "Grid Depth"};
    const MeshingGridSides grid = MeshingGrid(*this, kGridNames, m_grid);
    node.m_gridWidth = decltype(node.m_gridWidth)(grid.m_width);
    node.m_gridHeight = decltype(node.m_gridHeight)(grid.m_height);
    node.m_gridDepth = decltype(node.m_gridDepth)(grid.m_depth);
    BindEnvelope(kParticleGroup, "Fluid Simulation Speed", 0, &node.m_simulationSpeed);
    BindEnvelope(kParticleGroup, "Curl Noise Amount", 0, &node.m_curlNoiseAmount);
    BindEnvelope(kParticleGroup, "Noise Size", 0, &node.m_noiseSize);
}

bool FwdMeshingFluidNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    static const std::vector<PropertyChoice> grid = {{32, "32"}, {64, "64"}, {128, "128"}, {256, "256"}};
    static const std::vector<PropertyAnswer> answers = {
        {"Shader", Request::WIDGET_NONE, {}, {kShaderResourceType}},
        {"Solver Mode", Request::WIDGET_DROPDOWN, {{0, "Solver"}, {1, "Curl Noise"}}, {}},
        {"Grid Width", Request::WIDGET_DROPDOWN, grid, {}},
        {"Grid Height", Request::WIDGET_DROPDOWN, grid, {}},
        {"Grid Depth", Request::WIDGET_DROPDOWN, grid, {}},
    };
    return AnswerFromTable(request, answers) || FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
