// Passes that read a layer's depth back into the world, played through
// cameras of several views, each document in one run.
// - A multi camera of eight lenses (16 x 18 cells, four a row, so views 4
//   to 7 lie in the second row) before a grey wall whose face is the plane
//   z = -0.5, on a multisampled layer (four samples): "Output G-Buffer"
//   channel 5 shows each view's world position (frame 3; views 6 and up
//   are no second eye here, so nothing moves them), and, in the first six
//   views, "Fog
//   Scattering" moves each pixel of the plain scene (frame 33) towards red
//   by the amount of its lens's ray (frame 63), and "Render To Object
//   Surface" paints a 2D field's orange disc of radius about 1 round the
//   origin onto the wall (frame 93). A ray-marched field of a green ring
//   in a box of half-size 0.3 round (0.5, 0.5) shows in no view while it
//   lies wholly behind the wall's face (frame 123) and in every view while
//   the face cuts it (frame 153).
// - A stereo panorama at the origin before a wall 0.8 ahead (interocular
//   distance 0.6, convergence 10): the second eye draws every point p moved
//   sideways by 0.6 x clamp((10 - |p|) x 0.1, -1, 1), so it sees p from an
//   eye moved the other way, and its fog is that of its own, longer ray
//   (the plain scene in frame 1, the fog in frame 4), and the disc is
//   painted where the wall is (frame 7); the point renderer's sprites,
//   straight ahead, at the middle of a side face and straight up, face each
//   eye along its own ray (frame 8). Image effects such as "Output G-Buffer"
//   work on the panorama's resolved picture, so only the fog, which runs
//   before the resolve, is played here.
// Every compared pixel is checked against the pass's formula evaluated on
// the CPU at the world point the pixel's view shows.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

using namespace TessTest;

namespace {

struct MvPoint {
    double x, y, z;
};

MvPoint MvMinus(const MvPoint& a, const MvPoint& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
MvPoint MvPlus(const MvPoint& a, const MvPoint& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
MvPoint MvScaled(const MvPoint& a, double k) { return {a.x * k, a.y * k, a.z * k}; }
double MvDot(const MvPoint& a, const MvPoint& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
MvPoint MvCross(const MvPoint& a, const MvPoint& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double MvLength(const MvPoint& a) { return std::sqrt(MvDot(a, a)); }
MvPoint MvUnit(const MvPoint& a) { return MvScaled(a, 1.0 / MvLength(a)); }

// The fog of both documents: colour red, blend amount 0.5, no sun, no
// height offset; the cameras stand at height 0. Its density is 2 before the
// lenses and 10 before the panorama (0.2 and 1 in the formula).
constexpr double kMvFogBlend = 0.5;

// The fog amount along the ray from the eye to the point.
double MvFogAmount(const MvPoint& eye, const MvPoint& point, double density)
{
    const MvPoint ray = MvMinus(point, eye);
    const double d = std::min(MvLength(ray), 300.0);
    double y = ray.y / MvLength(ray);
    if (y > -0.0001 && y < 0.0001) y = 0.0001;
    const double f = std::max((1.0 - std::exp(-d * y * density)) / y, 0.0) * kMvFogBlend;
    return std::clamp(f, 0.0, 1.0);
}

Rgb MvFogged(const Rgb& plain, double f)
{
    auto channel = [f](int c, double fog) { return int(std::lround(c + f * (255.0 * fog - c))); };
    return Rgb{channel(plain.r, 1.0), channel(plain.g, 0.0), channel(plain.b, 0.0)};
}

int MvLevel(double v) { return int(std::lround(255.0 * std::clamp(v, 0.0, 1.0))); }

class PlayerMultiViewPassesGpuTest : public ::testing::Test {
protected:
    struct Frames {
        PlayedFrame pass, plain, fog, painted, hidden, cut, sprites;
    };

    // The frames of the pass (when there is one), the plain scene, the fog
    // and the painted disc; with marched >= 0 also those of the hidden and
    // the cut field (marched and marched + 30), and with sprites >= 0 that
    // of the sprites. A frame below 0 is not asked for.
    Frames Play(const std::string& name, const std::string& size, int pass, int plain, int fog, int painted,
                int marched = -1, int sprites = -1)
    {
        Frames f;
        const std::vector<std::pair<int, PlayedFrame*>> wanted = {
                {pass, &f.pass},       {plain, &f.plain},    {fog, &f.fog},
                {painted, &f.painted}, {marched, &f.hidden}, {marched >= 0 ? marched + 30 : -1, &f.cut},
                {sprites, &f.sprites}};
        int last = -1;
        for (const auto& [frame, into] : wanted) last = std::max(last, frame);
        std::string also;
        for (const auto& [frame, into] : wanted)
            if (frame >= 0 && frame != last) also += " +automatedtestingalso " + std::to_string(frame);
        std::string output;
        const std::string png =
                PlayFilesToFrame(m_folder, name, {{"Tessarine.script", ReadPlayerData("postfx3d/" + name + ".script")}},
                                 last, output, size + also);
        EXPECT_FALSE(png.empty()) << output;
        EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
        EXPECT_EQ(output.find("WARNING"), std::string::npos) << output;
        if (png.empty()) return f;
        const std::string out = "out-" + name + "/" + name;
        for (const auto& [frame, into] : wanted)
            if (frame >= 0)
                *into = ReadPlayedFrame(frame == last ? png
                                                      : m_folder.Disk(out + "-" + std::to_string(frame) + ".png"));
        return f;
    }

    // The disc painted onto the wall: orange well inside it, the plain scene
    // (within a few levels: the field's texels fade out past the edge) well
    // outside it; the edge, from inner to outer (wider where a pixel spans
    // more of the wall), is skipped. The number of pixels compared inside
    // and outside.
    static std::pair<int, int> ExpectDisc(const PlayedFrame& painted, const PlayedFrame& plain, const std::string& what,
                                          int tolerance, double inner, double outer,
                                          const std::function<bool(int, int, MvPoint&)>& point)
    {
        auto part = [&](bool in, int within) {
            return ExpectPixels(painted, what + (in ? " inside" : " outside"), within, [&](int i, int j, Rgb& want) {
                MvPoint p;
                if (!point(i, j, p)) return false;
                const double r = std::hypot(p.x, p.y);
                if (in ? r > inner : r < outer) return false;
                want = in ? Rgb{255, 128, 64} : plain.At(i, j);
                return true;
            });
        };
        return {part(true, tolerance), part(false, tolerance + 12)};
    }

    // Compares every pixel the expectation answers; returns how many.
    static int ExpectPixels(const PlayedFrame& frame, const std::string& what, int tolerance,
                            const std::function<bool(int, int, Rgb&)>& expected)
    {
        int compared = 0, wrong = 0;
        for (int j = 0; j < frame.height; ++j)
            for (int i = 0; i < frame.width; ++i) {
                Rgb want;
                if (!expected(i, j, want)) continue;
                ++compared;
                if (!RgbNear(frame.At(i, j), want, tolerance) && ++wrong <= 5)
                    ADD_FAILURE() << what << ": pixel " << i << "," << j << " is " << frame.At(i, j) << ", not "
                                  << want;
            }
        return compared;
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
};

// Eight lenses, each looking along +z with zoom 5 (half the cell's height
// spans 0.2 x the distance), and the wall point at the centre of each pixel
// of its 16 x 18 cell.
TEST_F(PlayerMultiViewPassesGpuTest, EachViewOfAMultiCameraShowsAndFogsTheWorldPointItsPixelSees)
{
    const Frames f = Play("multi-view-passes", "", 3, 33, 63, 93, 123);
    ASSERT_EQ(f.pass.width, 64);
    ASSERT_EQ(f.pass.height, 36);
    ASSERT_EQ(f.fog.width, 64);
    ASSERT_EQ(f.plain.width, 64);
    constexpr int kCellWidth = 16, kCellHeight = 18;
    const MvPoint lenses[8] = {{0.5, 0.5, -2.5}, {0.3, 0.6, -3.5}, {0.6, 0.4, -1.5}, {0.5, 0.5, -4.5},
                               {0.4, 0.5, -2.0}, {0.5, 0.3, -3.0}, {0.7, 0.6, -2.0}, {0.55, 0.45, -2.8}};
    struct Seen {
        int view;
        MvPoint eye, point;
    };
    auto seen = [&](int i, int j) {
        const int view = i / kCellWidth + 4 * (j / kCellHeight);
        const MvPoint& eye = lenses[std::min(view, 7)];
        const double perPixel = 0.2 * (-0.5 - eye.z) / (kCellHeight / 2.0);
        const double li = i % kCellWidth + 0.5 - kCellWidth / 2.0, lj = kCellHeight / 2.0 - (j % kCellHeight + 0.5);
        return Seen{view, eye, {eye.x + li * perPixel, eye.y + lj * perPixel, -0.5}};
    };
    int perView[8] = {};
    const int positions = ExpectPixels(f.pass, "world position", 3, [&](int i, int j, Rgb& want) {
        const Seen s = seen(i, j);
        ++perView[s.view];
        want = Rgb{MvLevel(s.point.x), MvLevel(s.point.y), 0};
        return true;
    });
    EXPECT_EQ(positions, 8 * kCellWidth * kCellHeight);
    for (int v = 0; v < 8; ++v) EXPECT_EQ(perView[v], kCellWidth * kCellHeight) << "view " << v;

    double least = 1.0, most = 0.0;
    const int fogged = ExpectPixels(f.fog, "fog", 3, [&](int i, int j, Rgb& want) {
        const Seen s = seen(i, j);
        if (s.view > 5) return false;
        const double amount = MvFogAmount(s.eye, s.point, 0.2);
        least = std::min(least, amount);
        most = std::max(most, amount);
        want = MvFogged(f.plain.At(i, j), amount);
        return true;
    });
    EXPECT_EQ(fogged, 6 * kCellWidth * kCellHeight);
    EXPECT_GT(most - least, 0.25) << "the lenses' distances differ from 1 to 4";

    int discInView[6] = {}, besideInView[6] = {};
    ExpectDisc(f.painted, f.plain, "painted disc", 4, 0.9, 1.2, [&](int i, int j, MvPoint& p) {
        const Seen s = seen(i, j);
        if (s.view > 5) return false;
        p = s.point;
        ++(std::hypot(p.x, p.y) <= 0.9 ? discInView : besideInView)[s.view];
        return true;
    });
    // The disc's edge crosses the views of the farther lenses.
    for (int v : {0, 1, 3, 5}) {
        EXPECT_GT(discInView[v], 20) << "view " << v;
        EXPECT_GT(besideInView[v], 5) << "view " << v;
    }

    // The march stops at the wall in every view: behind it nothing shows;
    // cut by its face, the ring's front half shows in each view.
    ASSERT_EQ(f.hidden.width, 64);
    ASSERT_EQ(f.cut.width, 64);
    ExpectPixels(f.hidden, "field behind the wall", 2, [&](int i, int j, Rgb& want) {
        if (seen(i, j).view > 5) return false;
        want = f.plain.At(i, j);
        return true;
    });
    int green[6] = {};
    for (int j = 0; j < 36; ++j)
        for (int i = 0; i < 64; ++i) {
            const Seen s = seen(i, j);
            const Rgb c = f.cut.At(i, j);
            if (s.view <= 5 && c.g > c.r + 60) ++green[s.view];
        }
    for (int v = 0; v < 6; ++v) EXPECT_GT(green[v], 10) << "view " << v;
}

// The equirectangular frame: the first eye above, the second below. Pixels
// that face the wall well inside its edges are compared.
TEST_F(PlayerMultiViewPassesGpuTest, FogPaintAndSpritesFollowEachEyesOwnRayThroughAStereoPanorama)
{
    const Frames f = Play("panorama-stereo-passes", " +width 128 +height 64", -1, 1, 4, 7, -1, 8);
    ASSERT_GT(f.fog.width, 0);
    ASSERT_EQ(f.plain.width, f.fog.width);
    ASSERT_EQ(f.painted.width, f.fog.width);
    const int eyeHeight = f.fog.height / 2;
    constexpr double kPi = 3.14159265358979323846, kWall = 0.8, kInterocular = 0.6, kConvergence = 10.0;
    // The second eye's sideways move of a point (the camera looks along +z);
    // a point straight above or below the eye is not moved.
    auto offset = [&](const MvPoint& p) {
        const double d = MvLength(p);
        const double sx = -p.z / d, sz = p.x / d, ls = std::sqrt(sx * sx + sz * sz);
        if (ls < 1e-9) return MvPoint{0, 0, 0};
        const double k = kInterocular * std::clamp((kConvergence - d) * 0.1, -1.0, 1.0) / ls;
        return MvPoint{sx * k, 0.0, sz * k};
    };
    // The wall point pixel (x, y) of the eye shows and the eye that sees it;
    // false outside the angles given (the fog keeps to the front face, the
    // disc to the band of the side faces below the top and bottom faces).
    auto seen = [&](int x, int y, int eye, double most, MvPoint& p, MvPoint& from) {
        if (y / eyeHeight != eye) return false;
        const double u = (x + 0.5) / f.fog.width, v = 1.0 - (y % eyeHeight + 0.5) / eyeHeight;
        const double a = (0.5 - u) * 2.0 * kPi, phi = (v - 0.5) * kPi;
        if (std::fabs(a) > most || std::fabs(phi) > std::min(most, 0.6)) return false;
        const MvPoint dir{-std::sin(a) * std::cos(phi), std::sin(phi), std::cos(a) * std::cos(phi)};
        p = {dir.x * kWall / dir.z, dir.y * kWall / dir.z, kWall};
        from = {0, 0, 0};
        if (eye == 0) return true;
        for (int step = 0; step < 40; ++step) {
            // p + offset(p) lies along dir; p on the wall.
            const MvPoint o = offset(p);
            const double s = (kWall + o.z) / dir.z;
            p = {s * dir.x - o.x, s * dir.y - o.y, kWall};
        }
        const MvPoint o = offset(p);
        from = {-o.x, -o.y, -o.z};
        return true;
    };
    int compared[2] = {0, 0}, moved = 0;
    double apart = 0.0;
    for (int eye = 0; eye < 2; ++eye) {
        const std::string what = "eye " + std::to_string(eye);
        compared[eye] = ExpectPixels(f.fog, what + " fog", 4, [&](int x, int y, Rgb& want) {
            MvPoint p, from;
            if (!seen(x, y, eye, 0.6, p, from)) return false;
            apart = std::max(apart, std::fabs(MvFogAmount(from, p, 1.0) - MvFogAmount({0, 0, 0}, p, 1.0)));
            want = MvFogged(f.plain.At(x, y), MvFogAmount(from, p, 1.0));
            return true;
        });
        const auto [inside, outside] = ExpectDisc(f.painted, f.plain, what + " disc", 6, 0.8, 1.4, [&](int x, int y, MvPoint& p) {
            MvPoint from, straight;
            if (!seen(x, y, eye, 1.2, p, from)) return false;
            // A second eye taken for the first would see the disc elsewhere.
            if (eye == 1 && seen(x, y, 1, 1.2, straight, from)) {
                const double u = (x + 0.5) / f.fog.width, v = 1.0 - (y % eyeHeight + 0.5) / eyeHeight;
                const double a = (0.5 - u) * 2.0 * kPi, phi = (v - 0.5) * kPi;
                const MvPoint dir{-std::sin(a) * std::cos(phi), std::sin(phi), std::cos(a) * std::cos(phi)};
                const double r = std::hypot(p.x, p.y), r0 = std::hypot(dir.x, dir.y) * kWall / dir.z;
                moved += (r < 0.8 && r0 > 1.4) || (r > 1.4 && r0 < 0.8) ? 1 : 0;
            }
            return true;
        });
        EXPECT_GT(inside, 100) << what;
        EXPECT_GT(outside, 50) << what;
    }
    EXPECT_GT(compared[0], 150);
    EXPECT_GT(compared[1], 150);
    EXPECT_GT(apart, 0.03) << "the second eye's rays are longer";
    EXPECT_GT(moved, 20) << "the second eye's disc lies aside";

    // Three white sprites of half-size 0.2 on points 0.6 straight ahead,
    // 0.6 along +x (the middle of a side face) and 0.6 straight up (where
    // the view's up runs along the ray). Each faces the eye along the ray
    // to its centre, so it covers the directions whose ray meets that
    // square; the second eye draws the square round the centre's stereo
    // move. Pixels well inside must be covered, pixels well outside not,
    // and each sprite's area (the pixels' covered shares summed) must be the
    // square's (the share of each pixel's directions, 4 x 4 a pixel, that
    // meet it).
    ASSERT_EQ(f.sprites.width, f.fog.width);
    ASSERT_EQ(f.sprites.height, f.fog.height);
    constexpr double kSpriteHalf = 0.2;
    const MvPoint points[3] = {{0, 0, 0.6}, {0.6, 0, 0}, {0, 0.6, 0}};
    const char* const names[3] = {"ahead", "at +x", "above"};
    // The direction through (x, y) of an eye's half of the frame.
    auto direction = [&](double x, double y) {
        const double a = (0.5 - x / f.sprites.width) * 2.0 * kPi, phi = (0.5 - y / eyeHeight) * kPi;
        return MvPoint{-std::sin(a) * std::cos(phi), std::sin(phi), std::cos(a) * std::cos(phi)};
    };
    for (int eye = 0; eye < 2; ++eye) {
        struct Square {
            MvPoint centre, normal, side, up;
            // How far from the centre, in half-sizes, the ray along dir
            // meets the square's plane (far when it does not).
            double Reach(const MvPoint& dir) const
            {
                const double along = MvDot(dir, normal);
                if (along <= 0.0) return 1e9;
                const MvPoint hit = MvMinus(MvScaled(dir, MvLength(centre) / along), centre);
                return std::max(std::fabs(MvDot(hit, side)), std::fabs(MvDot(hit, up))) / kSpriteHalf;
            }
        } squares[3];
        for (int k = 0; k < 3; ++k) {
            Square& q = squares[k];
            q.centre = eye == 0 ? points[k] : MvPlus(points[k], offset(points[k]));
            q.normal = MvUnit(q.centre);
            q.side = MvUnit(MvCross(std::fabs(q.normal.y) > 0.995 ? MvPoint{1, 0, 0} : MvPoint{0, 1, 0}, q.normal));
            q.up = MvCross(q.normal, q.side);
        }
        double expected[3] = {0, 0, 0}, drawn[3] = {0, 0, 0};
        int wrong = 0;
        for (int y = 0; y < eyeHeight; ++y)
            for (int x = 0; x < f.sprites.width; ++x) {
                const MvPoint dir = direction(x + 0.5, y + 0.5);
                int k = 0;
                for (int n = 1; n < 3; ++n) k = squares[n].Reach(dir) < squares[k].Reach(dir) ? n : k;
                const double reach = squares[k].Reach(dir);
                for (int j = 0; j < 4; ++j)
                    for (int i = 0; i < 4; ++i)
                        expected[k] += squares[k].Reach(direction(x + (i + 0.5) / 4, y + (j + 0.5) / 4)) <= 1.0
                                               ? 1.0 / 16
                                               : 0.0;
                // The white sprite adds: the pixel's share of the way from
                // the plain scene to white is the share of it covered.
                const Rgb c = f.sprites.At(x, y + eye * eyeHeight), plain = f.plain.At(x, y + eye * eyeHeight);
                const int room = 3 * 255 - plain.r - plain.g - plain.b;
                const double covered =
                        room > 0 ? std::clamp(double(c.r + c.g + c.b - plain.r - plain.g - plain.b) / room, 0.0, 1.0)
                                 : 0.0;
                if (reach < 2.0) drawn[k] += covered;
                const bool bad = (reach < 0.7 && covered < 0.9) || (reach > 1.5 && covered > 0.1);
                if (bad && ++wrong <= 5)
                    ADD_FAILURE() << "eye " << eye << " sprite " << names[k] << ": pixel " << x << ","
                                  << y + eye * eyeHeight << " is " << c << " over " << plain << " at " << reach
                                  << " half-sizes";
            }
        for (int k = 0; k < 3; ++k) {
            const std::string what = "eye " + std::to_string(eye) + " sprite " + names[k];
            EXPECT_GT(expected[k], 30.0) << what;
            EXPECT_NEAR(drawn[k], expected[k], 0.1 * expected[k]) << what;
        }
    }
}

} // namespace
