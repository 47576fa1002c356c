/*
 * Gives the octree's lifetime, build, capture and binding calls their definitions. Those bodies
 * are empty, so a call leaves its arguments and the octree's state as they were, and the
 * grid-to-world query returns a default-constructed matrix by value.
 */
#include "fwd/raytrace/TriangleOctree.h"

namespace Tessarine::Fwd {

TriangleOctree::TriangleOctree() = default;

// Goes through the release call the owning node also makes before a rebuild.
TriangleOctree::~TriangleOctree()
{
    ReleaseBuffers();
}

void TriangleOctree::ReleaseBuffers() {}

void TriangleOctree::Build(RenderContext*, RenderManager*, Scenegraph::NodeInput*, DynamicArray<Scenegraph::BaseNode*>*,
                           bool, bool)
{
}

void TriangleOctree::BindToShader(BaseShader*) {}
void TriangleOctree::SetGridTransform(RenderContext*) {}
void TriangleOctree::UpdateGridTransform(RenderContext*) {}
void TriangleOctree::CaptureScene(RenderContext*, RenderManager*, Scenegraph::NodeInput*,
                                  DynamicArray<Scenegraph::BaseNode*>*)
{
}
void TriangleOctree::CaptureObjectTree(RenderContext*, Scenegraph::BaseNode*) {}
void TriangleOctree::CollectSceneTextures(RenderManager*) {}
void TriangleOctree::UpdateObjectNodes(RenderContext*, Scenegraph::NodeInput*, DynamicArray<Scenegraph::BaseNode*>*) {}

Core::Matrix44 TriangleOctree::GetGridToWorld() const
{
    return Core::Matrix44();
}

} // namespace Tessarine::Fwd
