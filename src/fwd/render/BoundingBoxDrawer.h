#pragma once
// Draws boxes, bounds and gizmo shapes into the editor view in one colour:
// a geometry with a world matrix, depth-tested, and hidden where the scene's
// multisampled depth (when the first render layer has one) lies in front.
// A frame of several views side by side gets one draw per view. The effect
// and the ten unit shapes are shared by every drawer of the process: the
// first drawer makes them (on the first draw when it was made before the
// device), the last one frees them. Main thread only.

#include <cstdint>

namespace Tessarine::Core {
class Matrix44;
struct Colour;
} // namespace Tessarine::Core

namespace Tessarine::Fwd {

class BaseGeometry;
class BaseShader;
class RenderContext;

class BoundingBoxDrawer {
public:
    BoundingBoxDrawer();
    ~BoundingBoxDrawer();
    BoundingBoxDrawer(const BoundingBoxDrawer&) = delete;
    BoundingBoxDrawer& operator=(const BoundingBoxDrawer&) = delete;

    // The geometry through the effect with the world matrix (left set in the
    // context) and the colour. Nothing without the effect or its technique.
    void Draw(RenderContext* context, BaseGeometry* geometry, const Core::Matrix44& world,
              const Core::Colour& colour);
    // The cube's edges (made at the first draw of a drawer made before the
    // device) with the world matrix and the colour.
    void DrawBoxLines(RenderContext* context, const Core::Matrix44& world, const Core::Colour& colour);

    // Draws since construction (one per view of a multi-view frame).
    uint32_t GetDrawCount() const { return m_drawCount; }

    BaseShader* m_shader = nullptr;
    BaseGeometry* m_solidBox = nullptr;      // corners at +-1
    BaseGeometry* m_boxLines = nullptr;      // the cube's 12 edges
    BaseGeometry* m_solidBoxAlt = nullptr;   // a second solid box
    BaseGeometry* m_sphereLines = nullptr;   // three great circles of radius 1
    BaseGeometry* m_cylinderLines = nullptr; // radius 1, y -1..1
    BaseGeometry* m_coneLines = nullptr;     // apex at the origin, rim at z = 1
    BaseGeometry* m_squareLines = nullptr;   // (+-1, +-1, 0)
    BaseGeometry* m_disc = nullptr;          // radius 1 in the XY plane
    BaseGeometry* m_circleLines = nullptr;   // radius 1 in the XY plane
    BaseGeometry* m_bone = nullptr;          // tapered four-sided prism along y

private:
    void Acquire();

    bool m_acquired = false;
    uint32_t m_drawCount = 0;
};

} // namespace Tessarine::Fwd
