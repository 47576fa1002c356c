// Where the sound spectrum generator reads its sound: the analysis handed
// by the document, or that of a linked audio node with the node's start;
// times before the start read nothing, "Time Offset" reads ahead, and the
// channel setting picks the analysed channels (any value but 0 and 1 the
// second).
#include "core/sound/AudioAnalysisBuffer.h"
#include "fwd/generators/FFTTextureGeneratorNode.h"
#include "fwd/render/RenderContext.h"
#include "scenegraph/devices/AudioNode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace Tessarine;

namespace {

// Two seconds of a 1 kHz tone in the right channel only, silence in the left.
void FFTSoundRightTone(Core::AudioAnalysisBuffer& analysis)
{
    const int32_t rate = 44100;
    std::vector<float> samples(size_t(rate) * 2 * 2, 0.0f);
    for (size_t i = 0; i < samples.size() / 2; ++i)
        samples[i * 2 + 1] = float(0.8 * std::sin(2.0 * M_PI * 1000.0 * double(i) / rate));
    ASSERT_TRUE(analysis.AnalyseSound(samples.data(), 2, int32_t(samples.size() * 4), rate, 16));
}

float FFTSoundLargest(const float bands[16])
{
    float largest = 0.0f;
    for (int32_t i = 0; i < 16; ++i) largest = std::max(largest, bands[i]);
    return largest;
}

} // namespace

TEST(FFTTextureSound, TheLinkedAudioNodesStartTimeOffsetAndChannelDecideWhatIsRead)
{
    Core::AudioAnalysisBuffer analysis;
    FFTSoundRightTone(analysis);
    Fwd::FFTTextureGeneratorNode node;
    for (float& w : node.m_bandWeights) w = 1.0f;
    float bands[16];

    // The document's buffer, from time 0.
    node.m_soundBuffer = &analysis;
    node.m_channel = 2;
    node.SampleBands(&analysis, 0, bands, 50.0);
    EXPECT_GT(FFTSoundLargest(bands), 0.1f);
    node.SampleBands(&analysis, 0, bands, std::nan(""));
    EXPECT_EQ(FFTSoundLargest(bands), 0.0f);
    // Times far beyond any track (whose frame index would overflow) read nothing.
    for (const double far : {1.0e12, 9.0e15, 1.0e300}) {
        node.SampleBands(&analysis, 0, bands, far);
        EXPECT_EQ(FFTSoundLargest(bands), 0.0f) << far;
    }
    node.SampleBands(nullptr, 0, bands, 50.0);
    EXPECT_EQ(FFTSoundLargest(bands), 0.0f);

    const struct {
        int32_t channel;
        bool heard;
    } channels[] = {{0, true}, {1, false}, {2, true}, {7, true}, {-1, true}};
    for (const auto& c : channels) {
        node.m_channel = c.channel;
        node.SampleBands(&analysis, 0, bands, 50.0);
        EXPECT_EQ(FFTSoundLargest(bands) > 0.05f, c.heard) << "channel " << c.channel;
        for (float b : bands) EXPECT_LE(b, 1.0f);
    }

    // A linked audio node (whose sound node hands it the analysis) starting
    // at 1 s: half a second in reads nothing, unless Time Offset reaches
    // past its start.
    node.m_channel = 0;
    node.m_soundBuffer = nullptr;
    Scenegraph::AudioNode audio;
    audio.m_sound = &analysis;
    audio.SetStartTime(100);
    node.m_sound.AddLink(&audio);
    node.m_attack.SetValue(0.5f);
    node.m_maxValue.SetValue(1.0f);
    node.m_maxClamp.SetValue(100.0f);
    node.m_spikiness.SetValue(1.0f);
    const struct {
        const char* what;
        float time, timeOffset;
        bool heard;
    } frames[] = {
            {"before the start", 0.5f, 0.0f, false},
            {"Time Offset 0.6 reads 1.1 s", 0.5f, 0.6f, true},
            {"after the start", 1.5f, 0.0f, true},
            {"a negative offset back before it", 1.5f, -0.6f, false},
    };
    Fwd::RenderContext context;
    for (const auto& f : frames) {
        node.ResetTime();
        node.m_timeOffset.SetValue(f.timeOffset);
        context.m_deltaTime = 0.1f;
        context.m_time2 = f.time;
        node.UpdateBands(&context);
        EXPECT_EQ(FFTSoundLargest(node.GetBandState().output) > 0.05f, f.heard) << f.what;
    }
}
