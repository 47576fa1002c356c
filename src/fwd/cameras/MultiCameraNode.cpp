/*
 * Lays the linked cameras' views out as a grid of cells and writes each view's matrices and
 * viewport into the render context's multi-view block. PrepareFrame works out the cell through
 * CellSize, reports any side that had to shrink, then fills one slot per view. The slots hold
 * copies, so a linked camera has to be evaluated and given its aspect ratio before its matrices
 * are read.
 */
#include "fwd/cameras/MultiCameraNode.h"

#include "core/math/MatrixFunctions.h"
#include "core/system/LogMessage.h"
#include "core/system/SizeClampRecord.h"
#include "d3d11/RenderDevice.h"
#include "fwd/render/RenderContext.h"

#include <algorithm>
#include <string>

namespace Tessarine::Fwd {

namespace {

const char* const kMultiCameraSource = "Cameras\\MultiCameraNode";

// The topmost ancestor along the first parents.
Scenegraph::BaseNode* TopOf(Scenegraph::BaseNode* node)
{
    // The step limit ends the walk if parent links form a loop; a null node comes back as null.
    for (int32_t depth = 0; node && node->GetNumParents() > 0 && depth < 4096; ++depth) node = node->GetParent(0);
    return node;
}

} // namespace

MultiCameraNode::MultiCameraNode() = default;

MultiCameraNode::~MultiCameraNode() = default;

bool MultiCameraNode::CellSize(uint32_t widthResolution, uint32_t heightResolution, uint32_t views,
                               uint32_t outputWidth, uint32_t outputHeight, uint32_t maxSide, uint32_t& width,
                               uint32_t& height)
{
    // A resolution of 0 means unset. The output width is divided by the number of views, not by
    // the columns: 6 views on a 1920 x 1080 output give cells of 320 x 1080 in 4 columns and 2
    // rows.
    width = widthResolution ? widthResolution : outputWidth / std::max(views, 1u);
    height = heightResolution ? heightResolution : outputHeight;
    const uint32_t columns = std::clamp(views, 1u, kViewsPerRow);
    // Rounds up to whole rows: 4 views take 1, 5 take 2 and 12 take 3.
    const uint32_t rows = std::max(1u, (views + kViewsPerRow - 1) / kViewsPerRow);
    bool fits = true;
    // The product is taken in 64 bits because a 32-bit one could wrap and pass the test. With 6
    // views and a set width of 5000, 5000 * 4 = 20000 exceeds 16384, so the width becomes 16384 /
    // 4 = 4096.
    if (uint64_t(width) * columns > maxSide) {
        width = std::max(1u, maxSide / columns);
        fits = false;
    }
    if (uint64_t(height) * rows > maxSide) {
        height = std::max(1u, maxSide / rows);
        fits = false;
    }
    return fits;
}

void MultiCameraNode::PrepareFrame(Scenegraph::RenderContext* sceneContext)
{
    if (!sceneContext) return;
    auto* context = static_cast<RenderContext*>(sceneContext);
    MultiViewState& block = context->m_sourceViewState;

    const uint32_t linked = m_cameraNodes.GetNumLinks();
    if (linked > kMaxViews && !m_toldTooManyViews) {
        m_toldTooManyViews = true;
        TESS_LOG(Core::LogLevel::Warning, kMultiCameraSource, "linked <= kMaxViews")
            << "multi camera '" << m_name << "': " << linked << " cameras linked; only the first " << kMaxViews
            << " are drawn";
    }
    const uint32_t views = std::min(linked, kMaxViews);

    uint32_t outputWidth = context->m_frameWidth, outputHeight = context->m_frameHeight;
    if (D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance()) {
        const Platform::Gpu::Viewport& viewport = device->GetViewport();
        // A viewport under one pixel on either side would truncate to 0, so the context's frame
        // size is kept instead.
        if (viewport.Width >= 1.0f && viewport.Height >= 1.0f) {
            outputWidth = uint32_t(viewport.Width);
            outputHeight = uint32_t(viewport.Height);
        }
    }
    uint32_t w = 0, h = 0, wantedWidth = 0, wantedHeight = 0;
    const uint32_t width = uint32_t(m_widthResolution), height = uint32_t(m_heightResolution);
    // The limit of ~0u gives the size as asked for; comparing it with the second result shows
    // which side was cut.
    CellSize(width, height, views, outputWidth, outputHeight, ~0u, wantedWidth, wantedHeight);
    if (!CellSize(width, height, views, outputWidth, outputHeight, kMaxGridSide, w, h)) {
        const std::string why =
                "makes a grid of views past the " + std::to_string(kMaxGridSide) + " pixels a texture's side can be";
        if (w != wantedWidth)
            Core::RecordSizeClamp(this, m_name, "Width Resolution", wantedWidth, why, std::to_string(w));
        if (h != wantedHeight)
            Core::RecordSizeClamp(this, m_name, "Height Resolution", wantedHeight, why, std::to_string(h));
    }

    block.m_viewCount = int32_t(views);
    block.m_cullingInflate = 0;
    Scenegraph::BaseNode* top = TopOf(this);
    const float aspect = h ? float(w) / float(h) : 1.0f;
    for (uint32_t k = 0; k < views; ++k) {
        Scenegraph::BaseNode* node = m_cameraNodes.GetNode(k);
        // The kind check is what makes the cast in the other branch valid; a group linked to
        // itself counts as a cell without a camera.
        if (!node || node == this || !node->IsKindOf(BaseCameraNode::kPrime)) {
            // A cell without a camera shows what the group itself sees.
            block.m_viewTransforms[k].SetIdentity();
            block.m_inverseViewTransforms[k].SetIdentity();
            block.m_projections[k] = m_projection;
            block.m_fourthTransforms[k] = m_previousProjection;
            block.m_previousViewTransforms[k].SetIdentity();
            block.m_viewProjections[k] = m_projection;
        } else {
            auto* camera = static_cast<BaseCameraNode*>(node);
            // This frame's pose, not the last frame's: the scene evaluates
            // its nodes only after the camera set-up.
            if (top && top != this) BaseNode::EvaluateNodeFromRoot(top, camera, context);
            // The cell's shape, not the output's, sets the aspect ratio, and it goes in before the
            // projection is copied.
            camera->SetAspectRatio(aspect);
            block.m_viewTransforms[k] = camera->m_view;
            block.m_inverseViewTransforms[k] = Core::MatrixInverse(nullptr, camera->m_view);
            block.m_projections[k] = camera->m_projection;
            block.m_fourthTransforms[k] = camera->m_previousProjection;
            block.m_previousViewTransforms[k] = camera->m_previousView;
            block.m_viewProjections[k] = camera->m_view * camera->m_projection;
            block.m_nearPlanes[k] = camera->GetNearPlane();
            block.m_farPlanes[k] = camera->GetFarPlane();
            const Core::Vector3 position = Core::MatrixGetTranslation(camera->m_worldMatrix);
            block.m_eyePositions[k][0] = position.x;
            block.m_eyePositions[k][1] = position.y;
            block.m_eyePositions[k][2] = position.z;
            block.m_eyePositions[k][3] = 1.0f;
        }
        block.m_eyeIndices[k] = 0;
        // Cells fill left to right, then downwards: with cells of 320 x 1080, view 5 is column 1
        // of row 1 and starts at (320, 1080).
        block.m_viewports[k] = {float((k % kViewsPerRow) * w), float((k / kViewsPerRow) * h), float(w), float(h), 0.0f,
                                1.0f};
    }
    block.m_viewWidth = w;
    block.m_viewHeight = h;
}

} // namespace Tessarine::Fwd
