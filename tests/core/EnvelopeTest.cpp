#include "core/math/Keyframe.h"
#include "core/system/ArtnetManager.h"
#include "core/system/BaseNode.h"
#include "core/system/Envelope.h"
#include "core/system/NodeInput.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

using namespace Tessarine::Core;

namespace {

// Keys (0, 0) and (100, 10) in channel 0, (0, 5) and (100, 7) in channel 1.
Keyframe* MakeTrack()
{
    auto* track = new Keyframe;
    track->SetNumChannels(2, false);
    for (int i = 0; i < 2; ++i) {
        KeyframeKey* key = track->CreateKey();
        key->SetTime(int32_t(i * 100));
        key->m_values[0] = float(i * 10);
        key->m_values[1] = float(5 + i * 2);
        key->m_interpolation = kKeyframeLinear;
        track->AddKey(key, true);
    }
    return track;
}

class NodeAt : public BaseNode {
public:
    NodeAt(int32_t x, int32_t y) { SetGraphPosition(x, y); }
};

std::vector<const BaseNode*> Linked(const NodeInput& input)
{
    std::vector<const BaseNode*> nodes;
    for (uint32_t i = 0; i < input.GetNumLinks(); ++i)
        nodes.push_back(input.GetLink(i).m_node);
    return nodes;
}

} // namespace

TEST(EnvelopeTest, DefaultsAndTrackReading)
{
    Envelope plain(3.5f);
    plain.Evaluate(10.0f);
    EXPECT_EQ(plain.GetValue(), 3.5f);
    EXPECT_STREQ(plain.GetName(), "");
    EXPECT_EQ(plain.Input().GetOwner(), &plain);
    EXPECT_EQ(plain.Input().GetFlag(), 0u);
    EXPECT_EQ(plain.Input().GetMaxLinks(), 1000);
    EXPECT_FALSE(plain.IsColour());

    plain.CreateKeyframes(); // a track without keys still gives the default
    ASSERT_NE(plain.GetTrack(), nullptr);
    EXPECT_EQ(plain.GetTrack()->GetNumChannels(), 1u);
    plain.Evaluate(10.0f);
    EXPECT_EQ(plain.GetValue(), 3.5f);

    Envelope envelope;
    envelope.SetTrack(MakeTrack(), 0);
    envelope.SetTimeScale(100.0f);
    envelope.Evaluate(0.25f); // reads the track at 25
    EXPECT_NEAR(envelope.GetValue(), 2.5f, 1e-5f);
    envelope.SetTimeOffset(50.0f);
    envelope.Evaluate(0.25f);
    EXPECT_NEAR(envelope.GetValue(), 7.5f, 1e-5f);

    envelope.SetChannel(1);
    envelope.Evaluate(0.0f);
    EXPECT_NEAR(envelope.GetValue(), 6.0f, 1e-5f);
    // A channel outside the track reads channel 0.
    for (int32_t channel : {2, 7, -1}) {
        envelope.SetChannel(channel);
        envelope.Evaluate(0.0f);
        EXPECT_NEAR(envelope.GetValue(), 5.0f, 1e-5f) << channel;
    }

    // Hold values replace evaluation.
    envelope.SetChannel(0);
    envelope.GetTrack()->SetHold(true);
    envelope.GetTrack()->GetHoldValueArray()[0] = -4.0f;
    envelope.Evaluate(0.5f);
    EXPECT_EQ(envelope.GetValue(), -4.0f);
}

// Readers before the first evaluation (a node drawn before its first frame)
// see the default, and the default as it is set; once evaluated, the value
// is the evaluation's until the next one.
TEST(EnvelopeTest, TheValueIsTheDefaultUntilTheFirstEvaluation)
{
    Envelope given(3.5f);
    EXPECT_EQ(given.GetValue(), 3.5f);
    given.SetDefaultValue(-2.0f);
    EXPECT_EQ(given.GetValue(), -2.0f);

    Envelope referenced;
    referenced.SetTrackRef(nullptr, 7.0f, 0, 1.0f, 0.0f);
    EXPECT_EQ(referenced.GetValue(), 7.0f);

    Envelope evaluated(1.0f);
    evaluated.SetTrack(MakeTrack(), 0);
    evaluated.Evaluate(0.0f);
    const float value = evaluated.GetValue();
    EXPECT_NE(value, 1.0f);
    evaluated.SetDefaultValue(9.0f);
    EXPECT_EQ(evaluated.GetValue(), value);

    Envelope written(1.0f); // a value written by a modifier stays
    written.SetValue(4.0f);
    written.SetDefaultValue(9.0f);
    EXPECT_EQ(written.GetValue(), 4.0f);
}

TEST(EnvelopeTest, TrackOwnershipAndSharing)
{
    Envelope source(2.0f);
    source.SetTrack(MakeTrack(), 1);
    Keyframe* shared = source.GetTrack();
    {
        Envelope taker;
        taker.SetTrack(MakeTrack(), 0); // freed by ShareTrack (checked under ASan)
        source.ShareTrack(&taker);
        EXPECT_EQ(taker.GetTrack(), shared);
        EXPECT_FALSE(taker.OwnsTrack());
        EXPECT_EQ(taker.GetChannel(), 0);
        EXPECT_EQ(taker.GetDefaultValue(), 2.0f);
        EXPECT_EQ(taker.GetTimeScale(), 1.0f);
        taker.Evaluate(50.0f);
        EXPECT_NEAR(taker.GetValue(), 5.0f, 1e-5f);
    } // the sharing envelope leaves the track alone
    source.Evaluate(50.0f);
    EXPECT_NEAR(source.GetValue(), 6.0f, 1e-5f);

    // Handing an envelope the track it owns keeps it alive.
    source.SetTrack(shared, 0);
    source.SetTrackRef(shared, 1.0f, 0, 100.0f, 0.0f);
    source.ShareTrack(&source);
    source.Evaluate(0.5f);
    EXPECT_NEAR(source.GetValue(), 5.0f, 1e-5f);
    EXPECT_TRUE(source.OwnsTrack());

    Keyframe* external = MakeTrack();
    {
        Envelope reader;
        reader.SetTrackRef(external, 0.0f, 0, 1.0f, 0.0f);
        EXPECT_FALSE(reader.OwnsTrack());
    }
    EXPECT_EQ(external->GetNumKeys(), 2u);
    delete external;
}

TEST(EnvelopeTest, EvaluateSampled)
{
    Envelope envelope(9.0f);
    auto* track = new Keyframe;
    track->SetNumChannels(1, false);
    for (int i = 0; i < 4; ++i) {
        KeyframeKey* key = track->CreateKey();
        key->SetTime(float(i) * 0.1f);
        key->m_values[0] = float(i * i);
        track->AddKey(key, true);
    }
    envelope.SetTrack(track, 0);
    const struct {
        float time;
        float expected;
    } cases[] = {{-1.0f, 0.0f}, {0.05f, 0.5f}, {0.15f, 2.5f}, {0.25f, 6.5f}, {5.0f, 9.0f}};
    for (const auto& c : cases) {
        envelope.EvaluateSampled(c.time);
        EXPECT_NEAR(envelope.GetValue(), c.expected, 1e-4f) << c.time;
    }
    Envelope single(4.0f);
    single.CreateKeyframes();
    single.GetTrack()->AddKey(single.GetTrack()->CreateKey(), true);
    single.EvaluateSampled(0.0f);
    EXPECT_EQ(single.GetValue(), 4.0f);
}

class EnvelopeDmxTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(ArtnetManager::GetInstance(), nullptr); }
};

TEST_F(EnvelopeDmxTest, ChannelReplacesTheValue)
{
    Envelope envelope(0.5f);
    EXPECT_TRUE(envelope.SetDmxChannel(700));
    envelope.SetDmxRange(-1.0f, 1.0f);
    envelope.Evaluate(0.0f); // no receiver: no effect
    EXPECT_EQ(envelope.GetValue(), 0.5f);

    ArtnetManager artnet;
    EXPECT_EQ(ArtnetManager::GetInstance(), &artnet);
    uint8_t* dmx = artnet.GetDmxValues();
    const struct {
        int32_t word;
        uint8_t high, low;
        float expected;
    } cases[] = {
        {700, 255, 0, 1.0f},
        {700, 0, 0, -1.0f},
        {700, 51, 0, -1.0f + 2.0f * 51.0f / 255.0f},
        {int32_t(0x80000000u | 700u), 0x80, 0x00, -1.0f + 2.0f * 32768.0f / 65535.0f},
        {int32_t(0x80000000u | 700u), 0xff, 0xff, 1.0f},
        {int32_t(0x80000000u | 32766u), 0x12, 0x34, -1.0f + 2.0f * 4660.0f / 65535.0f},
        {32767, 128, 0, -1.0f + 2.0f * 128.0f / 255.0f},
    };
    for (const auto& c : cases) {
        std::memset(dmx, 0, ArtnetManager::kDmxBufferSize);
        const uint32_t index = uint32_t(c.word) & 0x7fffffffu;
        dmx[index] = c.high;
        if (index + 1 < ArtnetManager::kDmxBufferSize)
            dmx[index + 1] = c.low;
        ASSERT_TRUE(envelope.SetDmxChannel(c.word));
        envelope.Evaluate(0.0f);
        EXPECT_NEAR(envelope.GetValue(), c.expected, 1e-6f) << std::hex << c.word;
    }

    // Disabled, or no channel: the keyframed or default value stands.
    artnet.SetEnabled(false);
    envelope.Evaluate(0.0f);
    EXPECT_EQ(envelope.GetValue(), 0.5f);
    artnet.SetEnabled(true);
    ASSERT_TRUE(envelope.SetDmxChannel(Envelope::kNoDmxChannel));
    envelope.Evaluate(0.0f);
    EXPECT_EQ(envelope.GetValue(), 0.5f);
}

TEST_F(EnvelopeDmxTest, OutOfRangeChannelsAreRefused)
{
    ArtnetManager artnet;
    std::memset(artnet.GetDmxValues(), 200, ArtnetManager::kDmxBufferSize);
    Envelope envelope(0.25f);
    ASSERT_TRUE(envelope.SetDmxChannel(10));
    TessTest::LogCapture log(true);
    for (uint32_t word : {32768u, 0x7fffffffu, 0x80000000u | 32767u, 0x80000000u | 40000u, 0xfffffffeu}) {
        log.Clear();
        EXPECT_FALSE(envelope.SetDmxChannel(int32_t(word))) << std::hex << word;
        EXPECT_EQ(envelope.GetDmxChannel(), 10); // the previous word stays
        ASSERT_EQ(log.Records().size(), 1u);
        EXPECT_EQ(log.Records()[0].file, "System\\Envelope");
    }
    envelope.Evaluate(0.0f);
    EXPECT_NEAR(envelope.GetValue(), 200.0f / 255.0f, 1e-6f);
}

TEST(NodeInputTest, LinksAreUniqueAndKeepTheirOrder)
{
    NodeAt a(0, 0), b(0, 0), c(0, 0), d(0, 0);
    Envelope env;
    NodeInput input("Texture", 4);
    EXPECT_STREQ(input.GetName(), "Texture");
    EXPECT_EQ(input.GetFlag(), 1u);
    input.AddLink(&a);
    input.AddLink(&b, &env);
    input.AddLink(&a, &env); // already linked: the first record stays
    input.AddLink(&c);
    input.AddLink(&d); // past the inline records
    input.AddLink(&b);
    EXPECT_EQ(Linked(input), (std::vector<const BaseNode*>{&a, &b, &c, &d}));
    EXPECT_EQ(input.GetLink(0).m_envelope, nullptr);
    EXPECT_EQ(input.GetLink(1).m_envelope, &env);

    input.RemoveLink(&b);
    EXPECT_EQ(Linked(input), (std::vector<const BaseNode*>{&a, &c, &d}));
    input.RemoveLink(&b); // not linked: nothing happens
    input.RemoveLink(&a);
    EXPECT_EQ(Linked(input), (std::vector<const BaseNode*>{&c, &d}));
    input.ClearLinks();
    EXPECT_EQ(input.GetNumLinks(), 0u);

    // Many links, through several heap growths.
    std::vector<NodeAt*> nodes;
    for (int i = 0; i < 40; ++i) {
        nodes.push_back(new NodeAt(i, 0));
        input.AddLink(nodes.back());
    }
    ASSERT_EQ(input.GetNumLinks(), 40u);
    for (uint32_t i = 0; i < 40; ++i)
        EXPECT_EQ(input.GetLink(i).m_node, nodes[i]);
    for (NodeAt* node : nodes)
        delete node;

    NodeInput unnamed(7);
    EXPECT_STREQ(unnamed.GetName(), "");
    // The first link of an input that never had one: no node (the readers
    // of a single-link input ask for it without the count).
    EXPECT_EQ(unnamed.GetLink(0).m_node, nullptr);
    EXPECT_EQ(unnamed.GetLink(0).m_envelope, nullptr);
    env.SetName("Opacity");
    EXPECT_STREQ(env.Input().GetName(), "Opacity");

    env.AddLink(&a);
    env.AddLink(&a);
    EXPECT_EQ(env.Input().GetNumLinks(), 1u);
    env.RemoveLink(&a);
    EXPECT_EQ(env.Input().GetNumLinks(), 0u);
    env.AddLink(&c);
    env.ClearLinks();
    EXPECT_EQ(env.Input().GetNumLinks(), 0u);
}

TEST(NodeInputTest, AcceptedTypesAreKindTests)
{
    NodeInput input(1);
    EXPECT_TRUE(input.AcceptsType(3)); // no list: everything
    input.AddAcceptedType(6);
    input.AddAcceptedType(10);
    for (uint32_t id : {12u, 30u, 10u, 6u})
        EXPECT_TRUE(input.AcceptsType(id)) << id;
    for (uint32_t id : {3u, 4u, 5u, 0u, 1u})
        EXPECT_FALSE(input.AcceptsType(id)) << id;

    NodeInput zero(1);
    zero.AddAcceptedType(0); // no id is a multiple of 0: nothing, and no division
    EXPECT_FALSE(zero.AcceptsType(0));
    EXPECT_FALSE(zero.AcceptsType(6));
    // A listed 0 first still makes a list: the types after it are tested.
    zero.AddAcceptedType(6);
    EXPECT_EQ(zero.GetNumAcceptedTypes(), 2u);
    EXPECT_TRUE(zero.AcceptsType(12));
    EXPECT_FALSE(zero.AcceptsType(5));

    NodeInput many(1);
    for (uint32_t t : {7u, 11u, 13u, 17u, 19u, 23u})
        many.AddAcceptedType(t);
    EXPECT_EQ(many.GetNumAcceptedTypes(), 6u);
    EXPECT_TRUE(many.AcceptsType(23u * 3u));
    EXPECT_FALSE(many.AcceptsType(29u));
}

TEST(NodeInputTest, SortLinksByGraphPosition)
{
    NodeAt a(5, 10), b(0, 10), c(3, 2);
    NodeInput input(3);
    input.AddLink(&a);
    input.AddLink(&b);
    input.AddLink(&c);
    input.SortLinks();
    EXPECT_EQ(Linked(input), (std::vector<const BaseNode*>{&c, &b, &a}));

    // Null nodes stay where they are and are skipped by the comparison.
    NodeInput withNull(3);
    withNull.AddLink(&a);
    withNull.AddLink(nullptr);
    withNull.AddLink(&c);
    withNull.SortLinks();
    EXPECT_EQ(Linked(withNull), (std::vector<const BaseNode*>{&c, nullptr, &a}));
}

// An owner of several inputs reads one word for which of them are linked:
// its bits must follow every way the links change, for each input alone.
TEST(NodeInputTest, AMirroredWordFollowsEveryChangeOfTheLinks)
{
    NodeAt a(5, 10), b(0, 10);
    NodeInput first(4), second(4);
    first.AddLink(&a);
    uint32_t word = 0x100; // bits the inputs do not own stay as they are
    first.MirrorLinksIn(&word, 1);
    second.MirrorLinksIn(&word, 2);
    EXPECT_EQ(word, 0x101u) << "a link made before mirroring shows at once";

    struct Step {
        const char* change;
        void (*apply)(NodeInput&, NodeInput&, BaseNode*, BaseNode*);
        uint32_t expected;
    };
    const Step steps[] = {
        {"second linked", [](NodeInput&, NodeInput& s, BaseNode* x, BaseNode*) { s.AddLink(x); }, 0x103},
        {"second linked again", [](NodeInput&, NodeInput& s, BaseNode* x, BaseNode*) { s.AddLink(x); }, 0x103},
        {"first loses a node it never had", [](NodeInput& f, NodeInput&, BaseNode*, BaseNode* y) { f.RemoveLink(y); }, 0x103},
        {"first loses its only node", [](NodeInput& f, NodeInput&, BaseNode* x, BaseNode*) { f.RemoveLink(x); }, 0x102},
        {"second sorted", [](NodeInput&, NodeInput& s, BaseNode*, BaseNode* y) { s.AddLink(y); s.SortLinks(); }, 0x102},
        {"second loses one of two", [](NodeInput&, NodeInput& s, BaseNode* x, BaseNode*) { s.RemoveLink(x); }, 0x102},
        {"second cleared", [](NodeInput&, NodeInput& s, BaseNode*, BaseNode*) { s.ClearLinks(); }, 0x100},
        {"first given a null link", [](NodeInput& f, NodeInput&, BaseNode*, BaseNode*) { f.AddLink(nullptr); }, 0x101},
        {"first cleared", [](NodeInput& f, NodeInput&, BaseNode*, BaseNode*) { f.ClearLinks(); }, 0x100},
    };
    for (const Step& step : steps) {
        step.apply(first, second, &a, &b);
        EXPECT_EQ(word, step.expected) << step.change;
        EXPECT_EQ((word & 1) != 0, first.GetNumLinks() > 0) << step.change;
        EXPECT_EQ((word & 2) != 0, second.GetNumLinks() > 0) << step.change;
    }

    // No word: the input keeps to itself.
    first.MirrorLinksIn(nullptr, 1);
    first.AddLink(&a);
    EXPECT_EQ(word, 0x100u);
}

// What few envelopes hold (a DMX range, a flag word, an input) is made on
// demand: set or asked for late, it reads back and acts as when it is set
// at once, and what only reads it leaves it unmade.
TEST(EnvelopeTest, RareStateMadeLateActsAsMadeAtOnce)
{
    ArtnetManager artnet;
    std::memset(artnet.GetDmxValues(), 51, ArtnetManager::kDmxBufferSize);
    NodeAt linked(0, 0);
    struct Case {
        const char* what;
        float dmxMin, dmxMax;
        uint32_t flagWord;
        bool link;
    };
    const Case cases[] = {
        {"the usual range, nothing else", 0.0f, 1.0f, 0, false},
        {"a range of its own", -2.0f, 3.0f, 0, false},
        {"a range from minus zero", -0.0f, 1.0f, 0, false},
        {"a flag word", 0.0f, 1.0f, 1, false},
        {"a link", 0.0f, 1.0f, 0, true},
        {"all of them", 5.0f, -5.0f, 7, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One envelope has its input made first, the other everything set
        // on a bare envelope after it has been evaluated.
        Envelope atOnce(0.5f), late(0.5f);
        atOnce.SetName("Opacity");
        ASSERT_EQ(atOnce.Input().GetOwner(), &atOnce);
        atOnce.SetDmxRange(c.dmxMin, c.dmxMax);
        atOnce.SetFlagWord(c.flagWord);
        if (c.link) atOnce.AddLink(&linked);
        late.Evaluate(0.0f);
        EXPECT_EQ(late.GetNumLinks(), 0u);
        EXPECT_EQ(late.GetLink(0).m_node, nullptr);
        EXPECT_EQ(late.GetDmxMin(), 0.0f);
        EXPECT_EQ(late.GetDmxMax(), 1.0f);
        EXPECT_EQ(late.FindInput(), nullptr) << "reading made the input";
        late.SetDmxRange(c.dmxMin, c.dmxMax);
        late.SetFlagWord(c.flagWord);
        if (c.link) late.AddLink(&linked);
        late.SetName("Opacity");
        // Its record (and the input with it) only for what is rare.
        const bool rare = c.link || c.flagWord != 0 || c.dmxMin != 0.0f || std::signbit(c.dmxMin) || c.dmxMax != 1.0f;
        EXPECT_EQ(late.FindInput() != nullptr, rare);

        for (Envelope* e : {&atOnce, &late}) {
            EXPECT_EQ(std::signbit(e->GetDmxMin()), std::signbit(c.dmxMin));
            EXPECT_EQ(e->GetDmxMin(), c.dmxMin);
            EXPECT_EQ(e->GetDmxMax(), c.dmxMax);
            EXPECT_EQ(e->GetFlagWord(), c.flagWord);
            EXPECT_EQ(e->HasLinks(), c.link);
            EXPECT_EQ(e->EvaluatesAlone(), !c.link);
            EXPECT_EQ(e->GetNumLinks(), c.link ? 1u : 0u);
            EXPECT_EQ(e->GetLink(0).m_node, c.link ? &linked : nullptr);
            const NodeInput& input = e->Input();
            EXPECT_STREQ(input.GetName(), "Opacity");
            EXPECT_EQ(input.GetOwner(), e);
            EXPECT_EQ(input.GetMaxLinks(), 1000);
            EXPECT_EQ(input.GetFlag(), 0u);
            ASSERT_TRUE(e->SetDmxChannel(int32_t(0x80000000u | 300u)));
            e->Evaluate(0.0f);
        }
        EXPECT_EQ(late.GetValue(), atOnce.GetValue());
        EXPECT_NEAR(late.GetValue(), c.dmxMin + (c.dmxMax - c.dmxMin) * float(51 * 257) / 65535.0f, 1e-5f);
    }
}

// The DMX word, change bit and angle flag are packed into the envelope's
// line; each reads back as it was given, and the changes go to their bit.
TEST(EnvelopeTest, PackedWordsReadBackAsGiven)
{
    Envelope envelope;
    for (uint32_t word : {0u, 1u, 32767u, 0x80000000u, 0x80000000u | 32766u, 0xffffffffu}) {
        ASSERT_TRUE(envelope.SetDmxChannel(int32_t(word))) << std::hex << word;
        EXPECT_EQ(envelope.GetDmxChannel(), int32_t(word)) << std::hex << word;
        EXPECT_EQ(envelope.EvaluatesAlone(), word == 0xffffffffu) << std::hex << word;
    }
    EnvelopeChanges changes;
    for (uint32_t bit : {1u, 1u << 13, 1u << 31}) {
        changes = {};
        envelope.RecordChangesIn(&changes, bit);
        EXPECT_TRUE(envelope.RecordsChangesIn(&changes, bit));
        EXPECT_FALSE(envelope.RecordsChangesIn(&changes, bit == 1u ? 2u : 1u));
        // Unlinking an envelope never linked is still a change.
        envelope.RemoveLink(nullptr);
        EXPECT_EQ(changes.sinceEvaluated, bit);
        changes = {};
        envelope.ClearLinks();
        EXPECT_EQ(changes.sinceRead, bit);
        EXPECT_EQ(envelope.FindInput(), nullptr);
    }
    changes = {};
    envelope.RecordChangesIn(&changes, 0);
    EXPECT_TRUE(envelope.RecordsChangesIn(&changes, 0));
    envelope.SetValue(2.0f);
    EXPECT_EQ(changes.sinceEvaluated, 0u);
    for (uint32_t angle : {1u, 0u}) {
        envelope.SetAngleFlag(angle);
        EXPECT_EQ(envelope.GetAngleFlag(), angle);
    }
}
