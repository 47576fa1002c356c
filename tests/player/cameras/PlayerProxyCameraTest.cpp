// Two layers sharing one camera, played through the player (64 x 64
// frames). The first layer clears the frame and looks through a camera one
// unit left of the origin, 10 units back; the second does not clear and
// holds a "Proxy Camera" and an orange box. Through the proxy the box
// covers exactly the pixels it covers when the first layer draws it through
// its own camera, and not those it covers through the second layer's
// default camera (the proxy taken out). A document playing several layers
// sets SelectLayersSeparately to 0: by default the player shows one layer.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/Shell.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace TessTest;

namespace {

const Rgb kProxyBackground{51, 102, 204};
constexpr const char* kProxyLink = "<ChildLink guid=\"7e2a9c41-5b3d-4f68-9a17-3c4d5e6f7a92\" subNodeId=\"\"/>";
constexpr const char* kLensLink = "<ChildLink guid=\"7e2a9c41-5b3d-4f68-9a17-3c4d5e6f7a82\" subNodeId=\"\"/>";
constexpr const char* kMarkerLink = "<ChildLink guid=\"7e2a9c41-5b3d-4f68-9a17-3c4d5e6f7a93\" subNodeId=\"\"/>";

// The document with the box moved into the first layer, under its root,
// and the second layer hidden.
std::string ProxyBoxInFirstLayer(std::string document)
{
    const size_t begin = document.find("<Effect classId=\"5C4F85F2");
    const size_t end = document.find("</Effect>", begin);
    if (begin == std::string::npos || end == std::string::npos) return "";
    const std::string box = document.substr(begin, end + 9 - begin);
    document.erase(begin, box.size());
    document = Replace(document, kMarkerLink, "");
    document = Replace(document, kLensLink, std::string(kLensLink) + kMarkerLink);
    document.insert(document.find("</Layer>"), box);
    return Replace(document, "name=\"Through\" expanded=\"1\" visible=\"1\"", "name=\"Through\" expanded=\"1\" visible=\"0\"");
}

TEST(PlayerProxyCameraPeerGpuTest, TheSecondLayerIsSeenThroughTheFirstLayersCamera)
{
    NoDisplay noDisplay;
    TempFolder folder;
    const std::string document = ReadPlayerData("cameras/proxy-second-layer.script");
    ASSERT_NE(document.find(kProxyLink), std::string::npos);
    const std::string reference = ProxyBoxInFirstLayer(document);
    ASSERT_NE(reference.find(std::string(kLensLink) + kMarkerLink), std::string::npos);

    std::vector<std::pair<int, int>> covered[3];
    const std::pair<const char*, std::string> runs[] = {
        {"proxy", document},
        {"first-layer", reference},
        {"own-camera", Replace(document, kProxyLink, "")},
    };
    for (int i = 0; i < 3; ++i) {
        std::string output;
        const std::string png = PlayToFrame(folder, runs[i].first, runs[i].second, 3, output);
        ASSERT_FALSE(png.empty()) << runs[i].first << "\n" << output;
        EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
        EXPECT_EQ(output.find("WARNING"), std::string::npos) << output;
        covered[i] = CoveredPixels(png, kProxyBackground, 2);
    }
    ASSERT_FALSE(covered[1].empty()) << "the first layer's camera sees the box";
    EXPECT_EQ(covered[0], covered[1]);
    EXPECT_NE(covered[0], covered[2]);
}

} // namespace
