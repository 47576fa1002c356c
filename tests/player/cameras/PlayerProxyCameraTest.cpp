// Two layers sharing one camera, played through the player (64 x 36
// frames). The first layer clears the frame and looks through a camera two
// units left of the origin, 10 units back; the second does not clear and
// holds a "Proxy Camera" and a small orange box one unit right of the
// origin. Through the proxy the box shows where the first layer's camera
// sees it, three units right of that camera's centre (projected here on the
// CPU with the camera's default zoom), and not where a camera at the
// origin would see it. A document playing several layers sets
// SelectLayersSeparately to 0: by default the player shows one layer only.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/Shell.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace TessTest;

namespace {

constexpr int kProxyFrameWidth = 64, kProxyFrameHeight = 36, kProxyRow = 18;
const Rgb kProxyBackground{51, 102, 204}, kProxyMarker{255, 128, 0};

// The pixel column at which a point at view-space x, depth z, shows
// through the default zoom of 3.2 on the frame's aspect.
int ProxyColumn(float viewX, float depth)
{
    const float aspect = float(kProxyFrameWidth) / float(kProxyFrameHeight);
    const float ndc = 3.2f / aspect * viewX / depth;
    return int(std::floor((ndc + 1.0f) * 0.5f * float(kProxyFrameWidth)));
}

TEST(PlayerProxyCameraPeerGpuTest, TheSecondLayerIsSeenThroughTheFirstLayersCamera)
{
    NoDisplay noDisplay;
    TempFolder folder;
    std::string output;
    const std::string png =
        PlayToFrame(folder, "proxy-second-layer", ReadPlayerData("cameras/proxy-second-layer.script"), 3, output);
    ASSERT_FALSE(png.empty()) << output;
    EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
    EXPECT_EQ(output.find("WARNING"), std::string::npos) << output;

    struct Point {
        const char* what;
        int x;
        Rgb colour;
    } points[] = {
        {"box through the first layer's camera", ProxyColumn(3.0f, 10.0f), kProxyMarker},
        {"box's place through a camera at the origin", ProxyColumn(1.0f, 10.0f), kProxyBackground},
        {"frame centre", kProxyFrameWidth / 2, kProxyBackground},
    };
    const std::vector<FramePixel> pixels = ReadFramePixels(png);
    ASSERT_EQ(pixels.size(), size_t(kProxyFrameWidth * kProxyFrameHeight)) << "the frame's size";
    for (const Point& p : points) {
        Rgb actual{-1, -1, -1};
        for (const FramePixel& f : pixels)
            if (f.x == p.x && f.y == kProxyRow) actual = f.colour;
        ExpectRgbNear(actual, p.colour, 2, std::string(p.what) + " at x " + std::to_string(p.x));
    }
}

} // namespace
