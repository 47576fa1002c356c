// The views that the stereo, headset and multi cameras write for one
// frame: where each view's cell lies in the layer's grid, and that drawing
// view i with the camera's view and the view's offset projection sees the
// scene from the eye or linked camera it stands for (checked against the
// same matrices built on the CPU). The headset camera runs with a stand-in
// headset; its dynamic resolution and eye size follow tables of cases.
#include "core/math/Matrix44.h"
#include "core/math/MatrixFunctions.h"
#include "d3d11/BaseHMD.h"
#include "fwd/cameras/HMDCameraNode.h"
#include "fwd/cameras/MultiCameraNode.h"
#include "fwd/cameras/StereoCameraNode.h"
#include "fwd/render/RenderContext.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace Tessarine;
namespace SG = Tessarine::Scenegraph;
using Core::Matrix44;

namespace {

// Each element is compared on its own with an absolute tolerance, so a failure names its row and
// column. The default of 1e-4 leaves room for the rounding of products and inverses. Entries far
// above 1 get no extra allowance.
void CamBExpectMatrix(const Matrix44& actual, const Matrix44& expected, const std::string& what, float tolerance = 1e-4f)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(actual.m[r][c], expected.m[r][c], tolerance) << what << " [" << r << "][" << c << "]";
}

Core::Vector3 CamBTranslation(const Matrix44& m) { return Core::MatrixGetTranslation(m); }

// A lens camera at a position, turned by a heading (radians, about y).
std::unique_ptr<Fwd::CameraNode> CamBLens(float x, float y, float z, float heading, float aspect)
{
    // The world matrix is written directly, without going through SetWorldTransform. Vectors are
    // rows here and the translation sits in row 3, so rotation * translation turns the camera on
    // the spot and then moves it. The opposite order would swing its position around the origin
    // whenever the heading is not zero.
    auto camera = std::make_unique<Fwd::CameraNode>();
    Matrix44 rotation, translation;
    rotation.SetRotationY(heading);
    translation.SetTranslation(x, y, z);
    camera->m_worldMatrix = rotation * translation;
    camera->SetAspectRatio(aspect);
    return camera;
}

// The world point seen by a view: where the camera's view combined with
// the view's offset matrix puts the eye.
Core::Vector3 CamBEyeOf(const Matrix44& cameraView, const Matrix44& offset)
{
    // In its own space the eye sits at the origin, so the inverse of the combined view carries the
    // origin to the eye's world position, which is the translation row. For an unturned camera at
    // x = 2 and an offset that adds 0.1 to x, the eye is where x - 2 + 0.1 = 0, at 1.9.
    return CamBTranslation(Core::MatrixInverse(nullptr, cameraView * offset));
}

// --- multi camera ----------------------------------------------------------

TEST(CamBMultiCamera, FiveCamerasFillTheGridInRowsOfFour)
{
    Fwd::MultiCameraNode group;
    std::vector<std::unique_ptr<Fwd::CameraNode>> cameras;
    // Position, heading and near plane differ from camera to camera, so a view written into the
    // wrong slot fails the checks below. The lenses start with an aspect ratio of 1, which
    // PrepareFrame has to replace with that of the cell.
    for (int k = 0; k < 5; ++k) {
        cameras.push_back(CamBLens(float(k), 1.0f, -10.0f + float(k), 0.3f * float(k), 1.0f));
        cameras.back()->m_nearPlane = 0.1f * float(k + 1);
        group.m_cameraNodes.AddLink(cameras.back().get());
    }
    Fwd::RenderContext context;
    context.m_frameWidth = 1920;
    context.m_frameHeight = 1080;
    group.PrepareFrame(&context);

    const Fwd::MultiViewState& views = context.m_sourceViewState;
    ASSERT_EQ(views.m_viewCount, 5);
    // With no resolution set, the frame's width is shared among all five views (1920 / 5 = 384),
    // while each view keeps the full height. View k lies in column k % 4 and row k / 4, so view 4
    // starts the second row at (0, 1080) and the grid takes 1536 x 2160 pixels.
    EXPECT_EQ(views.m_viewWidth, 384u);
    EXPECT_EQ(views.m_viewHeight, 1080u);
    EXPECT_EQ(views.m_cullingInflate, 0);
    const float cells[5][2] = {{0, 0}, {384, 0}, {768, 0}, {1152, 0}, {0, 1080}};
    for (int k = 0; k < 5; ++k) {
        SCOPED_TRACE("view " + std::to_string(k));
        EXPECT_FLOAT_EQ(views.m_viewports[k].m_x, cells[k][0]);
        EXPECT_FLOAT_EQ(views.m_viewports[k].m_y, cells[k][1]);
        EXPECT_FLOAT_EQ(views.m_viewports[k].m_width, 384.0f);
        EXPECT_FLOAT_EQ(views.m_viewports[k].m_height, 1080.0f);
        // The group's own view is the identity: view k is camera k's.
        const Fwd::CameraNode& camera = *cameras[size_t(k)];
        // The product is compared because it decides where a point is drawn. How the camera's
        // matrices are divided between the two arrays is left open. The same goes for the previous
        // frame, whose projection is held in m_fourthTransforms.
        CamBExpectMatrix(views.m_viewTransforms[k] * views.m_projections[k], camera.m_view * camera.m_projection,
                         "view-projection");
        // The frame before: the camera's previous view and projection.
        CamBExpectMatrix(views.m_previousViewTransforms[k] * views.m_fourthTransforms[k],
                         camera.m_previousView * camera.m_previousProjection, "previous view-projection");
        // Built for the cell's aspect ratio.
        EXPECT_NEAR(camera.m_projection.m[1][1] / camera.m_projection.m[0][0], 384.0f / 1080.0f, 1e-4f);
        const Core::Vector3 at = CamBTranslation(camera.m_worldMatrix);
        EXPECT_FLOAT_EQ(views.m_eyePositions[k][0], at.x);
        EXPECT_FLOAT_EQ(views.m_eyePositions[k][2], at.z);
        EXPECT_FLOAT_EQ(views.m_nearPlanes[k], 0.1f * float(k + 1));
        EXPECT_EQ(views.m_eyeIndices[k], 0);
    }
}

// A resolution of 0 takes its size from the output: the width divided by the number of views,
// rounded down (1920 / 9 gives 213), and the whole height. A side too large for the grid shrinks
// to the limit divided by the columns or rows, so three rows of 8192 become 16384 / 3 = 5461 each.
// The result is false once a side has been cut.
TEST(CamBMultiCamera, CellSizes)
{
    struct Case {
        uint32_t widthResolution, heightResolution, views, outputWidth, outputHeight;
        uint32_t width, height;
        bool fits;
    } cases[] = {
        {0, 0, 5, 1920, 1080, 384, 1080, true},
        {0, 0, 0, 1920, 1080, 1920, 1080, true}, // no camera: nothing to share
        {640, 360, 12, 1920, 1080, 640, 360, true},
        {8192, 100, 4, 1920, 1080, 4096, 100, false},  // four cells of 8192: wider than a texture
        {8192, 100, 2, 1920, 1080, 8192, 100, true},   // two fit exactly
        {0, 8192, 9, 1920, 1080, 213, 5461, false},    // three rows of 8192: too high
    };
    for (const auto& c : cases) {
        uint32_t w = 0, h = 0;
        const bool fits = Fwd::MultiCameraNode::CellSize(c.widthResolution, c.heightResolution, c.views, c.outputWidth,
                                                         c.outputHeight, Fwd::MultiCameraNode::kMaxGridSide, w, h);
        const std::string what = std::to_string(c.widthResolution) + "x" + std::to_string(c.heightResolution) + " n" +
                                 std::to_string(c.views);
        EXPECT_EQ(w, c.width) << what;
        EXPECT_EQ(h, c.height) << what;
        EXPECT_EQ(fits, c.fits) << what;
        // This repeats the grid's layout independently of CellSize: at most four columns, and the
        // views divided by four and rounded up for the rows, so 9 views need 3. Zero views count
        // as one cell, which keeps both factors at 1 or more. The products below are formed in 64
        // bits so that an oversized cell can't wrap round and pass.
        const uint32_t columns = std::min(std::max(c.views, 1u), 4u), rows = std::max(1u, (c.views + 3) / 4);
        EXPECT_LE(uint64_t(w) * columns, 16384u) << what;
        EXPECT_LE(uint64_t(h) * rows, 16384u) << what;
    }
}

TEST(CamBMultiCamera, OnlyTheFirstTwelveCamerasAreDrawnAndOversizeGridsShrink)
{
    Fwd::MultiCameraNode group;
    group.m_name = "Wall";
    std::vector<std::unique_ptr<Fwd::CameraNode>> cameras;
    // Two cameras more than a frame can hold are linked. PrepareFrame has to stop at twelve views
    // and leave cameras 12 and 13 out, without failing.
    for (int k = 0; k < 14; ++k) {
        cameras.push_back(CamBLens(float(k), 0, 0, 0, 1));
        group.m_cameraNodes.AddLink(cameras.back().get());
    }
    group.m_widthResolution = 8192; // four of them are twice a texture's width
    group.m_heightResolution = 64;
    TessTest::LogCapture log(true);
    Fwd::RenderContext context;
    context.m_frameWidth = 256;
    context.m_frameHeight = 128;
    // Three frames run with the same settings so that the counts at the end can tell a warning
    // given once from one repeated every frame. The node's name is set beforehand because the size
    // warning quotes it.
    for (int frame = 0; frame < 3; ++frame) group.PrepareFrame(&context);

    const Fwd::MultiViewState& views = context.m_sourceViewState;
    ASSERT_EQ(views.m_viewCount, 12);
    EXPECT_EQ(views.m_viewWidth, 4096u);
    EXPECT_EQ(views.m_viewHeight, 64u);
    // View 11 is in column 3 and row 2, the last cell of a full grid. Its x shows that the columns
    // are spaced by the clamped width of 4096 and not by the requested 8192. The height of 64 fits
    // three times and stays as it was set.
    EXPECT_FLOAT_EQ(views.m_viewports[11].m_x, 3 * 4096.0f);
    EXPECT_FLOAT_EQ(views.m_viewports[11].m_y, 2 * 64.0f);
    CamBExpectMatrix(views.m_viewTransforms[11], cameras[11]->m_view, "view 11 is camera 11");
    const char* const shrunk = "node \"Wall\": \"Width Resolution\" 8192 makes a grid of views past the 16384 "
                               "pixels a texture's side can be; clamped to 4096";
    int tooMany = 0, tooLarge = 0;
    for (const auto& record : log.Records()) {
        if (record.message.find("14 cameras linked; only the first 12") != std::string::npos) ++tooMany;
        if (record.message.find(shrunk) != std::string::npos) ++tooLarge;
    }
    EXPECT_EQ(tooMany, 1) << "once over three frames";
    EXPECT_EQ(tooLarge, 1) << "once over three frames";
}

// --- stereo camera ---------------------------------------------------------

TEST(CamBStereoCamera, EyesSitToEachSideOfTheCameraInTwoCells)
{
    // Three headings show that the eyes part along the camera's own right-hand axis and not along
    // the world's x. At a quarter turn the shift falls on the world's z axis instead.
    struct Case {
        float heading, distance;
    } cases[] = {{0.0f, 0.1f}, {1.5707964f, 0.1f}, {0.7f, 0.35f}};
    for (const Case& c : cases) {
        SCOPED_TRACE("heading " + std::to_string(c.heading));
        Fwd::StereoCameraNode camera;
        Matrix44 rotation, translation;
        rotation.SetRotationY(c.heading);
        translation.SetTranslation(2, 1, -5);
        camera.m_worldMatrix = rotation * translation;
        camera.m_interocularDistance.SetValue(c.distance);
        camera.SetAspectRatio(1.0f);
        camera.m_previousProjection.SetTranslation(0, 0, 7); // recognisable
        Fwd::RenderContext context;
        context.m_frameWidth = 64;
        context.m_frameHeight = 48;
        // The context gets the same position as the world matrix. Both eyes are expected to report
        // it in m_eyePositions, while their sideways shift appears in the view offsets alone.
        context.m_cameraPosition = Core::Vector3(2, 1, -5);
        camera.PrepareFrame(&context);

        const Fwd::MultiViewState& views = context.m_sourceViewState;
        ASSERT_EQ(views.m_viewCount, 2);
        // Each eye gets the full frame size, not half of it, so the two cells side by side cover
        // 128 x 48 pixels.
        EXPECT_EQ(views.m_viewWidth, 64u);
        EXPECT_EQ(views.m_viewHeight, 48u);
        // The camera's right-hand axis in the world: the first row of its
        // world matrix.
        const Core::Vector3 right(camera.m_worldMatrix.m[0][0], camera.m_worldMatrix.m[0][1],
                                  camera.m_worldMatrix.m[0][2]);
        for (int eye = 0; eye < 2; ++eye) {
            // The distance is applied in full to each side, eye 0 to the left and eye 1 to the
            // right. With 0.1 the unturned eyes stand at x = 1.9 and 2.1, which is 0.2 apart.
            const float side = eye == 0 ? -c.distance : c.distance;
            const Core::Vector3 at = CamBEyeOf(camera.m_view, views.m_viewTransforms[eye]);
            EXPECT_NEAR(at.x, 2 + side * right.x, 1e-4f) << "eye " << eye;
            EXPECT_NEAR(at.y, 1 + side * right.y, 1e-4f) << "eye " << eye;
            EXPECT_NEAR(at.z, -5 + side * right.z, 1e-4f) << "eye " << eye;
            CamBExpectMatrix(views.m_viewTransforms[eye] * views.m_inverseViewTransforms[eye], Matrix44(),
                             "offset times inverse");
            CamBExpectMatrix(views.m_viewProjections[eye], views.m_viewTransforms[eye] * camera.m_projection,
                             "offset projection");
            CamBExpectMatrix(views.m_fourthTransforms[eye], camera.m_previousProjection, "previous projection");
            CamBExpectMatrix(views.m_previousViewTransforms[eye], views.m_viewTransforms[eye], "offset before");
            EXPECT_FLOAT_EQ(views.m_viewports[eye].m_x, eye * 64.0f);
            EXPECT_FLOAT_EQ(views.m_viewports[eye].m_width, 64.0f);
            EXPECT_FLOAT_EQ(views.m_viewports[eye].m_height, 48.0f);
            EXPECT_EQ(views.m_eyeIndices[eye], eye);
            EXPECT_FLOAT_EQ(views.m_eyePositions[eye][0], 2.0f); // the camera's own position
        }
    }
}

// --- headset camera --------------------------------------------------------

// A headset that reports fixed eye poses, projections, eye size and head
// positions.
class CamBStandInHeadset : public D3D11::BaseHMD {
public:
    bool Initialise() override { return true; }
    bool Connect() override { return true; }
    void Shutdown() override {}
    bool SubmitFrame(D3D11::Texture*) override { return true; }
    bool Update() override { return true; }
    // The mask keeps the index at 0 or 1, within the two poses, whatever number is passed.
    Matrix44 GetEyeMatrix(int32_t eye) override { return m_poses[eye & 1]; }
    Matrix44 GetProjection(int32_t eye, float zNear, float zFar) override
    {
        // The angle grows with the eye, 1.2 for eye 0 and 1.3 for eye 1, so that swapped
        // projections show up in the comparison.
        Matrix44 p;
        p.SetPerspectiveFovLH(1.2f + 0.1f * float(eye), 0.9f, zNear, zFar);
        return p;
    }
    // Writes the size straight into the inherited fields, standing in for what a connected headset
    // would report.
    void SetEyeSize(uint32_t w, uint32_t h)
    {
        m_eyeWidth = w;
        m_eyeHeight = h;
    }
    // The base class keeps sums and a count, from which the average is formed, so the wanted
    // average is multiplied by the count here. A height of 1.6 over 4 samples is stored as a sum
    // of 6.4.
    void SetHeadPositions(float x, float y, float z, uint32_t count)
    {
        m_headPositionSumX = x * float(count);
        m_headPositionSumY = y * float(count);
        m_headPositionSumZ = z * float(count);
        m_headPositionCount = count;
    }
    Matrix44 m_poses[2];
};

// Replaces the three sources the camera reads from outside itself, so a test can set them as plain
// fields. The headset pointer is borrowed, and leaving it null selects the path without a headset.
// The default rate of 100 frames a second, 10 ms each, leaves the dynamic scale where it is.
class CamBHeadsetCamera : public Fwd::HMDCameraNode {
public:
    Core::BaseHMD* GetHeadset() const override { return m_headset; }
    double GetMeanFrameRate() const override { return m_frameRate; }
    int32_t GetResolutionPercentage() const override { return m_percentage; }
    Core::BaseHMD* m_headset = nullptr;
    double m_frameRate = 100.0;
    int32_t m_percentage = 100;
};

// Joins a headset with fixed poses to a camera placed at (3, 0.5, -4) through its transform
// envelopes. The poses are turned as well as moved, so a wrong multiplication order shows. The rig
// releases the headset it created.
struct CamBHeadsetRig {
    CamBHeadsetRig()
    {
        headset = new CamBStandInHeadset();
        Matrix44 turn, left, right;
        turn.SetRotationY(0.4f);
        left.SetTranslation(-0.032f, 1.7f, 0.2f);
        right.SetTranslation(0.032f, 1.7f, 0.2f);
        headset->m_poses[0] = turn * left;
        headset->m_poses[1] = turn * right;
        headset->SetEyeSize(800, 900);
        camera.m_headset = headset;
        for (int axis = 0; axis < 3; ++axis)
            camera.GetTransformEnvelope(axis)->SetDefaultValue(axis == 0 ? 3.0f : axis == 1 ? 0.5f : -4.0f);
    }
    ~CamBHeadsetRig() { headset->Release(); }
    // Runs one frame in the order the camera depends on: the envelopes are evaluated before the
    // world transform that uses their values, and PrepareFrame comes last because it writes out
    // the views built from that state.
    void Frame(Fwd::RenderContext& context)
    {
        camera.EvaluateEnvelopes(&context, context.m_time, false);
        camera.SetWorldTransform(&context, nullptr);
        camera.Update(nullptr, &context, nullptr);
        camera.PrepareFrame(&context);
    }
    CamBStandInHeadset* headset;
    CamBHeadsetCamera camera;
};

TEST(CamBHeadsetCamera, EyeViewsFollowTheHeadsetPosesOnTheRig)
{
    struct Case {
        const char* name;
        int32_t x, y, z;
    } cases[] = {{"as tracked", 0, 0, 0}, {"recentred", 1, 1, 1}, {"recentred in x", 1, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CamBHeadsetRig rig;
        rig.camera.m_recentreX = c.x;
        rig.camera.m_recentreY = c.y;
        rig.camera.m_recentreZ = c.z;
        rig.headset->SetHeadPositions(0.5f, 1.6f, -0.2f, 4);
        Fwd::RenderContext context;
        context.m_time = 1.0f; // past the scene's start: the average is kept
        rig.Frame(context);

        Matrix44 rigMatrix;
        rigMatrix.SetTranslation(3.0f, 0.5f, -4.0f);
        CamBExpectMatrix(rig.camera.GetRig(), rigMatrix, "rig");
        const float centre[3] = {0.5f, 1.6f, -0.2f};
        const int32_t flags[3] = {c.x, c.y, c.z};
        const Fwd::MultiViewState& views = context.m_sourceViewState;
        ASSERT_EQ(views.m_viewCount, 2);
        for (int eye = 0; eye < 2; ++eye) {
            // The expected pose is worked out apart from the camera: on each recentred axis the
            // average head position is taken off before the rig is applied. For eye 0 in x that
            // gives -0.032 - 0.5 + 3 = 2.468, against 2.968 as tracked. The rotation is left
            // alone.
            Matrix44 pose = rig.headset->m_poses[eye];
            for (int axis = 0; axis < 3; ++axis)
                if (flags[axis]) pose.m[3][axis] -= centre[axis];
            const Matrix44 world = pose * rigMatrix;
            CamBExpectMatrix(rig.camera.GetEyeWorld(eye), world, "eye world " + std::to_string(eye));
            // Drawn with the camera's view and the view's offset: the eye's view.
            CamBExpectMatrix(rig.camera.m_view * views.m_viewTransforms[eye], Core::MatrixInverse(nullptr, world),
                             "eye view " + std::to_string(eye));
            // The near and far planes of 0.01 and 200 are what a camera with untouched settings
            // must hand to the headset.
            CamBExpectMatrix(views.m_projections[eye], rig.headset->GetProjection(eye, 0.01f, 200.0f),
                             "projection " + std::to_string(eye));
            const Core::Vector3 at = CamBTranslation(world);
            EXPECT_NEAR(views.m_eyePositions[eye][0], at.x, 1e-5f);
            EXPECT_NEAR(views.m_eyePositions[eye][1], at.y, 1e-5f);
            EXPECT_NEAR(views.m_eyePositions[eye][2], at.z, 1e-5f);
            EXPECT_EQ(views.m_eyeIndices[eye], eye);
        }
        // Children follow the tracked head: the node's world is eye 0's.
        CamBExpectMatrix(rig.camera.m_worldMatrix, rig.camera.GetEyeWorld(0), "node world");
        EXPECT_EQ(views.m_viewWidth, 800u);
        EXPECT_EQ(views.m_viewHeight, 900u);
        EXPECT_FLOAT_EQ(views.m_viewports[1].m_x, 800.0f);
    }
}

// With no headset both offsets are the identity and both eyes share the camera's own projection.
// The eye size falls back to 1332 x 1586, though the context is given no frame size.
TEST(CamBHeadsetCamera, WithoutAHeadsetBothEyesSeeThroughTheCamera)
{
    CamBHeadsetCamera camera;
    camera.GetTransformEnvelope(2)->SetDefaultValue(-6.0f);
    Fwd::RenderContext context;
    camera.EvaluateEnvelopes(&context, 0.0f, false);
    camera.SetWorldTransform(&context, nullptr);
    camera.PrepareFrame(&context);
    const Fwd::MultiViewState& views = context.m_sourceViewState;
    ASSERT_EQ(views.m_viewCount, 2);
    EXPECT_EQ(views.m_viewWidth, 1332u);
    EXPECT_EQ(views.m_viewHeight, 1586u);
    for (int eye = 0; eye < 2; ++eye) {
        CamBExpectMatrix(views.m_viewTransforms[eye], Matrix44(), "offset " + std::to_string(eye));
        CamBExpectMatrix(views.m_projections[eye], camera.m_projection, "projection " + std::to_string(eye));
        EXPECT_NEAR(views.m_eyePositions[eye][2], -6.0f, 1e-5f);
    }
}

// The restart applies while the time is below 0.2, and 0.2 itself already keeps all four samples.
// The average must still be 1.6 after a restart, so the old average lives on as the single
// remaining sample and the recentred view does not jump. A new rig for each case sets the count
// back to 4.
TEST(CamBHeadsetCamera, TheHeadAverageRestartsOnlyAtTheSceneStart)
{
    struct Case {
        float time;
        uint32_t count;
    } cases[] = {{0.0f, 1u}, {0.19f, 1u}, {0.2f, 4u}, {3.0f, 4u}};
    for (const Case& c : cases) {
        CamBHeadsetRig rig;
        rig.headset->SetHeadPositions(0.5f, 1.6f, -0.2f, 4);
        Fwd::RenderContext context;
        context.m_time = c.time;
        rig.Frame(context);
        EXPECT_EQ(rig.headset->GetHeadPositionCount(), c.count) << c.time;
        float x = 0, y = 0, z = 0;
        rig.headset->GetAverageHeadPosition(x, y, z);
        EXPECT_NEAR(y, 1.6f, 1e-5f) << c.time;
    }
}

// The step works on the frame time, 1000 / rate: 8 ms multiplies the scale by 1.05, 12.5 ms by
// 0.9, and 9 to 10 ms leaves it. The limits follow, so 0.98 * 1.05 = 1.029 ends at 1, and 0.105 *
// 0.9 = 0.0945 ends at 0.1 even with a minimum of 0. A rate of 0 must be handled as a slow frame
// and not divide by zero.
TEST(CamBHeadsetCamera, DynamicScaleSteps)
{
    struct Case {
        const char* name;
        float scale;
        double frameRate;
        float step, minimum, maximum;
        float expected;
    } cases[] = {
        {"10 ms holds", 0.7f, 100.0, 1 / 30.f, 0.5f, 1.0f, 0.7f},
        {"9 ms holds", 0.7f, 1000.0 / 9.0, 1 / 30.f, 0.5f, 1.0f, 0.7f},
        {"8 ms rises 5 %", 0.7f, 125.0, 1 / 30.f, 0.5f, 1.0f, 0.735f},
        {"12.5 ms falls 10 %", 0.7f, 80.0, 1 / 30.f, 0.5f, 1.0f, 0.63f},
        {"rises to the maximum", 0.98f, 125.0, 1 / 30.f, 0.5f, 1.0f, 1.0f},
        {"falls to the minimum", 0.52f, 80.0, 1 / 30.f, 0.5f, 1.0f, 0.5f},
        {"never below 0.1", 0.105f, 80.0, 1 / 30.f, 0.0f, 1.0f, 0.1f},
        {"never above 1", 1.0f, 125.0, 1 / 30.f, 0.5f, 4.0f, 1.0f},
        {"minimum above maximum: the minimum wins", 0.7f, 100.0, 1 / 30.f, 0.8f, 0.6f, 0.8f},
        {"no frame rate reads as a very long frame", 0.7f, 0.0, 1 / 30.f, 0.5f, 1.0f, 0.63f},
        {"paused: frozen", 0.7f, 80.0, 0.0f, 0.5f, 1.0f, 0.7f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(Fwd::HMDCameraNode::StepDynamicScale(c.scale, c.frameRate, c.step, c.minimum, c.maximum),
                    c.expected, 1e-5f)
            << c.name;
}

TEST(CamBHeadsetCamera, DynamicResolutionShrinksTheEyeCellsFrameByFrame)
{
    CamBHeadsetRig rig;
    rig.camera.m_useDynamicResolution = 1;
    rig.camera.m_dynamicMinScale.SetDefaultValue(0.5f);
    rig.camera.m_dynamicMaxScale.SetDefaultValue(1.0f);
    rig.camera.m_frameRate = 80.0;
    Fwd::RenderContext context;
    context.m_time = 1.0f;
    context.m_deltaTime = 1.0f / 30.0f;
    // One rig runs through the whole list because each frame starts from the scale the last one
    // left. The scale begins at 1 and is multiplied by 0.9 each time. The seventh step would reach
    // about 0.478, so the minimum of 0.5 holds it from there on.
    const float expected[] = {0.9f, 0.81f, 0.729f, 0.6561f, 0.59049f, 0.531441f, 0.5f, 0.5f};
    for (float scale : expected) {
        rig.Frame(context);
        EXPECT_NEAR(rig.camera.GetDynamicScale(), scale, 1e-5f);
        const Fwd::MultiViewState& views = context.m_sourceViewState;
        // The drawn width is rounded up: at a scale of 0.729, 583.2 becomes 584. It is computed
        // from the camera's own scale because a tiny difference from the table's value could tip
        // the rounding by a whole pixel. The second eye starts where the first one's reduced width
        // ends.
        EXPECT_FLOAT_EQ(views.m_viewports[0].m_width, std::ceil(800.0f * rig.camera.GetDynamicScale()));
        EXPECT_FLOAT_EQ(views.m_viewports[1].m_x, views.m_viewports[0].m_width);
        EXPECT_EQ(views.m_viewWidth, 800u) << "the cells keep their full size";
    }
    context.m_deltaTime = 0.0f; // paused
    // At 125 frames a second the scale would rise, so staying at 0.5 shows that the pause holds
    // it. The next running frame then rises to 0.5 * 1.05 = 0.525.
    rig.camera.m_frameRate = 125.0;
    rig.Frame(context);
    EXPECT_NEAR(rig.camera.GetDynamicScale(), 0.5f, 1e-6f);
    context.m_deltaTime = 1.0f / 30.0f;
    rig.Frame(context);
    EXPECT_NEAR(rig.camera.GetDynamicScale(), 0.525f, 1e-6f);
}

// The percentage divides the size: 50 doubles each side (1332 * 100 / 50 = 2664) and 200 halves
// it. Zero and negative values leave the base size unchanged, which also avoids a division by
// zero.
TEST(CamBHeadsetCamera, EyeSizeFromTheResolutionPercentage)
{
    struct Case {
        int32_t percentage;
        uint32_t width, height;
    } cases[] = {{100, 1332, 1586}, {50, 2664, 3172}, {200, 666, 793}, {0, 1332, 1586}, {-20, 1332, 1586}};
    for (const auto& c : cases) {
        uint32_t w = 0, h = 0;
        Fwd::HMDCameraNode::BaseEyeSize(1332, 1586, c.percentage, w, h);
        EXPECT_EQ(w, c.width) << c.percentage;
        EXPECT_EQ(h, c.height) << c.percentage;
        // The same through a frame without a headset.
        CamBHeadsetCamera camera;
        camera.m_percentage = c.percentage;
        Fwd::RenderContext context;
        camera.PrepareFrame(&context);
        EXPECT_EQ(context.m_sourceViewState.m_viewWidth, c.width) << c.percentage;
        EXPECT_EQ(context.m_sourceViewState.m_viewHeight, c.height) << c.percentage;
    }
}

} // namespace
