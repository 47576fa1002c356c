#pragma once
// Turns a snapshot of the desktop into relief: which window owns each
// pixel, each window's background colour, the foreground (text, icons,
// widgets) apart from it, grouped into connected regions; then one box per
// window panel and one unit box per foreground pixel, each with an
// extrusion value. The document's effect draws the boxes with its
// technique "RenderExtruded", given the captured images and the camera of
// the scene's first tenth of a second (so that the relief starts aligned
// with the screen). The capture is taken when the document node activates
// the grabber; later changes of the desktop are not followed.
//
// Boxes: 8 vertices each (POSITION three floats, COLOR B8G8R8A8 with alpha
// 0 on the z = 1 face and 255 on the z = 0 face, TEXCOORD two floats: for a
// panel j (5000 + 100 j, 100); for a foreground pixel (5000, 2) when flat,
// else (15 x depth, extrusion)), 36 indices. The per-pixel images have
// their rows bottom-up, as the capture delivers them.

#include "core/math/Matrix44.h"
#include "fwd/geometry/DesktopCapture.h"
#include "scenegraph/Node.h"

#include <cstdint>
#include <vector>

namespace Tessarine::D3D11 {
class Texture;
}

namespace Tessarine::Fwd {

class BaseGeometry;
class BaseShader;
class EffectRenderElement;
class RenderContext;
class RenderManager;

struct DesktopWindowRecord {
    DesktopRect m_visible;     // the window's rectangle within its ancestors'
    DesktopRect m_window;      // its own rectangle, raised to at least 0
    int32_t m_index = 0;       // its place in the window list
    uint32_t m_ownedPixels = 0;
};

// What the analysis of one snapshot makes.
struct DesktopRelief {
    uint32_t m_width = 0, m_height = 0;
    std::vector<DesktopWindowRecord> m_records;
    std::vector<DesktopRect> m_panels;
    std::vector<uint32_t> m_panelColours; // 0x00RRGGBB
    std::vector<int32_t> m_owner;         // record per pixel, -1 for none
    std::vector<float> m_depth;
    std::vector<uint32_t> m_background;
    std::vector<uint32_t> m_marked;
    std::vector<uint32_t> m_labels;
    // The boxes: 8 vertices each.
    std::vector<float> m_positions;   // three floats a vertex
    std::vector<uint32_t> m_colours;  // B8G8R8A8
    std::vector<float> m_texCoords;   // two floats a vertex
    std::vector<uint32_t> m_indices;
    uint32_t BoxCount() const { return uint32_t(m_positions.size() / 24); }
};

class DesktopWindowGrabber : public Scenegraph::Node {
public:
    static constexpr uint32_t kMaxSide = 16384;

    DesktopWindowGrabber();
    ~DesktopWindowGrabber() override;

    // Replaces the snapshot: captures the desktop and rebuilds everything;
    // without a display or screen nothing is built.
    void CaptureDesktop();
    // The analysis of a snapshot; false (with a record, nothing kept) when
    // the screen is too small or too large or its images cannot be had.
    static bool AnalyseDesktop(const DesktopSnapshot& snapshot, DesktopRelief& out);
    // Rebuilds the textures and the geometry from a snapshot.
    bool BuildFromSnapshot(const DesktopSnapshot& snapshot);

    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    bool DrawExtruded(RenderContext* context);

    const DesktopRelief& GetRelief() const { return m_relief; }
    uint32_t GetWidth() const { return m_relief.m_width; }
    uint32_t GetHeight() const { return m_relief.m_height; }

    D3D11::Texture* m_desktopTexture = nullptr;
    D3D11::Texture* m_depthTexture = nullptr;
    D3D11::Texture* m_backgroundTexture = nullptr;
    D3D11::Texture* m_foregroundTexture = nullptr;
    BaseGeometry* m_geometry = nullptr;
    BaseGeometry* m_quadGeometry = nullptr; // shared by every grabber
    BaseShader* m_shader = nullptr;         // not owned
    std::vector<DesktopWindowRecord> m_windows;
    Core::Matrix44 m_initialView;
    Core::Matrix44 m_initialProjection;

private:
    static bool DrawCallback(void* user, EffectRenderElement* element, RenderContext* context,
                             RenderManager* manager, int32_t passType, BaseShader* effect);
    void ReleaseCapture();

    DesktopRelief m_relief;
};

} // namespace Tessarine::Fwd
