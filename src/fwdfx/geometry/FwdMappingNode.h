#pragma once
// "Mapping": a transformable texture-coordinate generator. Its page picks
// the projection ("Mapping Type"), where the coordinates come from
// ("Source Channel"), how many of them ("Dimension"), per-pixel generation
// and whether the editor shows the projection's guide; "UV Transform"
// scales and offsets the result (animatable). The values go unchanged into
// the run-time MappingNode. Declared by its catalogue row and rows
// (GeometryTypeOf).

#include "fwd/geometry/MappingNode.h"
#include "fwdfx/geometry/GeometryPropertyNames.h"
#include "fwdfx/geometry/GeometryTypeOf.h"

namespace Tessarine::FwdFX {

class FwdMappingNode : public GeometryTypeOf<FwdMappingNode, Fwd::MappingNode> {
public:
    using N = Fwd::MappingNode;
    using Row = FXBase::PropertyRow<N>;
    static constexpr const char* kClassId = "AE6E2602-FAB2-4DE2-AF20-C21482853130";
    static constexpr int32_t kColour = 0x808080;
    static constexpr const char* kAttributes = GeometryNames::kAttributes;
    static constexpr const char* kUVTransform = "UV Transform";
    static constexpr FXBase::PropertyChoice kMappingTypes[] = {
            {0, "Original UVs"},    {1, "Planar"},      {2, "Cubic"},          {3, "Spherical"},
            {4, "Normal Face-Map"}, {5, "Perspective"}, {6, "Equirectangular"}};
    // No entry has the value 3; a document's 3 is still pushed as it is.
    static constexpr FXBase::PropertyChoice kSourceChannels[] = {
            {0, "Local Coordinates"}, {1, "World Coordinates"}, {2, "UV"},
            {4, "Local Normal"},      {5, "World Normal"},      {6, "Index"}};
    static constexpr FXBase::PropertyChoice kDimensions[] = {{1, "1D"}, {2, "2D"}, {3, "3D"}};
    static constexpr Row kRows[] = {
            Row{kAttributes, "Mapping Type", "1"}.Copies(&N::m_mappingType).NumberedChoices(kMappingTypes),
            Row{kAttributes, "Source Channel", "1"}.Copies(&N::m_sourceChannel).NumberedChoices(kSourceChannels),
            Row{kAttributes, "Dimension", "3"}.Copies(&N::m_dimension).NumberedChoices(kDimensions),
            Row{kAttributes, "Generate Per Pixel", "0"}.Copies(&N::m_generatePerPixel).Widget(GeometryNames::kCheckBox),
            Row{kAttributes, "Show Guides", "1"}.Copies(&N::m_showGuides).Widget(GeometryNames::kCheckBox),
            Row{kUVTransform, "UV Scale X", "1"}.Drives(&N::m_uvScaleX),
            Row{kUVTransform, "UV Scale Y", "1"}.Drives(&N::m_uvScaleY),
            Row{kUVTransform, "UV Offset X", "0"}.Drives(&N::m_uvOffsetX),
            Row{kUVTransform, "UV Offset Y", "0"}.Drives(&N::m_uvOffsetY),
    };

    Fwd::MappingNode& GetMappingNode() { return m_node; }
};

} // namespace Tessarine::FwdFX
