#include "fwd/raytrace/PointCacheNode.h"

#include "d3d11/RawBuffer.h"
#include "d3d11/StructuredBuffer.h"

namespace Tessarine::Fwd {

PointCacheNode::PointCacheNode() = default;

PointCacheNode::~PointCacheNode() = default;

void PointCacheNode::SetBuffers(D3D11::StructuredBuffer* points, D3D11::RawBuffer* count,
                                D3D11::StructuredBuffer* lightResults)
{
    m_pointBuffer = Core::Ref<D3D11::StructuredBuffer>::Share(points);
    m_pointCountBuffer = Core::Ref<D3D11::RawBuffer>::Share(count);
    m_lightResultBuffer = Core::Ref<D3D11::StructuredBuffer>::Share(lightResults);
}

} // namespace Tessarine::Fwd
