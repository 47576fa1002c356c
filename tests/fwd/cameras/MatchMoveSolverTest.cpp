// The match-move camera's solver: robust plane homographies from tracked
// points with outliers, the pose of a plane homography, the spread samples
// and what degenerate tracking data does to the accumulated motion.
#include "fwd/cameras/CameraMatchMoveNode.h"
#include "fwd/cameras/MatchMoveSolver.h"
#include "fwd/cameras/TrackedFeatureSource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

using namespace Tessarine;
namespace MM = Tessarine::Fwd::MatchMove;
using Core::Vector2;

namespace {

// A feature tracker whose frames the test writes. A frame may carry points
// beyond its count (what a reader that runs past the frame's end would see).
class MatchMoveFeatures : public Fwd::TrackedFeatureSource {
public:
    // The count is kept apart from the vector's size, so that a frame can hold more points than it
    // admits to.
    struct Frame {
        std::vector<Vector2> points;
        int32_t count;
    };

    void SetFeaturesInUse(bool inUse) override { m_inUse = inUse; }
    int32_t GetRecordedFrameCount() const override { return int32_t(m_frames.size()); }
    const Vector2* GetFramePoints(int32_t frame, int32_t& count) const override
    {
        // The count is zeroed before the range check, so a frame out of range gives null with no
        // points. Otherwise the pointer leads into the stored frame and is good only while that
        // frame stays unchanged.
        count = 0;
        if (frame < 0 || frame >= int32_t(m_frames.size())) return nullptr;
        count = m_frames[size_t(frame)].count;
        return m_frames[size_t(frame)].points.data();
    }
    // The points are copied here, not moved: the order in which arguments are set up is
    // unspecified, and the size might be read from a vector already emptied.
    void Add(std::vector<Vector2> points) { Add(points, int32_t(points.size())); }
    void Add(std::vector<Vector2> points, int32_t count) { m_frames.push_back({std::move(points), count}); }

    bool m_inUse = false;
    std::vector<Frame> m_frames;
};

// Points spread over -0.9 .. 0.9 from a fixed linear congruential sequence.
std::vector<Vector2> MatchMoveScatter(int32_t count, uint32_t seed)
{
    std::vector<Vector2> points;
    uint32_t state = seed;
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        // The upper 24 bits of the state fit a float exactly and give a value from 0 up to 1,
        // which is stretched to -0.9 .. 0.9; one half becomes 0. The unsigned arithmetic wraps, so
        // a seed repeats its points.
        return float(state >> 8) / float(1u << 24) * 1.8f - 0.9f;
    };
    for (int32_t i = 0; i < count; ++i) {
        // x is drawn on its own first. Two calls in one argument list could run in either order
        // and swap the coordinates between compilers.
        const float x = next();
        points.emplace_back(x, next());
    }
    return points;
}

std::vector<Vector2> MatchMoveMapped(const MM::Homography& h, const std::vector<Vector2>& points)
{
    std::vector<Vector2> out(points.size());
    // The order is kept, as the solver pairs point i of one frame with point i of the other.
    for (size_t i = 0; i < points.size(); ++i) EXPECT_TRUE(MM::Apply(h, points[i], out[i]));
    return out;
}

void ExpectHomographyNear(const MM::Homography& actual, const MM::Homography& expected, float tolerance)
{
    // A homography is the same motion at any scale, but this compares element by element, so both
    // sides must already be scaled to a last element of 1.
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(actual[size_t(i)], expected[size_t(i)], tolerance) << "element " << i;
}

// The camera's lens as a document's "Zoom" of 3 sets it, with the
// projection built for a square view.
void MatchMoveLens(Fwd::CameraMatchMoveNode& camera)
{
    camera.m_zoom.SetValue(3.0f);
    camera.SetAspectRatio(1.0f);
}

// A gentle perspective motion of the image plane, h8 = 1.
const MM::Homography kMatchMoveMotion = {1.04f, 0.03f, 0.05f, -0.02f, 0.97f, -0.03f, 0.06f, -0.04f, 1.0f};

TEST(MatchMoveSolverTest, FortyPointsWithOneInFiveAnOutlierGiveTheTrueHomography)
{
    const std::vector<Vector2> first = MatchMoveScatter(40, 7);
    std::vector<Vector2> second = MatchMoveMapped(kMatchMoveMotion, first);
    // Every fifth feature was tracked onto something else.
    for (size_t i = 0; i < second.size(); i += 5) {
        // The shift grows from 0.2 at point 0 to 0.55 at point 35, so the eight outliers do not
        // agree on a motion of their own.
        second[i].x += 0.2f + 0.01f * float(i);
        second[i].y -= 0.15f;
    }

    MM::Homography h;
    ASSERT_TRUE(MM::EstimateHomography(first.data(), second.data(), 40, h));
    ExpectHomographyNear(h, kMatchMoveMotion, 1e-4f);
    EXPECT_EQ(MM::CountOutliers(first.data(), second.data(), 40, h), 8);

    // The camera accumulates it as its plane motion since the first frame.
    MatchMoveFeatures features;
    features.Add(first);
    features.Add(second);
    Fwd::CameraMatchMoveNode camera;
    MatchMoveLens(camera);
    // The last two arguments, null and 0, mean that no region is given; only the tracked points
    // count here.
    camera.Solve(0.5f, &features, nullptr, 0);
    EXPECT_TRUE(features.m_inUse);
    ExpectHomographyNear(camera.GetAccumulatedHomography(), kMatchMoveMotion, 1e-4f);
    EXPECT_EQ(camera.GetLastProcessedFrame(), 1);

    // A third frame moves on from the second: the motions compose.
    features.Add(MatchMoveMapped(kMatchMoveMotion, second));
    // Mapping the second frame carries its outliers along with the true motion, which would make
    // them good matches between frames 1 and 2. Overwriting them makes them outliers again.
    for (size_t i = 0; i < 40; i += 5) features.m_frames[2].points[i] = Vector2(0.95f, -0.95f + 0.01f * float(i));
    camera.Solve(0.6f, &features, nullptr, 0);
    MM::Homography twice = MM::Multiply(kMatchMoveMotion, kMatchMoveMotion);
    // The product's last element is 1.0042, so it is divided out before comparing. Dividing in
    // place works because element 8 comes last and still holds its old value for the others.
    for (float& e : twice) e /= twice[8];
    ExpectHomographyNear(camera.GetAccumulatedHomography(), twice, 1e-4f);
    EXPECT_EQ(camera.GetLastProcessedFrame(), 2);

    // Rewinding to the start accumulates again from the first frame.
    camera.Solve(0.0f, &features, nullptr, 0);
    ExpectHomographyNear(camera.GetAccumulatedHomography(), twice, 1e-4f);
    // One frame has no partner to be matched with, so the motion is exactly the identity and no
    // frame counts as processed.
    features.m_frames.resize(1);
    camera.Solve(0.0f, &features, nullptr, 0);
    ExpectHomographyNear(camera.GetAccumulatedHomography(), MM::kIdentity, 0.0f);
    EXPECT_EQ(camera.GetLastProcessedFrame(), -1);
}

TEST(MatchMoveSolverTest, PoseOfAPlaneHomographyIsItsRotationAndTranslation)
{
    const float fx = 1.7f, fy = 2.3f;
    Core::Matrix44 rotation;
    rotation.SetRotationXYZ(0.3f, -0.2f, 0.1f);
    const Core::Vector3 r1(rotation.m[0][0], rotation.m[0][1], rotation.m[0][2]);
    const Core::Vector3 r2(rotation.m[1][0], rotation.m[1][1], rotation.m[1][2]);
    const Core::Vector3 t(0.4f, -0.3f, 5.0f);
    // G = K [r1 r2 t] up to a scale, of either sign.
    for (const float scale : {1.0f, 2.5f, -0.75f}) {
        SCOPED_TRACE(scale);
        const MM::Homography g = {scale * fx * r1.x, scale * fx * r2.x, scale * fx * t.x,
                                  scale * fy * r1.y, scale * fy * r2.y, scale * fy * t.y,
                                  scale * r1.z,      scale * r2.z,      scale * t.z};
        Core::Matrix44 pose;
        ASSERT_TRUE(MM::HomographyToPose(g, fx, fy, pose));
        // The homography carries only the first two rows of the rotation; the third is the
        // solver's own work and is compared with them.
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col) EXPECT_NEAR(pose.m[row][col], rotation.m[row][col], 1e-5f);
        EXPECT_NEAR(pose.m[3][0], t.x, 1e-4f);
        EXPECT_NEAR(pose.m[3][1], t.y, 1e-4f);
        EXPECT_NEAR(pose.m[3][2], t.z, 1e-4f);
        EXPECT_FLOAT_EQ(pose.m[3][3], 1.0f);
    }
}

TEST(MatchMoveSolverTest, WithoutMotionOrRegionTheCameraStandsBeforeTheGround)
{
    Fwd::CameraMatchMoveNode camera;
    MatchMoveLens(camera);
    const float fx = camera.m_projection.m[0][0], fy = camera.m_projection.m[1][1];
    camera.Solve(1.0f, nullptr, nullptr, 0);

    Core::Matrix44 pose;
    // The distance is the harmonic mean of the two projection scales, so where fx equals fy it is
    // that same value.
    pose.SetTranslation(0.0f, 0.0f, 2.0f / (1.0f / fx + 1.0f / fy));
    Core::Matrix44 turn;
    turn.SetRotationX(1.5707964f);
    // With row vectors the left matrix acts first: a quarter turn about X, then the move along z.
    const Core::Matrix44 expected = turn * pose;
    // The aspect ratio is set again after solving, so the loop also checks that m_view still shows
    // the solved view afterwards.
    camera.SetAspectRatio(1.0f);
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(camera.GetSolvedView().Element(i), expected.Element(i), 1e-5f) << i;
        EXPECT_NEAR(camera.m_view.Element(i), expected.Element(i), 1e-5f) << i;
    }
    // The world matrix is the view's inverse whatever the node's transform.
    const Core::Matrix44 product = camera.m_worldMatrix * camera.m_view;
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(product.Element(i), Core::Matrix44().Element(i), 1e-5f) << i;
}

TEST(MatchMoveSolverTest, SpreadSamplesLowerTheirThresholdStepByStep)
{
    // From point 0 only the diagonal point 3 lies beyond 0.4. Once the threshold is 0.28, points 1
    // and 2 join the two already picked, which gives the order 0, 3, 1, 2. Starts of 7 and -1 both
    // wrap to point 3.
    const std::vector<Vector2> square03 = {{0, 0}, {0.3f, 0}, {0, 0.3f}, {0.3f, 0.3f}};
    const struct {
        const char* name;
        std::vector<Vector2> points;
        int32_t start;
        bool found;
        int32_t indices[4];
    } cases[] = {
        // Far points first; a close neighbour of the first is passed over.
        {"far points at 0.4", {{0, 0}, {0.1f, 0}, {0.5f, 0}, {0, 0.5f}, {0.5f, 0.5f}}, 0, true, {0, 2, 3, 4}},
        // The diagonal (0.42) passes 0.4; the sides (0.3) only 0.28.
        {"sides at 0.28", square03, 0, true, {0, 3, 1, 2}},
        {"start wraps round", square03, 7, true, {3, 0, 1, 2}},
        {"negative start", square03, -1, true, {3, 0, 1, 2}},
        // 0.07 passes the last threshold, 0.067228.
        {"sides at 0.067228", {{0, 0}, {0.07f, 0}, {0, 0.07f}, {0.07f, 0.07f}}, 0, true, {0, 3, 1, 2}},
        {"sides below every threshold", {{0, 0}, {0.066f, 0}, {0, 0.066f}, {0.066f, 0.066f}}, 0, false, {}},
        {"three points", {{0, 0}, {1, 0}, {0, 1}}, 0, false, {}},
        {"one point", {{0, 0}}, 0, false, {}},
        {"coincident points", {{0.2f, 0.2f}, {0.2f, 0.2f}, {0.2f, 0.2f}, {0.2f, 0.2f}, {0.2f, 0.2f}}, 0, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // No valid index is -1, so an entry the function failed to write cannot pass for a pick.
        int32_t indices[4] = {-1, -1, -1, -1};
        ASSERT_EQ(MM::PickSpreadSample(indices, c.points.data(), int32_t(c.points.size()), c.start), c.found);
        if (!c.found) continue;
        for (int i = 0; i < 4; ++i) EXPECT_EQ(indices[i], c.indices[i]) << i;
    }
    int32_t unused[4];
    EXPECT_FALSE(MM::PickSpreadSample(unused, nullptr, 0, 0));
}

TEST(MatchMoveSolverTest, DegenerateTrackingLeavesTheMotionAsItWas)
{
    // No sample of spread points, coincident points, a zero homography.
    const std::vector<Vector2> huddle = {{0, 0}, {0.01f, 0}, {0, 0.01f}, {0.01f, 0.01f}, {0.02f, 0.02f}};
    MM::Homography h = MM::kIdentity;
    // The widest gap here is about 0.028, below the last threshold of 0.067228, so no sample of
    // four points can be drawn.
    EXPECT_FALSE(MM::EstimateHomography(huddle.data(), huddle.data(), int32_t(huddle.size()), h));
    const Vector2 same[4] = {{0.3f, 0.3f}, {0.3f, 0.3f}, {0.3f, 0.3f}, {0.3f, 0.3f}};
    EXPECT_FALSE(MM::NormalisingTransform(same, h));
    Core::Matrix44 pose;
    pose.SetTranslation(1, 2, 3);
    const Core::Matrix44 before = pose;
    // The first two columns are zero and give no directions for the rotation. In the next call a
    // projection scale of 0 cannot be divided out. Either way the pose passed in must stay exactly
    // as it was.
    EXPECT_FALSE(MM::HomographyToPose(MM::Homography{0, 0, 1, 0, 0, 1, 0, 0, 1}, 1.5f, 1.5f, pose));
    EXPECT_FALSE(MM::HomographyToPose(MM::kIdentity, 0.0f, 1.5f, pose));
    for (int i = 0; i < 16; ++i) EXPECT_EQ(pose.Element(i), before.Element(i));

    const std::vector<Vector2> first = MatchMoveScatter(40, 11);
    const struct {
        const char* name;
        std::vector<Vector2> second;
    } cases[] = {
        {"all within 0.05", std::vector<Vector2>(40, Vector2(0.5f, 0.5f))},
        {"three points", {first[0], first[1], first[2]}},
        {"nothing finite", std::vector<Vector2>(40, Vector2(NAN, NAN))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MatchMoveFeatures features;
        features.Add(first);
        // A good frame comes first, so the motion to be kept is not the identity and a reset would
        // be noticed.
        features.Add(MatchMoveMapped(kMatchMoveMotion, first));
        Fwd::CameraMatchMoveNode camera;
        MatchMoveLens(camera);
        camera.Solve(0.5f, &features, nullptr, 0);
        // A copy taken before the bad frame arrives, since the second Solve may change the
        // camera's own view.
        const Core::Matrix44 view = camera.GetSolvedView();
        features.Add(c.second);
        camera.Solve(0.6f, &features, nullptr, 0);
        ExpectHomographyNear(camera.GetAccumulatedHomography(), kMatchMoveMotion, 1e-4f);
        for (int i = 0; i < 16; ++i) {
            EXPECT_TRUE(std::isfinite(camera.GetSolvedView().Element(i)));
            EXPECT_NEAR(camera.GetSolvedView().Element(i), view.Element(i), 1e-6f);
        }
    }
}

TEST(MatchMoveSolverTest, AFrameWithFewerPointsIsReadOnlyAsFarAsItGoes)
{
    // The newest frame lost its last 25 features. What lies behind its 15
    // points moved another way, and would outvote them if it were read.
    const std::vector<Vector2> first = MatchMoveScatter(40, 3);
    const MM::Homography other = {0.9f, -0.05f, -0.1f, 0.04f, 1.1f, 0.08f, -0.05f, 0.02f, 1.0f};
    std::vector<Vector2> second = MatchMoveMapped(kMatchMoveMotion, first);
    const std::vector<Vector2> stale = MatchMoveMapped(other, first);
    // The 25 stale points form a majority over the 15 good ones. They are stored in the same
    // vector, so reading past the count gives a wrong motion and not a crash.
    for (size_t i = 15; i < 40; ++i) second[i] = stale[i];

    MatchMoveFeatures features;
    features.Add(first);
    features.Add(second, 15);
    Fwd::CameraMatchMoveNode camera;
    MatchMoveLens(camera);
    camera.Solve(0.5f, &features, nullptr, 0);
    ExpectHomographyNear(camera.GetAccumulatedHomography(), kMatchMoveMotion, 1e-4f);
}

TEST(MatchMoveSolverTest, TheRegionHomographyMapsTheCanonicalSquareOntoTheCorners)
{
    // The fifth point is where the diagonals cross: two fifths of the way from (-0.4, 0.1) to
    // (0.6, -0.5) lies (0, -0.14). A homography keeps crossings, so it matches the square's centre
    // and five points ask for the same mapping as four.
    const Vector2 corners[5] = {{-0.4f, 0.1f}, {-0.6f, -0.5f}, {0.6f, -0.5f}, {0.4f, 0.1f}, {0.0f, -0.14f}};
    const Vector2 canonical[4] = {{-1, 1}, {-1, -1}, {1, -1}, {1, 1}};
    for (const int32_t count : {4, 5}) {
        SCOPED_TRACE(count);
        MM::Homography q;
        ASSERT_TRUE(MM::RegionHomography(corners, count, q));
        for (int i = 0; i < 4; ++i) {
            Vector2 mapped;
            ASSERT_TRUE(MM::Apply(q, canonical[i], mapped));
            EXPECT_NEAR(mapped.x, corners[i].x, 1e-4f);
            EXPECT_NEAR(mapped.y, corners[i].y, 1e-4f);
        }
    }
    MM::Homography q = MM::kIdentity;
    // A homography has eight unknowns and a point settles two, so three corners are not enough.
    EXPECT_FALSE(MM::RegionHomography(corners, 3, q));
}

} // namespace
