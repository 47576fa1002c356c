/*
 * Moves and colours mesh vertices by the closest points of a linked source, looked up in a grid.
 * Deform checks the link, has BuildGrid fill m_grid from particles or a mesh, then runs the base's
 * mesh operation, for which BindParameters hands the grid and the settings to the effect. m_grid
 * outlives the run and DeformParticles uses it without rebuilding, so the order of mesh and
 * particle calls decides which points the particles see.
 */
#include "fwd/deformers/PointDeformerNode.h"

#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/familybase/NodeTypeIds.h"
#include "fwd/particlebase/ParticleSystemSource.h"
#include "fwd/familybase/VertexColourBinding.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/particlebase/ParticleGPUBufferSet.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/FeedParameters.h"
#include "fwd/render/RenderContext.h"

#include <algorithm>
#include <cmath>

namespace Tessarine::Fwd {

namespace {

[[maybe_unused]] const bool g_pointDeformerNodeParametersListed =
        Scenegraph::ListParameterTable("PointDeformerNode", kPointDeformerParameters);

namespace OC = ObjectCompute;

BaseShader* g_pointDeformerEffect = nullptr;

// The value when it is above the floor, else the floor (a NaN included).
float AtLeast(float value, float floor) { return value > floor ? value : floor; }

} // namespace

PointDeformerNode::PointDeformerNode()
{
    Scenegraph::NameParameters(*this, kPointDeformerParameters);
    UseClassEffect(g_pointDeformerEffect, kEffectName);
    // Lets a particle system be linked as the source; BuildGrid recognises one by its cast.
    m_pointSource.AddAcceptedType(kParticleSystemTypeId);
}

PointDeformerNode::~PointDeformerNode() = default;

// The 2 counts the inputs pushed here and must change with them.
int32_t PointDeformerNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_pointSource);
    out.PushBack(&m_maskImage);
    return 2 + BaseObjectDeformerNode::GetNodeInputs(out);
}

void PointDeformerNode::BindParameters(RenderContext* context, BaseShader* effect)
{
    effect->SetInt("WORLDSPACEDEFORMER", 0);
    FeedParameters(effect, *this, kPointDeformerParameters);
    BindCommonParameters(context, effect);
    // The amount also marks a missing mask: 0 goes with a null texture.
    D3D11::Texture* mask = m_maskImage.GetTextureAndTransform(context, nullptr);
    effect->SetTexture("MASKTEXTURE", mask);
    effect->SetFloat("MASKTEXTUREAMOUNT", mask ? 1.0f : 0.0f);
    m_grid.BindResults(effect);
    effect->SetInt("POINTDISPLACEMENTMODE", m_displacementMode);
    effect->SetInt("POINTCOLOURMODE", m_colourMode);
    // A distance of 0.5 gives 2. The floor rules out a division by zero: 0, negative and NaN
    // distances all give 1000.
    effect->SetFloat("POINTFALLOFFINVDISTANCE", 1.0f / AtLeast(m_pointFalloffDistance.GetValue(), 0.001f));
    effect->SetFloat("POINTFALLOFFPOWER", AtLeast(m_pointFalloffPower.GetValue(), 0.001f));
    // Clamped to 0..1: 1.5 becomes 1, and NaN becomes 0 because its comparison fails.
    const float facing = m_normalDirectionWeight.GetValue();
    effect->SetFloat("POINTNORMALDIRECTIONAMOUNT", facing > 0.0f ? std::min(facing, 1.0f) : 0.0f);
    effect->SetFloat("COLOURBLENDAMOUNT", AtLeast(m_colourBlendAmount.GetValue(), 0.0f));
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("POINTCOLOUR")) p->SetFloat4(m_pointColour);
}

// A false return leaves the grid as it was. A particle system without buffers stops here rather
// than being tried as a mesh.
bool PointDeformerNode::BuildGrid(RenderContext* context)
{
    Scenegraph::BaseNode* source = m_pointSource.GetNode(0);
    if (const auto* system = dynamic_cast<const ParticleSystemSource*>(source)) {
        ParticleGPUBufferSet* particles = system->GetParticleBuffers();
        if (!particles || !particles->HasParticleBuffers()) return false;
        m_grid.BuildFromParticles(context, particles);
        return true;
    }
    ObjectInstanceData instance;
    if (!m_pointSource.GetFirstObjectInstance(instance, *context, true)) return false;
    m_grid.BuildFromMesh(context, instance.m_vertexBuffer, instance.m_colourBuffer, instance.m_vertexCountBuffer,
                         instance.m_world);
    return true;
}

void PointDeformerNode::Deform(RenderContext* context, const DeformerBuffers& buffers,
                               D3D11::DrawIndirectArgumentBuffer* indirect)
{
    BaseShader* effect = EffectInUse();
    // Settings that are not numbers move nothing (logged by the base).
    if (!effect || !context || !buffers.m_positions || m_pointSource.GetNumLinks() == 0 || !HasUsableSettings())
        return;
    Scenegraph::BaseNode* source = m_pointSource.GetNode(0);
    if (!source || !source->m_enabled) return;
    {
        // The scope covers the grid build only; the block ends it, on the early return too, before
        // the mesh operation starts.
        WorldScope world(context, m_worldMatrix);
        if (!BuildGrid(context)) return;
    }
    BindVertexColours(effect, "RWCOLOURBUFFER", "RWCOLOURFLOAT4BUFFER", buffers.m_colours);
    RunMeshOperation(context, buffers, indirect);
    // Unbinds the colours so that a later run of the same effect, such as DeformParticles, which
    // binds none, does not find this mesh's buffer still set.
    BindVertexColours(effect, "RWCOLOURBUFFER", "RWCOLOURFLOAT4BUFFER", nullptr);
}

void PointDeformerNode::DeformMesh(RenderContext* context, const DeformerBuffers& buffers)
{
    Deform(context, buffers, nullptr);
}

void PointDeformerNode::DeformMeshIndirect(RenderContext* context, const DeformerBuffers& buffers,
                                           D3D11::DrawIndirectArgumentBuffer* indirect)
{
    Deform(context, buffers, indirect);
}

void PointDeformerNode::DeformParticles(RenderContext* context, ParticleGPUBufferSet* buffers)
{
    if (!buffers || !buffers->m_displacement) return;
    RunParticleOperation(context, buffers);
}

} // namespace Tessarine::Fwd
