/*
 * Keeps one voxel generator in step with the linked object's current layer and the grid settings.
 * Render compares both with the values recorded at the last rebuild; on a difference it drops the
 * old generator, records the new values and only then decides whether a new one can be built.
 */
#include "fwd/geometry/VoxelGeometryNode.h"

#include "core/system/LogMessage.h"
#include "fwd/geometry/VoxelGenerator.h"
#include "fwd/objects/ObjectLayer.h"
#include "fwd/objects/ObjectNode.h"
#include "fwd/render/RenderContext.h"

namespace Tessarine::Fwd {

namespace {
const char* const kVoxelGeometrySource = "Geometry\\VoxelGeometryNode";
}

VoxelGeometryNode::VoxelGeometryNode()
{
    m_objectInput.AddAcceptedType(ObjectNode::kPrime);
}

VoxelGeometryNode::~VoxelGeometryNode()
{
    delete m_voxelGenerator;
}

int32_t VoxelGeometryNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_objectInput);
    return 1 + Node::GetNodeInputs(out);
}

bool VoxelGeometryNode::GridFits(int32_t size, int32_t depth)
{
    // The range checks come first, so the casts below never see a negative number. A 4096 x 4096 x
    // 64 grid is exactly 2^30 cells and passes; depth 65 fails. The product needs 64 bits, since
    // 4096 x 4096 x 2048 is 2^35.
    if (size < 1 || depth < 1 || size > kMaxGridSize || depth > kMaxGridDepth) return false;
    return uint64_t(size) * uint64_t(size) * uint64_t(depth) <= kMaxGridCells;
}

void VoxelGeometryNode::Render(Scenegraph::RenderContext* baseContext, Scenegraph::BaseRenderManager*)
{
    auto* context = static_cast<RenderContext*>(baseContext);
    TessarineResource::ObjectLayer* layer = nullptr;
    Scenegraph::BaseNode* linked = m_objectInput.GetNumLinks() > 0 ? m_objectInput.GetNode(0) : nullptr;
    if (linked && linked->IsKindOf(ObjectNode::kTypeId)) layer = static_cast<ObjectNode*>(linked)->GetCurrentLayer();

    // The grid last built (or refused) over this layer stands until either changes.
    const bool sameGrid = m_builtSize == m_gridSize && m_builtDepth == m_gridDepth;
    // No generator and no refusal means there was nothing to build from, so a new grid size alone
    // starts nothing. A refused grid is tried again once its size changes.
    if (layer == m_voxelisedLayer && (sameGrid || (!m_voxelGenerator && !m_refused))) return;
    delete m_voxelGenerator;
    m_voxelGenerator = nullptr;
    m_refused = false;
    // Recorded before the exits below, so a refused grid is logged once and not on every call.
    m_voxelisedLayer = layer;
    m_builtSize = m_gridSize;
    m_builtDepth = m_gridDepth;
    if (!layer || !context) return;
    if (!GridFits(m_gridSize, m_gridDepth)) {
        TESS_LOG(Core::LogLevel::Warning, kVoxelGeometrySource, "GridFits(m_gridSize, m_gridDepth)")
            << "VoxelGeometryNode: a grid of " << m_gridSize << " x " << m_gridSize << " x " << m_gridDepth
            << " cells is more than the device can hold, nothing voxelised";
        m_refused = true;
        return;
    }
    m_voxelGenerator = new VoxelGenerator();
    m_voxelGenerator->Generate(context, layer, uint32_t(m_gridSize), uint32_t(m_gridSize), uint32_t(m_gridDepth),
                               0.001f, false);
    ++m_buildCount;
}

} // namespace Tessarine::Fwd
