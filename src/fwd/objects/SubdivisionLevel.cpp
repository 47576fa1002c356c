/*
 * Passes each draw or dispatch of a subdivision level on to its GPU blocks and adds their
 * triangles to the render manager's count. The public methods differ in the block call they hand
 * to ForEachBlock and in whether they count.
 */
#include "fwd/objects/SubdivisionLevel.h"

#include "fwd/objects/MeshGeometry.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderManager.h"

namespace Tessarine::Fwd {

namespace {

// Runs `draw` on every GPU block in order, counting its triangles when asked.
template <class Draw>
void ForEachBlock(TessarineResource::SubdivisionLevel& level, RenderContext* context, bool count, Draw draw)
{
    for (auto& geometry : level.m_geometries) {
        // Geometry of another type, or an empty entry, gives null here and is skipped.
        auto* block = dynamic_cast<MeshGeometry*>(geometry.get());
        if (!block) continue;
        draw(*block);
        // Without a context the block is still drawn, just not counted.
        if (!count || !context) continue;
        if (RenderManager* manager = context->GetRenderManager())
            manager->m_triangleCount +=
                int32_t(block->GetTriangleCount(uint32_t(context->m_objectDeformContext.m_subdivisionLevel)));
    }
}

} // namespace

void SubdivisionLevel::Dispatch(BaseShader* shader, RenderContext* context)
{
    ForEachBlock(*this, context, true, [&](MeshGeometry& block) { block.Dispatch(shader, context); });
}

void SubdivisionLevel::Draw(BaseShader* shader, RenderContext* context)
{
    ForEachBlock(*this, context, true, [&](MeshGeometry& block) { block.Draw(shader, context); });
}

void SubdivisionLevel::DrawIndirect(BaseShader* shader, RenderContext* context, D3D11::StructuredBuffer* countBuffer)
{
    ForEachBlock(*this, context, true, [&](MeshGeometry& block) { block.DrawIndirect(shader, context, countBuffer); });
}

// Passes false, so these draws leave the triangle count as it is.
void SubdivisionLevel::DrawVertexStreams(BaseShader* shader, RenderContext* context)
{
    ForEachBlock(*this, context, false, [&](MeshGeometry& block) { block.DrawVertexStreams(shader, context); });
}

} // namespace Tessarine::Fwd
