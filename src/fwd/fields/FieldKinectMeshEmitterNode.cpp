/*
 * Draws the faces of a linked mesh into a field as a list of points, one per face. In 2D they go
 * straight into the target; in 3D they first write distances into a borrowed volume, which a
 * second technique then reads while drawing over the whole target. Begin finds the source and sets
 * up the effect, MeshToEmitterScope places the mesh for the draw, and DrawFaces asks the mesh for
 * its face count just before drawing.
 */
#include "fwd/fields/FieldKinectMeshEmitterNode.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/fields/FieldGridPasses.h"
#include "fwd/fields/FieldResources.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/fields/KinectMeshSource.h"
#include "fwd/familybase/NodeTypeIds.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/FeedParameters.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderManager.h"

#include <algorithm>

namespace Tessarine::Fwd {

namespace Gpu = Platform::Gpu;

namespace {

BaseShader* g_kinectMeshEmitterEffect = nullptr;

// The context's world set to (mesh world) x (emitter world)^-1 for a scope.
class MeshToEmitterScope {
public:
    MeshToEmitterScope(RenderContext* context, const Scenegraph::Node& mesh, const Scenegraph::Node& emitter)
        : m_context(context), m_saved(context->m_world)
    {
        // The mesh's matrix stands first because vectors multiply from the left. With plain
        // translations, a mesh at x = 5 and an emitter at x = 3 put the mesh at x = 2 in the
        // emitter's space.
        context->m_world = mesh.m_worldMatrix * Core::MatrixInverse(nullptr, emitter.m_worldMatrix);
        context->UpdateWorldMatrices();
    }
    ~MeshToEmitterScope()
    {
        // Restoring in the destructor covers the early returns as well, and the derived matrices
        // have to be recomputed along with the world.
        m_context->m_world = m_saved;
        m_context->UpdateWorldMatrices();
    }
    MeshToEmitterScope(const MeshToEmitterScope&) = delete;
    MeshToEmitterScope& operator=(const MeshToEmitterScope&) = delete;

private:
    RenderContext* m_context;
    Core::Matrix44 m_saved;
};

[[maybe_unused]] const bool g_fieldKinectMeshEmitterParametersListed =
        Scenegraph::ListParameterTable("FieldKinectMeshEmitterNode", kFieldKinectMeshEmitterParameters);

} // namespace

FieldKinectMeshEmitterNode::FieldKinectMeshEmitterNode()
{
    m_kinectMesh.AddAcceptedType(kKinectMeshNodeTypeId);
    Scenegraph::DeclareParameters(*this, kFieldKinectMeshEmitterParameters);
    m_defaultEffect =
            TakeShared(g_kinectMeshEmitterEffect, [] { return BaseShader::CreateFromEmbedded(kEffectName).Detach(); });
    m_points = new BaseGeometry();
    m_points->m_topology = Gpu::PRIMITIVE_TOPOLOGY_POINTLIST;
}

FieldKinectMeshEmitterNode::~FieldKinectMeshEmitterNode()
{
    ReleaseShared(m_defaultEffect, g_kinectMeshEmitterEffect);
    if (m_points) m_points->Release(); // the one reference made above
}

int32_t FieldKinectMeshEmitterNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_kinectMesh);
    out.PushBack(&m_colourRamp);
    return 2 + Node::GetNodeInputs(out);
}

Scenegraph::Node* FieldKinectMeshEmitterNode::GetSource() const
{
    // The links are walked from last to first. The test comes before the decrement, so three links
    // give 2, 1, 0 and an empty list gives no step, without the unsigned index wrapping inside the
    // loop.
    for (uint32_t i = m_kinectMesh.GetNumLinks(); i-- > 0;) {
        Scenegraph::BaseNode* node = m_kinectMesh.GetNode(i);
        const auto* mesh = dynamic_cast<const KinectMeshSource*>(node);
        if (!mesh) continue;
        // The last Kinect mesh link is the source, with or without a mesh.
        return mesh->HasFacesToDraw() ? static_cast<Scenegraph::Node*>(node) : nullptr;
    }
    return nullptr;
}

BaseShader* FieldKinectMeshEmitterNode::Begin(const char* technique, Scenegraph::Node*& source)
{
    source = GetSource();
    // The document's effect replaces the default one completely: if it lacks the technique,
    // nothing is drawn instead of falling back.
    BaseShader* effect = m_effectInUse ? m_effectInUse : m_defaultEffect;
    D3D11::ShaderTechnique* selected = effect ? effect->GetTechnique(technique) : nullptr;
    if (!source || !selected || !effect->SetTechnique(selected)) return nullptr;
    FeedParameters(effect, *this, kFieldKinectMeshEmitterParameters);
    SetBlendMode(effect, m_blendMode);
    return effect;
}

bool FieldKinectMeshEmitterNode::DrawFaces(RenderContext* context, BaseShader* effect, Scenegraph::Node* source,
                                           uint32_t instances)
{
    // The modifiers' bindings may have changed the selection.
    auto* mesh = dynamic_cast<KinectMeshSource*>(source);
    // Binding the faces also yields their count, so this has to run after Begin and right before
    // the draw. In a point list each vertex is one primitive, hence the same number for both; a
    // source of another type gives 0.
    m_points->m_vertexCount = m_points->m_primitiveCount = mesh ? mesh->BindFacesToDraw(context, effect) : 0;
    return m_points->DrawInstanced(context, effect, nullptr, instances);
}

void FieldKinectMeshEmitterNode::Emit2D(RenderContext* context, D3D11::RenderTarget** target, D3D11::RenderTarget**)
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    Scenegraph::Node* source = nullptr;
    if (!device || !context || !target || !*target) return;
    BaseShader* effect = Begin("EmitKinectMesh2D", source);
    if (!effect) return;
    FieldGridPasses::SetInvGridSize(effect, *target);
    // Declared before the push, so that the context's world is put back even when the push fails
    // and the method returns.
    MeshToEmitterScope world(context, *source, *this);
    if (!device->PushRenderTargets(target, 1, nullptr, false)) return;
    DrawFaces(context, effect, source, 1);
    device->PopRenderTargets();
}

void FieldKinectMeshEmitterNode::Emit3D(RenderContext* context, D3D11::VolumeTexture** target,
                                        D3D11::VolumeTexture**)
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    Scenegraph::Node* source = nullptr;
    if (!device || !context || !target || !*target) return;
    BaseShader* effect = Begin("GetKinectMeshDistance3D", source);
    // The second technique is checked before a volume is borrowed, since distances are of no use
    // without the pass that reads them.
    if (!effect || !effect->GetTechnique("EmitKinectMesh3D")) return;
    const Gpu::Texture3DDesc& desc = (*target)->GetDesc();
    const float size[3] = {float(desc.Width), float(desc.Height), float(desc.Depth)};
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("GRIDSIZE")) p->SetFloat3(size);
    FieldGridPasses::SetInvGridSize(effect, *target);

    D3D11::VolumeTexture* distance = BorrowFieldVolume(desc.Width, desc.Height, desc.Depth, Gpu::FORMAT_R16_FLOAT);
    if (!distance || !distance->GetRenderTarget()) {
        ReturnFieldVolume(distance);
        return;
    }
    // A borrowed volume may hold earlier contents, and texels that no face reaches must read as
    // far away.
    distance->ClearUnorderedAccessViewFloat(kClearedDistance);
    {
        // The scope ends with this block, so the mesh placement applies to the distance draw and
        // not to the quad pass after it.
        MeshToEmitterScope world(context, *source, *this);
        D3D11::RenderTarget* slices = distance->GetRenderTarget();
        if (device->PushRenderTargets(&slices, 1, nullptr, false)) {
            // The viewport spans one whole slice. MaxDepth is set because the zeroed structure
            // would squeeze the depth range to nothing.
            Gpu::Viewport viewport{};
            viewport.Width = float(desc.Width);
            viewport.Height = float(desc.Height);
            viewport.MaxDepth = 1.0f;
            device->GetRenderTargetStack().SetViewport(viewport);
            // The division rounds up so that a partial group is covered too: a depth of 20 gives
            // (20 + 7) / 8 = 3 instances, the last with only 4 slices to fill.
            DrawFaces(context, effect, source, (desc.Depth + kSlicesPerInstance - 1) / kSlicesPerInstance);
            device->PopRenderTargets();
        }
    }
    effect->SetTechnique(effect->GetTechnique("EmitKinectMesh3D"));
    D3D11::ShaderParam* read = effect->GetVariableBySemantic("DISTANCETARGET");
    // The volume can be bound for reading only now that it has been popped as a render target.
    if (read) read->SetVolumeTexture(distance);
    DrawQuad3D(context, effect, *target);
    // Unbound before the volume goes back, since its next borrower may draw into it.
    if (read) read->SetVolumeTexture(nullptr);
    ReturnFieldVolume(distance);
}

} // namespace Tessarine::Fwd
