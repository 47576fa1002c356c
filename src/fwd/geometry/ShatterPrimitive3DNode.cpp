/*
 * Shatters a sphere, a box or a linked object into pieces and queues them as two geometries, the
 * outer shell and the cut faces, which share one set of vertex buffers. The setters only mark the
 * build as stale; the next Render releases and rebuilds. Each frame Render resets the context's
 * deform state, lets the child deformers fill it with changed copies, falls back on the built
 * buffers for whatever is still null, and queues the elements. Borrowed copies are passed to a
 * cleanup job that runs after the frame, which may keep the positions as the next frame's previous
 * ones.
 */
#include "fwd/geometry/ShatterPrimitive3DNode.h"

#include "d3d11/StructuredBuffer.h"
#include "fwd/fields/BaseObjectDeformerNode.h"
#include "fwd/deformers/FoldingNode.h"
#include "fwd/deformers/SplineDeformerNode.h"
#include "fwd/particlebase/ParticleDeformation.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/geometry/GeometryCommon.h"
#include "fwd/geometry/Primitive3DNode.h"
#include "fwd/geometry/VoronoiShatterPrimitiveGenerator.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/objects/ObjectLayer.h"
#include "fwd/objects/ObjectNode.h"
#include "fwd/render/EffectRenderElement.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderManager.h"
#include "fwd/render/Shader.h"
#include "fwd/shading/MaterialNode.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_shatterPrimitive3DNodeListed =
        Scenegraph::ListParameterTable("ShatterPrimitive3DNode", kShatterPrimitive3DNodeParameters);

} // namespace

namespace {

namespace OC = ObjectCompute;

template <class T> D3D11::StructuredBuffer* ShatterBuffer(const std::vector<T>& data, uint32_t elementSize)
{
    // The element count comes from the byte size, so the vector's type need not match the element:
    // 100 vertices held as 400 floats are 1600 bytes, or 100 elements of 16.
    return OC::Make(uint32_t(data.size() * sizeof(T) / elementSize), elementSize, data.data());
}

bool ShatterChildEnabled(const Scenegraph::BaseNode* child)
{
    return child && child->m_enabled && child->m_active;
}

// A particle deformation that moves bones or pieces (the particle bone
// deformers, in either mode): a shatter's pieces serve as both.
ParticleDeformation* MovesPieces(Scenegraph::BaseNode* child)
{
    auto* particles = dynamic_cast<ParticleDeformation*>(child);
    return particles && particles->GetMoves() != ParticleDeformation::Moves::kPoints ? particles : nullptr;
}

} // namespace

ShatterPrimitive3DNode::ShatterPrimitive3DNode()
{
    m_materialInput.AddAcceptedType(TessarineResource::MaterialNode::kTypeId);
    m_cutMaterialInput.AddAcceptedType(TessarineResource::MaterialNode::kTypeId);
    Scenegraph::DeclareParameters(*this, kShatterPrimitive3DNodeParameters);
    m_defaultUberShader = Shader::AcquireDefaultUberShader();
}

ShatterPrimitive3DNode::~ShatterPrimitive3DNode()
{
    ReleaseGeometry();
    if (m_deformerCleanupJob) {
        // Buffers still pending go back now: the job may never run again.
        m_deformerCleanupJob->Execute(nullptr, nullptr);
        m_deformerCleanupJob->Release();
    }
    // Comes after the job's last run, because HandOver gives the job the address of this member
    // and the run may still change it.
    if (m_previousPositions) OC::GiveBack(m_previousPositions);
    if (m_deformShader) ReleaseObjectEffect(ObjectEffect::kDeform);
    if (m_defaultUberShader) Shader::ReleaseDefaultUberShader();
}

int32_t ShatterPrimitive3DNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_materialInput);
    out.PushBack(&m_cutMaterialInput);
    out.PushBack(&m_objectInput);
    const int32_t count = 3 + Node::GetNodeInputs(out);
    return count + m_material.GetNodeInputs(out);
}

void ShatterPrimitive3DNode::SetNumCuts(int32_t cuts)
{
    // The -1 makes Render find a mismatch with the shape type and rebuild. Nothing is freed here,
    // so the present geometry stays valid until then, and several setters called in one frame cost
    // a single build.
    if (cuts != m_numCuts) m_builtShapeType = -1;
    m_numCuts = cuts;
}

void ShatterPrimitive3DNode::SetNumPieces(int32_t pieces)
{
    if (pieces != m_numPieces) m_builtShapeType = -1;
    m_numPieces = pieces;
}

void ShatterPrimitive3DNode::SetGroupingMethod(int32_t method)
{
    if (method != m_groupingMethod) m_builtShapeType = -1;
    m_groupingMethod = method;
}

void ShatterPrimitive3DNode::SetSeed(int32_t seed)
{
    if (seed != m_seed) m_builtShapeType = -1;
    m_seed = seed;
}

void ShatterPrimitive3DNode::SetThickness(float thickness)
{
    // A change within the tolerance is stored but does not rebuild; the stored value takes effect
    // with whichever build comes next.
    if (std::fabs(thickness - m_thickness) > kThicknessTolerance) m_builtShapeType = -1;
    m_thickness = thickness;
}

void ShatterPrimitive3DNode::SetMaterialShader(Shader* shader)
{
    m_materialShader = Core::Ref<Shader>::Share(shader);
}

// Also serves as the clean-up of a build that failed halfway, so any of the pointers may be null.
// The geometries go first because they refer to the buffers released after them. A null shell
// geometry is what tells Render to call Build.
void ShatterPrimitive3DNode::ReleaseGeometry()
{
    if (m_shellGeometry) m_shellGeometry->Release();
    if (m_cutGeometry) m_cutGeometry->Release();
    m_shellGeometry = m_cutGeometry = nullptr;
    for (D3D11::StructuredBuffer** b : {&m_positions, &m_normals, &m_uvs, &m_shellIndices, &m_cutIndices,
                                        &m_chunkIndices, &m_chunks})
        ReleaseBuffer(*b);
}

// Reports failure by leaving the shell geometry null. It overwrites the buffer pointers without
// releasing them, so the caller must have emptied them through ReleaseGeometry first, as Render
// does when the shape is stale.
void ShatterPrimitive3DNode::Build()
{
    // The clamped values are written back, so the members show the counts really used; zero or a
    // negative count becomes 1.
    m_numCuts = std::clamp(m_numCuts, 1, kMaxCount);
    m_numPieces = std::clamp(m_numPieces, 1, kMaxCount);
    ShatterMesh mesh;
    const uint32_t cuts = uint32_t(m_numCuts), seed = uint32_t(m_seed);
    if (m_shapeType == kSphere) {
        mesh.CreateSphere(cuts, seed);
    } else if (m_shapeType == kBox) {
        mesh.CreateBox(cuts, seed);
    } else if (m_shapeType == kObject) {
        Scenegraph::BaseNode* linked = m_objectInput.GetNumLinks() ? m_objectInput.GetNode(0) : nullptr;
        if (!linked || !linked->IsKindOf(ObjectNode::kTypeId)) return;
        const ObjectLayer* layer = static_cast<ObjectNode*>(linked)->GetCurrentLayer();
        if (!layer) return;
        mesh.CreateFromObjectLayer(*layer, cuts, seed);
    } else {
        return;
    }
    // Grouping works on the pieces the shape call has just made and must be done before the output
    // is built from them.
    mesh.GroupPieces(m_groupingMethod, uint32_t(m_numPieces), seed);

    // The uber shader reads float4 records by vertex index: the generator's
    // output is laid out that way here rather than as vertex streams.
    ShatterMesh::Output output;
    mesh.BuildOutput(m_thickness, output);
    const size_t count = output.m_positions.size();
    // Nothing has been allocated on the GPU yet, so a plain return is enough. Only outer faces are
    // required; a mesh without cut faces carries on.
    if (count == 0 || output.m_outerIndices.empty()) return;
    std::vector<float> positions(count * 4), normals(count * 4), uvs(count * 4, 0.0f);
    std::vector<uint32_t> chunkIndices(count);
    // The box starts inside out so that the first vertex sets both ends. The count is known to be
    // above zero here, so these start values never reach SetBounds.
    float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
    for (size_t v = 0; v < count; ++v) {
        const ShatterMesh::Float3& p = output.m_positions[v];
        const ShatterMesh::Float3& n = output.m_normals[v];
        const float xyz[3] = {p.x, p.y, p.z};
        for (int i = 0; i < 3; ++i) lo[i] = std::min(lo[i], xyz[i]), hi[i] = std::max(hi[i], xyz[i]);
        std::copy(xyz, xyz + 3, &positions[v * 4]);
        // Positions get w 1 and normals w 0, the usual homogeneous form in which a translation
        // moves points but not directions.
        positions[v * 4 + 3] = 1.0f;
        normals[v * 4] = n.x, normals[v * 4 + 1] = n.y, normals[v * 4 + 2] = n.z, normals[v * 4 + 3] = 0.0f;
        uvs[v * 4] = output.m_uvs[v].x, uvs[v * 4 + 1] = output.m_uvs[v].y;
        // Packs the first two of a vertex's four record values into one integer, the first in the
        // low 16 bits: 5 and 2 become 5 + 2 * 65536 = 131077. The first has to stay below 65536 or
        // it would run into the second.
        chunkIndices[v] = uint32_t(output.m_chunkRecords[v * 4]) | (uint32_t(output.m_chunkRecords[v * 4 + 1]) << 16);
    }
    m_positions = ShatterBuffer(positions, 16);
    m_normals = ShatterBuffer(normals, 16);
    m_uvs = ShatterBuffer(uvs, 16);
    m_shellIndices = ShatterBuffer(output.m_outerIndices, 4);
    m_cutIndices = ShatterBuffer(output.m_innerIndices, 4);
    m_chunkIndices = ShatterBuffer(chunkIndices, 4);
    m_chunks = ShatterBuffer(output.m_centroidTable, 16);
    // The other three buffers may be missing: without cut indices Render leaves out the cut faces,
    // and without the chunk tables ApplyDeformers leaves out the particle bone deformers.
    if (!m_positions || !m_normals || !m_uvs || !m_shellIndices) {
        ReleaseGeometry();
        return;
    }
    // Both geometries get the same vertex buffers, vertex count and bounds, and differ only in
    // their indices; 36 indices make 12 triangles. A null index buffer gives an index count of 0,
    // which Render checks before it queues the cut faces.
    auto makeGeometry = [&](D3D11::StructuredBuffer* indices, size_t indexCount) {
        auto* geometry = new BaseGeometry();
        geometry->SetBounds(lo, hi);
        geometry->m_vertexCount = uint32_t(count);
        geometry->m_primitiveCount = uint32_t(indexCount / 3);
        geometry->m_positions = m_positions;
        geometry->m_normals = m_normals;
        geometry->m_uvs = m_uvs;
        geometry->m_indices = indices;
        geometry->m_indexCount = indices ? uint32_t(indexCount) : 0;
        return geometry;
    };
    m_shellGeometry = makeGeometry(m_shellIndices, output.m_outerIndices.size());
    m_cutGeometry = makeGeometry(m_cutIndices, output.m_innerIndices.size());
    ++m_buildCount;
}

void ShatterPrimitive3DNode::Render(Scenegraph::RenderContext* baseContext, Scenegraph::BaseRenderManager* baseManager)
{
    auto* context = static_cast<RenderContext*>(baseContext);
    auto* manager = static_cast<RenderManager*>(baseManager);
    if (!m_enabled || !context) return;
    Shader* shader = m_materialShader ? m_materialShader.Get() : m_defaultUberShader;
    if (!shader) return;
    context->m_world = m_worldMatrix;
    context->m_previousWorld = m_previousWorldMatrix;
    context->UpdateWorldMatrices();

    if (m_builtShapeType != m_shapeType) ReleaseGeometry();
    if (!m_shellGeometry) {
        // A shape without a usable source is tried again next frame: a
        // missing geometry always builds.
        Build();
        m_builtShapeType = m_shapeType;
        if (!m_shellGeometry) return;
    }
    // Comes after the build, so a hidden node, or a call without a manager, still has its geometry
    // ready. The negated comparison also turns away a visibility that is not a number.
    if (!(m_visible.GetValue() > 0.01f) || !manager) return;

    ObjectGeometryState& g = context->m_objectDeformContext;
    context->m_drawSettings.Reset();
    g.Reset();
    ApplyDeformers(context, manager);
    // Fills only what the deformers left null, so an undeformed frame draws the built buffers. The
    // vertex normals must be settled before the next fallback, which passes them on, deformed or
    // not, as the normals to draw.
    if (!g.m_objectPositionBuffer) g.m_objectPositionBuffer = m_positions;
    if (!g.m_undeformedPositionBuffer) g.m_undeformedPositionBuffer = m_positions;
    if (!g.m_vertexNormalBuffer) g.m_vertexNormalBuffer = m_normals;
    if (!g.m_normalBuffer) g.m_normalBuffer = g.m_vertexNormalBuffer;
    if (!g.m_uvBuffers[0]) g.m_uvBuffers[0] = m_uvs;
    if (!g.m_vertexUVBuffer) g.m_vertexUVBuffer = m_uvs;
    // Both geometries draw this frame's (possibly deformed) positions.
    for (BaseGeometry* geometry : {m_shellGeometry, m_cutGeometry}) {
        // Set again every frame, since last frame's pointers may name a borrowed copy that has
        // since gone back.
        geometry->m_positions = g.m_objectPositionBuffer;
        geometry->m_normals = g.m_normalBuffer;
        geometry->m_uvs = g.m_uvBuffers[0];
    }

    const TessarineResource::MaterialParameters* outer = Primitive3DNode::FirstLinkedMaterial(m_materialInput);
    AddElement(context, manager, m_shellGeometry, shader, outer ? *outer : m_material);
    // The cut faces never take the "Material" link's material.
    const TessarineResource::MaterialParameters* cut = Primitive3DNode::FirstLinkedMaterial(m_cutMaterialInput);
    // Without a cut link these faces use the node's own material, even while the shell shows a
    // linked one.
    if (m_cutGeometry->m_indexCount > 0) AddElement(context, manager, m_cutGeometry, shader, cut ? *cut : m_material);

    // The context outlives this call, so this node's buffers and settings are cleared out of it
    // before anything else renders with it.
    context->m_drawSettings.Reset();
    g.Reset();
}

void ShatterPrimitive3DNode::AddElement(RenderContext* context, RenderManager* manager, BaseGeometry* geometry,
                                        Shader* shader, const TessarineResource::MaterialParameters& material)
{
    MaterialShadingState state;
    state.Reset();
    MaterialNode::FillShadingState(material, state, context);
    // Has to be in the context before the element is added, as the add call is given the context
    // and not the state.
    context->m_materialState = state;
    const Primitive3DNode::ElementSettings settings = Primitive3DNode::ElementSettingsOf(material);
    EffectRenderElement* element = manager->AddUberShaderRenderElement(context, geometry, shader);
    if (!element) return;
    settings.ApplyTo(*element, this);
    // Both elements sort by the own material's bias, whatever is linked.
    element->m_sortPriority = Primitive3DNode::ElementSettingsOf(m_material).m_sortBias;
}

// Returns true once copies were borrowed and handed on. A false result leaves the buffers in the
// deform state null, and Render, which ignores the result, then falls back on the built ones.
bool ShatterPrimitive3DNode::ApplyDeformers(RenderContext* context, RenderManager* manager)
{
    if (!context || !m_shellGeometry || m_shellGeometry->m_vertexCount == 0 || !m_positions) return false;
    if (!m_deformShader) m_deformShader = AcquireObjectEffect(ObjectEffect::kDeform);
    if (!m_deformShader) return false;
    ObjectGeometryState& g = context->m_objectDeformContext;
    g.Reset();
    context->m_world = m_worldMatrix;
    if (GetNumChildren() == 0) return false;

    // The deformers evaluate their own animation first; particle bone
    // deformers only count.
    bool any = Primitive3DNode::EvaluateDeformerChildren(this, context);
    for (uint32_t i = 0; i < GetNumChildren() && !any; ++i) {
        Scenegraph::BaseNode* child = GetChild(i);
        any = ShatterChildEnabled(child) && MovesPieces(child);
    }
    if (!any) return false;

    g.m_deformed = 1;
    // The deformers work on copies: the generated buffers stay as built.
    g.m_objectPositionBuffer = Primitive3DNode::BorrowCopy(m_positions);
    g.m_vertexNormalBuffer = Primitive3DNode::BorrowCopy(m_normals);
    Primitive3DNode::RunDeformerChildren(this, context, manager, DeformerBuffers{}, [] { return nullptr; });
    // Particle bone deformers move every piece with its particle.
    const bool forced = manager && manager->m_renderOutOfRange;
    // A second pass, after the ordinary deformers whatever the order of the children, so pieces
    // are moved with their already deformed shape. It does not start when no position copy could
    // be borrowed.
    for (uint32_t i = 0; i < GetNumChildren() && g.m_objectPositionBuffer; ++i) {
        Scenegraph::BaseNode* child = GetChild(i);
        ParticleDeformation* particles = ShatterChildEnabled(child) ? MovesPieces(child) : nullptr;
        if (!particles) continue;
        // Outside its time range a child is skipped, unless the manager asks for out-of-range
        // nodes to be rendered too.
        if (!forced && !child->IsInRangeAt(context->m_time)) continue;
        // The deformer needs both tables: the chunk records as the rest state and, for each
        // vertex, the packed index made in Build.
        if (m_chunks && m_chunkIndices)
            particles->Deform(context,
                              {.vertices = g.m_objectPositionBuffer,
                               .normals = g.m_vertexNormalBuffer,
                               .rest = m_chunks,
                               .indices = m_chunkIndices},
                              0);
    }
    HandOver(context, manager);
    return true;
}

void ShatterPrimitive3DNode::HandOver(RenderContext* context, RenderManager* manager)
{
    ObjectGeometryState& g = context->m_objectDeformContext;
    // Read before AddPrevious gets the address of the member, so this stays the buffer kept from
    // an earlier frame. Once such a buffer is held, positions keep going through AddPrevious even
    // if motion blur is switched off.
    D3D11::StructuredBuffer* previous = m_previousPositions;
    // Only a buffer that differs from the built one is a borrowed copy. Passing the built buffer
    // to the job would give back one that this node still owns and draws.
    const bool positions = g.m_objectPositionBuffer && g.m_objectPositionBuffer != m_positions;
    const bool normals = g.m_vertexNormalBuffer && g.m_vertexNormalBuffer != m_normals;
    if (positions || normals) {
        if (!m_deformerCleanupJob) m_deformerCleanupJob = new ObjectDeformerCleanupJob();
        // A job still in use is not registered a second time; the buffers added below simply join
        // it.
        if (m_deformerCleanupJob->GetUsageCount() == 0 && manager)
            manager->AddPostRenderOperation(m_deformerCleanupJob);
    }
    // The deformed positions stay one more frame as the previous frame's
    // when motion vectors want them; the copies go back after the frame.
    if (positions && (m_previousPositions || (manager && (manager->m_motionBlur || manager->m_secondColourTarget))))
        m_deformerCleanupJob->AddPrevious(&m_previousPositions, g.m_objectPositionBuffer);
    else if (positions)
        m_deformerCleanupJob->AddBuffer(g.m_objectPositionBuffer);
    if (normals) m_deformerCleanupJob->AddBuffer(g.m_vertexNormalBuffer);
    // A rebuild can change the vertex count, and the kept positions then no longer pair up with
    // the new ones: with 1200 kept and 900 built, the frame goes without previous positions.
    const bool matches = previous && previous->GetElementCount() == m_positions->GetElementCount();
    g.m_previousPositionBuffer = matches ? previous : nullptr;
}

} // namespace Tessarine::Fwd
