/*
 * Declares the mapping node's rows and ties them to its run-time node. The constructor binds
 * m_node as the scene node, adds the rows, then sets colour and name; the destructor undoes the
 * binding. There is no apply step here, as each row names the run-time member it feeds.
 */
#include "fwdfx/geometry/FwdMappingNode.h"

#include "fwdfx/geometry/GeometryPropertyNames.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"

namespace Tessarine::FwdFX {

namespace {

constexpr const char* kMappingAttributes = "Attributes";
constexpr const char* kUVTransform = "UV Transform";
// The number beside a name is the value that goes into m_mappingType. The row's default "1"
// therefore means "Planar", not the first name in the list.
constexpr FXBase::PropertyChoice kMappingTypes[] = {{0, "Original UVs"},   {1, "Planar"},          {2, "Cubic"},
                                                    {3, "Spherical"},      {4, "Normal Face-Map"}, {5, "Perspective"},
                                                    {6, "Equirectangular"}};
// No entry has the value 3; a document's 3 is still pushed as it is.
constexpr FXBase::PropertyChoice kSourceChannels[] = {{0, "Local Coordinates"}, {1, "World Coordinates"}, {2, "UV"},
                                                      {4, "Local Normal"},      {5, "World Normal"},      {6, "Index"}};
// Numbering starts at 1, so the value equals the count of dimensions: the default "3" is "3D".
constexpr FXBase::PropertyChoice kDimensions[] = {{1, "1D"}, {2, "2D"}, {3, "3D"}};
using MappingRow = FXBase::PropertyRow<Fwd::MappingNode>;

} // namespace

FwdMappingNode::FwdMappingNode() : FwdBaseNode("Mapping")
{
    BindSceneNode(&m_node);
    using N = Fwd::MappingNode;
    // The table is static and shared by the nodes of this type. Its rows hold member pointers, not
    // addresses inside one node, which is why m_node is passed separately when they are added.
    static const MappingRow kRows[] = {
            MappingRow{kMappingAttributes, "Mapping Type", "1"}
                    .Copies(&N::m_mappingType)
                    .NumberedChoices(kMappingTypes),
            MappingRow{kMappingAttributes, "Source Channel", "1"}
                    .Copies(&N::m_sourceChannel)
                    .NumberedChoices(kSourceChannels),
            MappingRow{kMappingAttributes, "Dimension", "3"}.Copies(&N::m_dimension).NumberedChoices(kDimensions),
            MappingRow{kMappingAttributes, "Generate Per Pixel", "0"}
                    .Copies(&N::m_generatePerPixel)
                    .Widget(GeometryNames::kCheckBox),
            MappingRow{kMappingAttributes, "Show Guides", "1"}
                    .Copies(&N::m_showGuides)
                    .Widget(GeometryNames::kCheckBox),
            MappingRow{kUVTransform, "UV Scale X", "1"}.Drives(&N::m_uvScaleX),
            MappingRow{kUVTransform, "UV Scale Y", "1"}.Drives(&N::m_uvScaleY),
            MappingRow{kUVTransform, "UV Offset X", "0"}.Drives(&N::m_uvOffsetX),
            MappingRow{kUVTransform, "UV Offset Y", "0"}.Drives(&N::m_uvOffsetY),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
    SetColour(0x808080);
    SetName("Mapping");
}

// A destructor's body runs before members and bases are destroyed, so the binding is dropped while
// m_node still exists.
FwdMappingNode::~FwdMappingNode() { BindSceneNode(nullptr); }

} // namespace Tessarine::FwdFX
