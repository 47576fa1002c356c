// The "Baked Lighting Generator" node type: the sizes and passes it clamps
// and writes back, its editor answers and actions, and its two files: the
// grey 24-bit TGA (read back by ImageMagick, a peer) and the ".bla" light-
// map animation (read back by its resource); a file that cannot be written
// is reported and leaves nothing behind.
#include "fwdfx/lights/FwdLightingBakerNode.h"
#include "fwdfx/resources/BakedAnimationResources.h"
#include "fxbase/application/FileDialog.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/NodeAction.h"
#include "fxbase/property/PropertyNumber.h"
#include "resource/BakedLightmapAnimation.h"
#include "support/Command.h"
#include "support/LogCapture.h"
#include "support/Shell.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace Tessarine;
using namespace Tessarine::FwdFX;
using FXBase::PropertyRequest;

namespace {

struct BakerRelease {
    template <class T> void operator()(T* object) const { object->Release(); }
};
template <class T> using BakerHeld = std::unique_ptr<T, BakerRelease>;

FXBase::PropertyNumber* BakerProperty(FXBase::Node& node, const char* name)
{
    return dynamic_cast<FXBase::PropertyNumber*>(node.FindProperty("Attributes", name));
}

void BakerSet(FXBase::Node& node, const char* name, float value)
{
    FXBase::PropertyNumber* property = BakerProperty(node, name);
    ASSERT_NE(property, nullptr) << name;
    property->SetChannelValue(value, 0);
    node.OnPropertyChanged(property);
}

// A save dialog that answers with a set path.
class BakerDialog : public FXBase::FileDialog {
public:
    explicit BakerDialog(std::string path) : m_path(std::move(path)) { FXBase::FileDialog::Set(this); }
    ~BakerDialog() override { FXBase::FileDialog::Set(nullptr); }
    bool ShowOpen(void*, const std::string&, const std::string&, const std::string&, std::string&) override
    {
        return false;
    }
    bool ShowSave(void*, const std::string& filter, const std::string&, const std::string& extension,
                  std::string& chosen) override
    {
        m_filters.push_back(filter + " " + extension);
        chosen = m_path;
        return true;
    }
    std::string m_path;
    std::vector<std::string> m_filters;
};

// A light map whose every byte differs from its neighbours: x * 7 + y * 3.
std::vector<uint8_t> BakerGradient(uint32_t width, uint32_t height)
{
    std::vector<uint8_t> map(size_t(width) * height);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) map[y * width + x] = uint8_t(x * 7 + y * 3);
    return map;
}

} // namespace

TEST(BakedLightingGeneratorType, SizesAndPassesAreClampedIntoTheNodeAndBackIntoTheDocument)
{
    BakerHeld<FwdLightingBakerNode> node(new FwdLightingBakerNode());
    node->Activate();
    const struct {
        const char* name;
        float asked;
        int32_t used;
    } cases[] = {{"Lightmap Width", 5000, 4096}, {"Lightmap Width", 2, 4},       {"Lightmap Height", 64, 64},
                 {"Num Refinement Passes", 0, 1}, {"Num Refinement Passes", 900, 500}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.asked));
        TessTest::LogCapture log;
        BakerSet(*node, c.name, c.asked);
        EXPECT_EQ(int32_t(BakerProperty(*node, c.name)->GetChannelValue(0)), c.used);
        // A value out of range is recorded as it is clamped.
        EXPECT_EQ(log.Output().find("is outside") != std::string::npos, int32_t(c.asked) != c.used) << log.Output();
    }
    const Fwd::LightingBakeNode& bake = node->GetBakeNode();
    EXPECT_EQ(bake.m_width, 4);
    EXPECT_EQ(bake.m_height, 64);
    EXPECT_EQ(bake.m_refinementPasses, 500);

    BakerSet(*node, "Mode", 1);
    BakerSet(*node, "Lighting Mode", 1);
    BakerSet(*node, "Visualise Results", 0);
    EXPECT_EQ(bake.m_mode, Fwd::LightingBakeNode::kUVMap);
    EXPECT_EQ(node->GetBakeNode().GetPathTracer().m_mode, 1);
    EXPECT_FALSE(bake.m_visualiseResults);

    PropertyRequest widths(PropertyRequest::REQUEST_LIST_ENTRIES, BakerProperty(*node, "Lightmap Width"));
    ASSERT_TRUE(node->DescribeProperty(widths));
    ASSERT_EQ(widths.m_listEntries.size(), 8u);
    PropertyRequest box(PropertyRequest::REQUEST_WIDGET_KIND, BakerProperty(*node, "Visualise Results"));
    ASSERT_TRUE(node->DescribeProperty(box));
    EXPECT_EQ(box.m_widgetKind, PropertyRequest::WIDGET_CHECKBOX);

    std::vector<FXBase::NodeAction> actions;
    node->ListActions(actions);
    ASSERT_EQ(actions.size(), 3u);
    EXPECT_EQ(actions[0].m_name, "Bake Sequence");
    EXPECT_EQ(actions[1].m_name, "Bake Frame");
    EXPECT_EQ(actions[2].m_name, "Bake Keyframes");
}

TEST(BakedLightingGeneratorType, TheLightmapImageIsAGrey24BitTgaThatImageMagickReadsBackExactly)
{
    TessTest::TempFolder folder;
    const uint32_t w = 24, h = 10;
    const std::vector<uint8_t> map = BakerGradient(w, h);
    const std::string tga = folder.Disk("frame.tga");
    ASSERT_TRUE(FwdLightingBakerNode::WriteLightmapImage(tga, map.data(), w, h));
    EXPECT_EQ(std::filesystem::file_size(tga), 18u + w * h * 3);
    EXPECT_FALSE(std::filesystem::exists(tga + ".part"));

    // Peer: ImageMagick reads a 24 x 10 picture of 8-bit grey whose stored
    // rows start at the lower left (row 0 of the light map first), pixel
    // for pixel the bytes written as a PGM.
    std::string pgm = "P5\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
    pgm.append(reinterpret_cast<const char*>(map.data()), map.size());
    folder.Write("frame.pgm", pgm);
    EXPECT_EQ(TessTest::Capture("identify -format '%w %h %z %[orientation]' " + TessTest::ShellQuote(tga)),
              "24 10 8 BottomLeft");
    // compare writes its count of differing pixels on standard error.
    EXPECT_EQ(TessTest::Capture("(compare -metric AE " + TessTest::ShellQuote(tga) + " " +
                                TessTest::ShellQuote(folder.Disk("frame.pgm")) + " null: 2>&1)"),
              "0");
}

TEST(BakedLightingGeneratorType, TheAnimationFileIsReadBackByItsResource)
{
    TessTest::TempFolder folder;
    TessarineResource::BakedLightmapAnimation animation;
    animation.Init(32, 16, FwdLightingBakerNode::kSequenceFrameRate);
    std::vector<uint8_t> map = BakerGradient(32, 16);
    animation.AddFrame(map.data(), nullptr);
    map[0] += 135; // one pixel off by 135 in the first tile: a new block
    animation.AddFrame(map.data(), nullptr);
    animation.Finalize();
    const std::string path = folder.Disk("light.bla");
    ASSERT_TRUE(FwdLightingBakerNode::WriteLightmapAnimation(path, animation));
    // Header, two frames, two tiles, three blocks.
    EXPECT_EQ(std::filesystem::file_size(path), 24u + 2 * 68 + 2 * 8 + 3 * (4 + 256));

    BakerHeld<FXBase::BakedLightmapAnimation> resource(new FXBase::BakedLightmapAnimation(nullptr));
    ASSERT_TRUE(resource->Load(path));
    const TessarineResource::BakedLightmapAnimation* read = resource->GetData();
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->m_width, 32u);
    EXPECT_EQ(read->m_frameRate, 10);
    EXPECT_EQ(read->m_numFrames, 2);
    EXPECT_EQ(read->m_numBlocks, 3);
    EXPECT_EQ(read->m_tiles[0].m_numBlocks, 2);
    EXPECT_EQ(read->m_pixelBlocks, animation.m_pixelBlocks);
}

TEST(BakedLightingGeneratorType, FilesThatCannotBeBakedOrWrittenAreReportedAndLeaveNothing)
{
    TessTest::TempFolder folder;
    folder.Write("plain-file", "x");
    const std::vector<uint8_t> map = BakerGradient(16, 16);
    TessarineResource::BakedLightmapAnimation animation;
    animation.Init(16, 16, 10);
    animation.Finalize();
    {
        // A folder that is a file cannot take one (whoever runs the test).
        TessTest::LogCapture log;
        const std::string bad = folder.Disk("plain-file/frame.tga");
        EXPECT_FALSE(FwdLightingBakerNode::WriteLightmapImage(bad, map.data(), 16, 16));
        EXPECT_FALSE(FwdLightingBakerNode::WriteLightmapAnimation(folder.Disk("plain-file/a.bla"), animation));
        EXPECT_NE(log.Output().find("could not be created"), std::string::npos) << log.Output();
    }
    // "Bake Frame" and "Bake Sequence" before any bake: nothing to write.
    BakerHeld<FwdLightingBakerNode> node(new FwdLightingBakerNode());
    node->Activate();
    BakerDialog dialog(folder.Disk("frame.tga"));
    TessTest::LogCapture log;
    node->RunAction("Bake Frame", nullptr);
    ASSERT_EQ(dialog.m_filters.size(), 1u);
    EXPECT_EQ(dialog.m_filters[0], "Image files (*.tga) .tga");
    EXPECT_FALSE(folder.Exists("frame.tga"));
    EXPECT_NE(log.Output().find("no light map to write"), std::string::npos) << log.Output();
    EXPECT_FALSE(node->BakeFrame(folder.Disk("frame.tga")));
}
