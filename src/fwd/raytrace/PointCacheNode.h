#pragma once
// The point cache of point-based global illumination as other nodes read
// it: a buffer of surface points (PBGIPoint records, 16 bytes), a raw
// buffer whose first word is the point count, the light gathered at each
// point (three half floats in 8-byte records), the cache's hierarchy
// texture and the transform from the cache's [-1, 1] space into the world.
// The node that fills them is the cache's builder; until it runs the
// buffers are null and readers skip the cache.

#include "core/math/Matrix44.h"
#include "core/system/Ref.h"
#include "scenegraph/Node.h"

#include <cstdint>

namespace Tessarine::D3D11 {
class RawBuffer;
class StructuredBuffer;
class Texture;
} // namespace Tessarine::D3D11

namespace Tessarine::Fwd {

class PointCacheNode : public Scenegraph::Node {
public:
    static constexpr uint32_t kPrime = 2311;
    static constexpr uint32_t kTypeId = Scenegraph::Node::kTypeId * kPrime;

    PointCacheNode();
    ~PointCacheNode() override;
    PointCacheNode(const PointCacheNode&) = delete;
    PointCacheNode& operator=(const PointCacheNode&) = delete;

    uint32_t GetTypeId() const override { return kTypeId; }

    D3D11::StructuredBuffer* GetPointBuffer() const { return m_pointBuffer.Get(); }
    D3D11::RawBuffer* GetPointCountBuffer() const { return m_pointCountBuffer.Get(); }
    D3D11::StructuredBuffer* GetLightResultBuffer() const { return m_lightResultBuffer.Get(); }
    D3D11::Texture* GetHierarchyTexture() const { return m_hierarchyTexture; }
    const Core::Matrix44& GetTransform() const { return m_transform; }

    // One reference on each buffer; null clears. The texture is not owned.
    void SetBuffers(D3D11::StructuredBuffer* points, D3D11::RawBuffer* count, D3D11::StructuredBuffer* lightResults);
    void SetHierarchyTexture(D3D11::Texture* texture) { m_hierarchyTexture = texture; }
    void SetTransform(const Core::Matrix44& transform) { m_transform = transform; }

private:
    Core::Ref<D3D11::StructuredBuffer> m_pointBuffer;
    Core::Ref<D3D11::RawBuffer> m_pointCountBuffer;
    Core::Ref<D3D11::StructuredBuffer> m_lightResultBuffer;
    D3D11::Texture* m_hierarchyTexture = nullptr;
    Core::Matrix44 m_transform;
};

} // namespace Tessarine::Fwd
