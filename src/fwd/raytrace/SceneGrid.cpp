/*
 * Gathers scene objects into a list of entries, packs their light-map rectangles into one atlas
 * and builds a GPU triangle grid over the scene box. GatherObjects must run before BuildTriangles,
 * which relies on its entries, box and triangle total. The CPU side is rebuilt on each gather,
 * while the GPU buffers stay until the next build. Triangles are captured already in grid space,
 * copied into a borrowed buffer and then sorted into cells by HistopyramidCells.
 */
#include "fwd/raytrace/SceneGrid.h"

#include "core/system/LogMessage.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/objects/ObjectNode.h"
#include "fwd/raytrace/LayerTriangles.h"
#include "fwd/geometry/TriangleOctree.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/MeshRenderElement.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderManager.h"
#include "scenegraph/NodeInput.h"

#include <algorithm>

namespace Tessarine::Fwd {

namespace {

constexpr const char* kSource = "SceneGrid";
// Bounds the recursion in Search, which would not end on a cyclic graph; anything deeper is
// ignored.
constexpr int kMaxSearchDepth = 64;
namespace OC = ObjectCompute;

} // namespace

// A rectangle of the atlas: free (entry -1) or holding an entry, or split
// into children placed relative to it.
struct SceneGrid::AtlasNode {
    int32_t x = 0, y = 0, width = 0, height = 0;
    int32_t entry = -1;
    std::vector<AtlasNode> children;

    // Puts a w x h rectangle into the first free leaf that can hold it, depth first. A leaf of the
    // exact size takes the entry itself; a larger one is split, with the entry in its top left
    // child and the remainder as free leaves. An 8 x 8 leaf asked for 3 x 2 becomes the entry plus
    // free leaves of 5 x 2, 3 x 6 and 5 x 6. Nothing changes when it returns false.
    bool Place(int32_t w, int32_t h, int32_t index)
    {
        if (width < w || height < h) return false;
        if (!children.empty()) {
            for (AtlasNode& child : children)
                if (child.Place(w, h, index)) return true;
            return false;
        }
        if (entry >= 0) return false;
        if (width == w && height == h) {
            entry = index;
            return true;
        }
        if (width == w) {
            // With one side matching, two children suffice, which avoids leaves of zero width or
            // height.
            children = {{0, 0, w, h, index, {}}, {0, h, width, height - h, -1, {}}};
        } else if (height == h) {
            children = {{0, 0, w, height, index, {}}, {w, 0, width - w, height, -1, {}}};
        } else {
            children = {{0, 0, w, h, index, {}},
                        {w, 0, width - w, h, -1, {}},
                        {0, h, w, height - h, -1, {}},
                        {w, h, width - w, height - h, -1, {}}};
        }
        return true;
    }
    // Sums the relative offsets on the way down to give an absolute atlas position. The index must
    // not be negative, because free and split nodes carry -1 and would match.
    bool Find(int32_t index, int32_t originX, int32_t originY, int32_t& outX, int32_t& outY) const
    {
        const int32_t ax = originX + x, ay = originY + y;
        if (entry == index) {
            outX = ax;
            outY = ay;
            return true;
        }
        for (const AtlasNode& child : children)
            if (child.Find(index, ax, ay, outX, outY)) return true;
        return false;
    }
};

SceneGrid::SceneGrid() = default;

SceneGrid::~SceneGrid()
{
    // The buffer belongs to the cache and is only borrowed, so it has to be handed back rather
    // than deleted.
    OC::GiveBack(m_triangleBuffer);
}

void SceneGrid::SetEffect(BaseShader* effect)
{
    m_effect = Core::Ref<BaseShader>::Share(effect);
}

void SceneGrid::GatherObjects(RenderManager* manager, Scenegraph::NodeInput* input, const float box[6])
{
    m_entries.clear();
    m_elementNodes.clear();
    m_triangleCount = 0;
    // A null input or one without links leaves no entries and a 0 x 0 atlas. A node reached by two
    // paths gets two entries.
    for (uint32_t i = 0; input && i < input->GetNumLinks(); ++i) Search(input->GetNode(i), manager, 0);
    std::copy(box, box + 6, m_sceneBox);
    PackAtlas();
}

void SceneGrid::Search(Scenegraph::BaseNode* node, RenderManager* manager, int depth)
{
    if (!node || depth > kMaxSearchDepth) return;
    if (auto* object = dynamic_cast<ObjectNode*>(node)) {
        // The search ends at an object node: object nodes below it are not gathered.
        AddObject(object, manager);
        return;
    }
    for (uint32_t i = 0; i < node->GetNumChildren(); ++i) Search(node->GetChild(i), manager, depth + 1);
}

void SceneGrid::AddObject(ObjectNode* node, RenderManager* manager)
{
    // Each entry owns one contiguous run of m_elementNodes, starting here. These indices count
    // gathered elements and differ from the manager's own element indices.
    const int32_t first = int32_t(m_elementNodes.size());
    uint32_t triangles = 0;
    for (int32_t i = 0; manager && i < manager->GetElementCount(); ++i) {
        RenderElement* element = manager->GetElement(i);
        if (!element || element->m_node != node) continue;
        m_elementNodes.push_back(node);
        auto* mesh = dynamic_cast<MeshRenderElement*>(element);
        // An element without a mesh is kept and counts no triangles.
        if (!mesh || !mesh->m_mesh) TESS_LOG(2, kSource, "renderElement->m_mesh") << "";
        if (mesh && mesh->m_mesh) triangles += uint32_t(std::max(mesh->m_mesh->m_triangles, 0));
    }
    // Without a manager the entry is still added, with no elements or triangles, so the object
    // keeps its place in the atlas.
    AddEntry(node, node ? node->m_lightmapWidth : 1, node ? node->m_lightmapHeight : 1, first,
             int32_t(m_elementNodes.size()) - first, triangles);
}

void SceneGrid::AddEntry(ObjectNode* node, int32_t width, int32_t height, int32_t firstElement, int32_t elementCount,
                         uint32_t triangles)
{
    Entry e;
    e.m_objectNode = node;
    e.m_firstElement = firstElement;
    e.m_elementCount = elementCount;
    // The index equals the entry's position in m_entries and is the key PackAtlas uses to find its
    // rectangle again.
    e.m_entryIndex = int32_t(m_entries.size());
    // The running total before this entry is added: counts of 100, 40 and 7 give first triangles
    // 0, 100 and 140.
    e.m_firstTriangle = m_triangleCount;
    e.m_triangleCount = triangles;
    // An empty rectangle would take no room and break the packing.
    e.m_width = std::max(width, 1);
    e.m_height = std::max(height, 1);
    m_triangleCount += triangles;
    m_entries.push_back(e);
}

// Starts from an empty root each time, so it can be repeated after entries are added. Entries of 4
// x 4, 4 x 2, 2 x 2 and 2 x 2 make a 4 x 4 atlas, grow it down to 4 x 6 (24 against 32 texels),
// then to 4 x 8 (32 against 36), and the last one fits beside the third.
void SceneGrid::PackAtlas()
{
    AtlasNode root;
    for (Entry& e : m_entries) {
        const int32_t w = e.m_width, h = e.m_height, index = e.m_entryIndex;
        if (root.Place(w, h, index)) continue;
        // Grow down or right, whichever gives the smaller atlas (right on a tie).
        const int64_t down = int64_t(std::max(root.width, w)) * (root.height + h);
        const int64_t right = int64_t(root.width + w) * std::max(root.height, h);
        AtlasNode strip;
        if (down < right) {
            strip = {0, root.height, std::max(root.width, w), h, -1, {}};
            root.width = std::max(root.width, w);
            root.height += h;
        } else {
            strip = {root.width, 0, w, std::max(root.height, h), -1, {}};
            root.width += w;
            root.height = std::max(root.height, h);
        }
        // Cannot fail, as the strip is at least w x h. What is left of it stays free for later
        // entries.
        strip.Place(w, h, index);
        root.children.push_back(std::move(strip));
    }
    m_atlasWidth = root.width;
    m_atlasHeight = root.height;
    // A second pass, because the atlas size used for normalising is final only once every entry is
    // placed.
    for (Entry& e : m_entries) {
        e.m_atlasX = e.m_atlasY = -1;
        root.Find(e.m_entryIndex, 0, 0, e.m_atlasX, e.m_atlasY);
        if (m_atlasWidth <= 0 || m_atlasHeight <= 0) continue;
        e.m_u = float(e.m_atlasX) / float(m_atlasWidth);
        e.m_v = float(e.m_atlasY) / float(m_atlasHeight);
        e.m_du = float(e.m_width) / float(m_atlasWidth);
        e.m_dv = float(e.m_height) / float(m_atlasHeight);
    }
}

void SceneGrid::BuildTriangles(RenderContext* context, RenderManager* manager, uint32_t resolution)
{
    BaseShader* e = m_effect.Get();
    if (!e) return;
    // The previous result is given up before the early returns, so a build that stops here leaves
    // an empty grid and no stale one.
    m_cells.GiveBack();
    OC::GiveBack(m_triangleBuffer);
    m_triangleBuffer = nullptr;
    m_capturedTriangles = 0;
    if (m_triangleCount == 0 || !context) return;

    // The grown box onto [0, 1]^3, and B: [-1, 1]^3 onto the grown box, the
    // frame the capture writes grid-space vertices in.
    Core::Matrix44 box;
    m_gridTransform.SetIdentity();
    for (int a = 0; a < 3; ++a) {
        // The margin also keeps the size above zero for a flat scene. An axis from -1 to 1 gives
        // lo -1.05 and size 2.1, so -1.05 maps to 0 and 1.05 to 1.
        const float lo = m_sceneBox[a] - kMargin, size = m_sceneBox[a + 3] - m_sceneBox[a] + 2.0f * kMargin;
        m_gridTransform.m[a][a] = 1.0f / size;
        m_gridTransform.m[3][a] = -lo / size;
        box.m[a][a] = 0.5f * size;
        box.m[3][a] = lo + 0.5f * size;
    }
    m_inverseGridTransform.SetIdentity();
    for (int a = 0; a < 3; ++a) {
        // Inverting per axis is enough, since the transform only scales and translates.
        m_inverseGridTransform.m[a][a] = 1.0f / m_gridTransform.m[a][a];
        m_inverseGridTransform.m[3][a] = -m_gridTransform.m[3][a] / m_gridTransform.m[a][a];
    }

    // The scene grid's triangles come from a capture of the gathered objects.
    if (!m_capture) m_capture = std::make_unique<TriangleOctree>();
    DynamicArray<Scenegraph::BaseNode*> objects;
    for (const Entry& entry : m_entries)
        if (entry.m_objectNode) objects.PushBack(entry.m_objectNode);
    // The capture reads its frame from the context's world matrix, which is swapped for the call
    // and put back straight after, so that later users of the context see their own.
    const Core::Matrix44 savedWorld = context->m_world;
    context->m_world = box;
    m_capture->ReleaseBuffers();
    // Entries without nodes (added by hand) take the frame's captured elements.
    m_capture->Build(context, manager, nullptr, objects.GetCount() > 0 ? &objects : nullptr, true, false);
    context->m_world = savedWorld;
    const uint32_t captured = m_capture->GetCapturedTriangleCount();
    if (captured > 0 && m_capture->GetTriangleBuffer()) {
        m_triangleBuffer = OC::Borrow(captured, sizeof(LayerTriangles::GpuTriangle));
        OC::Bind(e, "CAPTUREDTRIANGLEBUFFER", m_capture->GetTriangleBuffer());
        OC::BindUInt(e, "CAPTUREDTRIANGLECOUNT", captured);
        OC::Bind(e, "RWTRIANGLEBUFFER", m_triangleBuffer);
        // The count is set only when the copy has run, so a nonzero m_capturedTriangles marks a
        // usable buffer; the pointer alone does not.
        if (m_triangleBuffer && OC::Run(e, "CopyCapturedTriangles", captured, context)) m_capturedTriangles = captured;
        // Cleared before going on: the triangle buffer is read next, and the capture's buffer is
        // about to be released.
        OC::Bind(e, "RWTRIANGLEBUFFER", nullptr);
        OC::Bind(e, "CAPTUREDTRIANGLEBUFFER", nullptr);
    }
    m_capture->ReleaseBuffers();
    if (m_capturedTriangles == 0) return;

    OC::Bind(e, "MATERIALPARAMETERSBUFFER", manager ? manager->GetBatchBuffer() : nullptr);
    // The triangles are already in grid space, so the construction must not transform them again.
    Core::Matrix44 identity;
    m_cells.Construct(e, context, m_triangleBuffer, m_capturedTriangles, identity, resolution, kIndexCapacity,
                      kOptimisedIndexCapacity);
    // Owners map world positions with the grid transform.
    if (D3D11::ShaderParam* p = e->GetVariableBySemantic("GRIDTRANSFORM")) p->SetMatrix(m_gridTransform);
    // Set after Construct, which was given the identity, so the effect holds the real transforms
    // on return.
    if (D3D11::ShaderParam* p = e->GetVariableBySemantic("INVGRIDTRANSFORM")) p->SetMatrix(m_inverseGridTransform);
}

void SceneGrid::SetupTextureRasterisation(uint32_t gridSize, D3D11::Texture* front, D3D11::Texture* back)
{
    BaseShader* e = m_effect.Get();
    if (!e) return;
    for (const char* s : {"GRIDWIDTH", "GRIDHEIGHT", "GRIDDEPTH"}) OC::BindUInt(e, s, gridSize);
    const float size[3] = {float(gridSize), float(gridSize), float(gridSize)};
    // A grid size of 0 gives an inverse of 0 in place of a division by zero.
    const float inverse[3] = {gridSize ? 1.0f / float(gridSize) : 0.0f, gridSize ? 1.0f / float(gridSize) : 0.0f,
                              gridSize ? 1.0f / float(gridSize) : 0.0f};
    if (D3D11::ShaderParam* p = e->GetVariableBySemantic("GRIDSIZE")) p->SetFloat3(size);
    if (D3D11::ShaderParam* p = e->GetVariableBySemantic("INVGRIDSIZE")) p->SetFloat3(inverse);
    if (D3D11::ShaderParam* p = e->GetVariableBySemantic("FRONTTEXTURE")) p->SetTexture(front);
    if (D3D11::ShaderParam* p = e->GetVariableBySemantic("BACKTEXTURE")) p->SetTexture(back);
    // Only selects the technique; the draw is left to the caller. If the effect lacks it, the
    // earlier selection remains.
    if (D3D11::ShaderTechnique* t = e->GetTechnique("RenderTrianglesToGridTextured")) e->SetTechnique(t);
}

} // namespace Tessarine::Fwd
