/*
 * Draws the generated effect of a meshing tree over every texel of a field target or volume.
 * Render draws nothing: during the scene walk it stores the time and has the generated effect
 * prepared, and the four emit operations use both later. They all end in one of the two EmitInto
 * overloads, which first record the grid size in members, since Prepare and its helpers read it
 * from there. Prepare then sets up the tree, the common values and the technique, and returns the
 * effect to draw with, or null to skip the draw. EmitInto puts the context's world matrix back in
 * either case.
 */
#include "fwd/fields/FieldMeshingEmitterNode.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/fields/FieldEmitterNode.h"
#include "fwd/fields/FieldGridPasses.h"
#include "fwd/familybase/NoiseTextures.h"
#include "fwd/meshingbase/MeshingBaseNode.h"
#include "fwd/meshingbase/MeshingPassSupport.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/FeedParameters.h"
#include "fwd/render/GpuMarker.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderManager.h"

#include <algorithm>
#include <cmath>

namespace Tessarine::Fwd {

namespace {

// One class effect for all nodes of this type, taken in the constructor and given up in the
// destructor.
BaseShader* g_meshingEmitterEffect = nullptr;

// The axis-aligned bounds of the [-1, 1] cube through a transform.
void CubeBounds(const Core::Matrix44& m, float lo[3], float hi[3])
{
    // The bounds start inside out, so the first corner replaces both ends on each axis.
    for (int a = 0; a < 3; ++a) {
        lo[a] = 1e30f;
        hi[a] = -1e30f;
    }
    // Bits 0, 1 and 2 of the corner number choose the sign of x, y and z: corner 5 (binary 101) is
    // (1, -1, 1).
    for (int corner = 0; corner < 8; ++corner) {
        const float p[3] = {corner & 1 ? 1.0f : -1.0f, corner & 2 ? 1.0f : -1.0f, corner & 4 ? 1.0f : -1.0f};
        for (int a = 0; a < 3; ++a) {
            // Points are row vectors with the translation in row 3. There is no division by w, so
            // the bounds fit affine transforms, not projections.
            const float v = p[0] * m.m[0][a] + p[1] * m.m[1][a] + p[2] * m.m[2][a] + m.m[3][a];
            lo[a] = std::min(lo[a], v);
            hi[a] = std::max(hi[a], v);
        }
    }
}

[[maybe_unused]] const bool g_fieldMeshingEmitterParametersListed =
        Scenegraph::ListParameterTable("FieldMeshingEmitterNode", kFieldMeshingEmitterParameters);

} // namespace

FieldMeshingEmitterNode::FieldMeshingEmitterNode()
{
    m_proceduralRoot.AddAcceptedType(MeshingBaseRootNode::kTypeId);
    m_boundingBox.AddAcceptedType(Scenegraph::Node::kTypeId);
    Scenegraph::DeclareParameters(*this, kFieldMeshingEmitterParameters);
    MeshingPass::TakeClassEffect(m_classShader, g_meshingEmitterEffect, kEffectName);
}

FieldMeshingEmitterNode::~FieldMeshingEmitterNode()
{
    // The shared noise textures may go before the generated effect.
    if (m_noiseTextures) NoiseTextures::Unbind(m_generator.GetShader());
    // Prepare may have pointed this at the class effect, so it lets go before the class effect
    // itself is released.
    m_documentShader.Reset();
    MeshingPass::ReleaseClassEffect(m_classShader, g_meshingEmitterEffect);
}

int32_t FieldMeshingEmitterNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_proceduralRoot);
    out.PushBack(&m_boundingBox);
    // The count covers the two inputs added here plus those the base class appends after them.
    return 2 + MeshingBaseRootNode::GetNodeInputs(out);
}

Core::Matrix44 FieldMeshingEmitterNode::GridTransform() const
{
    // The left matrix applies first: a grid x of 0.75 becomes 0.5, and then the box's world matrix
    // places it.
    return MeshingPass::UnitToSigned() * BoxWorldOrOwn(m_boundingBox);
}

void FieldMeshingEmitterNode::Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager*)
{
    if (!m_enabled || !context) return;
    // Emission happens outside the scene walk, so Prepare takes its time from here and not from
    // the context it is given.
    m_storedTime = context->m_time;
    PrepareGeneratedShader(false, true, ResolveRoot());
}

void FieldMeshingEmitterNode::SetCommonValues(BaseShader* effect, RenderContext* context)
{
    // The size is 0 before the first emission; at least 1 keeps the divisions below finite.
    const float w = float(std::max(m_gridWidth, 1u)), h = float(std::max(m_gridHeight, 1u)),
                d = float(std::max(m_gridDepth, 1u));
    MeshingPass::SetFloat(effect, "CURRENTTIME", m_storedTime);
    MeshingPass::SetInt(effect, "OCTREELEVELOFFSETFROMLEAF", 0);
    MeshingPass::SetGrid(effect, uint32_t(w), uint32_t(h), uint32_t(d));
    // The diagonal of one grid cell when the grid spans [-1, 1], each side being 2 / size. A 64 x
    // 64 x 64 grid gives sqrt(3) x 0.03125, about 0.054.
    MeshingPass::SetFloat(effect, "MINIMUMDISTANCETHRESHOLD",
                          std::sqrt((2 / w) * (2 / w) + (2 / h) * (2 / h) + (2 / d) * (2 / d)));
    // These values stand when no box is linked: a ray of 13 units and bounds wide enough to leave
    // ordinary scenes uncut.
    float maxRay = 13.0f, lo[3] = {-10000, -10000, -10000}, hi[3] = {10000, 10000, 10000};
    if (const Scenegraph::BaseNode* box = m_boundingBox.GetNode(0)) {
        float viewLo[3], viewHi[3];
        CubeBounds(box->m_worldMatrix * context->m_view, viewLo, viewHi);
        // The ray ends at the box's largest z in view space, while the voxel bounds below use the
        // same box in world space.
        maxRay = viewHi[2];
        CubeBounds(box->m_worldMatrix, lo, hi);
    }
    MeshingPass::SetFloat(effect, "MAXRAYDISTANCE", maxRay);
    // Fog starts one unit before the ray's end but not below 12: a ray of 40 gives 39, the default
    // 13 gives 12.
    MeshingPass::SetFloat(effect, "FOGSTARTDISTANCE", std::max(maxRay - 1.0f, 12.0f));
    MeshingPass::SetFloat3(effect, "VOXELBOUNDSMIN", lo[0], lo[1], lo[2]);
    MeshingPass::SetFloat3(effect, "VOXELBOUNDSMAX", hi[0], hi[1], hi[2]);
    FeedParameters(effect, *this, kFieldMeshingEmitterParameters);
}

void FieldMeshingEmitterNode::PrepareTreeAtOwnTimes(RenderContext* context, MeshingBaseRootNode* root,
                                                    const Core::Matrix44& grid)
{
    // Every meshing child prepares its data at its own time: the stored
    // time moved by the difference between this emitter's start and the
    // child's.
    for (uint32_t i = 0; i < root->GetNumChildren(); ++i) {
        Scenegraph::BaseNode* child = root->GetChild(i);
        if (!child || !child->IsKindOf(MeshingBaseNode::kTypeId)) continue;
        // Start times count in hundredths of the context's time unit. With a stored time of 2, an
        // emitter starting at 500 and a child at 300, the child sees 2 + 200 x 0.01 = 4.
        context->m_time = m_storedTime + float(m_startTime - child->m_startTime) * 0.01f;
        static_cast<MeshingBaseNode*>(child)->PrepareGridResources(context, grid, int32_t(m_gridWidth),
                                                                   int32_t(m_gridHeight), int32_t(m_gridDepth), 0, 1);
        context->m_time = m_storedTime;
    }
}

BaseShader* FieldMeshingEmitterNode::Prepare(RenderContext* context, const char* technique, bool levelSet)
{
    context->m_time = m_storedTime;
    if (!m_documentShader) m_documentShader = m_classShader;
    BaseShader* effect = m_generator.GetShader();
    // The document shader only has to exist; the generated effect is the one set up and returned.
    if (!m_documentShader || !effect) return nullptr;
    MeshingBaseRootNode* root = ResolveRoot();
    const Core::Matrix44 grid = GridTransform();
    // The world matrix changes three times here: the emitter's own while the children prepare, the
    // grid's while the tree's parameters are set, then the emitter's own again for the draw.
    // UpdateWorldMatrices must follow each change.
    context->m_world = m_worldMatrix;
    context->UpdateWorldMatrices();
    PrepareTreeAtOwnTimes(context, root, grid);
    // Made at the first emission that has a device, then kept for the node's life.
    if (!m_noiseTextures && D3D11::RenderDevice::GetInstance()) m_noiseTextures = std::make_unique<NoiseTextures>();
    if (m_noiseTextures) m_noiseTextures->Bind(effect);
    SetCommonValues(effect, context);
    context->m_world = grid;
    context->UpdateWorldMatrices();
    m_generator.SetNodeParameters(context, root, nullptr);
    context->m_world = m_worldMatrix;
    context->UpdateWorldMatrices();
    // The inverse takes a world position back to [0, 1] on each axis of the grid.
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("WORLDTOGRID"))
        p->SetMatrix(Core::MatrixInverse(nullptr, grid));

    D3D11::ShaderTechnique* selected = effect->GetTechnique(technique);
    if (!selected || !effect->SetTechnique(selected)) return nullptr;
    // Level sets skip the emitter's blend mode, because they combine by minimum and not by
    // blending.
    if (!levelSet)
        if (RenderManager* manager = RenderManager::GetInstance())
            if (D3D11::ShaderParam* blend = effect->GetVariableByName("CurrentBlendState"))
                blend->SetBlendState(manager->GetBlendState(FieldEmitterNode::BlendStateIndex(m_blendMode)));
    return effect;
}

void FieldMeshingEmitterNode::EmitInto(RenderContext* context, D3D11::RenderTarget* target, const char* technique,
                                       bool levelSet)
{
    GpuMarker section(technique);
    if (!context || !target) return;
    // Only width and height change here. The depth stays that of the last volume emission, or the
    // default, and still enters the cell diagonal in SetCommonValues.
    m_gridWidth = target->GetWidth();
    m_gridHeight = target->GetHeight();
    const Core::Matrix44 saved = context->m_world;
    if (BaseShader* effect = Prepare(context, technique, levelSet))
        FieldGridPasses::DrawCells2D(context, effect, m_quadGeometry, target);
    context->m_world = saved;
    context->UpdateWorldMatrices();
}

void FieldMeshingEmitterNode::EmitInto(RenderContext* context, D3D11::VolumeTexture* volume, const char* technique,
                                       bool levelSet)
{
    GpuMarker section(technique);
    if (!context || !volume) return;
    // All three sizes must be recorded before Prepare, which hands them to the meshing children
    // and the effect.
    m_gridWidth = volume->GetDesc().Width;
    m_gridHeight = volume->GetDesc().Height;
    m_gridDepth = volume->GetDesc().Depth;
    const Core::Matrix44 saved = context->m_world;
    if (BaseShader* effect = Prepare(context, technique, levelSet))
        FieldGridPasses::DrawCells3D(context, effect, m_quadGeometry, volume, m_gridDepth);
    context->m_world = saved;
    context->UpdateWorldMatrices();
}

void FieldMeshingEmitterNode::Emit2D(RenderContext* context, D3D11::RenderTarget** target)
{
    if (target) EmitInto(context, *target, "Emit2D", false);
}

void FieldMeshingEmitterNode::Emit3D(RenderContext* context, D3D11::VolumeTexture** volume)
{
    if (volume) EmitInto(context, *volume, "Emit3D", false);
}

void FieldMeshingEmitterNode::EmitLevelSet2D(RenderContext* context, D3D11::RenderTarget** target)
{
    if (target) EmitInto(context, *target, "Emit2DLevelSet", true);
}

void FieldMeshingEmitterNode::EmitLevelSet3D(RenderContext* context, D3D11::VolumeTexture** volume)
{
    if (volume) EmitInto(context, *volume, "Emit3DLevelSet", true);
}

} // namespace Tessarine::Fwd
