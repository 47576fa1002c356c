/*
 * Turns colour and depth pictures, or a geometry image, into a mesh held in GPU buffers and adds
 * it to the frame as a surface and a line element. Render calls GenerateMesh, which appends
 * vertices over the pixel grid, builds faces, smooths, runs the modifier and deformer children and
 * compacts the result; AddElements then draws from the buffers left in the members. Those buffers
 * are borrowed from a cache, so a stage that replaces one has to give the old one back. Counts
 * stay on the GPU and drive indirect dispatches and draws, whose arguments must be rebuilt when a
 * count changes.
 */
#include "fwd/geometry/KinectMeshNode.h"

#include "core/system/LogMessage.h"
#include "d3d11/DrawIndirectArgumentBuffer.h"
#include "d3d11/GPUTimer.h"
#include "d3d11/GenerateDrawCall.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "fwd/fields/BaseObjectDeformerNode.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/geometry/GeneratorEffects.h"
#include "fwd/geometry/KinectMeshModifierNodes.h"
#include "fwd/geometry/Primitive3DNode.h"
#include "fwd/images/ImagePlaneNode.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/FeedParameters.h"
#include "fwd/render/EffectRenderElement.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderManager.h"
#include "fwd/render/Shader.h"
#include "fwd/shading/MaterialNode.h"
#include "fwd/shading/MultiMaterialSelectNode.h"
#include "fwd/video/VideoDepthSourceNodes.h"
#include "fwd/familybase/VideoProcessingBaseNode.h"
#include "platform/gpu/Context.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <optional>

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_kinectMeshNodeListed =
        Scenegraph::ListParameterTable("KinectMeshNode", kKinectMeshNodeParameters);

} // namespace

namespace {

namespace OC = ObjectCompute;

constexpr const char* kKinectMeshSource = "Fwd\\KinectMeshNode";
// All bits set, so it can't be mistaken for a real index. It fills the index map and the face list
// before the passes write them, and the face array of ReadBackMesh before the copy.
constexpr uint32_t kNone = 0xFFFFFFFFu;

// Direct3D 11 doesn't let a buffer be bound for writing and reading at once: the read binding is
// dropped. The passes here often read what the pass before wrote, so the eight compute slots are
// emptied after a dispatch.
void KinectUnbindUnorderedViews()
{
    if (Platform::Gpu::Context* gpu = D3D11::RenderDevice::GetGpuContext()) {
        Platform::Gpu::UnorderedAccessView* none[8] = {};
        gpu->CSSetUnorderedAccessViews(0, 8, none, nullptr);
    }
}

// False means that there is no effect, that it lacks the technique or that it refused it. Callers
// then have to skip the dispatch, or the effect would run whatever technique was selected before.
bool KinectSelect(BaseShader* effect, const char* technique)
{
    D3D11::ShaderTechnique* t = effect ? effect->GetTechnique(technique) : nullptr;
    return t && effect->SetTechnique(t);
}

// An effect without the semantic is passed over in silence, so one call serves both the generator
// and the surface shaders, which declare different sets of variables.
void KinectBindMatrix(BaseShader* effect, const char* semantic, const Core::Matrix44& m)
{
    if (D3D11::ShaderParam* p = effect ? effect->GetVariableBySemantic(semantic) : nullptr) p->SetMatrix(m);
}

Scenegraph::BaseNode* FirstLink(const Scenegraph::NodeInput& input, uint32_t i = 0)
{
    return input.GetNumLinks() > i ? input.GetNode(i) : nullptr;
}

// The material of the first "Material" link when it is enabled: a material
// node's own, or a multi-material's first after it has written its
// selection and both materials into the context. Null for anything else.
const TessarineResource::MaterialParameters* FirstLinkMaterial(const Scenegraph::NodeInput& input,
                                                               RenderContext* context)
{
    Scenegraph::BaseNode* node = FirstLink(input);
    if (!node || !node->m_enabled) return nullptr;
    // The type ids are compared for equality here, not with IsKindOf as elsewhere, so a node of a
    // derived type gives null. The pointer returned leads into the linked node and holds no
    // reference to it.
    if (node->GetTypeId() == TessarineResource::MaterialNode::kTypeId)
        return &static_cast<TessarineResource::MaterialNode*>(node)->m_parameters;
    if (node->GetTypeId() != MultiMaterialSelectNode::kTypeId) return nullptr;
    auto* select = static_cast<MultiMaterialSelectNode*>(node);
    // This writes to the context, so the caller has to save the draw settings before it asks for
    // the material. AddElements does so and puts them back at its end.
    select->ApplyToRenderContext(context);
    return select->GetFirstMaterial();
}

} // namespace

// ---------------------------------------------------------------- shared helpers

namespace KinectMeshBuffers {

D3D11::StructuredBuffer* BorrowCounted(uint32_t count, uint32_t elementSize)
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    // A request for 0 elements gives null just like a missing device or cache, so callers need one
    // test for both an empty mesh and a failed borrow.
    if (!device || !device->GetRenderTargetCache() || count == 0) return nullptr;
    D3D11::StructuredBuffer* b = device->GetRenderTargetCache()->GetStructuredBuffer(count, elementSize, false, true);
    // A buffer from the cache may still carry the counter of its last use, and an append pass
    // would then start at that slot instead of at 0.
    if (b) b->ResetCounter();
    return b;
}

D3D11::StructuredBuffer* BorrowCleared(uint32_t count, uint32_t elementSize, uint32_t value, bool counter,
                                       RenderContext* context, BaseShader* effect)
{
    D3D11::StructuredBuffer* b = counter ? BorrowCounted(count, elementSize) : OC::Borrow(count, elementSize);
    ClearWords(b, value, context, effect);
    return b;
}

namespace {
std::atomic<uint64_t> g_deviceClearedBytes{0};
}

uint64_t DeviceClearedBytes() { return g_deviceClearedBytes.load(); }

void ClearWords(D3D11::StructuredBuffer* buffer, uint32_t value, RenderContext* context, BaseShader* effect)
{
    // Below this many bytes the device's clear costs less than a pass.
    constexpr uint64_t kPassClearBytes = 16 * 1024;
    // At most this many groups: each thread takes every stride-th element.
    constexpr uint32_t kClearGroups = 4096;
    if (!buffer) return;
    const uint32_t count = buffer->GetElementCount(), size = buffer->GetElementSize();
    const char* technique = size == 4    ? "ClearWords1"
                            : size == 8  ? "ClearWords2"
                            : size == 16 ? "ClearWords4"
                                         : nullptr;
    const char* target = size == 4 ? "RWCLEARWORDS1BUFFER" : size == 8 ? "RWCLEARWORDS2BUFFER" : "RWCLEARWORDS4BUFFER";
    // The pass is taken from 16384 bytes up and for elements of 4, 8 or 16 bytes. A count record
    // of 4 elements of 4 bytes is 16 bytes, so it goes to the device, while an index map of 614400
    // such elements is 2457600 bytes and goes to the pass if the effect has the technique.
    if (!context || !technique || uint64_t(count) * size < kPassClearBytes || !OC::HasTechnique(effect, technique)) {
        buffer->ClearUnorderedAccessView(value);
        g_deviceClearedBytes += uint64_t(count) * size;
        return;
    }
    // Worked example: 614400 elements need 9600 groups of 64 threads, which is cut to 4096. The
    // stride is then 4096 * 64 = 262144, so thread 0 writes elements 0, 262144 and 524288. Without
    // the cap the stride is at least the count, and a thread writes one element at most.
    const uint32_t groups = std::min((count + 63) / 64, kClearGroups);
    OC::BindUInt(effect, "CLEARWORDVALUE", value);
    OC::BindUInt(effect, "CLEARWORDSTRIDE", groups * 64);
    OC::Bind(effect, target, buffer);
    if (KinectSelect(effect, technique)) effect->DispatchAllPasses(*context, groups, 1, 1);
    KinectUnbindUnorderedViews();
    // The effect must not keep a pointer to a buffer that may soon go back to the cache and be
    // lent to another user.
    OC::Bind(effect, target, nullptr);
}

Core::Ref<D3D11::DrawIndirectArgumentBuffer> MakeArguments(int32_t kind)
{
    Core::Ref<D3D11::DrawIndirectArgumentBuffer> arguments(new D3D11::DrawIndirectArgumentBuffer());
    arguments->Create(kind);
    return arguments;
}

void Return(D3D11::StructuredBuffer*& buffer)
{
    OC::GiveBack(buffer);
    buffer = nullptr;
}

// A grid with a zero side, a missing context or an unknown technique dispatches nothing and
// reports nothing. After a dispatch the write slots are emptied, so the next pass can read the
// results.
void GridDispatch(RenderContext* context, BaseShader* effect, const char* technique, uint32_t x, uint32_t y)
{
    if (!context || !KinectSelect(effect, technique) || x == 0 || y == 0) return;
    effect->DispatchAllPasses(*context, x, y, 1);
    KinectUnbindUnorderedViews();
}

// The group count comes from the argument buffer when the GPU runs the pass. The arguments must
// therefore have been built from the current count before this call.
void IndirectDispatch(RenderContext* context, BaseShader* effect, const char* technique,
                      D3D11::DrawIndirectArgumentBuffer* arguments)
{
    if (!context || !arguments || !KinectSelect(effect, technique)) return;
    effect->DispatchAllPassesIndirect(*context, arguments);
    KinectUnbindUnorderedViews();
}

void WalkProjectedImages(Scenegraph::NodeInput& input, RenderContext* context, BaseShader* effect, bool& any)
{
    // The flag is cleared first, so a caller's earlier value can't leak through. With a null
    // effect the walk binds nothing but still answers whether an image plane counts.
    any = false;
    const float time = context ? context->m_time : 0.0f;
    for (uint32_t i = 0; i < input.GetNumLinks(); ++i) {
        Scenegraph::BaseNode* node = input.GetNode(i);
        if (!node || !node->m_enabled || !node->IsInRangeAt(time) || !node->IsKindOf(ImagePlaneNode::kTypeId))
            continue;
        auto* plane = static_cast<ImagePlaneNode*>(node);
        D3D11::Texture* picture = plane->GetTexture();
        if (!picture) continue;
        // A later plane writes over the same three variables, which is why the last one wins. The
        // picture and both matrices are set together so that they stay those of one plane.
        if (effect) {
            effect->SetTexture("PROJECTIMAGE", picture);
            KinectBindMatrix(effect, "PROJECTIMAGETRANSFORM", plane->m_worldMatrix);
            Core::Matrix44 inverse;
            inverse.SetInverse(plane->m_worldMatrix, false, nullptr);
            KinectBindMatrix(effect, "PROJECTIMAGEINVERSETRANSFORM", inverse);
        }
        any = true;
    }
}

ProfilerSection::ProfilerSection(const char* name)
{
    Next(name);
}

ProfilerSection::~ProfilerSection()
{
    if (m_open && D3D11::GPUTimer::m_instance) D3D11::GPUTimer::m_instance->EndSection();
}

// Without a timer m_open is left alone, so the destructor ends a section only if one was begun.
// Ending the old section before the new one begins keeps the two side by side rather than nested.
void ProfilerSection::Next(const char* name)
{
    D3D11::GPUTimer* timer = D3D11::GPUTimer::m_instance;
    if (!timer) return;
    if (m_open) timer->EndSection();
    timer->BeginSection(name, nullptr);
    m_open = true;
}

} // namespace KinectMeshBuffers

namespace KB = KinectMeshBuffers;

// ---------------------------------------------------------------- the node

KinectMeshNode::KinectMeshNode()
{
    Scenegraph::NameParameters(*this, kKinectMeshNodeParameters);
    m_projectImageNodes.AddAcceptedType(ImagePlaneNode::kTypeId);
    m_materialInput.AddAcceptedType(TessarineResource::MaterialNode::kTypeId);
    m_materialInput.AddAcceptedType(MultiMaterialSelectNode::kTypeId);
    m_colourImageNode.AddAcceptedType(VideoProcessingBaseNode::kTypeId);
    m_colourImageNode.AddAcceptedType(ImagePlaneNode::kTypeId);
    m_maskImageNode.AddAcceptedType(VideoProcessingBaseNode::kTypeId);
    m_depthImageNode.AddAcceptedType(VideoProcessingBaseNode::kTypeId);
    m_alpha.Evaluate(0.0f);
    m_defaultUberShader = Shader::AcquireDefaultUberShader();
    m_sharedGenerator = AcquireGeneratorEffect(kEffectName);

    // 640 x 480 gives 307200 as a starting size. AddElements overwrites the vertex counts with the
    // capacity of the real position buffer before the geometries are drawn.
    const uint32_t capacity = 640 * 480;
    m_surfaceGeometry = Core::Ref<BaseGeometry>(new BaseGeometry());
    m_lineGeometry = Core::Ref<BaseGeometry>(new BaseGeometry());
    m_surfaceGeometry->m_vertexCount = m_surfaceGeometry->m_primitiveCount = capacity;
    m_lineGeometry->m_vertexCount = m_lineGeometry->m_primitiveCount = capacity;
    m_lineGeometry->m_topology = Platform::Gpu::PRIMITIVE_TOPOLOGY_LINELIST;
    m_surfaceDraw = KB::MakeArguments(D3D11::DrawIndirectArgumentBuffer::kDrawInstanced);
    m_lineDraw = KB::MakeArguments(D3D11::DrawIndirectArgumentBuffer::kDrawInstanced);
    m_faceDispatch = KB::MakeArguments(D3D11::DrawIndirectArgumentBuffer::kDispatch);
    m_vertexDispatch = KB::MakeArguments(D3D11::DrawIndirectArgumentBuffer::kDispatch);
}

KinectMeshNode::~KinectMeshNode()
{
    ReturnMesh();
    // ReturnMesh leaves the two polygon buffers out, because ReindexUsedVertices is the one that
    // returns and replaces them. They need their own return here.
    KB::Return(m_polygons);
    KB::Return(m_polygonIndices);
    // The test is on m_sharedGenerator, the reference this node acquired. m_generatorShader may be
    // the same effect or one set from elsewhere, and isn't released here.
    if (m_sharedGenerator) ReleaseGeneratorEffect(kEffectName);
    if (m_defaultUberShader) Shader::ReleaseDefaultUberShader();
}

int32_t KinectMeshNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    for (Scenegraph::NodeInput* input :
         {&m_colourImageNode, &m_maskImageNode, &m_depthImageNode, &m_projectImageNodes, &m_materialInput})
        out.PushBack(input);
    // The 5 must match the number of inputs in the list above. A new input has to be added in both
    // places.
    return 5 + Node::GetNodeInputs(out);
}

BaseShader* KinectMeshNode::GetGeneratorShader()
{
    // The fallback is stored, so after the first call m_generatorShader is set even if nobody
    // assigned it.
    if (!m_generatorShader) m_generatorShader = m_sharedGenerator;
    return m_generatorShader;
}

// Drops the mesh and leaves the pointers null. GenerateMesh starts with this, so a generation that
// fails early leaves no positions, and Render takes that as nothing to draw.
void KinectMeshNode::ReturnMesh()
{
    for (D3D11::StructuredBuffer** b : {&m_positions, &m_normals, &m_uvs, &m_colours, &m_faces, &m_edgeHeads, &m_edges,
                                        &m_vertexCount, &m_faceCount, &m_renderIndices, &m_lineIndices,
                                        &m_triangleIndexCount, &m_lineIndexCount})
        KB::Return(*b);
}

// Makes the group counts of an indirect dispatch from a count that lives in a GPU buffer, so the
// CPU needn't wait to learn how many items there are. The generator object is made on first use; a
// null argument or count leaves the old arguments as they were.
void KinectMeshNode::BuildDispatchArgs(D3D11::DrawIndirectArgumentBuffer* arguments, D3D11::StructuredBuffer* count,
                                       uint32_t maxCount)
{
    if (!m_drawCallGenerator) m_drawCallGenerator = Core::Ref<D3D11::GenerateDrawCall>(new D3D11::GenerateDrawCall());
    if (arguments && count) m_drawCallGenerator->GenerateDispatch(arguments, count, 0, OC::kGroupSize, maxCount);
}

void KinectMeshNode::UpdateVertexDispatchArgs(RenderContext*)
{
    BuildDispatchArgs(m_vertexDispatch.Get(), m_vertexCount, kMaxDispatchCount);
}

void KinectMeshNode::BindCounts(BaseShader* effect)
{
    OC::Bind(effect, "VERTEXCOUNTBUFFER", m_vertexCount);
    OC::Bind(effect, "FACECOUNTBUFFER", m_faceCount);
}

// True says that the effect has the technique, not that the pass ran: IndirectDispatch can still
// return quietly, for instance without a context. The pass covers the count that m_vertexDispatch
// was last built from.
bool KinectMeshNode::RunOverVertices(RenderContext* context, BaseShader* effect, const char* technique)
{
    if (!OC::HasTechnique(effect, technique)) return false;
    BindCounts(effect);
    KB::IndirectDispatch(context, effect, technique, m_vertexDispatch.Get());
    return true;
}

bool KinectMeshNode::RunOverFaces(RenderContext* context, BaseShader* effect, const char* technique)
{
    if (!OC::HasTechnique(effect, technique)) return false;
    BindCounts(effect);
    KB::IndirectDispatch(context, effect, technique, m_faceDispatch.Get());
    return true;
}

// Takes over the borrowed face buffer and gives back the old one. The buffer needs a counter,
// since its value becomes the face count; the dispatch arguments are rebuilt last, so that
// RunOverFaces covers the new list.
void KinectMeshNode::SetFaces(RenderContext*, D3D11::StructuredBuffer* faces)
{
    KB::Return(m_faces);
    KB::Return(m_faceCount);
    m_faces = faces;
    m_faceCount = KB::BorrowCleared(4, 4, 0, false);
    if (m_faces && m_faceCount) m_faces->CopyCountTo(m_faceCount);
    BuildDispatchArgs(m_faceDispatch.Get(), m_faceCount, kMaxDispatchCount);
}

// Both pictures are needed for a true result, but whichever was found is still handed out. The
// transform is the identity except for an image plane with a linked video node, whose world matrix
// places that camera's vertices.
bool KinectMeshNode::CameraTextures(Scenegraph::BaseNode* node, D3D11::Texture*& colour, D3D11::Texture*& depth,
                                    Core::Matrix44& transform)
{
    colour = depth = nullptr;
    transform.SetIdentity();
    if (!node) return false;
    if (node->IsKindOf(VideoProcessingBaseNode::kTypeId)) {
        auto* video = static_cast<VideoProcessingBaseNode*>(node);
        colour = video->GetOutputTexture();
        depth = video->GetSecondaryOutputTexture();
    } else if (node->IsKindOf(ImagePlaneNode::kTypeId)) {
        auto* plane = static_cast<ImagePlaneNode*>(node);
        if (VideoProcessingBaseNode* video = plane->GetLinkedVideoNode()) {
            colour = video->GetOutputTexture();
            depth = video->GetSecondaryOutputTexture();
            transform = plane->m_worldMatrix;
        }
    }
    return colour && depth;
}

void KinectMeshNode::ResolveSources(Sources& s)
{
    Scenegraph::BaseNode* colourNode = FirstLink(m_colourImageNode);
    // A geometry image holds positions in its second output.
    if (colourNode && colourNode->IsKindOf(VideoGeometryImageSourceNode::kTypeId)) {
        auto* video = static_cast<VideoProcessingBaseNode*>(colourNode);
        s.geometry = video->GetSecondaryOutputTexture();
        s.colour = video->GetOutputTexture();
    } else {
        // The result is ignored on purpose of the flow below: a camera without depth can still be
        // completed by the separate depth input. GenerateMesh makes the final check that colour
        // and depth are both there.
        CameraTextures(colourNode, s.colour, s.depth, s.transform);
    }
    Scenegraph::BaseNode* mask = FirstLink(m_maskImageNode);
    if (mask && mask->IsKindOf(VideoProcessingBaseNode::kTypeId))
        s.mask = static_cast<VideoProcessingBaseNode*>(mask)->GetOutputTexture();
    Scenegraph::BaseNode* depth = FirstLink(m_depthImageNode);
    if (depth && depth->IsKindOf(VideoProcessingBaseNode::kTypeId)) {
        auto* video = static_cast<VideoProcessingBaseNode*>(depth);
        D3D11::Texture* second = video->GetSecondaryOutputTexture();
        // The depth input replaces the depth of the colour node. A node with one output works too,
        // since its main output is taken when the secondary one is null.
        s.depth = second ? second : video->GetOutputTexture();
    }
}

void KinectMeshNode::SetCommonVariables(BaseShader* effect)
{
    FeedParameters(effect, *this, kKinectMeshNodeParameters);
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("CONSTANTCOLOUR")) p->SetFloat4(m_constantColour);
    effect->SetInt("FLATDEPTH", m_flattenDepth);
    effect->SetInt("FILTERDEPTHSENABLED", m_filterDepths);
    // The envelope is a float used as a switch: 0.1 and below is off, anything above it is on.
    effect->SetInt("INVERTMASK", m_invertEnabled.GetValue() > 0.1f ? 1 : 0);
}

bool KinectMeshNode::GenerateMesh(RenderContext* context, RenderManager* manager)
{
    (void)manager;
    // The old mesh goes back before its replacement is borrowed, so the cache can lend the same
    // buffers again. It also means that no return below leaves last frame's mesh in the members.
    ReturnMesh();
    // The generation's passes go to the GPU layer's worker context where
    // there is one: the main thread records them and goes on, and the draw
    // of the mesh waits for them.
    Platform::Gpu::Context* gpu = D3D11::RenderDevice::GetGpuContext();
    // Ends the worker passes on whichever return is taken. The pointer is null if
    // BeginWorkerPasses refused, so an end is never sent without a begin. The profiler section is
    // declared later and so is closed earlier, while the passes are still being handed over.
    struct HandedOver {
        Platform::Gpu::Context* gpu;
        ~HandedOver()
        {
            if (gpu) gpu->EndWorkerPasses();
        }
    } handedOver{gpu && gpu->BeginWorkerPasses() ? gpu : nullptr};
    BaseShader* effect = GetGeneratorShader();
    if (!effect || !context) return false;
    SetCommonVariables(effect);
    if (!m_drawCallGenerator) m_drawCallGenerator = Core::Ref<D3D11::GenerateDrawCall>(new D3D11::GenerateDrawCall());

    Sources sources;
    ResolveSources(sources);
    uint32_t width = 0, height = 0;
    const char* technique = nullptr;
    if (sources.geometry) {
        width = sources.geometry->GetWidth();
        // The pixel grid has a third of the geometry texture's height: a texture of 640 x 1440
        // gives a grid of 640 x 480.
        height = sources.geometry->GetHeight() / 3;
        effect->SetTexture("IMAGETEXTURE", sources.colour);
        effect->SetTexture("MASKTEXTURE", sources.mask);
        effect->SetTexture("GEOMETRYTEXTURE", sources.geometry);
        technique = "GenerateVerticesGeometryImage";
    } else {
        if (!sources.colour || !sources.depth) return false;
        // The size comes from the picture that depth is derived from. With depth made from
        // luminance that is the colour picture, whose size may differ from the depth picture's.
        D3D11::Texture* sized = m_fakeDepthFromLuminance ? sources.colour : sources.depth;
        width = sized->GetWidth();
        height = sized->GetHeight();
        effect->SetTexture("IMAGETEXTURE", sources.colour);
        effect->SetTexture("MASKTEXTURE", sources.mask);
        effect->SetTexture("FAKEDEPTHTEXTURE", sources.depth);
        effect->SetTexture("DEPTHIMAGETEXTURE", sources.depth);
        effect->SetInt("USEMASKTEXTURE", sources.mask ? 1 : 0);
        technique = m_fakeDepthFromLuminance ? "GenerateVertices2D" : "GenerateVerticesKinect";
    }
    KinectBindMatrix(effect, "IMAGETEXTURETRANSFORM", sources.transform);
    if (!OC::HasTechnique(effect, technique) || width == 0 || height == 0) return false;
    TESS_GUARD_FALSE(width <= kMaxImageSide && height <= kMaxImageSide, Error, kKinectMeshSource, "",
                     "Error: Kinect Mesh source of " << width << " x " << height << " exceeds " << kMaxImageSide
                                                     << " pixels a side: not meshed.");
    m_imageWidth = width;
    m_imageHeight = height;
    KB::ProfilerSection section("GenerateKinectVertices");
    const uint32_t N = width * height;
    // Rounded up so that a partial block of 8 pixels still gets a group: 640 x 480 gives 80 x 60
    // groups, and a width of 641 gives 81. The shader has to ignore the threads beyond the edge.
    const uint32_t X = (width + 7) / 8, Y = (height + 7) / 8;
    OC::BindUInt(effect, "IMAGEWIDTH", width);
    OC::BindUInt(effect, "IMAGEHEIGHT", height);

    // Vertices, one per pixel, appended through the positions' counter.
    m_positions = KB::BorrowCounted(2 * N, 16);
    m_uvs = OC::Borrow(2 * N, 16);
    m_colours = OC::Borrow(2 * N, 4);
    D3D11::StructuredBuffer* indexMap = KB::BorrowCleared(2 * N, 4, kNone, false, context, effect);
    if (!m_positions || !m_uvs || !m_colours || !indexMap) {
        // The index map is a local, so ReturnMesh doesn't know it and it has to be returned by
        // hand.
        KB::Return(indexMap);
        ReturnMesh();
        return false;
    }
    OC::Bind(effect, "RWPOSITIONBUFFER", m_positions);
    OC::Bind(effect, "RWUVBUFFER", m_uvs);
    OC::Bind(effect, "RWCOLOURBUFFER", m_colours);
    OC::Bind(effect, "RWINDEXMAPBUFFER", indexMap);
    KB::GridDispatch(context, effect, technique, X, Y);

    // Further cameras add to the same grid, with the first one's size.
    const int32_t cameras = std::max(1, int32_t(m_maxCamerasActive.GetValue() + 0.01f));
    // With a value of 3 the loop visits links 1 and 2. A geometry image takes no further cameras,
    // as its technique reads other textures.
    for (uint32_t i = 1; i < m_colourImageNode.GetNumLinks() && int32_t(i) < cameras && !sources.geometry; ++i) {
        D3D11::Texture *colour = nullptr, *depth = nullptr;
        Core::Matrix44 transform;
        if (!CameraTextures(m_colourImageNode.GetNode(i), colour, depth, transform)) continue;
        effect->SetTexture("IMAGETEXTURE", colour);
        effect->SetTexture("FAKEDEPTHTEXTURE", depth);
        effect->SetTexture("DEPTHIMAGETEXTURE", depth);
        effect->SetInt("USEMASKTEXTURE", 0);
        KinectBindMatrix(effect, "IMAGETEXTURETRANSFORM", transform);
        // GridDispatch emptied the write slots after the last pass, so the targets are bound
        // again. The position counter isn't reset, so this camera's vertices are appended after
        // the earlier ones.
        OC::Bind(effect, "RWPOSITIONBUFFER", m_positions);
        OC::Bind(effect, "RWUVBUFFER", m_uvs);
        OC::Bind(effect, "RWCOLOURBUFFER", m_colours);
        OC::Bind(effect, "RWINDEXMAPBUFFER", indexMap);
        KB::GridDispatch(context, effect, technique, X, Y);
    }

    m_vertexCount = KB::BorrowCleared(4, 4, 0, false);
    // The counter is copied once the last camera has appended. An earlier copy would leave later
    // vertices out of the count and of the passes driven by it.
    if (m_vertexCount) m_positions->CopyCountTo(m_vertexCount);
    UpdateVertexDispatchArgs(context);
    OC::Bind(effect, "INDEXMAPBUFFER", indexMap);
    OC::Bind(effect, "RWPOSITIONBUFFER", m_positions);
    KB::GridDispatch(context, effect, "PinVertices", X, Y);

    // Faces, one per grid cell at most.
    section.Next("GenerateKinectFaces");
    OC::Bind(effect, "POSITIONBUFFER", m_positions);
    OC::Bind(effect, "UVBUFFER", m_uvs);
    OC::Bind(effect, "MESHCOLOURBUFFER", m_colours);
    if (OC::HasTechnique(effect, "GenerateIndices")) {
        D3D11::StructuredBuffer* faces = KB::BorrowCleared(N, 16, kNone, true, context, effect);
        if (faces) {
            // The counter has to be 0 again after the clear, for GenerateIndices appends from it
            // and SetFaces copies it as the face count.
            faces->ResetCounter();
            OC::Bind(effect, "RWINDEXBUFFER", faces);
            KB::GridDispatch(context, effect, "GenerateIndices", X, Y);
            SetFaces(context, faces);
        }
    }
    KB::Return(indexMap);
    // Vertices without faces still count as success. The render indices stay null, so Render draws
    // nothing, and the generation counter doesn't move.
    if (!m_faces) return true;
    section.Next("GenerateKinectDeformers");

    const float smoothing = m_smoothingIterations.GetValue();
    // A value of 1 or less does no smoothing, and 2.7 does 2 passes. The cap at 1000 comes before
    // the conversion, which would be undefined for a float too large for the integer.
    if (smoothing > 1.0f) SmoothVertices(context, int32_t(std::min(smoothing, 1000.0f)));
    RunModifierChildren(context, manager);
    // Compaction comes last because the draw indices and arguments are made there from the final
    // faces. A modifier run after it would leave them out of date.
    ReindexUsedVertices(context);
    ++m_generationCount;
    return true;
}

void KinectMeshNode::RunModifierChildren(RenderContext* context, RenderManager* manager)
{
    const bool allDeformers = manager && manager->m_renderOutOfRange;
    for (uint32_t i = 0; i < GetNumChildren(); ++i) {
        Scenegraph::BaseNode* child = GetChild(i);
        // A disabled modifier directly under this node is skipped with its whole subtree, since
        // ApplyModifierTree is never entered for it.
        if (!child || !child->m_enabled) continue;
        if (child->IsKindOf(KinectMeshModifierBaseNode::kTypeId)) {
            static_cast<KinectMeshModifierBaseNode*>(child)->ApplyModifierTree(context, this);
            continue;
        }
        if (!child->IsKindOf(BaseObjectDeformerNode::kTypeId)) continue;
        // An object deformer evaluates its own animation on this node's
        // time, then moves the positions in place over the GPU vertex count,
        // given the normals of the mesh as it stands.
        child->EvaluateHierarchy(this, context);
        if (!allDeformers && !child->IsInRangeAt(context->m_time)) continue;
        // An earlier child may have moved the positions, so the normals are made anew for each
        // deformer that runs.
        GenerateNormals(context);
        if (!m_positions || !m_normals) continue;
        DeformerBuffers buffers;
        buffers.m_positions = m_positions;
        buffers.m_normals = m_normals;
        context->m_world = m_worldMatrix;
        context->UpdateWorldMatrices();
        static_cast<BaseObjectDeformerNode*>(child)->DeformMeshIndirect(context, buffers, m_vertexDispatch.Get());
    }
}

void KinectMeshNode::SmoothVertices(RenderContext* context, int32_t iterations, BaseShader* effect)
{
    if (!m_positions || iterations <= 0) return;
    // One edge build serves all iterations: smoothing moves positions but leaves the faces, and so
    // the neighbours, as they are.
    BuildEdges(context);
    if (!effect) effect = GetGeneratorShader();
    if (!OC::HasTechnique(effect, "SmoothVertices") || !m_edgeHeads || !m_edges) return;
    for (int32_t i = 0; i < iterations; ++i) {
        // The pass reads the old positions and writes to a second buffer, so a vertex never
        // averages neighbours already moved in the same iteration. If the borrow fails, the result
        // of the iterations done so far is kept.
        D3D11::StructuredBuffer* smoothed = OC::Borrow(m_positions->GetElementCount(), 16);
        if (!smoothed) return;
        OC::Bind(effect, "RWPOSITIONBUFFER", smoothed);
        OC::Bind(effect, "POSITIONBUFFER", m_positions);
        OC::Bind(effect, "UVBUFFER", m_uvs);
        OC::Bind(effect, "EDGEOFFSETCOUNTBUFFER", m_edgeHeads);
        OC::Bind(effect, "EDGEBUFFER", m_edges);
        RunOverVertices(context, effect, "SmoothVertices");
        KB::Return(m_positions);
        m_positions = smoothed;
    }
}

// Builds a neighbour list per vertex in passes: count the entries, give each vertex its run in the
// shared edge buffer, then fill the runs. The arrays are sized by capacity, not by the live vertex
// count, which the CPU doesn't know here.
void KinectMeshNode::BuildEdges(RenderContext* context)
{
    KB::Return(m_edgeHeads);
    KB::Return(m_edges);
    BaseShader* effect = GetGeneratorShader();
    if (!m_faces || !m_positions || !effect) return;
    const uint32_t V = m_positions->GetElementCount();
    D3D11::StructuredBuffer* counters = KB::BorrowCleared(V, 4, 0, false, context, effect);
    D3D11::StructuredBuffer* total = KB::BorrowCleared(4, 4, 0, false);
    m_edgeHeads = OC::Borrow(V, 8);
    // Room for 8 entries per vertex slot on average. With 614400 slots that is 4915200 entries of
    // 8 bytes, about 39 MB.
    m_edges = OC::Borrow(8 * V, 8);
    if (!counters || !total || !m_edgeHeads || !m_edges) {
        KB::Return(counters);
        KB::Return(total);
        // With the heads and edges null again, SmoothVertices sees that the build failed and
        // leaves the mesh as it is.
        KB::Return(m_edgeHeads);
        KB::Return(m_edges);
        return;
    }
    OC::Bind(effect, "POSITIONBUFFER", m_positions);
    OC::Bind(effect, "RWEDGECOUNTERBUFFER", counters);
    OC::Bind(effect, "MESHINDEXBUFFER", m_faces);
    RunOverFaces(context, effect, "CountFaceEdges");
    OC::Bind(effect, "RWEDGEOFFSETCOUNTBUFFER", m_edgeHeads);
    OC::Bind(effect, "EDGECOUNTERBUFFER", counters);
    // The write semantic now points at the small total, while the per-vertex counts are read
    // through EDGECOUNTERBUFFER. Binding the counts to both would break the rule against reading
    // and writing one buffer in a pass.
    OC::Bind(effect, "RWEDGECOUNTERBUFFER", total);
    RunOverVertices(context, effect, "GenerateEdgeOffsets");
    KB::Return(total);
    // The first use of the counters was to size the runs. They go back to 0 because
    // AssignFaceEdges uses them again while it fills those runs.
    KB::ClearWords(counters, 0, context, effect);
    OC::Bind(effect, "RWEDGECOUNTERBUFFER", counters);
    OC::Bind(effect, "RWEDGEBUFFER", m_edges);
    OC::Bind(effect, "EDGEOFFSETCOUNTBUFFER", m_edgeHeads);
    RunOverFaces(context, effect, "AssignFaceEdges");
    KB::Return(counters);
    OC::Bind(effect, "RWEDGEOFFSETCOUNTBUFFER", m_edgeHeads);
    RunOverVertices(context, effect, "RemoveDuplicateEdges");
}

void KinectMeshNode::GenerateNormals(RenderContext* context)
{
    BaseShader* effect = GetGeneratorShader();
    if (!m_faces || !m_positions || !effect) return;
    KB::Return(m_normals);
    m_normals = OC::Borrow(m_positions->GetElementCount(), 16);
    if (!m_normals) return;
    OC::Bind(effect, "POSITIONBUFFER", m_positions);
    OC::Bind(effect, "MESHINDEXBUFFER", m_faces);
    OC::Bind(effect, "RWNORMALBUFFER", m_normals);
    // The borrowed buffer holds old contents, so it is cleared over the vertices before the faces
    // add to it. Both dispatch arguments must match the current mesh.
    RunOverVertices(context, effect, "ClearNormals");
    RunOverFaces(context, effect, "GenerateNormals");
}

// Copies the vertices that faces use into new, dense buffers and rewrites the faces through an
// old-to-new index map. Triangle, line and polygon lists come from the same remapping pass. The
// members are swapped at the end, so a failed borrow keeps the uncompacted mesh, though without
// render indices to draw it.
void KinectMeshNode::ReindexUsedVertices(RenderContext* context)
{
    KB::Return(m_polygons);
    KB::Return(m_polygonIndices);
    BaseShader* effect = GetGeneratorShader();
    if (!m_faces || !m_positions || !effect) return;
    std::optional<KB::ProfilerSection> section(std::in_place, "ReindexUsedVertices");
    const uint32_t V = m_positions->GetElementCount(), F = m_faces->GetElementCount();
    D3D11::StructuredBuffer* used = OC::Borrow(V, 4);
    D3D11::StructuredBuffer* map = OC::Borrow(V, 4);
    D3D11::StructuredBuffer* positions = OC::Borrow(V, 16);
    D3D11::StructuredBuffer* uvs = OC::Borrow(V, 16);
    D3D11::StructuredBuffer* colours = OC::Borrow(V, 4);
    D3D11::StructuredBuffer* faces = KB::BorrowCounted(F, 16);
    // A face record has four indices and can give two triangles, hence 6 indices per face; the
    // line list gets the same room. With 307200 faces that is 1843200 indices in each.
    D3D11::StructuredBuffer* renderIndices = OC::Borrow(6 * F, 4);
    D3D11::StructuredBuffer* lineIndices = OC::Borrow(6 * F, 4);
    D3D11::StructuredBuffer* triangleCount = KB::BorrowCleared(4, 4, 0, false);
    D3D11::StructuredBuffer* lineCount = KB::BorrowCleared(4, 4, 0, false);
    D3D11::StructuredBuffer* newCount = KB::BorrowCleared(4, 4, 0, false);
    m_polygons = KB::BorrowCleared(2 * F, 8, 0, false, context, effect);
    m_polygonIndices = KB::BorrowCleared(6 * F, 4, 0, false, context, effect);
    D3D11::StructuredBuffer* all[] = {used,        map,           positions,  uvs,       colours,    faces,
                                      renderIndices, lineIndices, triangleCount, lineCount, newCount,
                                      m_polygons,    m_polygonIndices};
    if (std::any_of(std::begin(all), std::end(all), [](D3D11::StructuredBuffer* b) { return !b; })) {
        for (D3D11::StructuredBuffer* b : all) OC::GiveBack(b);
        // The loop gave the buffers back through copies of the pointers, so the two members have
        // to be cleared by hand or they would be returned a second time later.
        m_polygons = m_polygonIndices = nullptr;
        return;
    }
    OC::Bind(effect, "POSITIONBUFFER", m_positions);
    OC::Bind(effect, "MESHINDEXBUFFER", m_faces);
    OC::Bind(effect, "RWUSEDVERTEXBUFFER", used);
    OC::Bind(effect, "RWINDEXMAPBUFFER", map);
    RunOverVertices(context, effect, "ClearUsedVertices");
    RunOverFaces(context, effect, "FindUsedVertices");

    OC::Bind(effect, "RWPOSITIONBUFFER", positions);
    OC::Bind(effect, "RWUVBUFFER", uvs);
    OC::Bind(effect, "RWCOLOURBUFFER", colours);
    OC::Bind(effect, "UVBUFFER", m_uvs);
    OC::Bind(effect, "MESHCOLOURBUFFER", m_colours);
    OC::Bind(effect, "USEDVERTEXBUFFER", used);
    OC::Bind(effect, "RWINDEXMAPBUFFER", map);
    // The old vertex count still drives RemapIndices below: the new count
    // is kept aside until the faces are remapped.
    OC::Bind(effect, "RWCOUNTBUFFER", newCount);
    RunOverVertices(context, effect, "CollectUsedVertices");

    OC::Bind(effect, "RWINDEXBUFFER", faces);
    OC::Bind(effect, "INDEXMAPBUFFER", map);
    OC::Bind(effect, "RWRENDERINDEXSTRUCTUREDBUFFER", renderIndices);
    OC::Bind(effect, "RWLINEINDEXBUFFER", lineIndices);
    // This semantic held the new vertex count until now. CollectUsedVertices must be dispatched
    // before the switch, or its count would land in the triangle count.
    OC::Bind(effect, "RWCOUNTBUFFER", triangleCount);
    OC::Bind(effect, "RWLINECOUNTBUFFER", lineCount);
    OC::Bind(effect, "RWPOLYGONOFFSETCOUNTBUFFER", m_polygons);
    OC::Bind(effect, "RWPOLYGONINDEXBUFFER", m_polygonIndices);
    RunOverFaces(context, effect, "RemapIndices");

    // The compacted vertex count holds at most the positions' capacity: the
    // map's counter may run past it only where slots were dropped.
    for (D3D11::StructuredBuffer* b : {used, map, m_positions, m_uvs, m_colours, m_faces, m_vertexCount})
        OC::GiveBack(b);
    m_positions = positions;
    m_uvs = uvs;
    m_colours = colours;
    m_faces = faces;
    m_vertexCount = newCount;
    KB::Return(m_renderIndices);
    KB::Return(m_lineIndices);
    KB::Return(m_triangleIndexCount);
    KB::Return(m_lineIndexCount);
    m_renderIndices = renderIndices;
    m_lineIndices = lineIndices;
    m_triangleIndexCount = triangleCount;
    m_lineIndexCount = lineCount;
    // From here on the vertex passes cover the compacted count, which GenerateNormals below relies
    // on. The call also creates m_drawCallGenerator if need be, before the two draws use it.
    UpdateVertexDispatchArgs(context);
    m_drawCallGenerator->GenerateDraw(m_surfaceDraw.Get(), m_triangleIndexCount, 0, 1);
    m_drawCallGenerator->GenerateDraw(m_lineDraw.Get(), m_lineIndexCount, 0, 1);
    // Closes the profiler section here, so that the time of the normals isn't charged to the
    // reindexing.
    section.reset();
    // Normals made earlier are indexed by the old vertex numbers and don't fit the compacted mesh.
    GenerateNormals(context);
}

bool KinectMeshNode::HasFacesToDraw() const { return m_faces && m_positions && m_faceCount; }

uint32_t KinectMeshNode::BindFacesToDraw(RenderContext* context, BaseShader* effect)
{
    BindMeshParameters(context, RenderManager::GetInstance(), effect);
    // This is the capacity of the face buffer, not the number of live faces. The live count is on
    // the GPU and is bound as FACECOUNTBUFFER, so the shader can drop the rest.
    return m_faces ? m_faces->GetElementCount() : 0;
}

void KinectMeshNode::BindMeshParameters(RenderContext* context, RenderManager* manager, BaseShader* shader)
{
    if (!m_faces || !shader) return;
    // The surface's shader reads the grid's scale, pivot and edge limit
    // (the other fed values are the generator's alone).
    FeedParameters(shader, *this, kKinectMeshNodeParameters);
    shader->SetInt("FLATSHADING", m_flatShading);
    if (D3D11::ShaderParam* p = shader->GetVariableBySemantic("CONSTANTCOLOUR")) p->SetFloat4(m_constantColour);
    bool any = false;
    KB::WalkProjectedImages(m_projectImageNodes, context, shader, any);
    if (context) context->UpdateWorldMatrices();
    for (uint32_t i = 0; i < GetNumChildren(); ++i) {
        Scenegraph::BaseNode* child = GetChild(i);
        if (child && child->m_enabled && child->IsKindOf(KinectMeshModifierBaseNode::kTypeId))
            static_cast<KinectMeshModifierBaseNode*>(child)->BindDrawParameters(context, manager, this, shader);
    }
    // The mesh's own buffers are bound after the modifiers have had their turn, so a modifier
    // can't displace them by binding the same semantic.
    OC::Bind(shader, "MESHPOSITIONBUFFER", m_positions);
    OC::Bind(shader, "MESHCOLOURBUFFER", m_colours);
    OC::Bind(shader, "MESHUVBUFFER", m_uvs);
    OC::Bind(shader, "MESHNORMALBUFFER", m_normals);
    OC::Bind(shader, "MESHINDEXBUFFER", m_faces);
    OC::Bind(shader, "FACECOUNTBUFFER", m_faceCount);
}

bool KinectMeshNode::ReadBackMesh(std::vector<float>& positions, std::vector<float>& uvs,
                                  std::vector<uint32_t>& faces, uint32_t& vertexCount, uint32_t& faceCount)
{
    if (!m_positions || !m_uvs || !m_faces || !m_vertexCount || !m_faceCount) return false;
    // A record that can't be locked reads as 0, which the test below turns into a failure instead
    // of a wild count.
    auto first = [](D3D11::StructuredBuffer* record) {
        uint32_t value = 0;
        if (const void* data = record->LockDebugBuffer()) std::memcpy(&value, data, 4);
        if (record->GetDebugBuffer()) record->GetDebugBuffer()->Unlock();
        return value;
    };
    // Counts come from the GPU: never more than the buffers hold.
    vertexCount = std::min(first(m_vertexCount), std::min(m_positions->GetElementCount(), m_uvs->GetElementCount()));
    faceCount = std::min(first(m_faceCount), m_faces->GetElementCount());
    if (vertexCount == 0 || faceCount == 0) return false;
    auto read = [](D3D11::StructuredBuffer* b, size_t words, auto* out) {
        const void* data = b->LockDebugBuffer();
        if (data) std::memcpy(out, data, words * 4);
        if (b->GetDebugBuffer()) b->GetDebugBuffer()->Unlock();
        return data != nullptr;
    };
    // The GPU keeps four floats per position and uv. For 1000 vertices 4000 floats are read for
    // each, then packed to 3000 for positions and 2000 for uvs; faces keep their four indices.
    std::vector<float> p4(size_t(vertexCount) * 4), uv4(size_t(vertexCount) * 4);
    faces.assign(size_t(faceCount) * 4, kNone);
    if (!read(m_positions, p4.size(), p4.data()) || !read(m_uvs, uv4.size(), uv4.data()) ||
        !read(m_faces, faces.size(), faces.data()))
        return false;
    positions.resize(size_t(vertexCount) * 3);
    uvs.resize(size_t(vertexCount) * 2);
    for (size_t v = 0; v < vertexCount; ++v) {
        std::copy(&p4[v * 4], &p4[v * 4] + 3, &positions[v * 3]);
        uvs[v * 2] = uv4[v * 4], uvs[v * 2 + 1] = uv4[v * 4 + 1];
    }
    return true;
}

void KinectMeshNode::Render(Scenegraph::RenderContext* baseContext, Scenegraph::BaseRenderManager* baseManager)
{
    auto* context = static_cast<RenderContext*>(baseContext);
    auto* manager = static_cast<RenderManager*>(baseManager);
    if (!m_enabled || !context) return;
    if (!m_renderShader) m_renderShader = m_defaultUberShader;
    for (Scenegraph::NodeInput* input : {&m_colourImageNode, &m_maskImageNode, &m_depthImageNode}) {
        Scenegraph::BaseNode* node = FirstLink(*input);
        if (node && node->IsKindOf(VideoProcessingBaseNode::kTypeId))
            static_cast<VideoProcessingBaseNode*>(node)->m_outputRequested = 1;
    }
    context->m_world = m_worldMatrix;
    context->m_previousWorld = m_previousWorldMatrix;
    context->UpdateWorldMatrices();
    if (!m_renderShader) return;
    GenerateMesh(context, manager);
    // The result of GenerateMesh isn't needed: null positions mean that it failed, and null render
    // indices mean no faces or a failed compaction. The mesh is generated even when this line then
    // skips the draw.
    if (!m_positions || !m_renderIndices || m_maxCamerasActive.GetValue() == 0.0f || !manager) return;
    AddElements(context, manager, m_renderShader);
}

void KinectMeshNode::AddElements(RenderContext* context, RenderManager* manager, Shader* shader)
{
    // The camera's view volume, less the pivot distance in depth.
    const float pivot = m_pivotDistance.GetValue();
    const float lo[3] = {-kFarHalf[0], -kFarHalf[1], kNearDepth - pivot};
    const float hi[3] = {kFarHalf[0], kFarHalf[1], kFarDepth - pivot};
    // Despite its name this counts indices, 6 per face. The line indices were borrowed at the same
    // size, so the one number fits both geometries.
    const uint32_t faceCapacity = m_renderIndices->GetElementCount();
    for (BaseGeometry* g : {m_surfaceGeometry.Get(), m_lineGeometry.Get()}) {
        g->SetBounds(lo, hi);
        // GenerateMesh swaps the buffers at each run, so the geometries have to be pointed at the
        // current ones before they are drawn.
        g->m_positions = m_positions;
        g->m_normals = m_normals;
        g->m_uvs = m_uvs;
        g->m_colours = m_colours;
        g->m_vertexCount = m_positions->GetElementCount();
        g->m_indexCount = faceCapacity;
    }
    m_surfaceGeometry->m_indices = m_renderIndices;
    m_lineGeometry->m_indices = m_lineIndices;

    // Below the visibility threshold the mesh is drawn into depth and
    // shadows only (hidden from the camera).
    // The draw settings (visibility, a multi-material's selection) hold for
    // this node's elements only.
    const Scenegraph::ObjectDrawSettings saved = context->m_drawSettings;
    if (m_visible.GetValue() < 0.0001f) context->m_drawSettings.m_options[3] = 1;
    const TessarineResource::MaterialParameters* linked = FirstLinkMaterial(m_materialInput, context);
    const TessarineResource::MaterialParameters& material = linked ? *linked : m_material;
    MaterialShadingState state;
    state.Reset();
    MaterialNode::FillShadingState(material, state, context);
    // These settings come from the node's own material even when a linked one supplies the shading
    // state, so a link doesn't change lighting, alpha mode or shadow casting here.
    const Primitive3DNode::ElementSettings settings = Primitive3DNode::ElementSettingsOf(m_material);

    const float alpha = m_alpha.GetValue();
    if (alpha > 0.0f) {
        state.m_colour[0] = state.m_colour[1] = state.m_colour[2] = 1.0f;
        state.m_colour[3] = alpha;
        context->m_materialState = state;
        if (EffectRenderElement* e = manager->AddUberShaderRenderElement(context, m_surfaceGeometry.Get(), shader)) {
            e->m_lit = e->MaterialsLit(settings.m_lit);
            e->m_frustumCull = false;
            e->m_node = this;
            e->m_blended = settings.m_alphaMode > 1;
            e->m_castsShadows = settings.m_castsShadows;
            e->m_sortPriority = m_sortKey.GetValue();
            e->m_shadowOnly = m_renderToShadowsOnly != 0;
            // The index count above is a capacity. The number of indices drawn comes from these
            // arguments, which ReindexUsedVertices filled from the GPU's triangle count.
            e->m_drawArguments = m_surfaceDraw.Get();
        }
    }
    const float lineAlpha = m_lineAlpha.GetValue();
    if (lineAlpha > 0.0f) {
        // The state is reused, which works because the surface block has already copied it into
        // the context. Line alphas multiply: a colour alpha of 0.5 with a line alpha of 0.5 gives
        // 0.25.
        std::copy(m_lineColour, m_lineColour + 4, state.m_colour);
        state.m_colour[3] *= lineAlpha;
        state.m_blendIndex = 1;
        context->m_materialState = state;
        if (EffectRenderElement* e = manager->AddUberShaderRenderElement(context, m_lineGeometry.Get(), shader)) {
            e->m_lit = e->MaterialsLit(settings.m_lit);
            e->m_frustumCull = false;
            e->m_node = this;
            e->m_blended = true;
            // Just under the surface's priority, such as 4.9 beside 5, so that the two have a
            // fixed order instead of a tie.
            e->m_sortPriority = m_sortKey.GetValue() - 0.1f;
            e->m_drawArguments = m_lineDraw.Get();
        }
    }
    // Raised once after both blocks, so the surface and its lines share one object index.
    ++context->m_objectIndex;
    context->m_drawSettings = saved;
}

} // namespace Tessarine::Fwd
