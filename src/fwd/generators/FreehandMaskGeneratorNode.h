#pragma once
// The freehand mask generator: fills the polygons of a list of contours
// (points in the target's clip space, -1..1 with y up) with anti-aliased
// edges. The contours are tessellated once, when they change, under the
// non-zero winding rule (a figure eight fills both lobes; overlapping
// contours of one orientation fill their union); at most the first
// kMaxContours are tessellated. Drawing comes from the mask base.

#include "fwd/generators/BaseMaskGeneratorNode.h"

namespace Tessarine::Fwd {

class FreehandMaskGeneratorNode : public BaseMaskGeneratorNode {
public:
    static constexpr uint32_t kMaxContours = 1024;

    struct Contour {
        uint32_t m_first; // index of its first point
        uint32_t m_count;
    };

    FreehandMaskGeneratorNode();
    ~FreehandMaskGeneratorNode() override;

    // Contour and point counts to 0 (storage kept).
    void ClearContours();
    // Appends a contour; fewer than two points are ignored.
    void AddContour(const Core::Vector2* points, uint32_t count);
    // Tessellates the contours into the fill geometry; with no contour, or
    // no area, there is no fill and nothing is drawn.
    void RebuildFill();
    // The contours as closed light-blue loops over the bound target (those
    // of two points are not drawn).
    void DrawOverlay(RenderContext* context);

    const DynamicArray<Contour>& GetContours() const { return m_contours; }
    const DynamicArray<Core::Vector2>& GetPoints() const { return m_points; }

private:
    DynamicArray<Contour> m_contours;
    DynamicArray<Core::Vector2> m_points;
    DynamicArray<Core::Vector2> m_overlayScratch;
};

} // namespace Tessarine::Fwd
