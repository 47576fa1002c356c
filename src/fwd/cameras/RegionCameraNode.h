#pragma once
// The region camera at run time: the scene graph's camera that frames an
// axis-aligned rectangle exactly, with its drawing in the editor's views
// (the camera symbol, and the framed rectangle's outline in place).

#include "scenegraph/NodeTypeDeclaration.h"
#include "scenegraph/cameras/RegionCameraNode.h"

namespace Tessarine::Fwd {

class EditorObjectRenderer;

class RegionCameraNode : public Scenegraph::RegionCameraNode {
public:
    // The editor part of the region camera's symbol.
    static constexpr int32_t kSymbolPart = 19;

    RegionCameraNode();
    ~RegionCameraNode() override;

    void DrawInViewport(Scenegraph::RenderContext* context) override;
    // The matrix that lays the unit square (corners at +-1 in z = 0) onto
    // the framed rectangle.
    Core::Matrix44 GetRectangleMatrix() const;

private:
    EditorObjectRenderer* m_renderer = nullptr; // one reference
};

// Its values go to any camera given; its new nodes are named "Camera".
struct RegionCameraNodeType : Scenegraph::NodeTypeDeclaration<RegionCameraNode> {
    using N = RegionCameraNode;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"8F0E020A-9D6A-46E7-8923-85C38220B015",
                                                            "Region Camera",
                                                            "Region Camera Node",
                                                            "Camera",
                                                            0xFF9966,
                                                            "FwdRegionCamera"};
    static constexpr const char* kNodeName = "Camera";
    static constexpr uint32_t kApplyTypeId = Scenegraph::BaseCameraNode::kTypeId;
    static constexpr Scenegraph::PropertyChoice kAxes[] = {{0, "X"}, {1, "Y"}, {2, "Z"}};
    static constexpr Row kRows[] = {
            Row{"Attributes", "Top Left X", "-10"}.Drives(&N::m_topLeftX),
            Row{"Attributes", "Top Left Y", "-10"}.Drives(&N::m_topLeftY),
            Row{"Attributes", "Bottom Right X", "10"}.Drives(&N::m_bottomRightX),
            Row{"Attributes", "Bottom Right Y", "10"}.Drives(&N::m_bottomRightY),
            Row{"Attributes", "Distance", "10"}.Drives(&N::m_distance),
            Row{"Attributes", "Axis", "2"}.Copies(&N::m_axis).NumberedChoices(kAxes),
            Row{"Attributes", "Near Clip", "0.01"}.Copies(&N::m_nearPlane),
            Row{"Attributes", "Far Clip", "300"}.Copies(&N::m_farPlane),
            Row{"Depth Of Field", "Focal Plane Distance", "10"}.Drives(&N::m_focalPlaneDistance),
            Row{"Depth Of Field", "Focal Range", "5"}.Drives(&N::m_focalRange),
            Row{"Depth Of Field", "Focal Bluriness", "1"}.Drives(&N::m_focalBluriness),
            Row{"Attributes", "Priority", "0"}.Drives(&N::m_priority),
            Row{"Attributes", "Display Head Index", "0"}.Copies(&N::m_cameraKey),
            Row{"Attributes", "Orthographic", "0"}
                    .Copies(&N::m_orthographic)
                    .Widget(Scenegraph::PropertyWidgets::WIDGET_CHECKBOX),
    };
};

} // namespace Tessarine::Fwd
