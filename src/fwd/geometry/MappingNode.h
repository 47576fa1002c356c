#pragma once
// The render side of the texture-coordinate projection node: in the editor
// view it shows its projection as a translucent guide (a plane for planar,
// a box for cubic and normal face-map, a sphere for spherical and
// equirectangular mapping) under its world matrix, with a checker of the
// coordinates scaled and offset by "UV Scale" and "UV Offset", while its
// show-guides flag is set. Other types show nothing. For the perspective
// type a parent render-to-texture node's projection is the mapping matrix.

#include "scenegraph/rigs/MappingNode.h"

#include <cstdint>

namespace Tessarine::Fwd {

class BaseGeometry;
class BaseShader;

class MappingNode : public Scenegraph::MappingNode {
public:
    MappingNode();
    ~MappingNode() override;
    MappingNode(const MappingNode&) = delete;
    MappingNode& operator=(const MappingNode&) = delete;

    void DrawInViewport(Scenegraph::RenderContext* context) override;
    Core::Matrix44& GetMappingMatrix(Core::Matrix44& out, Scenegraph::RenderContext* context) override;

    // The guide's technique for a mapping type; null for types with none.
    static const char* TechniqueOf(int32_t mappingType);
    // Guide draws since construction (one per view of a multi-view frame).
    uint32_t GetDrawCount() const { return m_drawCount; }

private:
    BaseShader* m_visualiseShader = nullptr; // one reference on the shared effect
    BaseGeometry* m_plane = nullptr;
    BaseGeometry* m_box = nullptr;
    BaseGeometry* m_sphere = nullptr;
    uint32_t m_drawCount = 0;
};

} // namespace Tessarine::Fwd
