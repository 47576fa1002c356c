// The one clamp of the sizes, counts and resolutions documents set: values
// outside a node type's range, grids beyond a node's memory budget, and the
// one warning per node, property and value that names them.
#include "fwdfx/base/DocumentSizeLimits.h"
#include "fwdfx/base/FwdNode.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace Tessarine;
using namespace Tessarine::FwdFX;

namespace {

struct ReleaseLimitedNode {
    void operator()(FXBase::Node* node) const { node->Release(); }
};

std::unique_ptr<FwdNode, ReleaseLimitedNode> LimitedNode(const char* name)
{
    std::unique_ptr<FwdNode, ReleaseLimitedNode> node(new FwdNode());
    node->SetName(name);
    return node;
}

size_t LimitWarnings(const TessTest::LogCapture& log, const std::string& text)
{
    size_t count = 0;
    for (const TessTest::LogRecord& record : log.Records()) count += record.message.find(text) != std::string::npos;
    return count;
}

} // namespace

TEST(DocumentSizeLimitsTest, ASizeIsClampedToTheRangeAndRecordedOnlyWhenItMoves)
{
    constexpr double kInf = std::numeric_limits<double>::infinity();
    const struct {
        double value;
        int32_t expected;
        const char* record; // null: none
    } cases[] = {
        {100, 100, nullptr},
        {16, 16, nullptr},
        {1e9, 256, "\"Size\" 1000000000 is outside 16..256; clamped to 256"},
        {kInf, 256, "\"Size\" inf is outside 16..256; clamped to 256"},
        {-5, 16, "\"Size\" -5 is outside 16..256; clamped to 16"},
        {std::nan(""), 16, "\"Size\" nan is outside 16..256; clamped to 16"},
        {2.5, 16, "\"Size\" 2.5 is outside 16..256; clamped to 16"},
    };
    for (const auto& c : cases) {
        TessTest::LogCapture log(true);
        // Each case's node has a name of its own: records are kept per node
        // address and name.
        auto node = LimitedNode("Grid");
        node->SetName("Grid " + std::to_string(c.value));
        EXPECT_EQ(ClampDocumentSize(*node, "Size", c.value, 16, 256), c.expected) << c.value;
        if (c.record) {
            EXPECT_EQ(LimitWarnings(log, "node \"" + node->GetName() + "\": " + c.record), 1u) << log.Output();
        } else {
            EXPECT_TRUE(log.Records().empty()) << c.value;
        }
    }
}

TEST(DocumentSizeLimitsTest, OneWarningPerNodeAndPropertyWhileTheClampedValueStays)
{
    TessTest::LogCapture log(true);
    auto first = LimitedNode("First");
    auto second = LimitedNode("Second");
    for (int frame = 0; frame < 3; ++frame) {
        ClampDocumentSize(*first, "Count", 1e9, 1, 1000);
        ClampDocumentSize(*first, "Other Count", 1e9, 1, 1000);
        ClampDocumentSize(*second, "Count", 1e9, 1, 1000);
    }
    EXPECT_EQ(LimitWarnings(log, "node \"First\": \"Count\""), 1u);
    EXPECT_EQ(LimitWarnings(log, "node \"First\": \"Other Count\""), 1u);
    EXPECT_EQ(LimitWarnings(log, "node \"Second\": \"Count\""), 1u);
    // Another value clamped to the same is not told again (an animated
    // count past its limit is told once); one clamped to another value is.
    ClampDocumentSize(*first, "Count", 2e9, 1, 1000);
    EXPECT_EQ(LimitWarnings(log, "node \"First\": \"Count\" 2000000000"), 0u);
    ClampDocumentSize(*first, "Count", -5, 1, 1000);
    EXPECT_EQ(LimitWarnings(log, "node \"First\": \"Count\" -5 is outside 1..1000; clamped to 1"), 1u);
    EXPECT_EQ(log.Records().size(), 4u);
}

TEST(DocumentSizeLimitsTest, AGridIsKeptWithinTheBudgetByHalvingItsLargestSides)
{
    const uint64_t kMiB = uint64_t(1) << 20;
    const struct {
        std::vector<int32_t> asked;
        uint64_t bytesPerCell;
        std::vector<int32_t> expected;
    } cases[] = {
        // Within range and budget: untouched.
        {{128, 128, 128}, 128, {128, 128, 128}},
        {{256, 16, 16}, 128, {256, 16, 16}},
        // Out of range, then within the budget.
        {{1000000000, 16, 16}, 128, {256, 16, 16}},
        // A billion on every side: the range's top, then halved to the budget.
        {{1000000000, 1000000000, 1000000000}, 128, {128, 128, 256}},
        {{256, 256, 256}, 128, {128, 128, 256}},
        {{-3, 256, 256}, 128, {16, 256, 256}},
        // A 2D target of 16384 x 16384 at 16 bytes a pixel.
        {{1000000000, 1000000000}, 16, {4096, 8192}},
        {{16384, 1}, 16, {16384, 1}},
    };
    int index = 0;
    for (const auto& c : cases) {
        TessTest::LogCapture log(true);
        auto node = LimitedNode(("Grid " + std::to_string(++index)).c_str());
        std::vector<int32_t> sides = c.asked;
        const int32_t least = c.asked.size() == 3 ? 16 : 1;
        const int32_t most = c.asked.size() == 3 ? 256 : 16384;
        if (sides.size() == 3)
            ClampDocumentGrid(*node, {"W", "H", "D"}, sides.data(), least, most, c.bytesPerCell, 512 * kMiB);
        else
            ClampDocumentGrid(*node, {"W", "H"}, sides.data(), least, most, c.bytesPerCell, 512 * kMiB);
        EXPECT_EQ(sides, c.expected) << ::testing::PrintToString(c.asked);
        uint64_t bytes = c.bytesPerCell;
        for (int32_t side : sides) bytes *= uint64_t(side);
        EXPECT_LE(bytes, 512 * kMiB);
        size_t moved = 0;
        for (size_t i = 0; i < sides.size(); ++i) moved += sides[i] != c.asked[i];
        EXPECT_EQ(log.Records().size(), moved) << log.Output();
    }
}

TEST(DocumentSizeLimitsTest, ABudgetRecordSaysWhatTheGridAskedFor)
{
    TessTest::LogCapture log(true);
    auto node = LimitedNode("Metaballs");
    int32_t sides[3] = {256, 256, 256};
    ClampDocumentGrid(*node, {"Grid Width", "Grid Height", "Grid Depth"}, sides, 16, 256, 128);
    EXPECT_EQ(LimitWarnings(log, "node \"Metaballs\": \"Grid Width\" 256 asks for 2048 MB, beyond the 512 MB budget; "
                            "clamped to 128"),
              1u)
            << log.Output();
}

// A grid within the budget whose widest buffer would not bind as one view
// (128 MB without a device) is halved until it does, and the record says so.
TEST(DocumentSizeLimitsTest, AGridIsKeptWithinOneStorageBufferViewOfItsWidestBuffer)
{
    TessTest::LogCapture log(true);
    auto node = LimitedNode("Wide Cells");
    int32_t sides[3] = {256, 256, 256};
    ClampDocumentGrid(*node, {"Grid Width", "Grid Height", "Grid Depth"}, sides, 16, 256, 16, 512 << 20, 16);
    EXPECT_EQ(std::vector<int32_t>(sides, sides + 3), (std::vector<int32_t>{128, 256, 256}));
    EXPECT_EQ(LimitWarnings(log, "node \"Wide Cells\": \"Grid Width\" 256 asks for 268435456 bytes in one buffer, "
                                 "beyond the 134217728 bytes a storage buffer view binds on this device; clamped to "
                                 "128"),
              1u)
            << log.Output();
    // Without a storage buffer the budget alone holds it.
    int32_t targets[3] = {256, 256, 256};
    ClampDocumentGrid(*node, {"W", "H", "D"}, targets, 16, 256, 16, 512 << 20);
    EXPECT_EQ(std::vector<int32_t>(targets, targets + 3), (std::vector<int32_t>{256, 256, 256}));
}

TEST(DocumentSizeLimitsTest, AListedSizeIsRecordedOnlyWhenTheTypeMovedIt)
{
    TessTest::LogCapture log(true);
    auto node = LimitedNode("Flock");
    EXPECT_EQ(RecordListedSize(*node, "Grid Resolution", 64, 64, "a power of two from 32 to 256"), 64);
    EXPECT_TRUE(log.Records().empty());
    EXPECT_EQ(RecordListedSize(*node, "Grid Resolution", 1e9, 256, "a power of two from 32 to 256"), 256);
    EXPECT_EQ(LimitWarnings(log, "node \"Flock\": \"Grid Resolution\" 1000000000 is not a power of two from 32 to "
                                 "256; clamped to 256"),
              1u)
            << log.Output();
}
