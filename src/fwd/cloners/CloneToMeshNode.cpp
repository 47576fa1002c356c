/*
 * Turns the geometry of a linked object into clone records on the GPU. GenerateRecords drives the
 * work: it resolves the source, limits the count, borrows the record buffer and picks a technique
 * by mode, after which BindSource fills the effect and the render context and one branch
 * dispatches. Surface mode first builds summed polygon areas, and texture-space mode first draws
 * the source into three render targets; both give their temporary resources back before returning.
 * The geometry state in the shared render context is saved before BindSource and restored after
 * the dispatch, so that order has to stay.
 */
#include "fwd/cloners/CloneToMeshNode.h"

#include "core/math/PrimeTable.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/FeedParameters.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderManager.h"

#include <algorithm>
#include <cmath>

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_cloneToMeshNodeListed =
        Scenegraph::ListParameterTable("CloneToMeshNode", kCloneToMeshNodeParameters);

} // namespace

namespace {

// Does nothing when the effect is null or lacks the semantic, so callers need no checks of their
// own. Passing a null texture clears the slot.
void BindTexture(BaseShader* effect, const char* semantic, D3D11::Texture* texture)
{
    if (D3D11::ShaderParam* p = effect ? effect->GetVariableBySemantic(semantic) : nullptr) p->SetTexture(texture);
}

} // namespace

CloneToMeshNode::CloneToMeshNode()
    : WithParameters(ObjectEffect::kCloneToMesh, "CloneToMeshNode"), m_sourceObject("Source Object", 1)
{
    Scenegraph::NameParameters(*this, kCloneToMeshNodeParameters);
}

CloneToMeshNode::~CloneToMeshNode() = default;

int32_t CloneToMeshNode::GetSourceInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_sourceObject);
    return 1;
}

bool CloneToMeshNode::HasActiveSource(RenderContext& context) { return HasActiveLink(m_sourceObject, context); }

// In texture-space mode the count is the product of the two grid sides. Each side is held to 2^20
// first, so the product is at most 2^40 and cannot overflow 64 bits; the default 64 by 64 grid
// asks for 4096 clones.
int64_t CloneToMeshNode::GetRequestedClones() const
{
    if (m_mode != kUVMap) return CheckedCount(m_numClones.GetValue());
    const int64_t x = std::min<int64_t>(WholeCount(m_numUVClonesX.GetValue()), 1 << 20);
    const int64_t y = std::min<int64_t>(WholeCount(m_numUVClonesY.GetValue()), 1 << 20);
    return x * y;
}

// Expects the caller to have saved m_objectDeformContext, which is overwritten here, and leaves
// the context's world matrix set to the source's. The elements argument is the size of the set the
// mode picks from (vertices, edges or polygons), while count is the number of clones after
// limiting.
void CloneToMeshNode::BindSource(BaseShader* effect, RenderContext& c, const ObjectInstanceData& source, uint32_t count,
                                 uint32_t elements)
{
    ObjectGeometryState& g = c.m_objectDeformContext;
    g.Reset();
    g.m_objectPositionBuffer = source.m_vertexBuffer;
    g.m_vertexNormalBuffer = source.m_vertexNormalBuffer;
    // The source has a single UV stream, so every UV slot points at it and a shader reading any of
    // the sets gets the same coordinates.
    for (D3D11::StructuredBuffer*& uvs : g.m_uvBuffers) uvs = source.m_vertexUVBuffer;
    g.m_colourBuffer = source.m_colourBuffer;

    BindCloneValues(effect, count, m_firstClone.GetValue(), m_cloneScale.GetValue());
    BindUInt(effect, "ROTATIONAFFECTSCLONES", m_rotationMode == kRotationAlignToNormals ? 1 : 0);
    BindUInt(effect, "SCALEAFFECTSCLONES", m_scaleBySize ? 1 : 0);
    // Covers the table rows that carry a Feeds semantic, here the surface offset and the colour
    // cut-off. The other envelopes have no semantic there and reach the effect through explicit
    // binds.
    FeedParameters(effect, *this, kCloneToMeshNodeParameters);
    BindUInt(effect, "COLOURCUTOFFMODE", uint32_t(m_colourCutoffMode));
    BindUInt(effect, "RANDOMISEMESHORDER", m_randomiseMeshOrder ? 1 : 0);
    BindUInt(effect, "RANDOMISEMESHORDERSEED", uint32_t(m_meshOrderSeed));
    BindUInt(effect, "ROTATIONAXESENABLED", uint32_t(m_rotationAxes));
    // A colour option is switched on only if the source has the streams it reads: vertex colours
    // need the colour buffer, texture colours need both UVs and a texture. Otherwise the flag goes
    // out as 0 whatever the setting says.
    BindUInt(effect, "USEVERTEXCOLOURS", m_useVertexColours && source.m_colourBuffer ? 1 : 0);
    const bool texture = m_useTextureColours && source.m_vertexUVBuffer && source.m_colourTexture;
    BindUInt(effect, "USETEXTURECOLOURS", texture ? 1 : 0);
    BindTexture(effect, "OBJECTCOLOURTEXTURE", source.m_colourTexture);

    c.m_world = source.m_world;
    c.UpdateWorldMatrices();
    // Stays zero for kRotationNone or without a link, and is bound in every case so that no
    // rotation from an earlier generation remains in the effect.
    float rotation[3] = {0, 0, 0};
    if (m_rotationMode != kRotationNone)
        if (Scenegraph::BaseNode* node = m_sourceObject.GetNumLinks() ? m_sourceObject.GetNode(0) : nullptr)
            std::copy(node->m_accumulatedRotation, node->m_accumulatedRotation + 3, rotation);
    BindFloats(effect, "CLONEOBJECTROTATION", rotation, 3);

    ObjectCompute::Bind(effect, "POLYGONINDEXLISTBUFER", source.m_polygonListBuffer);
    ObjectCompute::Bind(effect, "POLYGONINDEXBUFER", source.m_polygonIndexBuffer);
    ObjectCompute::Bind(effect, "ORIGINALPOSITIONBUFFER", source.m_ownVertexBuffer);
    ObjectCompute::Bind(effect, "WINGEDEDGEBUFFER", source.m_wingedEdgeBuffer);
    BindUInt(effect, "POLYGONCOUNT", source.m_polygonCount);
    BindUInt(effect, "VERTEXCOUNT", source.m_vertexCount);
    BindUInt(effect, "EDGECOUNT", source.m_wingedEdgeCount);
    // Only the modes that place one clone per element can be shuffled. The prime comes from the
    // element count, not the clone count, so the test also keeps a count of zero away from the
    // prime table.
    const bool shuffles = (m_mode == kVertex && source.m_vertexCount > 0) ||
                          (m_mode == kEdgeCentre && source.m_wingedEdgeCount > 0) ||
                          (m_mode == kPolygonCentre && source.m_polygonCount > 0);
    if (m_randomiseMeshOrder && shuffles) BindUInt(effect, "RANDOMPRIME", Core::PrimeTable().FloorPrime(elements));
}

// Returns null when there is no source, effect, clone or buffer. The requested count is written
// before the first exit, so the caller gets it even when no records come back.
D3D11::StructuredBuffer* CloneToMeshNode::GenerateRecords(RenderContext& c, RenderManager& manager, uint32_t,
                                                          int64_t& requested)
{
    BaseShader* effect = GetEffect();
    int64_t n = GetRequestedClones();
    requested = n;

    ObjectInstanceData source;
    bool found = false;
    // Takes the first link that yields an object instance and stops there; later links do not add
    // to the buffers bound below.
    for (uint32_t i = 0; i < m_sourceObject.GetNumLinks() && !found; ++i)
        found = m_sourceObject.GetObjectInstance(source, c, true, i);
    if (!found || !effect || n < 1) return nullptr;

    const uint32_t elements = m_mode == kVertex       ? source.m_vertexCount
                              : m_mode == kEdgeCentre ? source.m_wingedEdgeCount
                                                      : source.m_polygonCount;
    // The vertex, polygon and edge modes are 0 to 2 and give at most one clone per element, so
    // asking for 100 clones on a mesh of 8 vertices gives 8. Surface and texture-space modes keep
    // the full count.
    if (m_mode <= kEdgeCentre) n = std::min<int64_t>(n, elements);
    requested = n;
    D3D11::StructuredBuffer* records = BorrowCloneBuffer(n);
    if (!records) return nullptr;
    ObjectCompute::Bind(effect, "RWCLONEINSTANCEBUFFER", records);

    // Modes working on polygons or edges get no technique when the source has none, and the
    // function then leaves before the context is touched, with nothing to restore.
    const char* technique = nullptr;
    if (m_mode == kVertex) technique = "GenerateCloneTransformsVertex";
    else if (m_mode == kPolygonCentre && source.m_polygonCount > 0) technique = "GenerateCloneTransformsPolygon";
    else if (m_mode == kEdgeCentre && source.m_wingedEdgeCount > 0) technique = "GenerateCloneTransformsEdge";
    else if (m_mode == kSurface && source.m_polygonCount > 0) technique = "GenerateCloneTransformsSurface";
    else if (m_mode == kUVMap && source.m_polygonCount > 0) technique = "GenerateCloneTransformsUVMap";
    if (!technique || !effect->GetTechnique(technique)) return records;

    const ObjectGeometryState savedGeometry = c.m_objectDeformContext;
    BindSource(effect, c, source, ClampToUInt(n), elements);
    if (m_mode <= kEdgeCentre) {
        Dispatch(effect, technique, c, GroupsFor(ClampToUInt(n)));
    } else if (m_mode == kSurface) {
        const float density = m_surfaceSpreadDensity.GetValue();
        // Spread mode 0 passes the clone count itself as the scale. Otherwise the whole part of
        // the density is used, and a zero, negative or NaN density fails the comparison and gives
        // 0.
        BindUInt(effect, "CLONESURFACEDENSITYSCALE",
                 m_surfaceSpreadMode == 0 ? ClampToUInt(n) : (density > 0.0f ? ClampToUInt(WholeCount(density)) : 0));
        GenerateOnSurface(effect, c, source.m_polygonCount);
    } else {
        GenerateOverUVs(effect, c, manager);
    }
    ObjectCompute::Bind(effect, "RWCLONEINSTANCEBUFFER", nullptr);
    c.m_objectDeformContext = savedGeometry;
    return records;
}

// Runs five dependent passes: areas per polygon, sums within blocks, sums across the blocks, block
// offsets added back to the areas, then the clones. Each reads what the one before wrote, so none
// can be moved or dropped. There is one block sum per dispatched group, which is why the same
// number sizes the buffer and the dispatches.
void CloneToMeshNode::GenerateOnSurface(BaseShader* effect, RenderContext& c, uint32_t polygons)
{
    // Areas as 64-bit sums, so that large meshes cannot wrap them.
    D3D11::StructuredBuffer* areas = ObjectCompute::Borrow(polygons, 8);
    const uint32_t blocks = GroupsFor(polygons);
    D3D11::StructuredBuffer* blockSums = ObjectCompute::Borrow(blocks, 8);
    if (areas && blockSums) {
        ObjectCompute::Bind(effect, "RWPOLYGONAREABUFFER", areas);
        Dispatch(effect, "GeneratePolygonAreas", c, blocks);
        ObjectCompute::Bind(effect, "RWPOLYGONAREABUFFER", areas);
        ObjectCompute::Bind(effect, "RWPOLYGONAREABLOCKBUFFER", blockSums);
        Dispatch(effect, "SumPolygonAreas", c, blocks);
        ObjectCompute::Bind(effect, "RWPOLYGONAREABLOCKBUFFER", blockSums);
        // One group handles all the block totals, since this pass combines values that the
        // separate groups of the previous pass produced.
        Dispatch(effect, "SumPolygonAreaBlockTotals", c, 1);
        ObjectCompute::Bind(effect, "RWPOLYGONAREABUFFER", areas);
        ObjectCompute::Bind(effect, "POLYGONAREABLOCKBUFFER", blockSums);
        Dispatch(effect, "AddPolygonAreaBlockOffsets", c, blocks);
        ObjectCompute::Bind(effect, "POLYGONAREABLOCKBUFFER", nullptr);
        // From here the areas are read-only input. The slot is cleared after the dispatch so that
        // the buffer is not still bound for reading when it is given back.
        ObjectCompute::Bind(effect, "POLYGONAREABUFFER", areas);
        Dispatch(effect, "GenerateCloneTransformsSurface", c, blocks);
        ObjectCompute::Bind(effect, "POLYGONAREABUFFER", nullptr);
    }
    ObjectCompute::GiveBack(areas);
    ObjectCompute::GiveBack(blockSums);
}

// Draws the linked nodes in texture space into colour, normal and position targets, then
// dispatches over the clone grid with those targets as textures. Without a render target cache, or
// if one of the targets cannot be had, no clones are generated.
void CloneToMeshNode::GenerateOverUVs(BaseShader* effect, RenderContext& c, RenderManager& manager)
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    D3D11::RenderTargetCache* cache = device ? device->GetRenderTargetCache() : nullptr;
    if (!cache) return;
    m_uvCamera.Evaluate(nullptr, &c);
    namespace Gpu = Platform::Gpu;
    D3D11::RenderTarget* colour = cache->GetRenderTarget(kUVTargetSize, kUVTargetSize, Gpu::FORMAT_R8G8B8A8_UNORM, 1);
    D3D11::RenderTarget* normal = cache->GetRenderTarget(kUVTargetSize, kUVTargetSize, Gpu::FORMAT_R16G16B16A16_FLOAT, 1);
    D3D11::RenderTarget* position =
        cache->GetRenderTarget(kUVTargetSize, kUVTargetSize, Gpu::FORMAT_R32G32B32A32_FLOAT, 1);
    if (colour && normal && position) {
        // The camera, wireframe flag and shading mode belong to the frame being rendered, so they
        // are kept here and put back after the draw.
        Scenegraph::CameraState camera;
        c.GetCameraState(camera);
        const bool wireframe = manager.m_wireframe;
        const int32_t shading = manager.m_viewportShadingMode;
        manager.m_wireframe = false;
        manager.m_viewportShadingMode = 0;
        c.m_camera = &m_uvCamera;
        c.m_view.SetIdentity();
        c.m_projection.SetIdentity();
        c.UpdateViewMatrices();
        c.UpdateWorldMatrices();
        // Texels that no polygon covers keep zero in all three targets.
        for (D3D11::RenderTarget* target : {colour, normal, position}) target->Clear(0, 0, 0, 0);
        D3D11::RenderTarget* targets[5] = {colour, normal, nullptr, nullptr, position};
        device->PushRenderTargets(targets, 5, nullptr, false);
        c.m_uvRender = 1;
        for (uint32_t i = 0; i < m_sourceObject.GetNumLinks(); ++i) {
            Scenegraph::BaseNode* node = m_sourceObject.GetNode(i);
            // Disabled nodes and nodes out of range at the current absolute time are left out; the
            // rest are drawn with an identity world matrix, reset for each since drawing a node
            // may change it.
            if (!node || !node->m_enabled || !node->IsInRangeAt(c.m_absoluteTime)) continue;
            c.m_world.SetIdentity();
            c.UpdateWorldMatrices();
            manager.RenderNodeElements(&c, node, -5, true, true);
        }
        c.m_uvRender = 0;
        device->PopRenderTargets();
        manager.m_wireframe = wireframe;
        manager.m_viewportShadingMode = shading;
        c.SetCameraState(camera);
        c.m_world.SetIdentity();
        c.UpdateViewMatrices();
        c.UpdateWorldMatrices();

        // The lower limit of 1 keeps the inverses below finite, and whole numbers up to 2^19 are
        // exact in a float, so converting back for the dispatch loses nothing.
        const float x = float(std::clamp<int64_t>(WholeCount(m_numUVClonesX.GetValue()), 1, 1 << 19));
        const float y = float(std::clamp<int64_t>(WholeCount(m_numUVClonesY.GetValue()), 1, 1 << 19));
        BindTexture(effect, "UVWORLDPOSITIONBUFFER", position->GetTexture());
        BindTexture(effect, "UVCOLOURBUFFER", colour->GetTexture());
        BindTexture(effect, "UVNORMALBUFFER", normal->GetTexture());
        const float counts[2] = {x, y}, inverses[2] = {1.0f / x, 1.0f / y};
        BindFloats(effect, "NUMUVCLONESXY", counts, 2);
        BindFloats(effect, "INVNUMUVCLONESXY", inverses, 2);
        // Adding 7 rounds up to whole groups of 8 cells: a side of 64 takes 8 groups, a side of 65
        // takes 9.
        Dispatch(effect, "GenerateCloneTransformsUVMap", c, (uint32_t(x) + 7) / 8, (uint32_t(y) + 7) / 8);
        // The targets return to the cache next and may be rendered into by another borrower, so
        // they must not stay bound as shader inputs.
        for (const char* semantic : {"UVWORLDPOSITIONBUFFER", "UVCOLOURBUFFER", "UVNORMALBUFFER"})
            BindTexture(effect, semantic, nullptr);
    }
    for (D3D11::RenderTarget* target : {colour, normal, position})
        if (target) cache->UnlockCacheEntry(cache->GetRenderTargetList(), target);
}

} // namespace Tessarine::Fwd
