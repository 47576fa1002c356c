#pragma once
// "Triangle Octree": the document side of the triangle octree node. Its
// checkboxes and ambient colour go to the embedded run-time node as they
// are, "Specular Scale" drives the node's envelope and "Shader" (an effect
// replacing the built-in tracer) goes to the node; "Show Metrics" also turns
// the octree's metrics on.

#include "fwd/raytrace/TriangleOctreeNode.h"
#include "fwdfx/base/FwdBaseNode.h"

#include <cstdint>

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

class FwdTriangleOctreeNode : public FwdBaseNode {
public:
    FwdTriangleOctreeNode();
    ~FwdTriangleOctreeNode() override;

    const char* GetTypeName() const override { return "Triangle Octree"; }
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;

    Fwd::TriangleOctreeNode& GetOctreeNode() { return m_node; }

private:
    Fwd::TriangleOctreeNode m_node;
    FXBase::Resource* m_shader = nullptr;
    int32_t m_dynamic = 1;
    int32_t m_renderShadows = 0;
    int32_t m_hasLightCache = 0;
    float m_specularScale = 1.0f;
    float m_ambientColour[4] = {0, 0, 0, 0};
    int32_t m_showMetrics = 0;
    int32_t m_showVoxels = 0;
};

} // namespace Tessarine::FwdFX
