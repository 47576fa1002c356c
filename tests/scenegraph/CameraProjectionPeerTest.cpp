// Camera matrices checked against GLM's left-handed, zero-to-one depth
// projections and look-at. GLM works with column vectors, so its matrix is
// the transpose of ours: element [i][j] of a GLM matrix (column i, row j)
// is our m[i][j].

#include "SceneGraphTestSupport.h"
#include "scenegraph/cameras/CameraNode.h"
#include "scenegraph/cameras/OrbitCameraNode.h"
#include "scenegraph/cameras/RegionCameraNode.h"

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <cmath>

using namespace SgTest;

namespace {

// The tolerance is absolute up to a magnitude of 1 and relative above it. With planes 3 and 4, for
// instance, m[3][2] is -12 and may differ by 1.2e-4.
void ExpectSame(const Core::Matrix44& ours, const glm::mat4& theirs, float tolerance = 1e-5f)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(ours.m[i][j], theirs[i][j], tolerance * std::fmax(1.0f, std::fabs(theirs[i][j])))
                << "element " << i << "," << j;
}

// Takes the base class so that plain, region and orbit cameras go through the same three steps, in
// the order they need.
void Build(BaseCameraNode& camera, float aspect)
{
    RenderContext context;
    camera.EvaluateEnvelopes(&context, 0.0f, false);
    camera.SetWorldTransform(&context, nullptr);
    camera.SetAspectRatio(aspect);
}

} // namespace

TEST(CameraProjectionPeerTest, PerspectiveMatchesGlm)
{
    // zoomOrDegrees is a zoom when useFov is false and a vertical angle in degrees when it is
    // true.
    struct Case {
        bool useFov;
        float zoomOrDegrees, aspect, nearPlane, farPlane;
    };
    const Case cases[] = {
        {false, 3.0f, 16.0f / 9.0f, 0.01f, 200.0f}, {false, 1.0f, 1.0f, 0.1f, 1000.0f},
        {false, 0.4f, 0.5f, 1.0f, 50.0f},           {true, 60.0f, 4.0f / 3.0f, 0.5f, 300.0f},
        {true, 120.0f, 2.35f, 0.01f, 10000.0f},     {true, 15.0f, 1.0f, 3.0f, 4.0f},
    };
    for (const Case& c : cases) {
        CameraNode camera;
        camera.m_useFieldOfView = c.useFov;
        (c.useFov ? camera.m_fieldOfViewY : camera.m_zoom).SetDefault(c.zoomOrDegrees);
        camera.m_nearPlane = c.nearPlane;
        camera.m_farPlane = c.farPlane;
        Build(camera, c.aspect);
        // GLM wants the vertical angle in radians, so a zoom is converted first: zoom 0.4 is 2
        // atan(2.5), about 136 degrees.
        const float fovY = c.useFov ? glm::radians(c.zoomOrDegrees) : 2.0f * std::atan(1.0f / c.zoomOrDegrees);
        ExpectSame(camera.m_projection, glm::perspectiveLH_ZO(fovY, c.aspect, c.nearPlane, c.farPlane));
    }
}

TEST(CameraProjectionPeerTest, OrthographicMatchesGlm)
{
    for (float zoom : {0.5f, 2.0f, 3.0f, 10.0f})
        for (float aspect : {1.0f, 16.0f / 9.0f, 0.75f}) {
            CameraNode camera;
            camera.m_orthographic = true;
            camera.m_zoom.SetDefault(zoom);
            Build(camera, aspect);
            // Zoom 0.5 shows a height of 4, and at aspect 0.75 a width of 3.
            const float h = 2.0f / zoom, w = h * aspect;
            ExpectSame(camera.m_projection, glm::orthoLH_ZO(-w / 2, w / 2, -h / 2, h / 2, 0.01f, 200.0f));
        }

    RegionCameraNode region;
    region.m_orthographic = true;
    // The rectangle runs from -3 to 5 and from 2 down to -4, so it is 8 by 6 whichever corner is
    // higher. The projection is centred, -4 to 4 and -3 to 3, since the view carries the offset.
    // Its depth range is -2000 to 2000 instead of the near and far planes.
    region.m_topLeftX.SetDefault(-3.0f);
    region.m_bottomRightX.SetDefault(5.0f);
    region.m_topLeftY.SetDefault(2.0f);
    region.m_bottomRightY.SetDefault(-4.0f);
    Build(region, 1.0f);
    ExpectSame(region.m_projection, glm::orthoLH_ZO(-4.0f, 4.0f, -3.0f, 3.0f, -2000.0f, 2000.0f));
}

TEST(CameraProjectionPeerTest, RigViewsMatchGlmLookAt)
{
    RegionCameraNode region;
    region.m_topLeftX.SetDefault(-2.0f);
    region.m_bottomRightX.SetDefault(6.0f);
    region.m_topLeftY.SetDefault(1.0f);
    region.m_bottomRightY.SetDefault(3.0f);
    region.m_distance.SetDefault(5.0f);
    // The rectangle's centre is (2, 2) in its own two coordinates. The eye stands 5 units off it,
    // on the negative side for axes 0 and 2 and on the positive side for axis 1.
    const glm::vec3 eyes[3] = {{-5, 2, 2}, {2, 5, 2}, {2, 2, -5}};
    const glm::vec3 centres[3] = {{0, 2, 2}, {2, 0, 2}, {2, 2, 0}};
    const glm::vec3 ups[3] = {{0, 1, 0}, {0, 0, 1}, {0, 1, 0}};
    for (int32_t axis = 0; axis < 3; ++axis) {
        SCOPED_TRACE(axis);
        region.m_axis = axis;
        Build(region, 1.0f);
        ExpectSame(region.m_view, glm::lookAtLH(eyes[axis], centres[axis], ups[axis]));
        // Half the height over the distance is 1 / 5, and the aspect ratio is the rectangle's 8 /
        // 2 = 4, not the 1 given to Build.
        ExpectSame(region.m_projection, glm::perspectiveLH_ZO(2.0f * std::atan(1.0f / 5.0f), 4.0f, 0.01f, 200.0f));
    }

    OrbitCameraNode orbit;
    orbit.GetTransformEnvelope(Node::kPositionX)->SetDefault(1.0f);
    orbit.GetTransformEnvelope(Node::kPositionY)->SetDefault(-2.0f);
    orbit.GetTransformEnvelope(Node::kRotationPitch)->SetDefault(glm::radians(30.0f));
    orbit.GetTransformEnvelope(Node::kRotationHeading)->SetDefault(glm::radians(40.0f));
    orbit.m_distance.SetDefault(8.0f);
    Build(orbit, 1.5f);
    // Forward of heading h and pitch p: (sin h cos p, -sin p, cos h cos p).
    const float h = glm::radians(40.0f), p = glm::radians(30.0f);
    const glm::vec3 forward(std::sin(h) * std::cos(p), -std::sin(p), std::cos(h) * std::cos(p));
    // Perpendicular to forward for any h and p: the dot product is sin p cos p (sin² h + cos² h) -
    // sin p cos p = 0.
    const glm::vec3 up(std::sin(h) * std::sin(p), std::cos(p), std::cos(h) * std::sin(p));
    const glm::vec3 centre(1.0f, -2.0f, 0.0f);
    // The orbit camera's position is the point it looks at; the eye lies 8 units behind, at about
    // (-3.45, 2, -5.31).
    ExpectSame(orbit.m_view, glm::lookAtLH(centre - 8.0f * forward, centre, up), 1e-4f);
}
