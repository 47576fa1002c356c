#pragma once
// A bounding-volume hierarchy over a triangle mesh and the closest-hit ray
// query over it, filtered by triangle groups. The query allocates nothing and
// only reads, so queries may run at once on one hierarchy.

#include <cstdint>
#include <vector>

namespace Tessarine::TessarineResource {

class BoundingVolumeHierarchy {
public:
    static constexpr uint32_t kStackSize = 1024;

    struct Node {
        float m_min[3];
        float m_max[3];
        uint32_t m_firstTriangle;
        uint32_t m_numTriangles; // non-zero marks a leaf
        uint32_t m_left;
        uint32_t m_right;
    };

    // True when a triangle whose group shares a bit with the mask is hit
    // closer than maxDistance. Node, triangle and vertex indices outside the
    // arrays are skipped; a traversal deeper than the stack skips the
    // subtrees it cannot hold (with one log record).
    bool IntersectRay(float maxDistance, const float origin[3], const float direction[3], float* distance,
                      float* normal, uint32_t groupMask) const;

    std::vector<Node> m_nodes;              // node 0 is the root
    std::vector<uint32_t> m_triangleList;   // indices into m_triangles
    std::vector<float> m_positions;         // 3 per vertex
    std::vector<uint32_t> m_triangles;      // 3 vertex indices per triangle
    std::vector<uint32_t> m_triangleGroups; // group number per triangle
    std::vector<uint32_t> m_groupMasks;     // mask per group
};

} // namespace Tessarine::TessarineResource
