/*
 * Draws the outline of a planar patch and the path of a camera, both recovered from five marked
 * region points. Render adds a full-screen element whose callback leads to DrawMatchMove; that
 * solves a homography from a square to the marked points, then steps the linked camera through
 * time and chains the homographies between successive projections of five ground points. Each
 * chained result gives a camera position. The camera node is really moved while this happens, and
 * the draw context's matrices are replaced, so both have to be put back before the callback ends.
 */
#include "fwd/video/VideoMatchMoveNode.h"

#include "core/math/Colour.h"
#include "core/math/Vector2.h"
#include "core/math/Vector3.h"
#include "core/renderer/BaseDrawContext.h"
#include "d3d11/RenderDevice.h"
#include "fwd/render/EffectRenderElement.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderManager.h"
#include "fwd/familybase/VisionProcessingUtils.h"
#include "scenegraph/cameras/BaseCameraNode.h"
#include "scenegraph/editor/Region2DNode.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

namespace Tessarine::Fwd {

namespace {

// The plane's pose is solved with the plane facing the camera; a quarter
// turn about x lays it down as the ground.
constexpr float kMatchMoveGroundTurn = 1.5707964f;
// The aspect ratio the camera is evaluated at.
constexpr float kMatchMoveAspect = 1.77f;

// The order pairs with the region's first five points: corners from (-1, 1) through (-1, -1), (1,
// -1) and (1, 1), then the centre. Marking them in another order solves for a different pose.
const Core::Vector2 kMatchMoveSquare[5] = {{-1, 1}, {-1, -1}, {1, -1}, {1, 1}, {0, 0}};

// Five points on the ground plane y = 0, seen by the camera along its path.
const uint32_t kMatchMoveTargetBits[5][2] = {{0xBF3E9C94u, 0xBDE35428u},
                                             {0xBF6612B0u, 0xBF1BF7A2u},
                                             {0x3F340A94u, 0xBF212E34u},
                                             {0xBF76BF10u, 0xBE70B300u},
                                             {0x3F330362u, 0xBF65A22Fu}};

// Points are row vectors with the translation in row 3, so in a product such as view * projection
// the left matrix applies first.
Core::Vector3 MatchMoveTransform(const Core::Vector3& p, const Core::Matrix44& m)
{
    return Core::Vector3(p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0],
                         p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1],
                         p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + m.m[3][2]);
}

Core::Vector3 MatchMoveNormalised(const Core::Vector3& v, float length)
{
    // A zero vector comes back unchanged, which keeps a degenerate homography from dividing by
    // zero here.
    return length != 0.0f ? Core::Vector3(v.x / length, v.y / length, v.z / length) : v;
}

float MatchMoveLength(const Core::Vector3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// Evaluates the camera at time t and returns its view and projection.
void MatchMoveEvaluateCamera(Scenegraph::BaseCameraNode& camera, RenderContext* context, float t,
                             Core::Matrix44& view, Core::Matrix44& projection)
{
    // This changes the camera node itself, and the matrices are read only after all three calls.
    // Whoever calls it for another time must evaluate the camera again at the frame's time when
    // done.
    camera.EvaluateEnvelopes(context, t, false);
    camera.SetWorldTransform(context, nullptr);
    camera.SetAspectRatio(kMatchMoveAspect);
    view = camera.m_view;
    projection = camera.m_projection;
}

// Where the world point lands on the camera's image, normalised.
Core::Vector2 MatchMoveProject(const Core::Vector3& p, const Core::Matrix44& m)
{
    const Core::Vector3 xyz = MatchMoveTransform(p, m);
    const float w = p.x * m.m[0][3] + p.y * m.m[1][3] + p.z * m.m[2][3] + m.m[3][3];
    return w != 0.0f ? Core::Vector2(xyz.x / w, xyz.y / w) : Core::Vector2(xyz.x, xyz.y);
}

Core::Vector3 MatchMoveCameraPosition(const MatchMove::Homography& h, float fx, float fy, const Core::Matrix44& turn)
{
    Core::Matrix44 inverse;
    // The pose takes plane points to the camera, so its inverse takes the camera's origin to the
    // plane's space, and the translation row is the camera's position there.
    inverse.SetInverse(turn * VideoMatchMoveNode::PoseFromHomography(h, fx, fy), false, nullptr);
    return Core::Vector3(inverse.m[3][0], inverse.m[3][1], inverse.m[3][2]);
}

bool MatchMoveFinite(const Core::Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

} // namespace

VideoMatchMoveNode::VideoMatchMoveNode()
    : m_trackedFeatureSource("Tracked Feature Source"), m_planarRegion("Planar Region"), m_camera("Camera")
{
    m_trackedFeatureSource.AddAcceptedType(VideoProcessingBaseNode::kTypeId);
    m_planarRegion.AddAcceptedType(Scenegraph::Region2DNode::kTypeId);
    m_camera.AddAcceptedType(Scenegraph::BaseCameraNode::kTypeId);
}

VideoMatchMoveNode::~VideoMatchMoveNode() = default;

int32_t VideoMatchMoveNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_trackedFeatureSource);
    out.PushBack(&m_camera);
    out.PushBack(&m_planarRegion);
    return 3 + VideoProcessingBaseNode::GetNodeInputs(out);
}

void VideoMatchMoveNode::ProcessImage(RenderContext*, D3D11::RenderTarget*& outColour, D3D11::RenderTarget*)
{
    outColour = nullptr;
}

void VideoMatchMoveNode::Render(Scenegraph::RenderContext* baseContext, Scenegraph::BaseRenderManager* baseManager)
{
    auto* context = static_cast<RenderContext*>(baseContext);
    auto* manager = static_cast<RenderManager*>(baseManager);
    if (context && manager) {
        context->m_world = m_worldMatrix;
        context->UpdateWorldMatrices();
        VisionProcessingUtils& vision = GetVisionUtils();
        if (EffectRenderElement* element =
                    manager->AddEffectRenderElement(context, vision.GetFullScreenTriangle(), vision.GetMainEffect())) {
            element->m_callback = &DrawCallback;
            // The element keeps a plain pointer to this node, so the node has to outlive the
            // queued draw.
            element->m_callbackUser = this;
            element->m_node = this;
            element->m_frustumCull = false;
            element->m_castsShadows = false;
        }
    }
    VideoProcessingBaseNode::Render(baseContext, baseManager);
}

bool VideoMatchMoveNode::DrawCallback(void* user, EffectRenderElement*, RenderContext* context, RenderManager*, int32_t,
                                      BaseShader*)
{
    if (user && context) static_cast<VideoMatchMoveNode*>(user)->DrawMatchMove(context);
    return false;
}

Core::Matrix44 VideoMatchMoveNode::PoseFromHomography(const MatchMove::Homography& h, float fx, float fy)
{
    // A homography is fixed only up to a factor, which may be negative. The sign is chosen so that
    // the depth t.z is not negative: h[8] = -2 gives sign -1 and t.z = 2 / r.
    const float sign = h[8] < 0.0f ? -1.0f : 1.0f;
    Core::Vector3 a(sign * h[0] / fx, sign * h[3] / fy, sign * h[6]);
    Core::Vector3 b(sign * h[1] / fx, sign * h[4] / fy, sign * h[7]);
    const float na = MatchMoveLength(a), nb = MatchMoveLength(b);
    a = MatchMoveNormalised(a, na);
    b = MatchMoveNormalised(b, nb);
    // a and b are scaled to length 1 but may not be perpendicular, so their cross product can be
    // shorter than 1 and needs its own scaling: at 30 degrees apart its length is 0.5.
    Core::Vector3 c(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
    c = MatchMoveNormalised(c, MatchMoveLength(c));
    // One scale serves the whole translation, the mean of the two axis lengths, which image noise
    // can make unequal. With na = 2, nb = 4 and h[8] = 6, r is 3 and t.z is 2.
    const float r = std::fabs((na + nb) * 0.5f);
    const Core::Vector3 t(sign * (h[2] / fx / r), sign * (h[5] / fy / r), sign * (h[8] / r));
    Core::Matrix44 pose;
    pose.SetRows(a.x, a.y, a.z, 0, b.x, b.y, b.z, 0, c.x, c.y, c.z, 0, t.x, t.y, t.z, 1);
    return pose;
}

bool VideoMatchMoveNode::ChainHomography(const MatchMove::Homography& step, const MatchMove::Homography& accumulated,
                                         MatchMove::Homography& out)
{
    // Dividing by the last element fixes the step's free scale before it joins the chain, so such
    // factors don't build up over many steps. A last element of 2 halves every value. out is
    // written only on success, so a failed step leaves the caller's value alone.
    const float last = step[8];
    if (last == 0.0f || !std::isfinite(last)) return false;
    MatchMove::Homography normalised = step;
    for (float& e : normalised) e /= last;
    const MatchMove::Homography chained = MatchMove::Multiply(normalised, accumulated);
    for (const float e : chained)
        if (!std::isfinite(e)) return false;
    out = chained;
    return true;
}

void VideoMatchMoveNode::DrawMatchMove(RenderContext* context)
{
    auto* camera = m_camera.GetNumLinks() ? dynamic_cast<Scenegraph::BaseCameraNode*>(m_camera.GetNode(0)) : nullptr;
    auto* region =
            m_planarRegion.GetNumLinks() ? dynamic_cast<Scenegraph::Region2DNode*>(m_planarRegion.GetNode(0)) : nullptr;
    if (!camera || !region || !context) return;
    region->UpdatePoints();
    if (region->m_pointCount < 5) return;
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    Core::BaseDrawContext* draw = device ? device->GetDrawContext() : nullptr;
    if (!draw) return;

    Core::Matrix44 view0, projection0;
    MatchMoveEvaluateCamera(*camera, context, 0.0f, view0, projection0);
    // These focal scales of time 0 are used for every pose below, and PoseFromHomography divides
    // by them, hence the zero test.
    const float fx = projection0.m[0][0], fy = projection0.m[1][1];
    if (fx == 0.0f || fy == 0.0f) return;

    // From here to the restore at the end there is no return; one added in between would leave the
    // draw context with the wrong matrices.
    const Core::Matrix44 savedView = draw->m_view, savedProjection = draw->m_projection;
    draw->m_view.SetIdentity();
    // The context's matrix already holds the view, so the view slot is set to identity to avoid
    // applying it twice.
    draw->m_projection = context->m_viewProjection;
    Core::Matrix44 turn;
    turn.SetRotationX(kMatchMoveGroundTurn);

    Core::Vector2 marked[5];
    for (int i = 0; i < 5; ++i) marked[i] = Core::Vector2(region->m_points[i][0], region->m_points[i][1]);
    MatchMove::Homography h0;
    if (MatchMove::SolveHomography(kMatchMoveSquare, marked, 5, h0)) {
        Core::Matrix44 planeToWorld;
        planeToWorld.SetInverse(turn * PoseFromHomography(h0, fx, fy), false, nullptr);

        // The plane's outline from the camera's axes at time 0.
        const Core::Vector3 x(view0.m[0][0], view0.m[0][1], view0.m[0][2]);
        const Core::Vector3 z(view0.m[2][0], view0.m[2][1], view0.m[2][2]);
        const Core::Vector3 c(view0.m[3][0], view0.m[3][1], view0.m[3][2]);
        const float signs[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
        Core::Vector3 corners[4];
        for (int i = 0; i < 4; ++i) {
            const float sx = signs[i][0], sz = signs[i][1];
            corners[i] = MatchMoveTransform(
                    Core::Vector3(c.x + sx * x.x + sz * z.x, c.y + sx * x.y + sz * z.y, c.z + sx * x.z + sz * z.z),
                    planeToWorld);
        }
        Core::Vector3 outline[8];
        for (int i = 0; i < 4; ++i) {
            outline[2 * i] = corners[i];
            outline[2 * i + 1] = corners[(i + 1) % 4];
        }
        draw->DrawLines3D(outline, 4, Core::Colour(0.5f, 0.5f, 0.5f, 0.8f));

        // The camera path: frame-to-frame homographies of the target chained
        // onto the marked plane's.
        std::vector<Core::Vector3> path;
        // Starting from the marked plane's homography puts the path in the same space as the
        // outline.
        MatchMove::Homography accumulated = h0;
        Core::Vector3 previousPosition(planeToWorld.m[3][0], planeToWorld.m[3][1], planeToWorld.m[3][2]);
        Core::Vector2 previous[5];
        bool havePrevious = false;
        // The whole path is worked out again on each draw, so the cost grows with the frame's
        // time. At time 0 no step runs; the first step only fills previous and adds no line.
        for (int step = 0; float(step) * kPathStep < context->m_time; ++step) {
            const float t = float(step) * kPathStep;
            Core::Matrix44 view, projection;
            MatchMoveEvaluateCamera(*camera, context, t, view, projection);
            const Core::Matrix44 viewProjection = view * projection;
            Core::Vector2 q[5];
            for (int k = 0; k < 5; ++k) {
                const Core::Vector3 target(std::bit_cast<float>(kMatchMoveTargetBits[k][0]), 0.0f,
                                           std::bit_cast<float>(kMatchMoveTargetBits[k][1]));
                q[k] = MatchMoveProject(target, viewProjection);
            }
            if (havePrevious) {
                // A step whose homography cannot be normalised (last element
                // zero) or solved is skipped: the next one spans from the
                // last good projections, so the chain stays whole.
                MatchMove::Homography stepH, chained;
                if (!MatchMove::SolveHomography(previous, q, 5, stepH) ||
                    !ChainHomography(stepH, accumulated, chained))
                    continue;
                const Core::Vector3 position = MatchMoveCameraPosition(chained, fx, fy, turn);
                // The test comes before path, accumulated and previousPosition change, so a
                // rejected step leaves no trace. accumulated must always belong to the image whose
                // points previous holds.
                if (!MatchMoveFinite(position)) continue;
                path.push_back(previousPosition);
                path.push_back(position);
                accumulated = chained;
                previousPosition = position;
            }
            std::copy(q, q + 5, previous);
            havePrevious = true;
        }
        if (!path.empty())
            draw->DrawLines3D(path.data(), uint32_t(path.size() / 2), Core::Colour(1.0f, 0.5f, 0.3f, 1.0f));
    }
    // The camera keeps the state of the frame it was rendered with.
    Core::Matrix44 view, projection;
    MatchMoveEvaluateCamera(*camera, context, context->m_time, view, projection);
    draw->m_view = savedView;
    draw->m_projection = savedProjection;
}

} // namespace Tessarine::Fwd
