/*
 * Turns the first linked object into cubes in a fixed chain run by GenerateGeometry: CaptureFor
 * places a camera, CaptureSource draws the object and fills the cube buffers, ApplyEffectors
 * changes the clone records, and a last pass rewrites positions and normals from those records.
 * Render runs that chain first and then queues one indirect draw over its result. The steps share
 * m_buffers and m_depth, which stay borrowed until the next generation, a failure or the
 * destructor gives them back. Sizes held on the CPU are capacities; the real cube count stays on
 * the GPU.
 */
#include "fwd/geometry/BoxifyGeometryNode.h"

#include "core/math/MatrixFunctions.h"
#include "d3d11/DepthStencil.h"
#include "d3d11/DrawIndirectArgumentBuffer.h"
#include "d3d11/GenerateDrawCall.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/cloners/BaseMoEffectorNode.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/geometry/GeneratedGeometry.h"
#include "fwd/geometry/GeneratorEffects.h"
#include "fwd/meshingbase/MeshingPassSupport.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/familybase/ObjectGeometryState.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/EffectRenderElement.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderManager.h"
#include "fwd/render/Shader.h"
#include "fwd/shading/MaterialNode.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_boxifyGeometryNodeListed =
        Scenegraph::ListParameterTable("BoxifyGeometryNode", kBoxifyGeometryNodeParameters);

} // namespace

namespace {

namespace GG = GeneratedGeometry;
namespace OC = ObjectCompute;
using GpuFormat = Platform::Gpu::Format;

// 16,384 cubes times 36 corners gives 589,824 entries, the capacity of the per-corner buffers and
// of the corner list.
constexpr uint32_t kBoxifyCorners = BoxifyGeometryNode::kMaxCubes * 36;

// Element counts and sizes of the generated buffers, in Buffer order.
struct BoxifyShape {
    uint32_t m_count, m_size;
    const char* m_semantic;
};
// Indexed by Buffer, so the rows must keep that enum's order; the array size would not catch two
// swapped rows.
constexpr BoxifyShape kBoxifyShapes[BoxifyGeometryNode::kBufferCount] = {
    {BoxifyGeometryNode::kMaxCubes * BoxifyGeometryNode::kCornersPerCube, 16, "RWPOSITIONBUFFER"},
    {kBoxifyCorners, 16, "RWNORMALBUFFER"},
    {kBoxifyCorners, 4, "RWINDEXBUFFER"},
    {BoxifyGeometryNode::kMaxCubes * BoxifyGeometryNode::kTrianglesPerCube, 8, "RWPOLYGONOFFSETCOUNTBUFFER"},
    {kBoxifyCorners, 8, "RWUVBUFFER"},
    {BoxifyGeometryNode::kMaxCubes, CloneHelpers::kCloneRecordSize, "RWCLONEBUFFER"},
    {4, 4, "RWCOUNTBUFFER"},
};

// Null while there is no render device, so callers test the result.
D3D11::RenderTargetCache* BoxifyCache()
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    return device ? device->GetRenderTargetCache() : nullptr;
}

// An effect that lacks the semantic is passed over without an error.
void BoxifyMatrix(BaseShader* effect, const char* semantic, const Core::Matrix44& m)
{
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic(semantic)) p->SetMatrix(m);
}

// Sends three components even for a two-part value such as DEPTHBUFFERSIZE, whose third is then 0.
void BoxifyFloats(BaseShader* effect, const char* semantic, float x, float y, float z = 0.0f)
{
    const float v[3] = {x, y, z};
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic(semantic)) p->SetFloat3(v);
}

} // namespace

BoxifyGeometryNode::BoxifyGeometryNode()
{
    m_materialInput.AddAcceptedType(TessarineResource::MaterialNode::kTypeId);
    m_effectorsInput.AddAcceptedType(Scenegraph::BaseMoEffectorNode::kTypeId);
    Scenegraph::DeclareParameters(*this, kBoxifyGeometryNodeParameters);
    using P = TessarineResource::MaterialParameters;
    m_material.m_modes[P::kLit] = 1;
    m_material.m_modes[P::kCastsShadows] = 1;
    // Both shared effects may be null when no device exists yet; Render asks for them again.
    m_defaultUberShader = Shader::AcquireDefaultUberShader();
    m_defaultGeneratorShader = AcquireGeneratorEffect(kEffectFile);
    m_cubeGeometry = new BaseGeometry();
    m_captureGeometry = new BaseGeometry();
}

BoxifyGeometryNode::~BoxifyGeometryNode()
{
    ReleaseFrameResources();
    m_captureGeometry->Release();
    m_cubeGeometry->Release();
    // Given back only if it was acquired, so the shared effect's users stay balanced. A shader set
    // through SetGeneratorShader is not owned and is left alone.
    if (m_defaultGeneratorShader) ReleaseGeneratorEffect(kEffectFile);
    if (m_defaultUberShader) Shader::ReleaseDefaultUberShader();
}

int32_t BoxifyGeometryNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_sourceObject);
    out.PushBack(&m_materialInput);
    out.PushBack(&m_effectorsInput);
    // The returned count has to match the entries pushed: three here, then the base node's, then
    // the material's.
    const int32_t count = 3 + Node::GetNodeInputs(out);
    return count + m_material.GetNodeInputs(out);
}

void BoxifyGeometryNode::SetRenderShader(Shader* shader)
{
    m_renderShader = Core::Ref<Shader>::Share(shader);
}

void BoxifyGeometryNode::SetMaterialShader(Shader* shader)
{
    m_materialShader = Core::Ref<Shader>::Share(shader);
}

BoxifyGeometryNode::Capture BoxifyGeometryNode::CaptureFor(const float bounds[6], float blockSize, int32_t axis)
{
    // Angles about X and about Y that turn the camera's view (+Z) towards
    // the box from the side named.
    constexpr float kHalfPi = 1.57079632679f, kPi = 3.14159265359f;
    struct Side {
        int m_axis;
        float m_sign, m_aboutX, m_aboutY;
    };
    // The row number is the meaning of m_axis: -X, +X, -Y, +Y, -Z, +Z. Row 0 stands on the -X
    // side, and its quarter turn about Y makes the view run towards +X.
    static constexpr Side kSides[6] = {{0, -1, 0, kHalfPi},  {0, 1, 0, -kHalfPi}, {1, -1, -kHalfPi, 0},
                                       {1, 1, kHalfPi, 0},   {2, -1, 0, 0},       {2, 1, 0, kPi}};
    // Values below 1 act as 1. The grid keeps its 128 cells, so block size 2 doubles the width
    // seen and with it each cell, from 0.0164 to 0.0328 for a box 2 wide, and fewer, larger cubes
    // cover the object.
    const float s = blockSize > 1.0f ? blockSize : 1.0f;
    float centre[3], size[3];
    for (int k = 0; k < 3; ++k) {
        centre[k] = 0.5f * (bounds[k] + bounds[3 + k]);
        size[k] = (bounds[3 + k] - bounds[k]) * 1.05f * s;
    }
    Capture c;
    std::copy(centre, centre + 3, c.m_position);
    Core::Matrix44 rotation;
    rotation.SetIdentity();
    if (axis >= 0 && axis < 6) {
        const Side& side = kSides[axis];
        c.m_position[side.m_axis] += side.m_sign * 0.5f * size[side.m_axis];
        rotation = Core::MatrixRotationEuler(side.m_aboutX, side.m_aboutY, 0.0f);
    }
    // What the camera sees across, up and along its view: the box's
    // extents along the camera's own axes.
    for (int row = 0; row < 3; ++row) {
        // The rows of the rotation are the camera's axes. Sizes of 2.1, 4.2 and 6.3 seen from -X
        // become 6.3 across, 4.2 up and 2.1 along the view. The absolute value is needed because a
        // turned axis can point the negative way.
        float e = 0.0f;
        for (int k = 0; k < 3; ++k) e += std::fabs(rotation.m[row][k]) * size[k];
        c.m_extents[row] = e;
    }
    c.m_camera = rotation;
    c.m_camera.m[3][0] = c.m_position[0];
    c.m_camera.m[3][1] = c.m_position[1];
    c.m_camera.m[3][2] = c.m_position[2];
    return c;
}

// Each pointer is cleared as its entry goes back, so repeated calls cannot return the same entry
// twice. Without a cache the depth pointer is simply dropped.
void BoxifyGeometryNode::ReleaseFrameResources()
{
    for (D3D11::StructuredBuffer*& buffer : m_buffers) {
        OC::GiveBack(buffer);
        buffer = nullptr;
    }
    if (m_depth) {
        if (D3D11::RenderTargetCache* cache = BoxifyCache())
            cache->UnlockCacheEntry(cache->GetDepthStencilList(), m_depth);
        m_depth = nullptr;
    }
}

bool BoxifyGeometryNode::CaptureSource(RenderContext* context, BaseShader* effect, const ObjectInstanceData& source,
                                       const Capture& capture)
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    D3D11::RenderTargetCache* cache = BoxifyCache();
    if (!device || !cache) return false;
    const int32_t side = int32_t(kCaptureSize);
    // The two colour targets are local and go back on both ways out below. The depth buffer is a
    // member, so after a failure it waits for the caller's ReleaseFrameResources.
    D3D11::RenderTarget* targets[2] = {cache->GetRenderTarget(side, side, GpuFormat::FORMAT_R16G16B16A16_FLOAT, 1),
                                       cache->GetRenderTarget(side, side, GpuFormat::FORMAT_R32G32_FLOAT, 1)};
    m_depth = cache->GetDepthStencil(side, side, GpuFormat::FORMAT_D24_UNORM_S8_UINT, 1);
    auto giveBackTargets = [&] {
        for (D3D11::RenderTarget* t : targets)
            if (t) cache->UnlockRenderTarget(t);
    };
    if (!targets[0] || !targets[1] || !m_depth) {
        giveBackTargets();
        return false;
    }
    for (D3D11::RenderTarget* t : targets) t->Clear(0.0f, 0.0f, 0.0f, 0.0f);
    // Depth 1 is the far plane and so stands for pixels where nothing was drawn.
    m_depth->Clear(1.0f);

    Core::Matrix44 projection;
    // The near plane lies at the camera and the far plane at 1,000, so parts of a source farther
    // along the view than that are clipped.
    projection.SetOrthographic(capture.m_extents[0], capture.m_extents[1], 0.0f, kFarPlane);
    const Core::Matrix44 view = Core::MatrixInverse(nullptr, capture.m_camera);
    // With an effect that lacks this technique the draw is skipped, and the compute pass reads the
    // cleared images.
    if (effect->GetTechnique("RenderToDepth") && effect->SetTechnique(effect->GetTechnique("RenderToDepth"))) {
        const uint32_t triangles = source.m_triangleCount;
        // Accepts a buffer only if it has an entry for each triangle corner: 12 triangles need 36,
        // so a box with 8 normals, one a vertex, is refused and its flag becomes 0. The 64-bit
        // product cannot wrap for large meshes.
        const auto corners = [&](D3D11::StructuredBuffer* b) {
            return b && b->GetElementCount() >= 3ull * triangles ? b : nullptr;
        };
        OC::Bind(effect, "VERTEXPOSITIONBUFFER", source.m_vertexBuffer);
        OC::Bind(effect, "VERTEXUVBUFFER", corners(source.m_uvBuffer));
        OC::Bind(effect, "VERTEXNORMALBUFFER", corners(source.m_normalBuffer));
        OC::Bind(effect, "INDEXSTRUCTUREDBUFFER", source.m_triangleIndexBuffer);
        OC::BindUInt(effect, "VERTEXHASUVS", corners(source.m_uvBuffer) ? 1u : 0u);
        OC::BindUInt(effect, "VERTEXHASNORMALS", corners(source.m_normalBuffer) ? 1u : 0u);
        BoxifyMatrix(effect, "RENDERVIEWPROJECTION", view * projection);
        // Counts alone are set here; the vertex data reach the shader through the buffers bound
        // above.
        m_captureGeometry->m_primitiveCount = triangles;
        m_captureGeometry->m_vertexCount = 3 * triangles;
        device->PushRenderTargets(targets, 2, m_depth, false);
        m_captureGeometry->Render(context, effect);
        // The targets must leave the output stage before they are bound as textures below, since
        // Direct3D 11 does not allow both uses at once.
        device->PopRenderTargets();
    }
    effect->SetTexture("RENDERDEPTHBUFFER", m_depth->GetTexture());
    effect->SetTexture("RENDERNORMALBUFFER", targets[0]->GetTexture());
    effect->SetTexture("RENDERUVBUFFER", targets[1]->GetTexture());
    // The view is the inverse of the camera matrix, so its own inverse is that matrix and needs no
    // computing.
    BoxifyMatrix(effect, "RENDERVIEWINVERSE", capture.m_camera);
    BoxifyFloats(effect, "DEPTHBUFFERSIZE", float(kCaptureSize), float(kCaptureSize));
    effect->SetFloat("RENDERFARPLANE", kFarPlane);
    const float cells = float(kGridSize);
    // Each extent is divided by 128 on its own, so bounds of unequal extents give cells of unequal
    // sides.
    BoxifyFloats(effect, "CUBESIZE", capture.m_extents[0] / cells, capture.m_extents[1] / cells,
                 capture.m_extents[2] / cells);
    BoxifyFloats(effect, "CUBEOFFSET", capture.m_position[0], capture.m_position[1], capture.m_position[2]);

    // The buffers, cleared; the clones' hidden counter starts at 0.
    bool ok = true;
    // Stops at the first buffer that cannot be borrowed; those already taken stay in m_buffers for
    // the caller to release. The clear matters because a cached buffer may still hold earlier
    // data.
    for (int b = 0; b < kBufferCount && ok; ++b) {
        const BoxifyShape& shape = kBoxifyShapes[b];
        m_buffers[b] = b == kClones ? CloneHelpers::Borrow(shape.m_count, shape.m_size, true)
                                    : OC::Borrow(shape.m_count, shape.m_size);
        ok = m_buffers[b] != nullptr;
        if (ok) m_buffers[b]->ClearUnorderedAccessView(0);
    }
    if (ok) {
        m_buffers[kClones]->ResetCounter();
        for (int b = 0; b < kBufferCount; ++b) OC::Bind(effect, kBoxifyShapes[b].m_semantic, m_buffers[b]);
        // 16 x 16 groups, which covers the 128 x 128 cells at 8 x 8 threads a group.
        MeshingPass::Run(context, effect, "GenerateGeometry", kGridSize / 8, kGridSize / 8, 1);
        // Unbound as outputs because GenerateGeometry binds the clone and count buffers as inputs
        // later.
        for (int b = 0; b < kBufferCount; ++b) OC::Bind(effect, kBoxifyShapes[b].m_semantic, nullptr);
    }
    // The images are read by now; only the depth buffer stays borrowed.
    for (const char* semantic : {"RENDERDEPTHBUFFER", "RENDERNORMALBUFFER", "RENDERUVBUFFER"})
        effect->SetTexture(semantic, nullptr);
    giveBackTargets();
    return ok;
}

// Needs the clone buffer, so it runs after a successful CaptureSource. The effectors work in link
// order on the same records, so each one sees what those before it did. If the count or the
// arguments cannot be made, the cubes stay where the capture put them.
void BoxifyGeometryNode::ApplyEffectors(RenderContext* context)
{
    if (m_effectorsInput.GetNumLinks() == 0) return;
    D3D11::StructuredBuffer* count = OC::Borrow(4, 4);
    if (!count) return;
    // Direct3D keeps the hidden counter outside the buffer's contents, so it is copied to where
    // the effectors and the argument builder can read it.
    m_buffers[kClones]->CopyCountTo(count);
    D3D11::DrawIndirectArgumentBuffer* arguments = m_cloneHelpers.GetDispatchArguments(count);
    for (uint32_t i = 0; arguments && i < m_effectorsInput.GetNumLinks(); ++i) {
        Scenegraph::BaseNode* node = m_effectorsInput.GetNode(i);
        if (!node || !node->m_enabled || !node->IsKindOf(Scenegraph::BaseMoEffectorNode::kTypeId) ||
            !node->IsInRangeAt(context->m_time))
            continue;
        static_cast<Scenegraph::BaseMoEffectorNode*>(node)->ApplyToClones(context, m_buffers[kClones], count,
                                                                          arguments, m_worldMatrix);
    }
    OC::GiveBack(count);
}

bool BoxifyGeometryNode::GenerateGeometry(RenderContext* context)
{
    // Comes before the checks, so a call that fails leaves no cubes of the previous frame behind.
    ReleaseFrameResources();
    BaseShader* effect = m_generatorShader ? m_generatorShader : m_defaultGeneratorShader;
    if (!effect || !context) return false;
    Scenegraph::CameraState camera;
    context->GetCameraState(camera);

    ObjectInstanceData source;
    if (!m_sourceObject.GetFirstObjectInstance(source, *context, false) || !source.m_triangleIndexBuffer ||
        !source.m_vertexBuffer || source.m_triangleCount == 0)
        return false;
    m_lastCapture = CaptureFor(source.m_bounds, m_blockSize.GetValue(), m_axis);
    bool ok = CaptureSource(context, effect, source, m_lastCapture);
    if (ok) {
        ApplyEffectors(context);
        // Positions and normals are bound for writing again, now to be placed from the records the
        // effectors may have changed.
        for (Buffer b : {kPositions, kNormals}) OC::Bind(effect, kBoxifyShapes[b].m_semantic, m_buffers[b]);
        OC::Bind(effect, "CLONEBUFFER", m_buffers[kClones]);
        OC::Bind(effect, "COUNTBUFFER", m_buffers[kCount]);
        // 16,384 / 64 makes 256 groups, one thread a record at 64 threads a group.
        MeshingPass::Run(context, effect, "ApplyClones", kMaxCubes / 64, 1, 1);
        for (Buffer b : {kPositions, kNormals}) OC::Bind(effect, kBoxifyShapes[b].m_semantic, nullptr);
        OC::Bind(effect, "CLONEBUFFER", nullptr);
        OC::Bind(effect, "COUNTBUFFER", nullptr);

        // Drawn by corner: 36 a cube written, from the count the GPU holds.
        if (!m_cornerList) {
            // Built once and kept: entry k holds k, and the capacity is the same in every frame.
            std::vector<uint32_t> corners(kBoxifyCorners);
            std::iota(corners.begin(), corners.end(), 0u);
            m_cornerList = Core::Ref<D3D11::StructuredBuffer>(OC::Make(kBoxifyCorners, 4, corners.data()));
        }
        if (!m_generateDrawCall) m_generateDrawCall = Core::Ref<D3D11::GenerateDrawCall>(new D3D11::GenerateDrawCall());
        if (!m_drawArguments) {
            m_drawArguments = Core::Ref<D3D11::DrawIndirectArgumentBuffer>(new D3D11::DrawIndirectArgumentBuffer());
            m_drawArguments->Create(D3D11::DrawIndirectArgumentBuffer::kDrawInstanced);
        }
        // 36 vertices for each counted cube, so 100 cubes become a draw of 3,600 without the CPU
        // learning the number.
        m_generateDrawCall->GenerateDraw(m_drawArguments.Get(), m_buffers[kCount], 0, 36);
        ok = m_cornerList != nullptr;
    }
    // These are capacities, set even after a failure; the indirect arguments decide how much is
    // drawn.
    m_cubeGeometry->m_vertexCount = kBoxifyCorners;
    m_cubeGeometry->m_primitiveCount = kMaxCubes * kTrianglesPerCube;
    // The CPU does not know where the cubes end up, and effectors can move them, so the bounds are
    // a fixed large box.
    const float fixedBounds[6] = {-1000, -1000, -1000, 1000, 1000, 1000};
    m_cubeGeometry->SetBounds(fixedBounds, fixedBounds + 3);
    context->SetCameraState(camera);
    // Null buffers are how DrawInViewport learns that there is nothing to box.
    if (!ok) ReleaseFrameResources();
    return ok;
}

void BoxifyGeometryNode::Render(Scenegraph::RenderContext* baseContext, Scenegraph::BaseRenderManager* baseManager)
{
    auto* context = static_cast<RenderContext*>(baseContext);
    auto* manager = static_cast<RenderManager*>(baseManager);
    if (!m_enabled || !context || !manager) return;
    // A node made before the device takes the shared effects once there is one.
    if (!m_defaultUberShader) m_defaultUberShader = Shader::AcquireDefaultUberShader();
    if (!m_defaultGeneratorShader) m_defaultGeneratorShader = AcquireGeneratorEffect(kEffectFile);
    // The shader set for the node wins over the own material's, and that one over the default.
    Shader* shader = m_renderShader ? m_renderShader.Get()
                                    : (m_materialShader ? m_materialShader.Get() : m_defaultUberShader);
    // Generation is tested first, so the buffers are renewed even when no shader can draw them.
    if (!GenerateGeometry(context) || !shader) return;

    context->m_world = m_worldMatrix;
    context->m_previousWorld = m_previousWorldMatrix;
    context->UpdateWorldMatrices();
    context->m_drawSettings.Reset();
    ObjectGeometryState& g = context->m_objectDeformContext;
    g.Reset();
    g.m_objectPositionBuffer = m_buffers[kPositions];
    g.m_undeformedPositionBuffer = m_buffers[kPositions];
    m_cubeGeometry->m_positions = m_buffers[kPositions];
    m_cubeGeometry->m_indices = m_buffers[kIndices];
    m_cubeGeometry->m_indexCount = kBoxifyCorners;
    // Drawn vertex k finds its position through index k, but its normal and UV in entry k itself,
    // so faces that meet at a cube corner keep separate normals.
    m_cubeGeometry->m_cornerList = m_cornerList.Get();
    m_cubeGeometry->m_cornerPoints = m_buffers[kIndices];
    m_cubeGeometry->m_cornerNormals = m_buffers[kNormals];
    m_cubeGeometry->m_cornerUVs = m_buffers[kUVs];
    m_cubeGeometry->m_cornerCount = kBoxifyCorners;
    const TessarineResource::MaterialParameters& material = GG::ChooseMaterial(m_materialInput, m_material, context);

    const int32_t savedDrawEnabled = context->m_drawEnabled;
    // A hidden node still queues its element, with drawing switched off; the saved flag goes to
    // EndDraw below.
    if (m_visible.GetValue() < 0.0001f) context->m_drawEnabled = 0;
    if (EffectRenderElement* element = manager->AddUberShaderRenderElement(context, m_cubeGeometry, shader)) {
        GG::ApplyMaterialToElement(*element, material, m_material, this);
        element->m_drawArguments = m_drawArguments.Get();
        // The fixed bounds say nothing about where the cubes really are, so culling by them would
        // be meaningless.
        element->m_frustumCull = false;
    }
    GG::EndDraw(context, savedDrawEnabled);
}

void BoxifyGeometryNode::DrawInViewport(Scenegraph::RenderContext* context)
{
    if (!m_buffers[kPositions]) return;
    GG::DrawBounds(static_cast<RenderContext*>(context), m_boundingBoxDrawer, m_cubeGeometry, m_worldMatrix);
}

} // namespace Tessarine::Fwd
