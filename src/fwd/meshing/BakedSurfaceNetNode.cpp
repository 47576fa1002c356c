/*
 * Turns the cells of one baked frame into a mesh and hands it to the renderer. SetBakedSurfaceNet
 * sizes the decoder and the buffers; Render decodes the current frame into them, uploads it and
 * queues an element whose callback, DrawElement, leads back to DrawBakedSurfaceNet with the pass
 * to draw. RenderForCapture calls the same draw directly, so it shows whatever the last Render
 * prepared. A null m_geometry means there are no usable buffers and stops every drawing path.
 */
#include "fwd/meshing/BakedSurfaceNetNode.h"

#include "d3d11/IndexBuffer.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/VertexBuffer.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/DrawCallBatch.h"
#include "fwd/render/EffectRenderElement.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderManager.h"
#include "fwd/familybase/MaterialShadingState.h"
#include "resource/BakedSurfaceNet.h"
#include "resource/SurfaceNetMesher.h"

#include <algorithm>
#include <cstring>

namespace Tessarine::Fwd {

namespace Gpu = Platform::Gpu;

namespace {

// Shared by the nodes: TakeClassShader takes it through TakeShared and the destructor hands it
// back through ReleaseShared, so a node must not release the pointer itself.
BaseShader* g_bakedNetShader = nullptr;

// A dynamic vertex buffer with a zeroed CPU copy of its size.
D3D11::VertexBuffer* BakedNetStream(uint32_t bytes)
{
    // The zeroed array stays attached to the buffer because Render writes through GetData() and
    // then calls UploadData. Null tells the caller that creation failed.
    auto* buffer = new D3D11::VertexBuffer();
    auto* data = new uint8_t[bytes]();
    buffer->SetData(data, true);
    if (!buffer->Create(bytes, true, data)) {
        buffer->Release();
        return nullptr;
    }
    return buffer;
}

void BakedNetAddStream(BaseGeometry& geometry, D3D11::VertexBuffer* buffer, const char* semantic, Gpu::Format format,
                       uint32_t stride)
{
    VertexStreamDesc desc;
    desc.m_element.SemanticName = semantic;
    desc.m_element.Format = format;
    desc.m_stride = stride;
    geometry.AddVertexStream(buffer, desc);
}

D3D11::StructuredBuffer* BakedNetStructured(uint32_t count, uint32_t size)
{
    auto* buffer = new D3D11::StructuredBuffer();
    if (!buffer->Create(count, size, true, false, nullptr)) {
        buffer->Release();
        return nullptr;
    }
    return buffer;
}

void BakedNetWrite(D3D11::StructuredBuffer* buffer, const void* data, size_t bytes)
{
    // A frame without cells passes zero bytes and leaves the buffer untouched, as does a failed
    // lock.
    if (!buffer || bytes == 0) return;
    if (void* target = buffer->Lock()) {
        std::memcpy(target, data, bytes);
        buffer->Unlock();
    }
}

// Takes the pointer by reference and nulls it, so ReleaseBuffers can run again on a node whose
// buffers are already gone.
template <class T>
void BakedNetRelease(T*& held)
{
    if (held) held->Release();
    held = nullptr;
}

} // namespace

BakedSurfaceNetNode::BakedSurfaceNetNode() { TakeClassShader(); }

BakedSurfaceNetNode::~BakedSurfaceNetNode()
{
    ReleaseBuffers();
    ReleaseShared(m_classShader, g_bakedNetShader);
}

void BakedSurfaceNetNode::TakeClassShader()
{
    // A node made before the device takes it when it first renders.
    if (m_classShader || !D3D11::RenderDevice::GetInstance()) return;
    // Detach passes the reference out of the smart pointer; without it the effect would lose that
    // hold when the lambda returns.
    m_classShader = TakeShared(g_bakedNetShader,
                               [] { return BaseShader::CreateFromEmbedded("RenderBakedSurfaceNet.fx").Detach(); });
}

// Returns the node to its state before any net was set, except for m_net, which the caller
// manages. Resetting m_currentFrame makes the prepared counts read as zero.
void BakedSurfaceNetNode::ReleaseBuffers()
{
    BakedNetRelease(m_geometry);
    BakedNetRelease(m_positionStream);
    BakedNetRelease(m_normalStream);
    BakedNetRelease(m_colourStream);
    BakedNetRelease(m_indices);
    BakedNetRelease(m_positionBuffer);
    BakedNetRelease(m_normalBuffer);
    BakedNetRelease(m_triangleBuffer);
    BakedNetRelease(m_cornerPoints);
    m_decoder.reset();
    m_stagingPositions.clear();
    m_stagingNormals.clear();
    m_capacity = 0;
    m_currentFrame = -1;
}

void BakedSurfaceNetNode::SetBakedSurfaceNet(const TessarineResource::BakedSurfaceNet* net)
{
    // Replaying the same pointer keeps the buffers and the prepared frame, so a net whose contents
    // changed in place is not picked up by setting it again.
    if (net == m_net) return;
    ReleaseBuffers();
    m_net = net;
    if (!net) return;
    m_decoder = std::make_unique<TessarineResource::SurfaceNetMesher>();
    m_decoder->Allocate(*net);
    // The clamp comes before the cast because a negative size would turn into a huge unsigned one.
    const uint32_t m = uint32_t(std::max(net->m_largestFrame, 0));
    m_capacity = m;
    m_stagingPositions.assign(size_t(m) * 4, 0.0f);
    m_stagingNormals.assign(size_t(m) * 4, 0.0f);
    // Buffers need at least one element; a net whose frames are all empty
    // keeps none and draws nothing.
    if (m == 0 || !D3D11::RenderDevice::GetInstance()) return;

    m_positionStream = BakedNetStream(m * 12);
    m_normalStream = BakedNetStream(m * 12);
    m_colourStream = BakedNetStream(m * 4);
    m_indices = new D3D11::IndexBuffer();
    // A cell gets room for six triangles of three 4-byte indices, 6 * 3 * 4 = 72 bytes. A largest
    // frame of 10 cells takes 720 bytes for 60 triangles, and m_triangleBuffer holds the same
    // amount as 60 elements of 12 bytes.
    m_indices->SetData(new uint8_t[size_t(m) * 72]());
    const bool indicesMade = m_indices->Create(m * 72, true, m_indices->GetData(), false);
    m_positionBuffer = BakedNetStructured(m, 16);
    m_normalBuffer = BakedNetStructured(m, 16);
    m_triangleBuffer = BakedNetStructured(m * 6, 12);
    m_cornerPoints = BakedNetStructured(m, 4);
    if (m_cornerPoints) {
        std::vector<uint32_t> identity(m);
        for (uint32_t i = 0; i < m; ++i) identity[i] = i;
        BakedNetWrite(m_cornerPoints, identity.data(), size_t(m) * 4);
    }
    if (!m_positionStream || !m_normalStream || !m_colourStream || !indicesMade || !m_positionBuffer || !m_normalBuffer
        || !m_triangleBuffer || !m_cornerPoints) {
        // ReleaseBuffers would destroy the decoder too, so it is taken out first and put back
        // afterwards. The node then has a net and a decoder but no geometry, and Render returns
        // early.
        auto* decoder = m_decoder.release();
        ReleaseBuffers();
        m_decoder.reset(decoder);
        return;
    }
    m_geometry = new BaseGeometry();
    BakedNetAddStream(*m_geometry, m_positionStream, "POSITION", Gpu::FORMAT_R32G32B32_FLOAT, 12);
    BakedNetAddStream(*m_geometry, m_normalStream, "NORMAL", Gpu::FORMAT_R32G32B32_FLOAT, 12);
    BakedNetAddStream(*m_geometry, m_colourStream, "COLOR", Gpu::FORMAT_R8G8B8A8_UNORM, 4);
    m_geometry->SetIndexBuffer(m_indices);
    m_geometry->m_topology = Gpu::PRIMITIVE_TOPOLOGY_TRIANGLELIST;
    // These are upper limits until Render stores the real counts of a frame.
    m_geometry->m_primitiveCount = 6 * m;
    m_geometry->m_vertexCount = m;
    // The bounds are the unit cube and are not recomputed per frame.
    const float low[3] = {0, 0, 0}, high[3] = {1, 1, 1};
    m_geometry->SetBounds(low, high);
}

const float* BakedSurfaceNetNode::GetPositions() const
{
    return m_positionStream ? reinterpret_cast<const float*>(m_positionStream->GetData()) : nullptr;
}

const uint32_t* BakedSurfaceNetNode::GetColours() const
{
    return m_colourStream ? reinterpret_cast<const uint32_t*>(m_colourStream->GetData()) : nullptr;
}

uint32_t BakedSurfaceNetNode::GetPreparedVertexCount() const
{
    // Before the first Render the geometry still carries its capacity as the vertex count; testing
    // m_currentFrame keeps that number from being reported as a prepared frame.
    return m_currentFrame >= 0 && m_geometry ? m_geometry->m_vertexCount : 0;
}

uint32_t BakedSurfaceNetNode::GetPreparedTriangleCount() const
{
    return m_currentFrame >= 0 && m_geometry ? m_geometry->m_primitiveCount : 0;
}

void BakedSurfaceNetNode::Render(Scenegraph::RenderContext* sceneContext, Scenegraph::BaseRenderManager*)
{
    auto* context = static_cast<RenderContext*>(sceneContext);
    TakeClassShader();
    // Cleared before the checks, so an early return reports that no frame is prepared instead of
    // leaving the last one in place.
    m_currentFrame = -1;
    if (!context || !m_geometry || !m_decoder || !m_net || m_net->m_numFrames <= 0) return;

    const int32_t frame = m_net->GetFrameAtTime(context->m_time);
    const TessarineResource::BakedSurfaceNet::FrameRange& range = m_net->m_frames[size_t(frame)];
    const uint32_t count = uint32_t(std::max(range.m_numCells, 0));
    m_currentFrame = frame;
    // Load has checked every range against the cells and the largest frame.
    if (!m_decoder->Mesh(m_net->m_cells.data() + range.m_firstCell, count)) return;

    // The decoder's points are packed as three floats, 12 bytes each, which is the stride of the
    // vertex streams; the structured copies below need four floats and are padded separately.
    std::memcpy(m_positionStream->GetData(), m_decoder->m_positions[0].data(), size_t(count) * 12);
    std::memcpy(m_normalStream->GetData(), m_decoder->m_normals.data(), size_t(count) * 12);
    auto* colours = reinterpret_cast<uint32_t*>(m_colourStream->GetData());
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t grey = m_net->m_hasShades ? m_net->m_shades[size_t(range.m_firstCell) + i] : 255u;
        // Multiplying by 0x010101 repeats the grey in the three colour bytes, under an opaque
        // alpha: a shade of 0x80 gives 0xFF808080. A net without shades uses 255 and comes out
        // white.
        colours[i] = 0xFF000000u + grey * 0x010101u;
    }
    for (uint32_t i = 0; i < count; ++i)
        for (int k = 0; k < 3; ++k) {
            m_stagingPositions[i * 4 + k] = m_decoder->m_positions[0][i * 3 + k];
            m_stagingNormals[i * 4 + k] = m_decoder->m_normals[i * 3 + k];
        }
    for (uint32_t i = 0; i < count; ++i) {
        m_stagingPositions[i * 4 + 3] = 1.0f;
        m_stagingNormals[i * 4 + 3] = 0.0f;
    }
    m_positionStream->UploadData();
    m_normalStream->UploadData();
    m_colourStream->UploadData();
    BakedNetWrite(m_positionBuffer, m_stagingPositions.data(), size_t(count) * 16);
    BakedNetWrite(m_normalBuffer, m_stagingNormals.data(), size_t(count) * 16);
    // The index buffer was sized for six triangles per cell of capacity, so the count is cut to
    // that before the copy.
    const uint32_t triangles = std::min(m_decoder->m_numTriangles, 6 * m_capacity);
    std::memcpy(m_indices->GetData(), m_decoder->m_triangles.data(), size_t(triangles) * 12);
    m_indices->UploadData();
    BakedNetWrite(m_triangleBuffer, m_decoder->m_triangles.data(), size_t(m_capacity) * 72);
    m_geometry->m_primitiveCount = triangles;
    m_geometry->m_vertexCount = count;

    // The shader and manager are tested after the uploads, so the buffers and counts are ready for
    // a bake or capture even when nothing is queued for drawing.
    BaseShader* shader = GetDrawingShader();
    RenderManager* manager = context->GetRenderManager();
    if (!shader || !manager || triangles == 0) return;
    ResetMaterialState(context->m_materialState);
    context->m_world = m_worldMatrix;
    context->UpdateWorldMatrices();
    EffectRenderElement* element = manager->AddEffectRenderElement(context, m_geometry, shader);
    if (!element) return;
    // The element keeps a raw pointer to this node, so the node has to outlive the manager's use
    // of the element.
    element->m_callback = &DrawElement;
    element->m_callbackUser = this;
    element->m_blended = false;
}

bool BakedSurfaceNetNode::DrawElement(void* user, EffectRenderElement* element, RenderContext* context,
                                      RenderManager*, int32_t passType, BaseShader*)
{
    // Passes on the colours the light bake attached to the element, or null when it has none.
    if (auto* self = static_cast<BakedSurfaceNetNode*>(user))
        self->DrawBakedSurfaceNet(context, passType, element ? element->m_bakedVertexColours : nullptr);
    return false;
}

int32_t BakedSurfaceNetNode::DrawBakedSurfaceNet(RenderContext* context, int32_t passType,
                                                 D3D11::StructuredBuffer* bakedColours)
{
    BaseShader* shader = GetDrawingShader();
    if (!shader || !m_geometry || !m_net || !context) return 0;
    // An effect may leave out any of these semantics; a missing one is skipped and the draw goes
    // on.
    if (D3D11::ShaderParam* p = shader->GetVariableBySemantic("INDEXSTRUCTUREDBUFFER"))
        p->SetStructuredBuffer(m_triangleBuffer);
    if (D3D11::ShaderParam* p = shader->GetVariableBySemantic("POSITIONBUFFER"))
        p->SetStructuredBuffer(m_positionBuffer);
    if (D3D11::ShaderParam* p = shader->GetVariableBySemantic("NORMALBUFFER")) p->SetStructuredBuffer(m_normalBuffer);
    if (D3D11::ShaderParam* p = shader->GetVariableBySemantic("NUMTRIANGLES"))
        p->SetInt(int32_t(m_geometry->m_primitiveCount));
    if (D3D11::ShaderParam* p = shader->GetVariableBySemantic("NUMVERTICES"))
        p->SetInt(int32_t(m_geometry->m_vertexCount));
    // Set on each draw, null included, so that colours from an earlier draw with the same effect
    // do not stay bound.
    if (D3D11::ShaderParam* p = shader->GetVariableBySemantic("BAKEDPOINTCOLOURBUFFER"))
        p->SetStructuredBuffer(bakedColours);
    if (D3D11::ShaderParam* p = shader->GetVariableBySemantic("HASBAKEDPOINTCOLOURS")) p->SetInt(bakedColours ? 1 : 0);

    const char* techniqueName = nullptr;
    switch (passType) {
    case kColourPass:
    case kColourPass2:
        techniqueName = "RenderVoxels";
        break;
    case kShadowPass:
        techniqueName = "RenderVoxelsShadow";
        break;
    case kGBufferPass:
        techniqueName = "RenderVoxelsGBuffer";
        break;
    case kCapturePass:
        techniqueName = "CaptureTriangles";
        break;
    default:
        return 0;
    }
    D3D11::ShaderTechnique* technique = shader->GetTechnique(techniqueName);
    if (!technique || !shader->SetTechnique(technique)) return 0;
    // The capture runs as a compute dispatch with one group per 64 triangles, rounded up: 130
    // triangles give (130 + 63) / 64 = 3 groups.
    if (passType == kCapturePass) shader->DispatchAllPasses(*context, (m_geometry->m_primitiveCount + 63) / 64, 1, 1);
    else m_geometry->Render(context, shader);
    return 1;
}

void BakedSurfaceNetNode::ResetMaterialState(MaterialShadingState& state) { state.Reset(); }

void BakedSurfaceNetNode::RegisterMaterial(RenderContext* context)
{
    if (!m_enabled || !context) return;
    RenderManager* manager = context->GetRenderManager();
    if (!manager) return;
    // Uses the same reset state as RenderForCapture, so the batch registered here is the one
    // looked up there.
    MaterialShadingState state;
    ResetMaterialState(state);
    manager->FindOrAddDrawCallBatch(DrawCallBatch(state));
}

void BakedSurfaceNetNode::RenderForCapture(RenderContext* context, RenderManager* manager, int32_t passType)
{
    if (!context) return;
    // The caller's world matrix is put back at the end, and UpdateWorldMatrices runs a second time
    // so that the matrices derived from it match again. The material state and index stay as set
    // here.
    const Core::Matrix44 saved = context->m_world;
    context->m_world = m_worldMatrix;
    context->UpdateViewMatrices();
    context->UpdateWorldMatrices();
    ResetMaterialState(context->m_materialState);
    if (manager)
        context->m_drawSettings.m_materialIndex =
                manager->FindOrAddDrawCallBatch(DrawCallBatch(context->m_materialState));
    DrawBakedSurfaceNet(context, passType);
    context->m_world = saved;
    context->UpdateWorldMatrices();
}

} // namespace Tessarine::Fwd
