/*
 * Supplies generated geometry with its vertices for a draw: either the node's own buffers or
 * borrowed copies that its deformer children have changed. Data travels through the context's
 * object geometry state: ApplyDeformers or SetDrawOverrides fills it, UseStateStreams moves it
 * onto a geometry, AddOutlineLines queues an element from it, and EndDraw clears it, so the calls
 * need that order. ChooseMaterial fills the shading state, whose colour AddOutlineLines then
 * replaces. Borrowed buffers leave through the cleanup job in DeformState, which also carries
 * deformed positions over to the next frame.
 */
#include "fwd/geometry/GeneratedGeometry.h"

#include "core/math/Colour.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/fields/BaseObjectDeformerNode.h"
#include "fwd/familybase/VertexColourBinding.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/geometry/Primitive3DNode.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/familybase/ObjectGeometryState.h"
#include "fwd/objects/ObjectNode.h"
#include "fwd/objectbase/ObjectNodeInput.h"
#include "fwd/shading/SubMaterialShading.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/BoundingBoxDrawer.h"
#include "fwd/render/EffectRenderElement.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderManager.h"
#include "fwd/shading/MaterialNode.h"
#include "d3d11/ShaderParam.h"
#include "resource/MaterialParameters.h"
#include "scenegraph/Node.h"
#include "scenegraph/NodeInput.h"

#include <algorithm>

namespace Tessarine::Fwd::GeneratedGeometry {

namespace OC = ObjectCompute;

BaseShader* DeformEffectUser::Get()
{
    // A failed acquire leaves the member null, so the next call tries again; a success is kept, so
    // one holder takes one reference however often it asks.
    if (!m_effect) m_effect = AcquireObjectEffect(ObjectEffect::kDeform);
    return m_effect;
}

DeformEffectUser::~DeformEffectUser()
{
    if (m_effect) ReleaseObjectEffect(ObjectEffect::kDeform);
}

DeformState::~DeformState()
{
    if (m_cleanupJob) {
        // Buffers still pending go back now: the job may never run again.
        m_cleanupJob->Execute(nullptr, nullptr);
        m_cleanupJob->Release();
    }
    OC::GiveBack(m_previousDeformedPositions);
}

// Current and undeformed positions become the same buffer, as nothing has moved. Other fields,
// such as m_deformed, keep what they held.
void SetDrawOverrides(ObjectGeometryState& state, const VertexBuffers& own)
{
    state.m_objectPositionBuffer = own.m_positions;
    state.m_undeformedPositionBuffer = own.m_positions;
    state.m_normalBuffer = own.m_normals;
    state.m_vertexNormalBuffer = own.m_normals;
    state.m_uvBuffers[0] = own.m_uvs;
    state.m_vertexUVBuffer = own.m_uvs;
    state.m_colourBuffer = own.m_colours;
    state.m_indexBuffer = nullptr;
}

void UseStateStreams(BaseGeometry& geometry, const ObjectGeometryState& state)
{
    // The uber shader reads float4 UV records (two-float UVs serve the
    // deformers and the generator effects only) and colours of either layout.
    auto records = [](D3D11::StructuredBuffer* b) { return b && b->GetElementSize() == 16 ? b : nullptr; };
    geometry.m_positions = state.m_objectPositionBuffer;
    geometry.m_normals = state.m_vertexNormalBuffer ? state.m_vertexNormalBuffer : state.m_normalBuffer;
    // The size test decides whether UVs are drawn: a node's own two-float UVs have 8-byte
    // elements, fail the test for 16 and leave the stream null.
    geometry.m_uvs = records(state.m_vertexUVBuffer ? state.m_vertexUVBuffer : state.m_uvBuffers[0]);
    geometry.m_colours =
        VertexColourLayoutOf(state.m_colourBuffer) != VertexColourLayout::kNone ? state.m_colourBuffer : nullptr;
}

namespace {

// A cache buffer of the given shape holding a copy of the source; null
// without a source or a buffer.
D3D11::StructuredBuffer* GgBorrowCopy(D3D11::StructuredBuffer* source, uint32_t count, uint32_t elementSize)
{
    if (!source || count == 0) return nullptr;
    D3D11::StructuredBuffer* copy = OC::Borrow(count, elementSize);
    if (!copy) return nullptr;
    if (source->GetElementCount() == count && source->GetElementSize() == elementSize) OC::Copy(copy, source);
    return copy;
}

// The copies go back after the frame; the deformed positions stay one more
// frame as the previous frame's while someone reads them.
void GgHandOver(const ObjectGeometryState& g, const VertexBuffers& own, RenderManager* manager, DeformState& state)
{
    if (!g.m_objectPositionBuffer && !g.m_vertexUVBuffer && !g.m_vertexNormalBuffer && !g.m_colourBuffer) return;
    if (!state.m_cleanupJob) state.m_cleanupJob = new ObjectDeformerCleanupJob();
    ObjectDeformerCleanupJob* job = state.m_cleanupJob;
    // A usage count of zero means the job is not queued yet, so a second deformation in the same
    // frame adds its buffers to the job already waiting. Without a manager they stay in the job
    // until it next runs or DeformState is destroyed.
    if (job->GetUsageCount() == 0 && manager) manager->AddPostRenderOperation(job);
    // The node's own buffers did not come from the cache, so they must never reach the job, which
    // would give them to other borrowers while the node still uses them.
    auto owned = [&](const D3D11::StructuredBuffer* b) {
        return b == own.m_positions || b == own.m_normals || b == own.m_uvs || b == own.m_colours;
    };
    auto release = [&](D3D11::StructuredBuffer* b) {
        if (b && !owned(b)) job->AddBuffer(b);
    };
    if (g.m_objectPositionBuffer && !owned(g.m_objectPositionBuffer)) {
        // While a previous buffer is held the first test keeps choosing this branch, even with
        // motion blur off and no second colour target.
        if (state.m_previousDeformedPositions || (manager && (manager->m_motionBlur || manager->m_secondColourTarget)))
            job->AddPrevious(&state.m_previousDeformedPositions, g.m_objectPositionBuffer);
        else
            job->AddBuffer(g.m_objectPositionBuffer);
    }
    // The state often names one buffer twice, as ApplyDeformers does with normals and UVs. Each
    // pair is compared so that a shared buffer is handed over once; giving it back twice could
    // lend it to two borrowers.
    if (g.m_undeformedPositionBuffer != g.m_objectPositionBuffer) release(g.m_undeformedPositionBuffer);
    release(g.m_vertexUVBuffer);
    if (g.m_uvBuffers[0] != g.m_vertexUVBuffer) release(g.m_uvBuffers[0]);
    release(g.m_colourBuffer);
    release(g.m_vertexNormalBuffer);
    if (g.m_normalBuffer != g.m_vertexNormalBuffer) release(g.m_normalBuffer);
}

} // namespace

bool ApplyDeformers(Scenegraph::Node& owner, RenderContext* context, RenderManager* manager, BaseShader* deformEffect,
                    uint32_t vertexCount, const VertexBuffers& own, DeformState& state)
{
    // The effect is only tested here and not passed on to the deformers: a null one turns
    // deformation off.
    if (!context || vertexCount == 0 || !own.m_positions || !own.m_normals || !deformEffect) return false;
    ObjectGeometryState& g = context->m_objectDeformContext;
    g.Reset();
    // Set before the child checks, so the owner's world matrix is in the context even when no
    // deformer runs and the caller falls back to SetDrawOverrides.
    context->m_world = owner.m_worldMatrix;
    if (owner.GetNumChildren() == 0) return false;
    // The deformers evaluate their own animation first, on the owner's time.
    if (!Primitive3DNode::EvaluateDeformerChildren(&owner, context)) return false;

    g.m_deformed = 1;
    g.m_subdivisionLevel = 0;
    g.m_undeformedPositionBuffer = own.m_positions;
    g.m_objectPositionBuffer = GgBorrowCopy(own.m_positions, vertexCount, kPositionBytes);
    g.m_vertexNormalBuffer = GgBorrowCopy(own.m_normals, vertexCount, kNormalBytes);
    g.m_vertexUVBuffer = GgBorrowCopy(own.m_uvs, vertexCount, kUVBytes);
    g.m_normalBuffer = g.m_vertexNormalBuffer;
    g.m_uvBuffers[0] = g.m_vertexUVBuffer;
    g.m_colourBuffer = own.m_colours;

    DeformerBuffers shared;
    shared.m_uvs = g.m_vertexUVBuffer;
    shared.m_colours = g.m_colourBuffer;
    // The normals of a line are its direction: no remaking after a deformer.
    Primitive3DNode::RunDeformerChildren(&owner, context, manager, shared, [] { return nullptr; });
    // Paired again in case a deformer put another buffer in m_vertexNormalBuffer; both names then
    // agree and GgHandOver releases it once.
    g.m_normalBuffer = g.m_vertexNormalBuffer;

    // The colours are the node's own: only the copies go to the job.
    ObjectGeometryState handed = g;
    // Clearing happens on a copy of the state, so the draw still sees the colours. A buffer that a
    // deformer put in their place is not cleared and goes back with the other copies.
    if (handed.m_colourBuffer == own.m_colours) handed.m_colourBuffer = nullptr;
    // Read before the hand-over, which gives the job this member's address to store the new
    // positions in.
    D3D11::StructuredBuffer* previous = state.m_previousDeformedPositions;
    GgHandOver(handed, own, manager, state);
    // Old positions serve only if they match vertex for vertex: after a change from 68 to 100
    // vertices, or on the first deformed frame, the draw gets no previous buffer.
    const bool matches = previous && previous->GetElementCount() == vertexCount;
    g.m_previousPositionBuffer = matches ? previous : nullptr;
    return true;
}

// Call it once the node's elements are queued, with the flag's value from before the draw; the
// resets drop the buffers and line settings that queueing reads.
void EndDraw(RenderContext* context, int32_t savedDrawEnabled)
{
    context->m_objectDeformContext.Reset();
    context->m_drawSettings.Reset();
    context->m_objectIndex += 1;
    context->m_drawEnabled = savedDrawEnabled;
}

void DrawBounds(RenderContext* context, BoundingBoxDrawer& drawer, const BaseGeometry* geometry,
                const Core::Matrix44& world)
{
    if (!context || !geometry) return;
    float bounds[6];
    geometry->GetBounds(bounds);
    const Core::Matrix44 box = Primitive3DNode::BoxMatrix(bounds, world);
    const Core::Colour colour(1.0f, 1.0f, 1.0f, 0.8f);
    // A drawer made before the device takes its shapes at its first draw:
    // that one (without a shape) makes them, so the box can be named.
    if (!drawer.m_boxLines) drawer.Draw(context, nullptr, box, colour);
    drawer.Draw(context, drawer.m_boxLines, box, colour);
}

const TessarineResource::MaterialParameters& ChooseMaterial(const Scenegraph::NodeInput& materialInput,
                                                            TessarineResource::MaterialParameters& own,
                                                            RenderContext* context)
{
    const TessarineResource::MaterialParameters* linked =
        Primitive3DNode::FindLinkedMaterial(materialInput, context ? context->m_time : 0.0f, context);
    // Only the node's own material is updated here; a linked one is used as FindLinkedMaterial
    // returns it.
    if (!linked) UpdateMaterialTextureInputs(own);
    const TessarineResource::MaterialParameters& material = linked ? *linked : own;
    if (context) {
        // Built in a fresh local and then assigned whole, so no shading value from an earlier draw
        // survives in the context.
        MaterialShadingState shading;
        shading.Reset();
        MaterialNode::FillShadingState(material, shading, context);
        context->m_materialState = shading;
    }
    return material;
}

namespace {

// Runs when the element is drawn, so the material behind the user pointer must outlive the queue.
// Modes are clamped, 12 becoming 10 and -1 becoming 0, and every path returns true, even when no
// blend state was set.
bool GgSetBlendState(void* user, EffectRenderElement*, RenderContext*, RenderManager* manager, int32_t,
                     BaseShader* effect)
{
    const auto* own = static_cast<const TessarineResource::MaterialParameters*>(user);
    if (!own || !effect || !manager) return true;
    using P = TessarineResource::MaterialParameters;
    const int32_t mode = std::clamp(own->m_modes[P::kBlendMode], 0, 10);
    if (D3D11::ShaderParam* blend = effect->GetVariableByName("CurrentBlendState"))
        blend->SetBlendState(manager->GetBlendState(mode));
    return true;
}

} // namespace

void ApplyMaterialToElement(EffectRenderElement& element, const TessarineResource::MaterialParameters& material,
                            const TessarineResource::MaterialParameters& own, Scenegraph::Node* owner)
{
    const Primitive3DNode::ElementSettings settings = Primitive3DNode::ElementSettingsOf(material);
    element.m_sortPriority = settings.m_sortBias;
    element.m_node = owner;
    // Alpha modes 0 and 1 count as opaque; 2 and above are blended.
    element.m_blended = settings.m_alphaMode > 1;
    element.m_alphaMode = settings.m_alphaMode;
    element.m_castsShadows = settings.m_castsShadows;
    element.m_lit = element.MaterialsLit(settings.m_lit);
    element.m_callback = GgSetBlendState;
    // The callback gets the node's own material even when a linked one supplied the settings
    // above, so the blend mode stays the node's. The cast only fits the pointer's type; the
    // callback reads it as const.
    element.m_callbackUser = const_cast<TessarineResource::MaterialParameters*>(&own);
}

bool FillObjectInstance(ObjectInstanceData& record, RenderContext& context, bool prepare, Scenegraph::Node& owner,
                        DeformEffectUser& deformEffect, DeformState& deform, const InstanceSource& source)
{
    if (!source.m_own.m_positions) return false;
    ObjectGeometryState& g = context.m_objectDeformContext;
    auto* manager = static_cast<RenderManager*>(context.m_renderManager);
    // Without prepare the test stops at once, so neither the effect is acquired nor a deformer
    // run.
    if (!prepare || !ApplyDeformers(owner, &context, manager, deformEffect.Get(), source.m_vertexCount, source.m_own,
                                    deform))
        SetDrawOverrides(g, source.m_own);
    record.m_world = owner.m_worldMatrix;
    record.m_previousWorld = owner.m_previousWorldMatrix;
    // After deformation this is a borrowed copy that the cleanup job takes back after the frame,
    // so a reader must not keep it longer. The next field still names the undeformed buffer.
    record.m_vertexBuffer = g.m_objectPositionBuffer;
    record.m_ownVertexBuffer = source.m_own.m_positions;
    record.m_vertexNormalBuffer = g.m_vertexNormalBuffer;
    record.m_normalBuffer = g.m_normalBuffer;
    record.m_vertexUVBuffer = g.m_vertexUVBuffer;
    record.m_uvBuffer = g.m_uvBuffers[0];
    record.m_colourBuffer = g.m_colourBuffer;
    record.m_wingedEdgeBuffer = source.m_wingedEdges;
    record.m_triangleIndexBuffer = source.m_triangleIndices;
    record.m_vertexCount = source.m_vertexCount;
    record.m_triangleCount = source.m_triangleCount;
    record.m_wingedEdgeCount = source.m_wingedEdgeCount;
    // Bounds come from the source as given and are not measured again after deformation.
    std::copy(source.m_bounds, source.m_bounds + 6, record.m_bounds);
    if (source.m_colour) std::copy(source.m_colour, source.m_colour + 4, record.m_colour);
    return true;
}

EffectRenderElement* AddOutlineLines(RenderContext* context, RenderManager& manager, BaseGeometry& lines,
                                     Shader* uberShader, const float colour[4],
                                     const TessarineResource::MaterialParameters& material,
                                     const TessarineResource::MaterialParameters& own, Scenegraph::Node* owner)
{
    // Clip-space depth the lines are pulled towards the camera by.
    constexpr float kLineDepthBias = 0.0005f;
    ObjectGeometryState& g = context->m_objectDeformContext;
    // Replaces the colour ChooseMaterial put in the shading state, so a surface that needs the
    // material's colour has to be queued first.
    std::copy(colour, colour + 4, context->m_materialState.m_colour);
    g.m_lineMode = 15;
    std::fill(g.m_lineWeights0, g.m_lineWeights0 + 4, 1.0f);
    g.m_lineUseVertexColours = 0;
    g.m_lineZBias = kLineDepthBias;
    UseStateStreams(lines, g);
    EffectRenderElement* element = manager.AddUberShaderRenderElement(context, &lines, uberShader);
    if (!element) return nullptr;
    // Must come before the assignments below, since it sets lighting, shadows and blending from
    // the material: with alpha mode 0 it would otherwise turn m_blended back to false.
    ApplyMaterialToElement(*element, material, own, owner);
    element->m_lit = false;
    element->m_castsShadows = false;
    // Lines write no depth, so they follow the opaque surfaces.
    element->m_blended = true;
    element->m_oit = false;
    element->m_techniqueName = "LinesDefault";
    return element;
}

} // namespace Tessarine::Fwd::GeneratedGeometry
