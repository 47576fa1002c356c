/*
 * Checks when sound nodes start, seek and stop a shared sound, and how the capture node handles
 * keys and channel lists. Two play nodes name the same resource, and a recording sound keeps what
 * they ask of it. Render starts and stops playback from the local time, while events seek or stop
 * it; both act only for the node that owns the sound. Times are in hundredths of a second on the
 * nodes and in seconds on the sound.
 */
#include "BuiltInNodeSupport.h"
#include "DocSupport.h"
#include "fxbase/application/BaseInputEvent.h"
#include "fxbase/application/Document.h"
#include "fxbase/application/Event.h"
#include "fxbase/application/LayerVisibleEvent.h"
#include "fxbase/application/Sound.h"
#include "fxbase/application/SoundResource.h"
#include "fxbase/application/ResourceManager.h"
#include "fxbase/application/UpdateContext.h"
#include "fxbase/effect/CaptureSound.h"
#include "fxbase/effect/PlaySoundA.h"

using namespace BuiltInTest;

namespace {

// A sound that records what the nodes ask of it.
class RecordingSound : public Sound {
public:
    int32_t GetType() const override { return TYPE_STREAM; }
    bool Play() override
    {
        m_playing = true;
        ++m_plays;
        return true;
    }
    float GetVolume() override { return m_volume; }
    void SetVolume(float volume) override { m_volume = volume; }
    float GetPosition() override { return m_position; }
    void SetPosition(float seconds) override
    {
        m_position = seconds;
        // Counts seeks, so a seek to the position already held is noticed too.
        ++m_seeks;
    }
    bool IsPaused() override { return false; }
    bool IsPlaying() override { return m_playing; }
    void ResumeOrPause() override {}
    void Stop() override
    {
        m_playing = false;
        // Stopping also gives up the owner, which is what leaves the sound free for another node.
        SetOwner(nullptr);
    }

    bool m_playing = false;
    int m_plays = 0;
    int m_seeks = 0;
    float m_volume = 0.0f;
    // Starts at a position that no test expects, so a seek to 0 can be told from no seek.
    float m_position = -1.0f;
};

class DocSoundNodeTest : public ::testing::Test {
protected:
    // The resource is filed under an id in the current document, and the
    // nodes' "Sound" properties name it.
    void SetUp() override
    {
        m_resource = new SoundResource(nullptr);
        m_sound = new RecordingSound();
        m_resource->SetSound(m_sound);
        m_resource->SetId(5);
        // The nodes find the sound by its id in the current document. The fixture's document must
        // therefore be the current one, and the resource must be filed in it before "Sound" is set
        // to 5 below.
        ASSERT_EQ(Document::GetCurrentDocument(), m_document.get());
        m_document->GetResourceManager()->AddResource(m_resource);
        m_resource->Release();
        for (auto* node : {first.get(), second.get()}) {
            // The bar runs from 1 s to 5 s, and the times used in the tests are chosen around it.
            SetTimeBar(*node, 100, 500);
            Set(*node, "Sound", "5");
            ASSERT_EQ(node->m_soundResource, m_resource);
        }
    }

    // Both local times get the same value, so a test does not depend on which of them a node
    // reads.
    static FrameRenderInfo At(double hundredths, bool clockRunning = true)
    {
        FrameRenderInfo info;
        info.m_localTime = info.m_localTime2 = hundredths;
        info.m_clockRunning = clockRunning;
        return info;
    }

    // Declared before the nodes, so it exists when they are created and is destroyed after them.
    std::unique_ptr<Document> m_document = TessTest::NewDocument();
    SoundResource* m_resource = nullptr; // owned by the document
    RecordingSound* m_sound = nullptr; // owned by the resource
    Held<PlaySoundA> first;
    Held<PlaySoundA> second;
};

} // namespace

TEST_F(DocSoundNodeTest, FirstNodeToPlayOwnsTheSound)
{
    FrameRenderInfo before = At(50.0);
    first->Render(before);
    EXPECT_FALSE(m_sound->m_playing);
    FrameRenderInfo inside = At(150.0);
    first->Render(inside);
    EXPECT_TRUE(m_sound->m_playing);
    EXPECT_EQ(m_sound->GetOwner(), first.get());
    // The time 150 lies 50 hundredths past the start of the bar at 100, so playback begins 0.5 s
    // into the sound.
    EXPECT_FLOAT_EQ(m_sound->m_position, 0.5f);
    // The second node neither stops nor seeks the sound it does not own.
    const int seeks = m_sound->m_seeks;
    // 600 is past the end of the bar at 500. That would stop a sound the second node owned, but
    // the owner is the first.
    FrameRenderInfo outside = At(600.0);
    second->Render(outside);
    TimeEvent time;
    time.m_time = 30.0;
    second->OnEvent(time);
    EXPECT_TRUE(m_sound->m_playing);
    EXPECT_EQ(m_sound->m_seeks, seeks);
    // Leaving its range stops it and frees it.
    first->Render(outside);
    EXPECT_FALSE(m_sound->m_playing);
    EXPECT_EQ(m_sound->GetOwner(), nullptr);
}

TEST_F(DocSoundNodeTest, NegativeOffsetDelaysTheStart)
{
    Set(*first, "Time Offset", "-1");
    // An offset of -1 s moves the start from 100 to 200, so even 199 is too early.
    for (double t : {100.0, 150.0, 199.0}) {
        FrameRenderInfo info = At(t);
        first->Render(info);
        EXPECT_FALSE(m_sound->m_playing) << t;
    }
    FrameRenderInfo info = At(200.0);
    first->Render(info);
    EXPECT_TRUE(m_sound->m_playing);
    EXPECT_FLOAT_EQ(m_sound->m_position, 0.0f);
    // The stored offset joins the time offset, -100, and the start of the bar, -100. Added to the
    // local time of 200 it gives position 0.
    EXPECT_DOUBLE_EQ(m_sound->GetStartOffset(), -100.0 - 100.0);
}

TEST_F(DocSoundNodeTest, ScrubbingSeeksTheOwnedSound)
{
    FrameRenderInfo inside = At(150.0);
    first->Render(inside);
    Set(*first, "Time Offset", "-2");
    TimeEvent time;
    time.m_time = 40.0;
    first->OnEvent(time);
    EXPECT_FLOAT_EQ(m_sound->m_position, 0.4f); // a negative offset counts as 0
    Set(*first, "Time Offset", "1");
    TimeLoopedEvent looped;
    looped.m_time = 20.0;
    first->OnEvent(looped);
    // The offset of 1 s and the event time of 0.2 s add up to 1.2 s.
    EXPECT_FLOAT_EQ(m_sound->m_position, 1.2f);
    Set(*first, "Looping", "1");
    looped.m_time = 60.0;
    first->OnEvent(looped);
    // With looping on, the looped event leaves the position alone; a seek would have given 1.6.
    EXPECT_FLOAT_EQ(m_sound->m_position, 1.2f);
}

TEST_F(DocSoundNodeTest, HiddenNodeOrStoppedClockDoesNotRestart)
{
    // The time is inside the bar, so the stopped clock is the one thing that keeps the sound from
    // starting.
    FrameRenderInfo stopped = At(150.0, false);
    first->Render(stopped);
    EXPECT_FALSE(m_sound->m_playing);
    FrameRenderInfo inside = At(150.0);
    first->Render(inside);
    EXPECT_TRUE(m_sound->m_playing);
    LayerVisibleEvent hidden;
    hidden.SetVisible(false);
    first->OnEvent(hidden);
    EXPECT_FALSE(m_sound->m_playing);
    // The event has stopped the sound. The node itself is now hidden as well, and a frame inside
    // the bar with a running clock must not start it again.
    first->SetVisible(false);
    first->Render(inside);
    EXPECT_FALSE(m_sound->m_playing);
}

TEST_F(DocSoundNodeTest, VolumeFollowsTheVolumeControl)
{
    Set(*first, "Volume Control", "0.25");
    FrameRenderInfo inside = At(150.0);
    first->Render(inside);
    EXPECT_FLOAT_EQ(m_sound->m_volume, 0.25f);
    EXPECT_TRUE(first->IsSoundNode());
    EXPECT_FALSE(Ask(*first, PropertyRequest::REQUEST_ANIMATABLE, "Looping").m_animatable);
    EXPECT_EQ(Ask(*first, PropertyRequest::REQUEST_WIDGET_KIND, "Waveform").m_widgetKind, PropertyRequest::WIDGET_WAVEFORM);
    EXPECT_EQ(Ask(*first, PropertyRequest::REQUEST_RESOURCE_TYPES, "Sound").m_allowedResourceTypes,
              (std::vector<std::string>{"16C5111F-1E64-483f-9D96-159B8041E2E9"}));
}

TEST(DocCaptureSoundTest, LevelsStayWithinTheirRange)
{
    auto document = TessTest::NewDocument(); // loops no music
    Held<CaptureSound> capture;
    // Far more presses than needed, to show that the first level stops at 20. Below, ten presses
    // of the other key leave the second level at 0 and not under it.
    for (int i = 0; i < 300; ++i) {
        KeyboardEvent key;
        key.m_keyCode = 'S';
        capture->OnEvent(key);
    }
    EXPECT_FLOAT_EQ(capture->m_levels[0], 20.0f);
    for (int i = 0; i < 10; ++i) {
        KeyboardEvent key;
        key.m_keyCode = 'Q';
        capture->OnEvent(key);
    }
    EXPECT_FLOAT_EQ(capture->m_levels[1], 0.0f);
    EXPECT_TRUE(capture->IsSoundNode());
}

TEST(DocCaptureSoundTest, InputChannelList)
{
    PropertyRequest request(PropertyRequest::REQUEST_LIST_ENTRIES, nullptr);
    CaptureSound::ListInputChannels(request, true, {"Line In", "Mic"});
    // One default entry with value -1 and 32 channels. The text counts from 1 and the value from
    // 0, so entry 32 has value 31. Channels beyond the given names show the number alone.
    ASSERT_EQ(request.m_listEntries.size(), 33u); // grows past 16 keeping every entry
    EXPECT_EQ(request.m_listEntries[0].m_value, -1);
    EXPECT_EQ(request.m_listEntries[0].m_displayText, "<Default>");
    EXPECT_EQ(request.m_listEntries[2].m_displayText, "Channel 2: Mic");
    EXPECT_EQ(request.m_listEntries[3].m_displayText, "Channel 3");
    EXPECT_EQ(request.m_listEntries[32].m_value, 31);
    PropertyRequest none(PropertyRequest::REQUEST_LIST_ENTRIES, nullptr);
    // Without channels the default entry is still offered.
    CaptureSound::ListInputChannels(none, false, {});
    EXPECT_EQ(none.m_listEntries.size(), 1u);
}

// Two conditions together make the node ignore events: the music loops and the document has no
// file name. Looping stays on for the second stop event, so the file name alone makes the
// difference.
TEST_F(DocSoundNodeTest, UnsavedProjectThatLoopsItsMusicIgnoresEvents)
{
    FrameRenderInfo inside = At(150.0);
    first->Render(inside);
    m_document->GetSettings().m_loopMusic = true;
    StopEvent stop;
    first->OnEvent(stop);
    EXPECT_TRUE(m_sound->m_playing);
    m_document->SetFileName("show.script");
    first->OnEvent(stop);
    EXPECT_FALSE(m_sound->m_playing);
}
