// The sound spectrum and MIDI keyboard generators on the headless device:
// the history pass against a CPU scroll of the band levels the follower
// produced (frames of a sixtieth, a thirtieth, a paused one, a 0.5 s one
// capped at ten steps and one of half a sixtieth), the emit against the CPU
// lookup of the history in 2D and in every slice of a volume, the uploads
// of the band and note textures, and the MIDI note table read through the
// follower.
#include "FwdTestSupport.h"
#include "LevelHistoryReference.h"

#include "core/renderer/ExrDecoder.h"
#include "core/sound/AudioAnalysisBuffer.h"
#include "core/system/MIDIHandler.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/Texture.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/generators/FFTTextureGeneratorNode.h"
#include "fwd/generators/MIDITextureGeneratorNode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace TessTest;

namespace {

float LevelHalf(const uint8_t* bytes)
{
    uint16_t half;
    std::memcpy(&half, bytes, 2);
    return Tessarine::Core::HalfToFloat(half);
}

// A two-second stereo sine of the frequency, analysed as sounds are.
void LevelToneAnalysis(Tessarine::Core::AudioAnalysisBuffer& buffer, double frequency)
{
    const int32_t rate = 44100, frames = rate * 2;
    std::vector<float> samples(size_t(frames) * 2);
    for (int32_t i = 0; i < frames; ++i)
        samples[size_t(i) * 2] = samples[size_t(i) * 2 + 1] = float(0.5 * std::sin(2.0 * M_PI * frequency * i / rate));
    ASSERT_TRUE(buffer.AnalyseSound(samples.data(), 2, int32_t(samples.size() * sizeof(float)), rate, 16));
}

class LevelTextureGpuTest : public FwdGpuFixture {
protected:
    void SetUp() override
    {
        FwdGpuFixture::SetUp();
        m_context->BeginFrame();
    }

    // The history texture as floats, row by row.
    LevelHistoryImage ReadHistory(D3D11::Texture* texture)
    {
        LevelHistoryImage image;
        if (!texture) return image;
        const std::vector<uint8_t> bytes = ReadTexture(m_device->GetDevice(), Context(), texture->GetTexture());
        EXPECT_EQ(bytes.size(), image.texels.size() * 2);
        for (size_t i = 0; i < image.texels.size() && i * 2 + 1 < bytes.size(); ++i)
            image.texels[i] = LevelHalf(&bytes[i * 2]);
        return image;
    }

    std::vector<float> ReadFloats(D3D11::Texture* texture)
    {
        const std::vector<uint8_t> bytes = ReadTexture(m_device->GetDevice(), Context(), texture->GetTexture());
        std::vector<float> values(bytes.size() / 4);
        std::memcpy(values.data(), bytes.data(), values.size() * 4);
        return values;
    }

    // The red channel of every texel of a half-float RGBA target.
    std::vector<float> ReadRed(Tessarine::Platform::Gpu::Texture2D* texture)
    {
        const std::vector<uint8_t> bytes = ReadTexture(m_device->GetDevice(), Context(), texture);
        std::vector<float> red(bytes.size() / 8);
        for (size_t i = 0; i < red.size(); ++i) red[i] = LevelHalf(&bytes[i * 8]);
        return red;
    }

    static void ExpectHistoryNear(const LevelHistoryImage& actual, const LevelHistoryImage& expected,
                                  const std::string& what)
    {
        int32_t failures = 0;
        for (int32_t y = 0; y < LevelHistoryImage::kHeight; ++y)
            for (int32_t x = 0; x < LevelHistoryImage::kWidth; ++x) {
                const float e = expected.At(x, y);
                // Half floats, and a value noise whose hashes are large floats.
                if (std::fabs(actual.At(x, y) - e) > 2e-3f + 2e-3f * std::fabs(e) && failures++ < 5)
                    ADD_FAILURE() << what << ": texel (" << x << ", " << y << ") " << actual.At(x, y) << " != " << e;
            }
        EXPECT_EQ(failures, 0) << what;
    }

    void Frame(float dt, float time)
    {
        m_context->m_deltaTime = dt;
        m_context->m_time = time;
        m_context->m_time2 = time;
    }
};

TEST_F(LevelTextureGpuTest, TheHistoryScrollsFadesAndFillsAsTheCpuReference)
{
    Tessarine::Core::AudioAnalysisBuffer analysis;
    LevelToneAnalysis(analysis, 1000.0);
    auto node = std::make_unique<Fwd::FFTTextureGeneratorNode>();
    node->m_soundBuffer = &analysis;
    node->m_attack.SetValue(0.5f);
    node->m_decay.SetValue(0.3f);
    node->m_maxValue.SetValue(1.0f);
    node->m_maxClamp.SetValue(100.0f);
    node->m_spikiness.SetValue(1.0f);
    node->m_falloffRange.SetValue(1.0f);
    for (int32_t i = 0; i < 16; ++i) node->m_bandWeights[i] = 1.0f;

    const struct {
        const char* what;
        float dt, time;
        int32_t steps; // -1: no history pass
    } frames[] = {
            {"first sixtieth", 1.0f / 60.0f, 0.2f, 1},
            {"a thirtieth", 1.0f / 30.0f, 0.25f, 2},
            {"paused", 0.0f, 0.25f, -1},
            {"a 0.5 s frame", 0.5f, 0.75f, 10},
            {"half a sixtieth: no scroll, column 0 rewritten", 1.0f / 120.0f, 0.76f, 0},
            {"the other half", 1.0f / 120.0f, 0.77f, 1},
    };
    LevelHistoryImage expected;
    bool anyBand = false;
    for (const auto& f : frames) {
        Frame(f.dt, f.time);
        node->UpdateBands(m_context.get());
        const Fwd::FFTBandState& bands = node->GetBandState();
        for (float v : bands.output) anyBand = anyBand || v > 0.05f;
        ASSERT_NE(node->GetBandTexture(), nullptr);
        const std::vector<float> uploaded = ReadFloats(node->GetBandTexture());
        ASSERT_EQ(uploaded.size(), 16u);
        for (int32_t i = 0; i < 16; ++i) EXPECT_EQ(uploaded[size_t(i)], bands.output[i]) << f.what << " band " << i;
        if (f.steps < 0) continue;
        EXPECT_EQ(node->GetHistory().GetLastSteps(), f.steps) << f.what;
        expected = LevelHistoryPass(expected, bands.output, f.steps, 0.3f, f.time);
        ExpectHistoryNear(ReadHistory(node->GetHistory().GetTexture()), expected, f.what);
    }
    // The tone reached the follower: the test saw more than silence.
    EXPECT_TRUE(anyBand);

    // The emit reads the history it was handed, across the whole width with
    // Falloff Range 1 and across the newest 77 columns with 0.3.
    const LevelHistoryImage history = ReadHistory(node->GetHistory().GetTexture());
    node->m_width = 32;
    node->m_height = 16;
    node->m_blendMode = 0;
    Frame(0.0f, 0.77f);
    for (const float falloff : {1.0f, 0.3f}) {
        node->m_falloffRange.SetValue(falloff);
        node->Generate(m_context.get());
        ASSERT_NE(node->GetOutputTarget(), nullptr);
        const std::vector<float> red = ReadRed(node->GetOutputTarget()->GetTexture()->GetTexture());
        ASSERT_EQ(red.size(), 32u * 16u);
        float largest = 0.0f;
        for (int32_t y = 0; y < 16; ++y)
            for (int32_t x = 0; x < 32; ++x) {
                const float e = LevelHistoryEmitValue(history, x + 0.5f, y + 0.5f, 32, 16, falloff);
                largest = std::max(largest, e);
                const float actual = red[size_t(y) * 32 + size_t(x)];
                EXPECT_TRUE(LevelHistoryEmitMatches(history, actual, x, y, 32, 16, falloff, 1e-3f))
                        << "falloff " << falloff << " pixel " << x << ", " << y << ": " << actual << ", centre " << e;
            }
        EXPECT_GT(largest, 0.05f) << falloff;
    }

    // Every slice of a volume shows the 2D image.
    Ref<D3D11::VolumeTexture> volume(new D3D11::VolumeTexture());
    ASSERT_TRUE(volume->CreateWithRenderTargets(8, 8, 4, 1, Gpu::FORMAT_R16G16B16A16_FLOAT,
                                                Gpu::FORMAT_R16G16B16A16_FLOAT));
    D3D11::VolumeTexture* slot = volume.Get();
    node->Emit3D(m_context.get(), &slot);
    const std::vector<uint8_t> bytes = ReadTexture(m_device->GetDevice(), Context(), volume->GetTexture(), 0);
    ASSERT_EQ(bytes.size(), size_t(8 * 8 * 4 * 8));
    for (int32_t z = 0; z < 4; ++z)
        for (int32_t y = 0; y < 8; ++y)
            for (int32_t x = 0; x < 8; ++x) {
                const float actual = LevelHalf(&bytes[size_t(((z * 8 + y) * 8 + x) * 8)]);
                EXPECT_TRUE(LevelHistoryEmitMatches(history, actual, x, y, 8, 8, 0.3f, 1e-3f))
                        << "slice " << z << " texel " << x << ", " << y << ": " << actual;
            }

    // A reset returns the history: the next one starts empty.
    node->ResetTime();
    EXPECT_EQ(node->GetHistory().GetTexture(), nullptr);
    EXPECT_EQ(node->GetBandState().output[0], 0.0f);
    Frame(1.0f / 60.0f, 0.0f);
    node->m_soundBuffer = nullptr;
    node->UpdateBands(m_context.get());
    ExpectHistoryNear(ReadHistory(node->GetHistory().GetTexture()), LevelHistoryImage(), "after a reset, silence");
}

TEST_F(LevelTextureGpuTest, AMIDINoteRisesAtTheAttackRateWhileOtherChannelsAndDevicesStayDark)
{
    Tessarine::Core::MIDIHandler handler;
    ASSERT_EQ(handler.AddDevice(), 0);
    ASSERT_EQ(handler.AddDevice(), 1);
    auto node = std::make_unique<Fwd::MIDITextureGeneratorNode>();
    node->m_attack.SetValue(0.05f);
    node->m_decay.SetValue(0.5f);
    node->m_maxValue.SetValue(1.0f);
    node->m_maxClamp.SetValue(100.0f);
    node->m_spikiness.SetValue(1.0f);
    node->m_channel = 2;
    node->m_device = 1;
    handler.SetNoteValue(1, 2, 8, 1.0f);  // the selected device and channel
    handler.SetNoteValue(1, 3, 9, 1.0f);  // another channel
    handler.SetNoteValue(0, 2, 10, 1.0f); // another device

    // Each sixtieth runs four steps of 1 - exp(-240 x 0.05 x 4 ms).
    for (int32_t frame = 1; frame <= 3; ++frame) {
        Frame(1.0f / 60.0f, float(frame) / 60.0f);
        node->UpdateNotes(m_context.get());
        const double expected = 1.0 - std::exp(-240.0 * 0.05 * 0.004 * 4 * frame);
        EXPECT_NEAR(node->GetNoteState().output[8], expected, 1e-5) << "frame " << frame;
        for (int32_t n = 0; n < 128; ++n) {
            if (n != 8) {
                EXPECT_EQ(node->GetNoteState().output[n], 0.0f) << "note " << n;
            }
        }
    }
    ASSERT_NE(node->GetNoteTexture(), nullptr);
    const std::vector<float> uploaded = ReadFloats(node->GetNoteTexture());
    ASSERT_EQ(uploaded.size(), 128u);
    for (int32_t n = 0; n < 128; ++n) EXPECT_EQ(uploaded[size_t(n)], node->GetNoteState().output[n]) << n;

    // The history row of note 8 (row 64) carries it; rows far from it none.
    const LevelHistoryImage history = ReadHistory(node->GetHistory().GetTexture());
    const LevelHistoryImage expected =
            LevelHistoryPass(LevelHistoryImage(), node->GetNoteState().output, 0, 0.5f, 3.0f / 60.0f);
    EXPECT_NEAR(history.At(0, 64), expected.At(0, 64), 2e-3f + 2e-3f * expected.At(0, 64));
    EXPECT_GT(history.At(0, 64), 0.1f);
    EXPECT_EQ(history.At(0, 10), 0.0f);

    // Channels outside the handler's 16 and devices it lacks read 0; the
    // "<Default>" device (65535) selects the first and stays selected.
    const struct {
        int32_t device, channel;
        bool lit;
    } selections[] = {{1, 16, false}, {1, -1, false},   {1, 1000, false}, {2, 2, false},
                      {7, 2, false},  {65535, 2, true}, {0, 2, true}};
    for (const auto& s : selections) {
        node->m_device = s.device;
        node->m_channel = s.channel;
        float levels[128];
        node->ReadLevels(levels);
        EXPECT_EQ(levels[10], s.lit ? 1.0f : 0.0f) << s.device << "/" << s.channel;
        for (int32_t n = 0; n < 128; ++n) {
            if (n != 10) {
                EXPECT_EQ(levels[n], 0.0f) << s.device << "/" << s.channel << " note " << n;
            }
        }
    }
    node->m_device = 65535;
    float levels[128];
    node->ReadLevels(levels);
    EXPECT_EQ(node->m_device, 0);
}

} // namespace
