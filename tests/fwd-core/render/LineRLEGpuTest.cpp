// The GPU line run-length compressor: the compacted rows decode to the
// image they came from, the total size counts exactly those bytes, the
// scratch buffers go back to the cache, and missing arguments do nothing.

#include "FwdTestSupport.h"

#include "d3d11/Texture.h"
#include "fwd/render/LineRLECompressor.h"

#include <cstring>

using namespace TessTest;

namespace {

// Runs the line compressor on small generated images and decodes its output on the CPU to get the
// image back. Compress uploads an image, lets CompressLines fill two staging buffers and copies
// both into a Result; Decode expands the runs up to the reported size. The other tests check that
// unusable arguments are refused before anything is written and that compressors share one effect
// for as long as one of them lives.
class LineRLEGpuTest : public FwdGpuFixture {
protected:
    struct Result {
        uint32_t size = 0;
        std::vector<uint32_t> words;
    };
    // Compresses an RGBA image and reads the two buffers back.
    Result Compress(uint32_t width, uint32_t height, const std::vector<uint8_t>& rgba)
    {
        Tessarine::Core::Ref<D3D11::Texture> source = MakeTexture(width, height, rgba);
        Tessarine::Core::Ref<D3D11::StructuredBuffer> data(new D3D11::StructuredBuffer());
        Tessarine::Core::Ref<D3D11::StructuredBuffer> size(new D3D11::StructuredBuffer());
        // The worst case is a run for every pixel, at two words a run, so the buffer holds width *
        // height * 2 words; the stripes image fills it exactly.
        EXPECT_TRUE(data->CreateStaging(width * height * 2, 4));
        EXPECT_TRUE(size->CreateStaging(4, 4));
        Fwd::LineRLECompressor compressor;
        EXPECT_TRUE(compressor.CompressLines(data, size, source, m_context.get()));
        Result result;
        const auto* sizeWords = static_cast<const uint32_t*>(size->LockRead(true));
        EXPECT_NE(sizeWords, nullptr);
        // EXPECT does not stop the function, so each mapped pointer is tested again before use; a
        // failed map leaves the result at size 0 without words.
        if (sizeWords) result.size = sizeWords[0];
        size->Unlock();
        const auto* dataWords = static_cast<const uint32_t*>(data->LockRead(true));
        EXPECT_NE(dataWords, nullptr);
        // The whole buffer is copied, including what lies beyond the reported size, so that the
        // caller can check that the tail is untouched.
        if (dataWords) result.words.assign(dataWords, dataWords + width * height * 2);
        data->Unlock();
        return result;
    }
    // The pixels of (count, pixel) runs in the first `bytes` bytes.
    static std::vector<uint8_t> Decode(const std::vector<uint32_t>& words, uint32_t bytes)
    {
        std::vector<uint8_t> rgba;
        // Both limits are tested with i + 1, so a pair is read only when both its words exist, and
        // a size of 0 gives no pixels.
        for (uint32_t i = 0; i + 1 < bytes / 4 && i + 1 < words.size(); i += 2)
            for (uint32_t n = 0; n < words[i] && n < (1u << 20); ++n)
                for (int c = 0; c < 4; ++c) rgba.push_back(uint8_t(words[i + 1] >> (8 * c)));
        return rgba;
    }
};

TEST_F(LineRLEGpuTest, CompactedRowsDecodeToTheImage)
{
    struct Case {
        const char* what;
        uint32_t width, height;
        // Runs end with their row: the 16 by 4 image of one colour needs four runs and not one.
        // Stripes change at every pixel, giving 3 * 16, and nine pixels in threes give three runs
        // for each of five rows.
        uint32_t runs; // expected number of runs
    } cases[] = {{"one colour", 16, 4, 4}, {"stripes", 16, 3, 3 * 16}, {"runs of three", 9, 5, 5 * 3},
                 {"one pixel", 1, 1, 1}};
    for (const Case& c : cases) {
        std::vector<uint8_t> rgba(size_t(c.width) * c.height * 4);
        for (uint32_t y = 0; y < c.height; ++y)
            for (uint32_t x = 0; x < c.width; ++x) {
                uint8_t* p = &rgba[(size_t(y) * c.width + x) * 4];
                // Stripes step by 7 from pixel to pixel and the threes by 40 from group to group,
                // so neighbouring runs never share a colour.
                const uint32_t v = std::string(c.what) == "stripes" ? x * 7 + y
                                   : std::string(c.what) == "runs of three" ? (x / 3) * 40 + y
                                                                           : 200;
                p[0] = uint8_t(v), p[1] = uint8_t(255 - v), p[2] = uint8_t(v * 3), p[3] = uint8_t(128 + (v & 1));
            }
        // The count is taken before the compressor exists and again after it is gone, so a scratch
        // buffer that was never given back shows as a difference.
        const int lentBefore = CountLent(*m_device->GetRenderTargetCache());
        const Result result = Compress(c.width, c.height, rgba);
        // A run is two words, a count and a pixel, so four runs make 32 bytes.
        EXPECT_EQ(result.size, c.runs * 8) << c.what;
        EXPECT_EQ(Decode(result.words, result.size), rgba) << c.what;
        // Nothing beyond the total was written.
        for (size_t i = result.size / 4; i < result.words.size(); ++i) ASSERT_EQ(result.words[i], 0u) << c.what;
        EXPECT_EQ(CountLent(*m_device->GetRenderTargetCache()), lentBefore) << c.what;
    }
}

TEST_F(LineRLEGpuTest, MissingArgumentsOrBuffersOfAnotherSizeAreRefused)
{
    Tessarine::Core::Ref<D3D11::Texture> source = MakeTexture(4, 4, std::vector<uint8_t>(64, 9));
    Tessarine::Core::Ref<D3D11::StructuredBuffer> data(new D3D11::StructuredBuffer());
    Tessarine::Core::Ref<D3D11::StructuredBuffer> size(new D3D11::StructuredBuffer());
    // Four words are enough for the size buffer but not as data for a 4 by 4 image, which needs
    // 32.
    Tessarine::Core::Ref<D3D11::StructuredBuffer> small(new D3D11::StructuredBuffer());
    ASSERT_TRUE(data->CreateStaging(4 * 4 * 2, 4));
    ASSERT_TRUE(size->CreateStaging(4, 4));
    ASSERT_TRUE(small->CreateStaging(4, 4));
    Fwd::LineRLECompressor compressor;
    // With the effect known to exist, the refusals below come from the arguments and not from a
    // shader that failed to load.
    ASSERT_NE(compressor.GetShader(), nullptr);
    EXPECT_FALSE(compressor.CompressLines(nullptr, size, source, m_context.get()));
    EXPECT_FALSE(compressor.CompressLines(data, nullptr, source, m_context.get()));
    EXPECT_FALSE(compressor.CompressLines(data, size, nullptr, m_context.get()));
    EXPECT_FALSE(compressor.CompressLines(data, size, source, nullptr));
    EXPECT_FALSE(compressor.CompressLines(small, size, source, m_context.get()));
    const auto* words = static_cast<const uint32_t*>(size->LockRead(true));
    ASSERT_NE(words, nullptr);
    EXPECT_EQ(words[0], 0u) << "nothing was dispatched or copied";
    size->Unlock();
}

TEST_F(LineRLEGpuTest, CompressorsShareOneEffectThatGoesWithTheLast)
{
    {
        Fwd::LineRLECompressor first;
        Fwd::LineRLECompressor second;
        EXPECT_NE(first.GetShader(), nullptr);
        EXPECT_EQ(first.GetShader(), second.GetShader());
        EXPECT_EQ(Fwd::LineRLECompressor::GetSharedShader(), first.GetShader());
    }
    // Both compressors are destroyed at the end of the block. The static getter must answer null
    // then and not create the effect anew.
    EXPECT_EQ(Fwd::LineRLECompressor::GetSharedShader(), nullptr);
}

} // namespace
