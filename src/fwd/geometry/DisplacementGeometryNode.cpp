/*
 * Generates slice geometry from a linked object on the GPU and draws it with an uber shader,
 * without the CPU learning how many indices came out. In a frame, Render calls GenerateGeometry,
 * which binds the object's mesh buffers and the node's inputs to the generator effect, runs its
 * compute passes and turns the resulting count into indirect draw arguments. The output buffers
 * are borrowed, so they must last until the queued element has been drawn; a post-render job then
 * calls ReleaseFrameResources. The draw arguments and the geometry object stay with the node
 * between frames.
 */
#include "fwd/geometry/DisplacementGeometryNode.h"

#include "core/system/LogMessage.h"
#include "d3d11/DrawIndirectArgumentBuffer.h"
#include "d3d11/GenerateDrawCall.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/fields/BaseObjectDeformerNode.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/geometry/GeneratorEffects.h"
#include "fwd/geometry/Primitive3DNode.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/EffectRenderElement.h"
#include "fwd/render/FeedParameters.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderManager.h"
#include "fwd/render/Shader.h"
#include "fwd/shading/MaterialNode.h"
#include "scenegraph/rigs/MappingNode.h"

#include <string>

#include <algorithm>
#include <cmath>

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_displacementGeometryNodeListed =
        Scenegraph::ListParameterTable("DisplacementGeometryNode", kDisplacementGeometryNodeParameters);

} // namespace

namespace {

namespace OC = ObjectCompute;

constexpr const char* kDisplacementSource = "Fwd\\DisplacementGeometryNode";

// Clearing the pointer keeps a buffer from being given back twice, since several paths release the
// same members.
void DisplacementGiveBack(D3D11::StructuredBuffer*& buffer)
{
    OC::GiveBack(buffer);
    buffer = nullptr;
}

// An effect that does not declare the semantic is left as it is.
void DisplacementBindMatrix(BaseShader* effect, const char* semantic, const Core::Matrix44& m)
{
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic(semantic)) p->SetMatrix(m);
}

} // namespace

void DisplacementGeometryPostRenderJob::Execute(RenderContext*, RenderManager*)
{
    // The node detaches the job in its destructor, and a job without a node does nothing.
    if (m_node) m_node->ReleaseFrameResources();
}

DisplacementGeometryNode::DisplacementGeometryNode()
{
    m_materialInput.AddAcceptedType(TessarineResource::MaterialNode::kTypeId);
    Scenegraph::DeclareParameters(*this, kDisplacementGeometryNodeParameters);
    // Both shared effects can come back null while there is no device; Render then asks for them
    // again.
    m_defaultUberShader = Shader::AcquireDefaultUberShader();
    m_defaultGeneratorShader = AcquireGeneratorEffect(kEffectName);
    m_geometry = new BaseGeometry();
    m_postRenderJob = new DisplacementGeometryPostRenderJob(this);
}

DisplacementGeometryNode::~DisplacementGeometryNode()
{
    ReleaseFrameResources();
    // The job is detached before its reference is dropped, because a render manager may still hold
    // it when the node is gone.
    m_postRenderJob->Detach();
    m_postRenderJob->Release();
    m_geometry->Release();
    // Tested so that a release matches an acquire that succeeded.
    if (m_defaultGeneratorShader) ReleaseGeneratorEffect(kEffectName);
    if (m_defaultUberShader) Shader::ReleaseDefaultUberShader();
}

int32_t DisplacementGeometryNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    for (Scenegraph::NodeInput* input : {static_cast<Scenegraph::NodeInput*>(&m_objectInput), &m_materialInput,
                                         &m_sliceTransformInput, &m_displacementImageInput, &m_mappingInput})
        out.PushBack(input);
    // The 5 is the number of inputs in the list above and has to change with it.
    const int32_t count = 5 + Node::GetNodeInputs(out);
    return count + m_material.GetNodeInputs(out);
}

void DisplacementGeometryNode::SetMaterialShader(Shader* shader)
{
    m_materialShader = Core::Ref<Shader>::Share(shader);
}

// Rounding up to a power of two makes nearby edge counts ask for the same size: 1000 edges give p
// = 1024 and (1024 + 4096) x 16 = 81920 vertices, and so do 513 to 1024. With no edges it is 4097
// x 16 = 65552. The 64-bit p lets the doubling pass edge counts above 2^31 without wrapping to 0.
uint32_t DisplacementGeometryNode::CapacityFor(uint32_t edges)
{
    uint64_t p = 1;
    while (p < edges) p <<= 1;
    return uint32_t(std::min<uint64_t>((p + 4096) * 16, kMaxVertices));
}

// Keeps the thickness strictly between 0 and 1. Negative values give 0.0001, and infinity gives
// 0.9999.
float DisplacementGeometryNode::ClampThickness(float thickness)
{
    // A NaN from a document is taken as the thinnest slice.
    if (!(thickness >= 0.0001f)) return 0.0001f;
    return std::min(thickness, 0.9999f);
}

void DisplacementGeometryNode::ReleaseFrameResources()
{
    DisplacementGiveBack(m_positions);
    DisplacementGiveBack(m_normals);
    DisplacementGiveBack(m_indices);
    DisplacementGiveBack(m_indexCounter);
}

// Returns false, with nothing to draw, when the effect, a linked object or one of its four mesh
// buffers is absent, or when a buffer cannot be borrowed. On success the borrowed buffers stay in
// the members for the draw.
bool DisplacementGeometryNode::GenerateGeometry(RenderContext* context)
{
    DisplacementGiveBack(m_positions);
    DisplacementGiveBack(m_normals);
    DisplacementGiveBack(m_indices);
    BaseShader* effect = m_generatorShader;
    if (!effect || !context) return false;
    // The index counter is kept if the node already holds one, and is set to zero just when newly
    // borrowed. The three buffers above are replaced on every call.
    if (!m_indexCounter) {
        m_indexCounter = OC::Borrow(4, 4);
        if (!m_indexCounter) return false;
        m_indexCounter->ClearUnorderedAccessView(0);
    }
    ObjectInstanceData instance;
    if (m_objectInput.GetNumLinks() == 0 || !m_objectInput.GetFirstObjectInstance(instance, *context, false))
        return false;
    if (!instance.m_wingedEdgeBuffer || !instance.m_polygonListBuffer || !instance.m_polygonIndexBuffer ||
        !instance.m_vertexBuffer)
        return false;
    // These counts set the number of items for the subdivision passes, and the edge count also
    // decides the output capacity.
    const uint32_t edges = instance.m_wingedEdgeBuffer->GetElementCount();
    const uint32_t polygons = instance.m_polygonListBuffer->GetElementCount();

    OC::Bind(effect, "POSITIONBUFFER", instance.m_vertexBuffer);
    OC::Bind(effect, "EDGEBUFFER", instance.m_wingedEdgeBuffer);
    OC::BindUInt(effect, "NUMEDGES", edges);
    OC::BindUInt(effect, "NUMPOLYGONS", polygons);
    OC::Bind(effect, "POLYGONLISTBUFFER", instance.m_polygonListBuffer);
    OC::Bind(effect, "POLYGONINDEXBUFFER", instance.m_polygonIndexBuffer);
    OC::BindUInt(effect, "CUTSVISIBLE", m_cutsVisible.GetValue() > 0.5f ? 1u : 0u);

    // The last mapping node and the last displacement source in range.
    Scenegraph::MappingNode* mapping = nullptr;
    // Later links override earlier ones: of three nodes with the second out of range, the third is
    // taken. Links to other node types are passed over, and with no match null is bound.
    for (uint32_t i = 0; i < m_mappingInput.GetNumLinks(); ++i) {
        auto* node = dynamic_cast<Scenegraph::MappingNode*>(m_mappingInput.GetNode(i));
        if (node && node->IsInRangeAt(context->m_time)) mapping = node;
    }
    BaseObjectDeformerNode::BindMapping(mapping, context, effect);
    Scenegraph::BaseNode* image = nullptr;
    for (uint32_t i = 0; i < m_displacementImageInput.GetNumLinks(); ++i) {
        Scenegraph::BaseNode* node = m_displacementImageInput.GetNode(i);
        if (node && node->IsInRangeAt(context->m_time)) image = node;
    }
    BaseObjectDeformerNode::BindMappingImage(image, context, effect, nullptr);

    // The slice frame: the last slice node in range, else identity.
    Core::Matrix44 frame;
    // Without a slice node in range the slices lie in the identity frame, whose inverse is also
    // identity.
    frame.SetIdentity();
    for (uint32_t i = 0; i < m_sliceTransformInput.GetNumLinks(); ++i) {
        Scenegraph::BaseNode* node = m_sliceTransformInput.GetNode(i);
        if (node && node->IsInRangeAt(context->m_time)) frame = node->m_worldMatrix;
    }
    DisplacementBindMatrix(effect, "CUTTRANSFORM", frame);
    DisplacementBindMatrix(effect, "CUTINVERSETRANSFORM", Core::MatrixInverse(nullptr, frame));
    FeedParameters(effect, *this, kDisplacementGeometryNodeParameters);

    const uint32_t capacity = CapacityFor(edges);
    // The flag limits the warning to once per node, as this code runs every frame.
    if (capacity == kMaxVertices && !m_capLogged) {
        m_capLogged = true;
        TESS_LOG(Core::LogLevel::Warning, kDisplacementSource, "capacity")
            << "slice geometry of " << edges << " edges is limited to " << kMaxVertices << " vertices";
    }
    // This counter is needed during generation alone, so it stays local and is returned below,
    // unlike the members that the draw reads.
    D3D11::StructuredBuffer* counter = OC::Borrow(4, 4);
    m_positions = OC::Borrow(capacity, 16);
    m_normals = OC::Borrow(capacity, 16);
    // Two indices for each vertex of capacity, four bytes each: 81920 vertices give room for
    // 163840.
    m_indices = OC::Borrow(2 * capacity, 4);
    if (!counter || !m_positions || !m_normals || !m_indices) {
        // The local counter is not among the members that ReleaseFrameResources returns, so it
        // needs its own call.
        OC::GiveBack(counter);
        ReleaseFrameResources();
        return false;
    }
    counter->ClearUnorderedAccessView(0);
    OC::Bind(effect, "RWPOSITIONBUFFER", m_positions);
    OC::Bind(effect, "RWNORMALBUFFER", m_normals);
    OC::Bind(effect, "RWCOUNTERBUFFER", counter);
    OC::Bind(effect, "RWINDEXBUFFER", m_indices);
    // The first three passes are optional and are run if the effect has them, over the object's
    // vertices, edges and polygons in turn. The index count must come last, since it reads the
    // counter they were given to write.
    if (OC::HasTechnique(effect, "CopyVertices"))
        OC::Run(effect, "CopyVertices", instance.m_vertexBuffer->GetElementCount(), context);
    if (OC::HasTechnique(effect, "SubdivideEdges")) OC::Run(effect, "SubdivideEdges", edges, context);
    if (OC::HasTechnique(effect, "SubdividePolygons")) OC::Run(effect, "SubdividePolygons", polygons, context);
    OC::Bind(effect, "RWINDEXCOUNTERBUFFER", m_indexCounter);
    OC::Bind(effect, "RWINDEXBUFFER", m_indices);
    OC::Bind(effect, "COUNTERBUFFER", counter);
    OC::Run(effect, "GenerateIndexCount", 1, context);
    // Unbound so that the counter does not remain a shader input once it has been given back and
    // may be bound for writing elsewhere.
    OC::Bind(effect, "COUNTERBUFFER", nullptr);

    // The draw reads the indices from a structured buffer: one vertex per
    // index, the count the GPU wrote.
    if (!m_generateDrawCall) m_generateDrawCall = Core::Ref<D3D11::GenerateDrawCall>(new D3D11::GenerateDrawCall());
    // Created at first use and refilled on each call, so the node keeps a single argument buffer.
    if (!m_drawArguments) {
        m_drawArguments = Core::Ref<D3D11::DrawIndirectArgumentBuffer>(new D3D11::DrawIndirectArgumentBuffer());
        m_drawArguments->Create(D3D11::DrawIndirectArgumentBuffer::kDrawInstanced);
    }
    m_generateDrawCall->GenerateDraw(m_drawArguments.Get(), m_indexCounter, 0, 1);
    OC::GiveBack(counter);

    // The real count exists just in the GPU's argument buffer, so the geometry carries a fixed
    // figure, and Render must attach m_drawArguments to the element.
    m_geometry->m_vertexCount = kFixedCount;
    m_geometry->m_primitiveCount = kFixedCount;
    m_geometry->m_positions = m_positions;
    m_geometry->m_normals = m_normals;
    m_geometry->m_indices = m_indices;
    // The size of the index buffer, not the number of indices in use.
    m_geometry->m_indexCount = 2 * capacity;
    // The object's bounds are six floats, the low corner followed by the high one.
    m_geometry->SetBounds(instance.m_bounds, instance.m_bounds + 3);
    return true;
}

void DisplacementGeometryNode::Render(Scenegraph::RenderContext* baseContext, Scenegraph::BaseRenderManager* baseManager)
{
    auto* context = static_cast<RenderContext*>(baseContext);
    auto* manager = static_cast<RenderManager*>(baseManager);
    if (!m_enabled || !context) return;
    // A node made before the device takes the shared effects once there is one.
    if (!m_defaultUberShader) m_defaultUberShader = Shader::AcquireDefaultUberShader();
    if (!m_defaultGeneratorShader) m_defaultGeneratorShader = AcquireGeneratorEffect(kEffectName);
    Shader* shader = m_materialShader ? m_materialShader.Get() : m_defaultUberShader;
    if (!shader) return;
    // A generator set from outside takes precedence; the default fills the gap.
    if (!m_generatorShader) m_generatorShader = m_defaultGeneratorShader;
    // The world matrix must be in the context before the compute passes run, as they are given
    // that context.
    context->m_world = m_worldMatrix;
    context->UpdateWorldMatrices();
    // Generation comes before the visibility test, so a hidden node still produces its buffers. A
    // visibility that is NaN fails the comparison and counts as hidden.
    if (!GenerateGeometry(context) || !(m_visible.GetValue() > 0.01f) || !manager) return;
    // Render can run more than once in a frame; the usage count is tested to avoid queueing the
    // job again while it is in use.
    if (m_postRenderJob->GetUsageCount() == 0) manager->AddPostRenderOperation(m_postRenderJob);

    // Set again because evaluating the linked object was handed the same context. The previous
    // matrix is added for the draw.
    context->m_world = m_worldMatrix;
    context->m_previousWorld = m_previousWorldMatrix;
    context->UpdateWorldMatrices();
    context->m_drawSettings.Reset();
    ObjectGeometryState& g = context->m_objectDeformContext;
    g.Reset();
    // The generator writes a face normal for every vertex.
    if (!g.m_objectPositionBuffer) g.m_objectPositionBuffer = m_positions;
    if (!g.m_normalBuffer) g.m_normalBuffer = m_normals;

    // A linked material replaces the node's own as a whole; the two are not mixed.
    const TessarineResource::MaterialParameters* linked = Primitive3DNode::FirstLinkedMaterial(m_materialInput);
    const TessarineResource::MaterialParameters& material = linked ? *linked : m_material;
    MaterialShadingState state;
    state.Reset();
    MaterialNode::FillShadingState(material, state, context);
    context->m_materialState = state;
    const Primitive3DNode::ElementSettings settings = Primitive3DNode::ElementSettingsOf(material);
    if (EffectRenderElement* element = manager->AddUberShaderRenderElement(context, m_geometry, shader)) {
        settings.ApplyTo(*element, this);
        // The element takes a plain pointer, so the node has to keep the argument buffer alive
        // until the draw.
        element->m_drawArguments = m_drawArguments.Get();
    }
    // The buffers and settings of this node are cleared from the shared context so that the next
    // node does not inherit them. The object index advances even if no element was added.
    context->m_drawSettings.Reset();
    g.Reset();
    context->m_objectIndex += 1;
}

} // namespace Tessarine::Fwd
