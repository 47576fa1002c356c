// Wide-angle cameras in played documents: boxes of their own colours four
// units around the camera (right, left, ahead, above and three between)
// seen through a "VR 360 Camera", a "Fisheye Camera" and a "Cylindrical
// Camera". Each box's centre is projected on the CPU to the pixel of the
// played frame that must show its colour. Values out of range (a cube
// face resolution of 32 or 4096, a VR180 zoom of -1) play without error.
// An "Invert" below the cylindrical camera inverts its image, as an effect
// below any camera does its camera's.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/Shell.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace TessTest;

namespace {

constexpr double kWidePi = 3.14159265358979323846;

struct WideBox {
    const char* name;
    double x, y, z;
    Rgb colour;
};

const std::vector<WideBox>& WideBoxes()
{
    static const std::vector<WideBox> boxes = {
        {"Right", 4, 0, 0, {255, 0, 0}},
        {"Left", -4, 0, 0, {0, 255, 255}},
        {"Ahead", 0, 0, 4, {255, 255, 0}},
        {"Above", 0, 4, 0, {0, 255, 0}},
        {"Right Ahead", 2.8284, 0, 2.8284, {255, 128, 0}},
        {"Above Ahead", 0, 2.8284, 2.8284, {255, 0, 255}},
        {"Right Behind", 2.8284, 0, -2.8284, {255, 255, 255}},
    };
    return boxes;
}

const Rgb kWideBackground = {51, 102, 204};

// The document with the camera of the class and its properties.
std::string WideDocument(const char* cameraClass, const std::string& properties)
{
    std::string document = ReadPlayerData("cameras/wide-angle-markers.script");
    document = Replace(document, "{{CAMERA_CLASS}}", cameraClass);
    return Replace(document, "{{CAMERA_PROPERTIES}}", properties);
}

std::string IntProperty(const char* name, int value)
{
    return std::string("<PRP name=\"") + name + "\" propertyType=\"1\" numChannels=\"1\" value=\"" +
           std::to_string(value) + "\"/>";
}

struct WidePixel {
    int x, y;
    bool visible;
};

// (u, v) with v upwards over a frame of w x h.
WidePixel WideFromUV(double u, double v, int w, int h)
{
    const int x = std::clamp(int(std::floor(u * w)), 0, w - 1), y = std::clamp(int(std::floor((1 - v) * h)), 0, h - 1);
    return {x, y, true};
}

// The equirectangular image with "Invert X" on (the node's default).
WidePixel PanoramaPixel(const WideBox& b, int w, int h)
{
    const double l = std::sqrt(b.x * b.x + b.y * b.y + b.z * b.z);
    const double u = 1 - (std::atan2(-b.x, b.z) / (2 * kWidePi) + 0.5), v = std::asin(b.y / l) / kWidePi + 0.5;
    return WideFromUV(u, v, w, h);
}

// The equidistant fisheye of `angle` degrees.
WidePixel FishEyePixel(const WideBox& b, double angle, int w, int h)
{
    const double l = std::sqrt(b.x * b.x + b.y * b.y + b.z * b.z);
    const double r = std::acos(b.z / l) / (angle * kWidePi / 360.0), psi = std::atan2(b.y, b.x);
    const double bx = r * std::cos(psi), ay = r * std::sin(psi);
    WidePixel p = WideFromUV((bx + 1) / 2, (ay + 1) / 2, w, h);
    p.visible = std::fabs(bx) < 0.95 && std::fabs(ay) < 0.95;
    return p;
}

// The cylindrical image: column angle lambda shows heading 180 - lambda,
// rows the straight lines of the view that column reads.
WidePixel CylinderPixel(const WideBox& b, int w, int h)
{
    double lambda = kWidePi - std::atan2(b.x, b.z);
    if (lambda > kWidePi) lambda -= 2 * kWidePi;
    const double sx = std::sin(lambda), sz = std::cos(lambda);
    const int tile = std::fabs(sz) >= std::fabs(sx) ? (sz > 0 ? 2 : 0) : (sx > 0 ? 1 : 3);
    const double forward = std::sin(tile * kWidePi / 2) * b.x + std::cos(tile * kWidePi / 2) * b.z;
    const double t = forward > 1e-6 ? b.y / forward : 2.0;
    WidePixel p = WideFromUV(lambda / (2 * kWidePi) + 0.5, (1 + t) / 2, w, h);
    p.visible = std::fabs(t) < 0.9;
    return p;
}

class PlayerWideAngleCameraPeerGpuTest : public ::testing::Test {
protected:
    // Plays the document at w x h and checks the log for errors and each
    // of the `visible` boxes in view at its pixel. The frame keeps the output's aspect rule (16:9 by
    // default), so the pixels are projected over the frame's own size.
    template <class Project>
    void PlayAndCheck(const std::string& name, const std::string& document, int w, int h, Project project,
                      int visible)
    {
        const std::string png = PlayFilesToFrame(m_folder, name, {{"Tessarine.script", document}}, 3, m_output,
                                                 " +width " + std::to_string(w) + " +height " + std::to_string(h));
        ASSERT_FALSE(png.empty()) << m_output;
        EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << m_output;
        m_pixels = ReadFramePixels(png);
        ASSERT_FALSE(m_pixels.empty());
        m_width = m_pixels.back().x + 1;
        m_height = m_pixels.back().y + 1;
        ASSERT_EQ(m_pixels.size(), size_t(m_width) * size_t(m_height));
        int shown = 0;
        for (const WideBox& b : WideBoxes()) {
            const WidePixel p = project(b, m_width, m_height);
            if (!p.visible) continue;
            ++shown;
            ExpectRgbNear(At(p.x, p.y), b.colour, 40,
                          std::string(b.name) + " at " + std::to_string(p.x) + "," + std::to_string(p.y));
        }
        EXPECT_EQ(shown, visible);
    }
    Rgb At(int x, int y) const { return m_pixels.at(size_t(y) * size_t(m_width) + size_t(x)).colour; }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output;
    std::vector<FramePixel> m_pixels;
    int m_width = 0, m_height = 0;
};

TEST_F(PlayerWideAngleCameraPeerGpuTest, APanoramaShowsTheBoxesAllAround)
{
    // A resolution of 32 is raised to 64.
    const std::string document =
        WideDocument("C95D588B-946C-4C8B-B5BB-923889630EDB", IntProperty("Cube Face Resolution", 32));
    PlayAndCheck("panorama", document, 128, 64, PanoramaPixel, 7);
    // Below the boxes ahead: the background.
    ExpectRgbNear(At(m_width / 2, m_height * 3 / 4), kWideBackground, 8, "background");
}

TEST_F(PlayerWideAngleCameraPeerGpuTest, AFishEyeShowsTheBoxesAhead)
{
    const std::string document = WideDocument("55153D13-41EB-452F-8F26-6AC84E308763",
                                              IntProperty("Cube Face Resolution", 64) +
                                                  "<PRP name=\"Angle\" propertyType=\"1\" numChannels=\"1\" value=\"180\"/>");
    PlayAndCheck("fisheye", document, 128, 64,
                 [](const WideBox& b, int w, int h) { return FishEyePixel(b, 180.0, w, h); }, 3);
    // Beyond the circle's rim, behind the camera: the background.
    ExpectRgbNear(At(1, 1), kWideBackground, 8, "corner");
}

TEST_F(PlayerWideAngleCameraPeerGpuTest, ACylindricalCameraOfAnOversizedResolutionShowsTheBoxesAround)
{
    // 4096 would be a row of views wider than a texture may be: 2048 is used.
    const std::string document =
        WideDocument("0D206A91-6F08-462A-A5DD-D4484FD44B1F", IntProperty("Cube Face Resolution", 4096));
    PlayAndCheck("cylinder", document, 128, 64, CylinderPixel, 5);
}

TEST_F(PlayerWideAngleCameraPeerGpuTest, AWarpedFisheyeOfZoomMinusOnePlaysWithoutError)
{
    const std::string document = WideDocument(
        "C95D588B-946C-4C8B-B5BB-923889630EDB",
        IntProperty("Cube Face Resolution", 64) + IntProperty("Projection Mode", 5) +
            "<PRP name=\"VR180 Zoom\" propertyType=\"1\" numChannels=\"1\" value=\"-1\"/>");
    const std::string png = PlayToFrame(m_folder, "zoom", document, 3, m_output);
    ASSERT_FALSE(png.empty()) << m_output;
    EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << m_output;
    // Every pixel was drawn (a direction that is no number leaves none).
    EXPECT_NE(PngPixel(png, 32, 32), "0,0,0");
}

TEST_F(PlayerWideAngleCameraPeerGpuTest, AnEffectBelowACylindricalCameraInvertsItsImage)
{
    const std::string camera = "name=\"Wide Camera\" guid=\"7a3c5e10-4b2d-4f8e-9c61-000000000003\" rect=\"0 40 130 22\">";
    const std::string cameraWithChild =
        camera + "<CLS><ChildLink guid=\"7a3c5e10-4b2d-4f8e-9c61-000000000020\" subNodeId=\"\"/></CLS>";
    const std::string invert =
        "<Effect classId=\"00AF17FE-0CC4-4867-92BF-E5BA21C222D4\" name=\"Invert\" "
        "guid=\"7a3c5e10-4b2d-4f8e-9c61-000000000020\" rect=\"0 360 130 22\"><Time><Segment start=\"0\" "
        "end=\"1000\"/></Time></Effect></Layer>";
    std::string document = WideDocument("0D206A91-6F08-462A-A5DD-D4484FD44B1F", IntProperty("Cube Face Resolution", 64));
    ASSERT_NE(document.find(camera), std::string::npos);
    document = Replace(Replace(document, camera, cameraWithChild), "</Layer>", invert);
    const std::string png = PlayFilesToFrame(m_folder, "cylinder-inverted", {{"Tessarine.script", document}}, 3,
                                             m_output, " +width 128 +height 64");
    ASSERT_FALSE(png.empty()) << m_output;
    EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << m_output;
    const Rgb inverted = {255 - kWideBackground.r, 255 - kWideBackground.g, 255 - kWideBackground.b};
    int plain = 0, flipped = 0;
    for (const FramePixel& p : ReadFramePixels(png)) {
        plain += RgbNear(p.colour, kWideBackground, 8);
        flipped += RgbNear(p.colour, inverted, 8);
    }
    EXPECT_EQ(plain, 0);
    EXPECT_GT(flipped, 100);
}

} // namespace
