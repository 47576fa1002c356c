#pragma once
// The region camera at run time: the scene graph's camera that frames an
// axis-aligned rectangle exactly, with its drawing in the editor's views
// (the camera symbol, and the framed rectangle's outline in place).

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

} // namespace Tessarine::Fwd
