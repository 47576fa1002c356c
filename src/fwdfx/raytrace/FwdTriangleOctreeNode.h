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

    Fwd::TriangleOctreeNode& GetOctreeNode() { return m_node; }

private:
    Fwd::TriangleOctreeNode m_node;
    FXBase::Resource* m_shader = nullptr;
    float m_ambientColour[4] = {0, 0, 0, 0};
    int32_t m_showMetrics = 0;
};

} // namespace Tessarine::FwdFX
