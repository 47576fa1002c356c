#include "fwd/objects/Mesh.h"

#include "core/system/LogMessage.h"
#include "fwd/objects/MeshGeometry.h"
#include "fwd/objects/ObjectLayer.h"
#include "fwd/render/RenderContext.h"
#include "fwd/objects/SubdivisionLevel.h"

#include <cmath>

namespace Tessarine::Fwd {

int32_t Mesh::GetDrawLevel(float selector) const
{
    const int64_t n = int64_t(m_levels.size());
    if (n == 0) return -1;
    // Truncated toward zero; out-of-range and NaN selectors clamp.
    const double s = std::isnan(selector) ? 0.0 : std::trunc(double(selector));
    const double index = double(n - 1) - s;
    return index < 0 ? 0 : index > double(n - 1) ? int32_t(n - 1) : int32_t(index);
}

int32_t Mesh::GetIndirectDrawLevel(float selector) const
{
    const int64_t n = int64_t(m_levels.size());
    if (n == 0) return -1;
    const double s = std::isnan(selector) || selector < 0 ? 0.0 : std::trunc(double(selector));
    return s > double(n - 1) ? int32_t(n - 1) : int32_t(s);
}

SubdivisionLevel* Mesh::LevelAt(int32_t index) const
{
    // Every draw and dispatch of the blocks comes here first: a scene
    // layer's blocks that wait for their first reader are made now.
    if (m_layer) m_layer->MakeDeferredMeshes();
    TESS_GUARD_NULL(index >= 0, Error, "Mesh", "m_levels.size() > 0", "mesh has no levels");
    return dynamic_cast<SubdivisionLevel*>(m_levels[size_t(index)].get());
}

void Mesh::CreateSourceIndexBuffers()
{
    if (m_layer) m_layer->MakeDeferredMeshes();
    for (auto& level : m_levels)
        for (auto& geometry : level->m_geometries)
            if (auto* block = dynamic_cast<MeshGeometry*>(geometry.get())) block->CreateSourceIndexBuffers();
}

void Mesh::Dispatch(BaseShader* shader, RenderContext* context)
{
    if (!context) return;
    // A dispatch reads the owning layer's buffers: build them on first use,
    // and stand them in for a context that has no object geometry yet.
    if (auto* layer = dynamic_cast<ObjectLayer*>(m_layer); layer && layer->CreateGPUResources() &&
                                                           !context->m_objectDeformContext.m_objectPositionBuffer)
        layer->FillGeometryState(context);
    if (SubdivisionLevel* level = LevelAt(GetDrawLevel(context->m_objectDeformContext.m_levelSelector)))
        level->Dispatch(shader, context);
}

void Mesh::Draw(BaseShader* shader, RenderContext* context)
{
    if (!context) return;
    if (SubdivisionLevel* level = LevelAt(GetDrawLevel(context->m_objectDeformContext.m_levelSelector)))
        level->Draw(shader, context);
}

void Mesh::DrawIndirect(BaseShader* shader, RenderContext* context, D3D11::StructuredBuffer* countBuffer)
{
    if (!context) return;
    if (SubdivisionLevel* level = LevelAt(GetIndirectDrawLevel(context->m_objectDeformContext.m_levelSelector)))
        level->DrawIndirect(shader, context, countBuffer);
}

void Mesh::DrawVertexStreams(BaseShader* shader, RenderContext* context)
{
    if (!context) return;
    if (SubdivisionLevel* level = LevelAt(GetDrawLevel(context->m_objectDeformContext.m_levelSelector)))
        level->DrawVertexStreams(shader, context);
}

} // namespace Tessarine::Fwd
