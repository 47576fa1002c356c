#pragma once
// A node that builds a triangle octree other nodes share: the triangle octree
// nodes, whose octree the particles' collisions test against.

namespace Tessarine::Fwd {

class TriangleOctree;

class TriangleOctreeSource {
public:
    virtual ~TriangleOctreeSource() = default;
    virtual TriangleOctree* GetTriangleOctree() = 0;
};

} // namespace Tessarine::Fwd
