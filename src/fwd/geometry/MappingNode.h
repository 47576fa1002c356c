#pragma once
// The render side of the texture-coordinate projection node: in the editor
// view it shows its projection as a translucent guide (a plane for planar,
// a box for cubic and normal face-map, a sphere for spherical and
// equirectangular mapping) under its world matrix, with a checker of the
// coordinates scaled and offset by "UV Scale" and "UV Offset", while its
// show-guides flag is set. Other types show nothing. For the perspective
// type a parent render-to-texture node's projection is the mapping matrix.

#include "scenegraph/NodeTypeDeclaration.h"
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

// "Mapping": the projection ("Mapping Type"), where the coordinates come
// from ("Source Channel"), how many of them ("Dimension"), per-pixel
// generation and the guide, pushed unchanged; "UV Transform" the animatable
// scale and offset of the parameter table.
struct MappingNodeType : Scenegraph::NodeTypeDeclaration<MappingNode> {
    using N = Scenegraph::MappingNode;
    using Row = Scenegraph::PropertyRow<N>;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{
            "AE6E2602-FAB2-4DE2-AF20-C21482853130", "Mapping", "Mapping", "Nodes", 0x808080, "FwdMappingNode"};
    static constexpr const char* kAttributes = "Attributes";
    static constexpr const char* kUVTransform = "UV Transform";
    static constexpr int32_t kCheckBox = Scenegraph::PropertyWidgets::WIDGET_CHECKBOX;
    static constexpr Scenegraph::PropertyChoice kMappingTypes[] = {
            {0, "Original UVs"},    {1, "Planar"},      {2, "Cubic"},          {3, "Spherical"},
            {4, "Normal Face-Map"}, {5, "Perspective"}, {6, "Equirectangular"}};
    // No entry has the value 3; a document's 3 is still pushed as it is.
    static constexpr Scenegraph::PropertyChoice kSourceChannels[] = {
            {0, "Local Coordinates"}, {1, "World Coordinates"}, {2, "UV"},
            {4, "Local Normal"},      {5, "World Normal"},      {6, "Index"}};
    static constexpr Scenegraph::PropertyChoice kDimensions[] = {{1, "1D"}, {2, "2D"}, {3, "3D"}};
    static constexpr Row kRows[] = {
            Row{kAttributes, "Mapping Type", "1"}.Copies(&N::m_mappingType).NumberedChoices(kMappingTypes),
            Row{kAttributes, "Source Channel", "1"}.Copies(&N::m_sourceChannel).NumberedChoices(kSourceChannels),
            Row{kAttributes, "Dimension", "3"}.Copies(&N::m_dimension).NumberedChoices(kDimensions),
            Row{kAttributes, "Generate Per Pixel", "0"}.Copies(&N::m_generatePerPixel).Widget(kCheckBox),
            Row{kAttributes, "Show Guides", "1"}.Copies(&N::m_showGuides).Widget(kCheckBox),
            Row::Of(kUVTransform, Scenegraph::kMappingNodeParameters, &N::m_uvScaleX),
            Row::Of(kUVTransform, Scenegraph::kMappingNodeParameters, &N::m_uvScaleY),
            Row::Of(kUVTransform, Scenegraph::kMappingNodeParameters, &N::m_uvOffsetX),
            Row::Of(kUVTransform, Scenegraph::kMappingNodeParameters, &N::m_uvOffsetY),
    };
};

} // namespace Tessarine::Fwd
