#pragma once
// The GPU side of the editing aids: the unit primitives (cone, box, box
// outline, circle, arrow, grid lines, quad, sphere, cylinder and frustum
// outlines), a dynamic line buffer, the manipulator meshes (one per part
// id) and the editor effect. Every renderer shares one set of these: the
// first makes them, each holds a reference, the last one's release frees
// them and a later renderer makes them again. Main thread only.
//
// Drawing needs the effect; without it (or without a part's mesh) nothing is
// drawn and hit tests answer false.

#include "core/math/Matrix44.h"
#include "scenegraph/editor/EditorObjectRenderer.h"

#include <cstdint>

namespace Tessarine::Fwd {

class BaseGeometry;
class BaseShader;
class RenderContext;
class Shader;
struct ManipulatorMesh;

class EditorObjectRenderer : public Scenegraph::EditorObjectRenderer {
public:
    enum Primitive : int32_t {
        kCone, kBox, kBoxOutline, kCircle, kArrow, kGridLines, kQuad, kSphereOutline, kCylinderOutline,
        kFrustumOutline, kPrimitiveCount,
    };
    // Lines one draw of DrawLines takes; longer lists are drawn in batches.
    static constexpr int32_t kLinesPerBatch = 2048;
    static constexpr int32_t kFirstPart = 0;
    static constexpr int32_t kPartCount = 50;

    EditorObjectRenderer();
    ~EditorObjectRenderer() override;

    bool HitTestPart(Scenegraph::RenderContext* context, const Vector2& mouse, const Matrix44& matrix, int32_t part,
                     int32_t flags) override;
    void DrawPart(Scenegraph::RenderContext* context, const Matrix44& matrix, int32_t part, bool highlighted,
                  int32_t flags) override;
    void DrawCone(Scenegraph::RenderContext* context, const Matrix44& matrix, const float* colour) override;
    void DrawBox(Scenegraph::RenderContext* context, const Matrix44& matrix, const float* colour) override;
    void DrawBoxOutline(Scenegraph::RenderContext* context, const Matrix44& matrix, const float* colour) override;
    void DrawLines(Scenegraph::RenderContext* context, const Matrix44& matrix, const float* positions,
                   const float* colours, int32_t lineCount) override;
    void DrawCircle(Scenegraph::RenderContext* context, const Matrix44& matrix, const float* colour) override;
    void DrawArrow(Scenegraph::RenderContext* context, const Matrix44& matrix, const float* colour) override;
    void DrawGridLines(Scenegraph::RenderContext* context, const Matrix44& matrix, const float* colour) override;
    void DrawQuad(Scenegraph::RenderContext* context, const Matrix44& matrix, const float* colour) override;
    void DrawGridPlane(Scenegraph::RenderContext* context, const Matrix44& matrix, const float* colour) override;
    void DrawSphereOutline(Scenegraph::RenderContext* context, const Matrix44& matrix, const float* colour) override;
    void DrawCylinderOutline(Scenegraph::RenderContext* context, const Matrix44& matrix,
                             const float* colour) override;
    void DrawFrustumOutline(Scenegraph::RenderContext* context, const Matrix44& matrix,
                            const float* colour) override;

    // Draws the geometry with the matrix as world matrix, once per view of
    // a multi-view context (each into its view's viewport).
    void DrawPrimitive(RenderContext* context, BaseGeometry* geometry, const Matrix44& matrix, const float* colour,
                       const char* technique);

    BaseGeometry* GetPrimitive(Primitive kind) const { return m_primitives[kind]; }
    // The manipulator mesh of a part id, null for none.
    const ManipulatorMesh* GetPartMesh(int32_t part) const;
    // The manipulators' effect (its USE_DEPTH switch is custom bit 0).
    Shader* GetGizmoShader() const { return m_gizmoShader; }
    // Draws of DrawPrimitive and DrawPart since the renderer was made (tests).
    int32_t GetDrawCount() const { return m_drawCount; }

    // The part meshes all renderers share.
    struct SharedParts;

private:
    // The shared set, once a device exists.
    void TakeSharedResources();

    BaseGeometry* m_primitives[kPrimitiveCount] = {};
    BaseGeometry* m_lineGeometry = nullptr;
    BaseShader* m_editorShader = nullptr;
    Shader* m_gizmoShader = nullptr; // the manipulators' effect, switch USE_DEPTH
    SharedParts* m_parts = nullptr;
    int32_t m_drawCount = 0;
    bool m_sharedTaken = false;
};

} // namespace Tessarine::Fwd
