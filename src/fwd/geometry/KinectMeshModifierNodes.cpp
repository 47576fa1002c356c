/*
 * Runs compute passes that change a mesh held in GPU buffers: smoothing, collapsing, extruding,
 * cloning and projecting images onto it. ApplyModifierTree goes through the modifiers parent
 * first, so each one works on the buffers as those before it left them. The modifiers can share
 * one effect, so each binds its own buffers and values before it dispatches. Extrusion and hole
 * cutting write a new face list and hand it to the mesh, while the cloner keeps its own buffers
 * from one call to the next and draws them in BindDrawParameters.
 */
#include "fwd/geometry/KinectMeshModifierNodes.h"

#include "d3d11/DrawIndirectArgumentBuffer.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/geometry/GeneratorEffects.h"
#include "fwd/geometry/KinectMeshNode.h"
#include "fwd/images/ImagePlaneNode.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/FeedParameters.h"
#include "fwd/render/RenderContext.h"
#include "platform/gpu/Context.h"

#include <cmath>

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_kinectMeshSmoothNodeListed =
        Scenegraph::ListParameterTable("KinectMeshSmoothNode", kKinectMeshSmoothNodeParameters);
[[maybe_unused]] const bool g_kinectMeshCollapseNodeListed =
        Scenegraph::ListParameterTable("KinectMeshCollapseNode", kKinectMeshCollapseNodeParameters);
[[maybe_unused]] const bool g_kinectMeshExtrudeNodeListed =
        Scenegraph::ListParameterTable("KinectMeshExtrudeNode", kKinectMeshExtrudeNodeParameters);
[[maybe_unused]] const bool g_kinectMeshClonerNodeListed =
        Scenegraph::ListParameterTable("KinectMeshClonerNode", kKinectMeshClonerNodeParameters);
[[maybe_unused]] const bool g_kinectMeshProjectImageNodeListed =
        Scenegraph::ListParameterTable("KinectMeshProjectImageNode", kKinectMeshProjectImageNodeParameters);

} // namespace

namespace {

namespace OC = ObjectCompute;
namespace KB = KinectMeshBuffers;

// Acquire and release have to name the same effect, so both take the name from here.
constexpr const char* kModifierEffect = KinectMeshModifierBaseNode::kEffectName;

// The truncated iteration count of an envelope (0 for 0.9, 1 for 1.0),
// bounded so that a document value cannot queue unbounded passes.
int32_t ModifierIterations(const Scenegraph::Envelope& envelope)
{
    const float value = envelope.GetValue();
    // Negated so that NaN gives 0 as well. The bound below is applied before the cast, because
    // converting a float outside the integer's range is undefined: 2.7 gives 2, 5000 gives 1000.
    if (!(value >= 1.0f)) return 0;
    return int32_t(std::min(value, 1000.0f));
}

} // namespace

// ---------------------------------------------------------------- base

KinectMeshModifierBaseNode::KinectMeshModifierBaseNode()
{
    m_sharedGenerator = AcquireGeneratorEffect(kModifierEffect);
}

KinectMeshModifierBaseNode::~KinectMeshModifierBaseNode()
{
    // Pairs with the acquire in the constructor, and only when that one returned an effect.
    if (m_sharedGenerator) ReleaseGeneratorEffect(kModifierEffect);
}

BaseShader* KinectMeshModifierBaseNode::GetEffect()
{
    // An effect that was set beforehand wins; the shared one is taken at the first use and then
    // stays.
    if (!m_generatorShader) m_generatorShader = m_sharedGenerator;
    return m_generatorShader;
}

void KinectMeshModifierBaseNode::ApplyModifierTree(RenderContext* context, KinectMeshNode* mesh)
{
    // The flag switches off only this node's own work: modifiers below a disabled one still run.
    if (m_enabled) ApplyModifier(context, mesh);
    for (uint32_t i = 0; i < GetNumChildren(); ++i) {
        Scenegraph::BaseNode* child = GetChild(i);
        // A child of another kind is skipped together with everything below it.
        if (child && child->IsKindOf(kTypeId)) static_cast<KinectMeshModifierBaseNode*>(child)->ApplyModifierTree(context, mesh);
    }
}

// ---------------------------------------------------------------- smooth

KinectMeshSmoothNode::KinectMeshSmoothNode() { Scenegraph::NameParameters(*this, kKinectMeshSmoothNodeParameters); }

void KinectMeshSmoothNode::ApplyModifier(RenderContext* context, KinectMeshNode* mesh)
{
    const int32_t iterations = ModifierIterations(m_iterations);
    if (mesh && GetEffect()) mesh->SmoothVertices(context, iterations, GetEffect());
}

// ---------------------------------------------------------------- collapse

int32_t KinectMeshCollapseNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_projectImage);
    // The result counts the inputs pushed here plus those of the base, so an added input has to
    // change both lines.
    return 1 + BaseNode::GetNodeInputs(out);
}

KinectMeshCollapseNode::KinectMeshCollapseNode()
{
    Scenegraph::NameParameters(*this, kKinectMeshCollapseNodeParameters);
}

void KinectMeshCollapseNode::ApplyModifier(RenderContext* context, KinectMeshNode* mesh)
{
    const int32_t iterations = ModifierIterations(m_iterations);
    // Without a full iteration nothing at all happens, not even the first collapse pass or the
    // building of the edges.
    if (!mesh || !mesh->m_positions || iterations <= 0) return;
    // The passes work on the mesh's edges, so these are built before m_edgeHeads is tested and
    // bound below.
    mesh->BuildEdges(context);
    KB::ProfilerSection section("KinectCollapseMesh");
    BaseShader* effect = GetEffect();
    bool any = false;
    KB::WalkProjectedImages(m_projectImage, context, effect, any);
    const char* technique = any ? "CollapseVerticesImage" : "CollapseVertices";
    // All three techniques are looked up before the first dispatch. The passes change the mesh's
    // edges and faces in place, so stopping between them would leave a collapse half done.
    if (!OC::HasTechnique(effect, technique) || !OC::HasTechnique(effect, "CollapseVerticesRemapFaces") ||
        !OC::HasTechnique(effect, "CollapseVerticesRemapEdges") || !mesh->m_edgeHeads || !mesh->m_faces)
        return;
    // The map has one 32-bit entry for each vertex slot of the position buffer, whether in use or
    // not, so a vertex index can address it directly.
    D3D11::StructuredBuffer* map =
            KB::BorrowCleared(mesh->m_positions->GetElementCount(), 4, 0xFFFFFFFFu, false, context, effect);
    if (!map) return;
    OC::Bind(effect, "POSITIONBUFFER", mesh->m_positions);
    OC::Bind(effect, "UVBUFFER", mesh->m_uvs);
    OC::Bind(effect, "EDGEOFFSETCOUNTBUFFER", mesh->m_edgeHeads);
    OC::Bind(effect, "RWEDGEBUFFER", mesh->m_edges);
    OC::Bind(effect, "RWINDEXMAPBUFFER", map);
    // The comma keeps both calls under the one condition; the matrices have to be current before
    // the dispatch.
    if (context) context->m_world = mesh->GetWorldMatrix(), context->UpdateWorldMatrices();
    mesh->RunOverVertices(context, effect, technique);
    // Each run reads the map as the run before left it (a copy) and lowers
    // the map itself, so a run spreads every centre by exactly one ring.
    Platform::Gpu::Context* gpu = D3D11::RenderDevice::GetGpuContext();
    // Same element count and size as the map, since CopyResource needs matching resources. If this
    // borrow fails, the loop is skipped and the faces are remapped with what the first pass wrote.
    D3D11::StructuredBuffer* found = gpu ? OC::Borrow(mesh->m_positions->GetElementCount(), 4) : nullptr;
    for (int32_t i = 0; found && i < iterations; ++i) {
        gpu->CopyResource(found->GetBuffer(), map->GetBuffer());
        OC::Bind(effect, "INDEXMAPBUFFER", found);
        OC::Bind(effect, "RWEDGEBUFFER", mesh->m_edges);
        OC::Bind(effect, "RWINDEXMAPBUFFER", map);
        mesh->RunOverVertices(context, effect, "CollapseVerticesRemapEdges");
    }
    if (found) KB::Return(found);
    // The faces are rewritten in place through the finished map, so this has to follow the last
    // run. The map is only read from here on.
    OC::Bind(effect, "RWMESHINDEXBUFFER", mesh->m_faces);
    OC::Bind(effect, "INDEXMAPBUFFER", map);
    mesh->RunOverFaces(context, effect, "CollapseVerticesRemapFaces");
    KB::Return(map);
}

// ---------------------------------------------------------------- extrude

int32_t KinectMeshExtrudeNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_projectImage);
    out.PushBack(&m_extrudeTransform);
    return 2 + BaseNode::GetNodeInputs(out);
}

KinectMeshExtrudeNode::KinectMeshExtrudeNode() { Scenegraph::NameParameters(*this, kKinectMeshExtrudeNodeParameters); }

void KinectMeshExtrudeNode::ApplyModifier(RenderContext* context, KinectMeshNode* mesh)
{
    // The distance may be negative: -0.5 extrudes, while anything between -0.001 and 0.001, or
    // NaN, leaves the mesh as it is.
    if (!mesh || !mesh->m_positions || !mesh->m_faces || !(std::fabs(m_extrudeDistance.GetValue()) >= 0.001f)) return;
    KB::ProfilerSection section("KinectExtrudeMesh");
    BaseShader* effect = GetEffect();
    bool any = false;
    KB::WalkProjectedImages(m_projectImage, context, effect, any);
    const char* technique = any ? "ExtrudeFacesImage" : "ExtrudeFaces";
    if (!OC::HasTechnique(effect, technique)) return;
    FeedParameters(effect, *this, kKinectMeshExtrudeNodeParameters);
    OC::BindUInt(effect, "EXTRUDEPOINTS", uint32_t(m_extrudePoints));
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("EXTRUDECOLOUR")) p->SetFloat4(m_extrudeColour);
    // Without a link the default-constructed matrix is still set; otherwise the effect would keep
    // the direction that another extrusion left in it.
    Core::Matrix44 direction;
    Scenegraph::BaseNode* linked = m_extrudeTransform.GetNumLinks() ? m_extrudeTransform.GetNode(0) : nullptr;
    if (linked) direction = linked->m_worldMatrix;
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("EXTRUDETRANSFORM")) p->SetMatrix(direction);
    // The new vertices go behind the mesh's own, inside its position
    // capacity; the new faces into a buffer 1024 records larger than the
    // current one. What does not fit is not extruded.
    D3D11::StructuredBuffer* faces = KB::BorrowCleared(mesh->m_faces->GetElementCount() + KinectMeshNode::kExtraFaces,
                                                       16, 0xFFFFFFFFu, true, context, effect);
    // Nothing in the mesh has been changed up to here, so a failed borrow just skips the
    // extrusion.
    if (!faces) return;
    // The buffer's counter tells how many faces were written. A borrowed buffer may bring the
    // count of an earlier use, so it starts from zero.
    faces->ResetCounter();
    OC::Bind(effect, "RWPOSITIONBUFFER", mesh->m_positions);
    OC::Bind(effect, "RWUVBUFFER", mesh->m_uvs);
    OC::Bind(effect, "RWCOLOURBUFFER", mesh->m_colours);
    OC::Bind(effect, "RWCOUNTBUFFER", mesh->m_vertexCount);
    OC::Bind(effect, "MESHINDEXBUFFER", mesh->m_faces);
    OC::Bind(effect, "RWINDEXBUFFER", faces);
    if (context) context->m_world = mesh->GetWorldMatrix(), context->UpdateWorldMatrices();
    mesh->RunOverFaces(context, effect, technique);
    // The new list becomes the mesh's face buffer, which is why it is not given back here.
    mesh->SetFaces(context, faces);
    // The vertex count may have run past the capacity where an extrusion
    // was refused: the record keeps it, every reader clamps it.
    mesh->UpdateVertexDispatchArgs(context);
}

// ---------------------------------------------------------------- cloner

KinectMeshClonerNode::KinectMeshClonerNode()
{
    Scenegraph::NameParameters(*this, kKinectMeshClonerNodeParameters);
    // These argument buffers belong to the node for its whole life. ReleaseClones leaves them
    // alone, so a new set of clones only refills them.
    m_faceDispatch = KB::MakeArguments(D3D11::DrawIndirectArgumentBuffer::kDispatch);
    m_vertexDispatch = KB::MakeArguments(D3D11::DrawIndirectArgumentBuffer::kDispatch);
    m_draw = KB::MakeArguments(D3D11::DrawIndirectArgumentBuffer::kDrawInstanced);
    m_geometry = Core::Ref<BaseGeometry>(new BaseGeometry());
    // "Active" starts at its default until a document binds it.
    m_active.Evaluate(0.0f);
}

KinectMeshClonerNode::~KinectMeshClonerNode()
{
    ReleaseClones();
}

void KinectMeshClonerNode::ReleaseClones()
{
    // The five buffers describe one set of clones and are given up together. The loop goes over
    // addresses so that Return gets the member itself, not a copy of the pointer.
    for (D3D11::StructuredBuffer** b : {&m_positions, &m_colours, &m_faces, &m_vertexCount, &m_faceCount})
        KB::Return(*b);
}

void KinectMeshClonerNode::ApplyModifier(RenderContext* context, KinectMeshNode* mesh)
{
    if (!context) return;
    // Near time zero the old clones are dropped, so a restart begins without them. This stands
    // before the mesh checks and so happens even without a usable mesh.
    if (context->m_time < 0.05f) ReleaseClones();
    if (!mesh || !mesh->m_positions || !mesh->m_faces || !mesh->m_vertexCount) return;
    // The timer also runs down while the node is inactive, so activating it later can copy at
    // once. Set to 0.5 with frames of 0.25 s, it goes 0.25, 0, -0.25: the third call copies, as 0
    // is not yet below zero.
    m_timer -= context->m_deltaTime;
    if (!(m_timer < 0.0f) || !(m_active.GetValue() > 0.001f)) return;
    BaseShader* effect = GetEffect();
    // Tested before the borrowing, so this return has nothing to give back.
    if (!OC::HasTechnique(effect, "CopyMeshVertices") || !OC::HasTechnique(effect, "CopyMeshFaces")) return;

    // The element sizes come from the mesh, so that its records and the clones' have the same
    // layout.
    D3D11::StructuredBuffer* positions = OC::Borrow(kCloneCapacity, mesh->m_positions->GetElementSize());
    D3D11::StructuredBuffer* colours = OC::Borrow(kCloneCapacity, mesh->m_colours->GetElementSize());
    D3D11::StructuredBuffer* faces = KB::BorrowCleared(kCloneCapacity, 16, 0xFFFFFFFFu, true, context, effect);
    // A record of zeros with two uses: the vertex offset of the first copy, and the older clones'
    // count when there are none yet.
    D3D11::StructuredBuffer* offset = KB::BorrowCleared(4, 4, 0, false);
    D3D11::StructuredBuffer* vertexCount = KB::BorrowCleared(4, 4, 0, false);
    D3D11::StructuredBuffer* faceCount = KB::BorrowCleared(4, 4, 0, false);
    // All or nothing: if one borrow fails, the held clones stay as they were. The timer is not set
    // again either, so the next call makes another attempt.
    if (!positions || !colours || !faces || !offset || !vertexCount || !faceCount) {
        for (D3D11::StructuredBuffer* b : {positions, colours, faces, offset, vertexCount, faceCount}) OC::GiveBack(b);
        return;
    }
    // Reset once here and not inside copy, because both copies add their faces to this same
    // buffer.
    faces->ResetCounter();
    FeedParameters(effect, *this, kKinectMeshClonerNodeParameters);
    // A fade rate of 0.5 and a frame of 0.02 s give 0.99.
    effect->SetFloat("FADEOUTRATE", 1.0f - m_fadeRate.GetValue() * context->m_deltaTime);

    // The current mesh first, then the older clones behind it.
    auto copy = [&](D3D11::StructuredBuffer* fromPositions, D3D11::StructuredBuffer* fromColours,
                    D3D11::StructuredBuffer* fromFaces, D3D11::StructuredBuffer* count, D3D11::StructuredBuffer* at,
                    D3D11::StructuredBuffer* faceCountRecord, D3D11::DrawIndirectArgumentBuffer* vertexArgs,
                    D3D11::DrawIndirectArgumentBuffer* faceArgs) {
        OC::Bind(effect, "RWPOSITIONBUFFER", positions);
        OC::Bind(effect, "RWCOLOURBUFFER", colours);
        OC::Bind(effect, "RWINDEXBUFFER", faces);
        OC::Bind(effect, "POSITIONBUFFER", fromPositions);
        OC::Bind(effect, "MESHCOLOURBUFFER", fromColours);
        OC::Bind(effect, "MESHINDEXBUFFER", fromFaces);
        OC::Bind(effect, "COUNTBUFFER", count);
        OC::Bind(effect, "VERTEXOFFSETBUFFER", at);
        OC::Bind(effect, "FACECOUNTBUFFER", faceCountRecord);
        KB::IndirectDispatch(context, effect, "CopyMeshVertices", vertexArgs);
        KB::IndirectDispatch(context, effect, "CopyMeshFaces", faceArgs);
    };
    copy(mesh->m_positions, mesh->m_colours, mesh->m_faces, mesh->m_vertexCount, offset, mesh->m_faceCount,
         mesh->GetVertexDispatchArgs(), mesh->GetFaceDispatchArgs());
    // The mesh's vertex count serves as the offset for the older clones: with 1000 mesh vertices,
    // theirs start at 1000. The first time there are none, and this copy is left out.
    if (m_positions && m_vertexCount && m_faceCount)
        copy(m_positions, m_colours, m_faces, m_vertexCount, mesh->m_vertexCount, m_faceCount, m_vertexDispatch.Get(),
             m_faceDispatch.Get());

    // The clone vertex count: the mesh's plus the older clones'.
    if (OC::HasTechnique(effect, "GenerateCloneVertexCount")) {
        OC::Bind(effect, "RWCOUNTBUFFER", vertexCount);
        // Reads the older clones' count, so it has to run before ReleaseClones. With 1000 mesh
        // vertices and 3000 in older clones the record becomes 4000.
        OC::Bind(effect, "COUNTBUFFER", m_vertexCount ? m_vertexCount : offset);
        OC::Bind(effect, "VERTEXOFFSETBUFFER", mesh->m_vertexCount);
        KB::GridDispatch(context, effect, "GenerateCloneVertexCount", 1, 1);
    }
    OC::GiveBack(offset);
    // The face count is not added up like the vertex count: it is the buffer's own counter after
    // both copies, moved on the GPU.
    faces->CopyCountTo(faceCount);
    // Only now may the old buffers go, since the second copy and the vertex count read from them.
    ReleaseClones();
    m_positions = positions;
    m_colours = colours;
    m_faces = faces;
    m_vertexCount = vertexCount;
    m_faceCount = faceCount;
    // These arguments are for the next copy, when today's result is the source. The capacity goes
    // along because the summed count can grow past what the buffers hold.
    mesh->BuildDispatchArgs(m_vertexDispatch.Get(), m_vertexCount, kCloneCapacity);
    mesh->BuildDispatchArgs(m_faceDispatch.Get(), m_faceCount, kCloneCapacity);
    m_draw->UpdateCountBuffer(m_faces);
    // The timer starts afresh from the offset, so the time by which it overran is not carried
    // over.
    m_timer = m_timeOffset.GetValue();
    ++m_copies;
}

void KinectMeshClonerNode::BindDrawParameters(RenderContext* context, RenderManager*, KinectMeshNode*,
                                              BaseShader* shader)
{
    // Before the first copy there are no buffers and nothing is drawn.
    if (!m_positions || !shader || !context) return;
    OC::Bind(shader, "MESHPOSITIONBUFFER", m_positions);
    OC::Bind(shader, "MESHCOLOURBUFFER", m_colours);
    OC::Bind(shader, "MESHINDEXBUFFER", m_faces);
    OC::Bind(shader, "FACECOUNTBUFFER", m_faceCount);
    // The real count of the draw comes from m_draw, which was filled from the face buffer's
    // counter, not from this number.
    m_geometry->m_vertexCount = m_geometry->m_primitiveCount = 640 * 480;
    m_geometry->m_topology = Platform::Gpu::PRIMITIVE_TOPOLOGY_POINTLIST;
    m_geometry->DrawInstancedIndirect(context, shader, nullptr, m_draw.Get());
}

// ---------------------------------------------------------------- project image

KinectMeshProjectImageNode::KinectMeshProjectImageNode()
{
    Scenegraph::NameParameters(*this, kKinectMeshProjectImageNodeParameters);
    m_projectImage.AddAcceptedType(ImagePlaneNode::kTypeId);
}

int32_t KinectMeshProjectImageNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_projectImage);
    return 1 + BaseNode::GetNodeInputs(out);
}

void KinectMeshProjectImageNode::ApplyModifier(RenderContext* context, KinectMeshNode* mesh)
{
    if (!mesh || !mesh->m_positions || !mesh->m_faces || m_projectImage.GetNumLinks() == 0) return;
    BaseShader* effect = GetEffect();
    bool any = false;
    KB::WalkProjectedImages(m_projectImage, context, effect, any);
    // A link alone is not enough: unless the walk reports an image, the mesh stays untouched.
    if (!any || !effect) return;
    if (context) context->m_world = mesh->GetWorldMatrix(), context->UpdateWorldMatrices();
    FeedParameters(effect, *this, kKinectMeshProjectImageNodeParameters);
    effect->SetInt("PROJECTIMAGEBLENDMODE", m_blendMode);
    // Cutting holes replaces the face list and leaves vertices and colours alone; the other way
    // writes colours in place and leaves the faces alone.
    if (m_projectMode == kCutHoles) {
        if (!OC::HasTechnique(effect, "ProjectImageCutHoles")) return;
        // As large as the current list, without the extra records of an extrusion, because a cut
        // adds no faces.
        D3D11::StructuredBuffer* faces =
                KB::BorrowCleared(mesh->m_faces->GetElementCount(), 16, 0xFFFFFFFFu, true, context, effect);
        if (!faces) return;
        faces->ResetCounter();
        OC::Bind(effect, "POSITIONBUFFER", mesh->m_positions);
        OC::Bind(effect, "COUNTBUFFER", mesh->m_vertexCount);
        OC::Bind(effect, "MESHINDEXBUFFER", mesh->m_faces);
        OC::Bind(effect, "RWINDEXBUFFER", faces);
        mesh->RunOverFaces(context, effect, "ProjectImageCutHoles");
        mesh->SetFaces(context, faces);
        return;
    }
    // Positions are bound for reading only; the colours are what this pass writes.
    OC::Bind(effect, "POSITIONBUFFER", mesh->m_positions);
    OC::Bind(effect, "RWCOLOURBUFFER", mesh->m_colours);
    mesh->RunOverVertices(context, effect, "ProjectImageColours");
}

} // namespace Tessarine::Fwd
