#pragma once
// The golden-image check of rendering tests: a frame read back from the GPU
// (RGBA8, rows top first, tightly packed) against a PNG kept in tests/data/.
//
//   EXPECT_TRUE(MatchesGolden("golden/quad-blend", pixels, 64, 64));
//   EXPECT_TRUE(MatchesGolden("golden/text", pixels, w, h, {.tolerance = 4, .allowedPixels = 12}));
//
// A pixel differs when any channel is further than the tolerance from the
// golden one; the check passes while no more than allowedPixels differ. On a
// failure the actual frame and a difference image (differing pixels red,
// brighter for larger differences; the rest a dimmed grey of the golden)
// are written beside the test program (<build>/tests/golden/<name>.actual.png
// and .diff.png), and the message says where.
//
// Regenerating a golden image on purpose: run the test with
// TESS_UPDATE_GOLDEN=1 in the environment, e.g.
//   TESS_UPDATE_GOLDEN=1 build/tests/d3d11_tests --gtest_filter='DrawTexturedQuadGpuTest.*'
// Every check reached then writes its frame as the golden PNG (and passes);
// look at the new picture and commit it with the change that explains it.
// A missing golden image fails, with the actual frame written beside the
// build as for any other failure.

#include "support/TestPaths.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace TessTest {

struct GoldenOptions {
    int tolerance = 2;        // per channel, 0-255
    size_t allowedPixels = 0; // pixels allowed to differ beyond it
};

namespace GoldenDetail {

inline bool ReadPng(const std::string& path, std::vector<uint8_t>& rgba, uint32_t& width, uint32_t& height)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGBA;
    rgba.assign(PNG_IMAGE_SIZE(image), 0);
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    width = image.width;
    height = image.height;
    return true;
}

inline bool WritePng(const std::string& path, const uint8_t* rgba, uint32_t width, uint32_t height)
{
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_RGBA;
    return png_image_write_to_file(&image, path.c_str(), 0, rgba, 0, nullptr) != 0;
}

} // namespace GoldenDetail

// The path of a golden image: tests/data/<name>.png.
inline std::string GoldenPath(const std::string& name) { return TessTest::TestDataDir() + "/" + name + ".png"; }

inline ::testing::AssertionResult MatchesGolden(const std::string& name, const uint8_t* rgba, uint32_t width,
                                                uint32_t height, GoldenOptions options = {})
{
    const std::string goldenPath = GoldenPath(name);
    const char* update = std::getenv("TESS_UPDATE_GOLDEN");
    if (update && *update && std::string(update) != "0") {
        if (!GoldenDetail::WritePng(goldenPath, rgba, width, height))
            return ::testing::AssertionFailure() << "could not write the golden image " << goldenPath;
        return ::testing::AssertionSuccess() << "golden image " << goldenPath << " written";
    }

    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    const std::string base = (error ? std::filesystem::current_path(error) : program.parent_path()).string() +
                             "/golden/" + name;
    const std::string actualPath = base + ".actual.png", diffPath = base + ".diff.png";
    std::vector<uint8_t> golden;
    uint32_t goldenWidth = 0, goldenHeight = 0;
    if (!GoldenDetail::ReadPng(goldenPath, golden, goldenWidth, goldenHeight)) {
        GoldenDetail::WritePng(actualPath, rgba, width, height);
        return ::testing::AssertionFailure() << "no golden image " << goldenPath << "; the frame is in " << actualPath
                                             << " (TESS_UPDATE_GOLDEN=1 writes it as the golden image)";
    }
    if (goldenWidth != width || goldenHeight != height) {
        GoldenDetail::WritePng(actualPath, rgba, width, height);
        return ::testing::AssertionFailure() << "frame is " << width << "x" << height << ", golden image " << goldenPath
                                             << " is " << goldenWidth << "x" << goldenHeight << "; the frame is in "
                                             << actualPath;
    }

    const size_t count = size_t(width) * height;
    std::vector<uint8_t> diff(count * 4);
    size_t differing = 0;
    int largest = 0;
    size_t firstAt = count;
    for (size_t i = 0; i < count; ++i) {
        int worst = 0;
        for (int c = 0; c < 4; ++c) worst = std::max(worst, std::abs(int(rgba[i * 4 + c]) - int(golden[i * 4 + c])));
        uint8_t* d = &diff[i * 4];
        if (worst > options.tolerance) {
            if (firstAt == count) firstAt = i;
            ++differing;
            largest = std::max(largest, worst);
            d[0] = uint8_t(std::min(255, 128 + worst));
            d[1] = d[2] = 0;
        } else {
            const uint8_t grey =
                uint8_t((int(golden[i * 4]) * 3 + int(golden[i * 4 + 1]) * 6 + int(golden[i * 4 + 2])) / 40);
            d[0] = d[1] = d[2] = grey;
        }
        d[3] = 255;
    }
    if (differing <= options.allowedPixels) return ::testing::AssertionSuccess();

    GoldenDetail::WritePng(actualPath, rgba, width, height);
    GoldenDetail::WritePng(diffPath, diff.data(), width, height);
    const size_t x = firstAt % width, y = firstAt / width;
    const uint8_t* a = &rgba[firstAt * 4];
    const uint8_t* g = &golden[firstAt * 4];
    return ::testing::AssertionFailure()
           << differing << " pixels differ from " << goldenPath << " by more than " << options.tolerance
           << " (at most " << options.allowedPixels << " may; largest difference " << largest << "); first at (" << x
           << ", " << y << "): (" << int(a[0]) << ", " << int(a[1]) << ", " << int(a[2]) << ", " << int(a[3])
           << ") for (" << int(g[0]) << ", " << int(g[1]) << ", " << int(g[2]) << ", " << int(g[3])
           << "); actual frame " << actualPath << ", difference " << diffPath;
}

inline ::testing::AssertionResult MatchesGolden(const std::string& name, const std::vector<uint8_t>& rgba,
                                                uint32_t width, uint32_t height, GoldenOptions options = {})
{
    if (rgba.size() < size_t(width) * height * 4)
        return ::testing::AssertionFailure() << "frame holds " << rgba.size() << " bytes, not " << width << "x"
                                             << height << " RGBA8";
    return MatchesGolden(name, rgba.data(), width, height, options);
}

// A frame written as a PNG (a played document's frame) against its golden
// image.
inline ::testing::AssertionResult PngMatchesGolden(const std::string& name, const std::string& png,
                                                   GoldenOptions options = {})
{
    std::vector<uint8_t> rgba;
    uint32_t width = 0, height = 0;
    if (!GoldenDetail::ReadPng(png, rgba, width, height))
        return ::testing::AssertionFailure() << "unreadable frame " << png;
    return MatchesGolden(name, rgba, width, height, options);
}

} // namespace TessTest
