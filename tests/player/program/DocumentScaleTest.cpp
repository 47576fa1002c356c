// The player's work a frame grows with the document, not faster: a layer of
// 1,000 and one of 4,000 nodes that count every call the frame makes on
// them (update, render, events, time queries); the calls a node and frame
// at 4,000 stay within twice those at 1,000. The settings' evaluation of a
// mix of keyed, modified and still nodes takes steps for the keyed and the
// shown values only. And what a played "Null" costs
// in memory: the bytes that 3,000 more of them add to a played document,
// and the bytes a frame reads of each of them, as the kernel sees them.
#include "PlayerTestSupport.h"

#include "core/system/NodeMemory.h"
#include "fwdfx/base/FwdNode.h"
#include "fxbase/application/Document.h"
#include "fxbase/application/Layer.h"
#include "fxbase/application/NodeClassRegistry.h"
#include "fxbase/application/Scene.h"
#include "fxbase/effect/Effect.h"
#include "fxbase/property/PropertyGroup.h"
#include "fwdfx/base/FwdBaseModifier.h"
#include "player/Client.h"
#include "player/DocumentPlayer.h"
#include "scenegraph/ChildWalkPool.h"
#include "scenegraph/Node.h"
#include "support/CacheLineWatch.h"
#include "support/NoDisplay.h"

#include <gtest/gtest.h>

#include <malloc.h>
#include <sys/prctl.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <set>
#include <string>

using namespace Tessarine;
using namespace TessTest;

namespace {

constexpr const char* kRootClassId = "D8716FA9-188C-4B31-BF77-BD48D6BF39B0";
constexpr const char* kCountingClassId = "C0C0C0C0-5CA1-4E00-8000-000000000001";
constexpr const char* kNullClassId = "7EA4164D-A7A7-4724-9179-75CDB318A845";

int64_t g_calls = 0;

// A node that draws nothing and counts what the frame asks of it.
class CountingNode : public FXBase::Effect {
public:
    explicit CountingNode(const std::string& classId)
    {
        FXBase::EffectDescriptor descriptor;
        descriptor.m_classId = classId;
        SetDescriptor(descriptor);
    }
    void Update(FXBase::UpdateContext& context) override
    {
        ++g_calls;
        Effect::Update(context);
    }
    void Render(FXBase::FrameRenderInfo& info) override
    {
        ++g_calls;
        Effect::Render(info);
    }
    void PostRender(FXBase::FrameRenderInfo& info) override
    {
        ++g_calls;
        Effect::PostRender(info);
    }
    void OnEvent(FXBase::Event& event) override
    {
        ++g_calls;
        Effect::OnEvent(event);
    }
    bool AnswersTimeQueries() const override { return true; }
    bool QueryAtTime(double time) override
    {
        ++g_calls;
        return Effect::QueryAtTime(time);
    }
};

// With linked, the root holds every node as its child.
std::string CountingDocument(int count, const char* nodeClassId = kCountingClassId, bool linked = false)
{
    auto guidOf = [](int index) {
        char guid[64];
        std::snprintf(guid, sizeof guid, "0c000000-0000-4000-8000-%012x", index);
        return std::string(guid);
    };
    auto effect = [&](const char* classId, int index) {
        std::string links;
        if (linked && index == count) {
            links = "<CLS>\n";
            for (int i = 0; i < count; ++i) links += "<ChildLink guid=\"" + guidOf(i) + "\" subNodeId=\"\"/>\n";
            links += "</CLS>\n";
        }
        return std::string("<Effect classId=\"") + classId + "\" name=\"N" + std::to_string(index) + "\" guid=\"" +
               guidOf(index) + "\" rect=\"0 0 130 22\">\n<Time><Segment start=\"0\" end=\"100000\"/></Time>\n" +
               links + "</Effect>\n";
    };
    std::string text = "<Tessarine version=\"1\" isCompiledProject=\"1\" >\n<Settings>\n<EndBehavior value=\"0\"/>\n"
                       "</Settings>\n<Scene name=\"S1\" progress=\"0\" id=\"1\">\n<Layer name=\"L\" expanded=\"1\" "
                       "visible=\"1\" solo=\"0\" guid=\"0a000000-0000-4000-8000-000000000001\" colour=\"255\">\n"
                       "<Time>\n<Segment start=\"0\" end=\"100000\" localOffset=\"0\" anchors=\"0\"/>\n</Time>\n" +
                       effect(kRootClassId, count);
    for (int i = 0; i < count; ++i) text += effect(nodeClassId, i);
    return text + "</Layer>\n</Scene>\n</Tessarine>\n";
}

constexpr const char* kMathClassId = "0046DFE6-1618-4963-8288-FB8ABCD952AA";
constexpr const char* kEnvelopeClassId = "DFA78429-A87E-4BA3-8790-C03582DB3C70";

// Blocks of ten: a "Null" grouping four others ("K<b>" keyed, "M<b>" and
// "E<b>" driven by the block's "Math Modifier" and "Envelope Modifier",
// a plain one), the two modifiers, two keyed "Null" nodes and a plain one.
std::string MixDocument(int blocks)
{
    auto guidOf = [](int index) {
        char guid[64];
        std::snprintf(guid, sizeof guid, "0d000000-0000-4000-8000-%012x", index);
        return std::string(guid);
    };
    const std::string keyed = "<PropertyManager>\n<GRP name=\"Transform\">\n<PRP name=\"Position X\" "
                              "propertyType=\"1\" numChannels=\"1\" value=\"0\">\n<Keyframe pre=\"1\" "
                              "post=\"1\">\n<Key time=\"0\" value=\"0\" interp=\"3\"/>\n<Key time=\"500\" "
                              "value=\"1\" interp=\"3\"/>\n</Keyframe>\n</PRP>\n</GRP>\n</PropertyManager>\n";
    auto effect = [&](const char* classId, int index, const std::string& name, const std::string& inner) {
        return std::string("<Effect classId=\"") + classId + "\" name=\"" + name + "\" guid=\"" + guidOf(index) +
               "\" rect=\"0 0 130 22\">\n<Time><Segment start=\"0\" end=\"100000\"/></Time>\n" + inner +
               "</Effect>\n";
    };
    auto input = [&](int source, const char* name) {
        return "<InputLinks>\n<InputLink guid=\"" + guidOf(source) + "\" inputName=\"" + name +
               "\"/>\n</InputLinks>\n";
    };
    std::string nodes;
    std::string top = "<CLS>\n";
    for (int b = 0; b < blocks; ++b) {
        const int i = b * 10;
        const std::string n = std::to_string(b);
        std::string group = "<CLS>\n";
        for (int k = 1; k <= 4; ++k) group += "<ChildLink guid=\"" + guidOf(i + k) + "\" subNodeId=\"\"/>\n";
        group += "</CLS>\n";
        nodes += effect(kNullClassId, i, "G" + n, group) + effect(kNullClassId, i + 1, "K" + n, keyed) +
                 effect(kNullClassId, i + 2, "M" + n, input(i + 5, "Position Y")) +
                 effect(kNullClassId, i + 3, "E" + n, input(i + 6, "Position Z")) +
                 effect(kNullClassId, i + 4, "P" + n, "") + effect(kMathClassId, i + 5, "Math" + n, "") +
                 effect(kEnvelopeClassId, i + 6, "Envelope" + n, "") + effect(kNullClassId, i + 7, "L" + n, keyed) +
                 effect(kNullClassId, i + 8, "R" + n, keyed) + effect(kNullClassId, i + 9, "Q" + n, "");
        for (int k : {0, 7, 8, 9}) top += "<ChildLink guid=\"" + guidOf(i + k) + "\" subNodeId=\"\"/>\n";
    }
    top += "</CLS>\n";
    return "<Tessarine version=\"1\" isCompiledProject=\"1\" >\n<Settings>\n<EndBehavior value=\"0\"/>\n"
           "</Settings>\n<Scene name=\"S1\" progress=\"0\" id=\"1\">\n<Layer name=\"L\" expanded=\"1\" "
           "visible=\"1\" solo=\"0\" guid=\"0a000000-0000-4000-8000-000000000002\" colour=\"255\">\n"
           "<Time>\n<Segment start=\"0\" end=\"100000\" localOffset=\"0\" anchors=\"0\"/>\n</Time>\n" +
           effect(kRootClassId, blocks * 10, "Root", top) + nodes + "</Layer>\n</Scene>\n</Tessarine>\n";
}

class PlayerDocumentScaleGpuTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        FXBase::EffectDescriptor descriptor;
        descriptor.m_classId = kCountingClassId;
        FXBase::NodeClassRegistry::GetInstance().RegisterEffect(
                descriptor, [](const std::string& id) { return new CountingNode(id); });
    }

    // The general heap's blocks in use, mapped ones included (the node
    // memory maps its blocks apart), and the node memory's live objects.
    static size_t BytesInUse()
    {
        const struct mallinfo2 info = mallinfo2();
        return info.uordblks + info.hblkhd + Core::NodeMemory::GetLiveBytes();
    }

    // The process's pages the kernel saw read or written since the last
    // ClearReferencedPages, in bytes (every mapping's "Referenced:").
    static size_t ReferencedBytes()
    {
        std::ifstream smaps("/proc/self/smaps");
        size_t kilobytes = 0;
        for (std::string line; std::getline(smaps, line);) {
            if (line.rfind("Referenced:", 0) == 0) kilobytes += std::strtoull(line.c_str() + 11, nullptr, 10);
        }
        return kilobytes * 1024;
    }
    static bool ClearReferencedPages()
    {
        std::ofstream clear("/proc/self/clear_refs");
        clear << "1";
        clear.flush();
        return bool(clear);
    }

    // The player started on the archive (its output in the folder's
    // "out-<name>"), warmed up and three frames on; null, with a failure,
    // when it does not start. With heapBefore, the memory in use just
    // before it started.
    std::unique_ptr<Corvel::Client> StartedPlayer(const std::string& archive, const std::string& name,
                                                  size_t* heapBefore = nullptr)
    {
        auto client = std::make_unique<Corvel::Client>();
        const std::vector<std::string> args = {"tessarine-player", "+document", archive, "+nosetup", "1",
                                               "+width", "64", "+height", "64", "+automatedtesting", "100000",
                                               m_folder.Disk("out-" + name)};
        std::vector<const char*> argv;
        for (const std::string& a : args) argv.push_back(a.c_str());
        if (heapBefore) *heapBefore = BytesInUse();
        const bool started = client->Init(FXApplication::ArgumentVector(int(argv.size()), argv.data())) &&
                             client->OpenProjectFile() && client->CreateRenderDevice() && client->LoadDocument() == 1;
        EXPECT_TRUE(started);
        if (!started) return nullptr;
        FXApplication::DocumentPlayer* player = client->FindPlayer(1);
        player->WarmUp();
        for (int frame = 0; frame < 3; ++frame) {
            player->AdvanceClock();
            player->UpdateAndRender();
        }
        return client;
    }

    // The calls a node and frame over five frames of the played document;
    // with bytes, the memory the player holds after them beyond what the
    // process held before it started; with touched, the bytes of the pages
    // one more frame read or wrote.
    double CallsPerNodeAndFrame(int count, const char* classId = kCountingClassId, size_t* bytes = nullptr,
                                size_t* touched = nullptr, double* leafUpdatesInRender = nullptr)
    {
        const std::string name = "scale" + std::to_string(count) + (classId == kCountingClassId ? "" : "n");
        const std::string archive = ZipPlayerProject(
                m_folder, name + (m_linkNodes ? "l" : "") + ".zip",
                {{"Tessarine.script", CountingDocument(count, classId, m_linkNodes)}});
        size_t before = 0;
        const std::unique_ptr<Corvel::Client> client = StartedPlayer(archive, name, &before);
        if (!client) return 0.0;
        FXApplication::DocumentPlayer* player = client->FindPlayer(1);
        g_calls = 0;
        const uint64_t paid = Scenegraph::ChildWalkPool::GetLeafUpdatesPaid();
        constexpr int kFrames = 5;
        for (int frame = 0; frame < kFrames; ++frame) {
            player->AdvanceClock();
            player->UpdateAndRender();
        }
        const double perNode = double(g_calls) / double(kFrames) / double(count);
        if (leafUpdatesInRender)
            *leafUpdatesInRender = double(Scenegraph::ChildWalkPool::GetLeafUpdatesPaid() - paid) / double(kFrames) /
                                   double(count);
        if (bytes) *bytes = BytesInUse() - std::min(before, BytesInUse());
        if (touched) {
            // The smallest of three frames: a frame's pages, without what
            // a page the heap or the driver happens to reuse adds.
            *touched = SIZE_MAX;
            for (int frame = 0; frame < 3; ++frame) {
                player->AdvanceClock();
                EXPECT_TRUE(ClearReferencedPages());
                player->UpdateAndRender();
                *touched = std::min(*touched, ReferencedBytes());
            }
        }
        client->Shutdown();
        return perNode;
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
    // The documents' nodes are the root's children.
    bool m_linkNodes = false;
};

} // namespace

TEST_F(PlayerDocumentScaleGpuTest, CallsANodeAndFrameDoNotGrowWithTheDocument)
{
    const double small = CallsPerNodeAndFrame(1000);
    const double large = CallsPerNodeAndFrame(4000);
    // Every node is updated and rendered each frame.
    EXPECT_GE(small, 2.0);
    EXPECT_LE(large, 2.0 * small) << "1,000 nodes: " << small << " calls a node and frame; 4,000: " << large;
}

TEST_F(PlayerDocumentScaleGpuTest, APlayedNullCostsAFewKilobytes)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator keeps no glibc heap counts";
#endif
    // Each document is played to its fifth frame and measured there; the
    // difference is what 3,000 more "Null" nodes hold, in the document, the
    // layer's lists and the run-time scene.
    size_t small = 0;
    size_t large = 0;
    CallsPerNodeAndFrame(1000, kNullClassId, &small);
    CallsPerNodeAndFrame(4000, kNullClassId, &large);
    ASSERT_GT(large, small);
    const size_t perNull = (large - small) / 3000;
    RecordProperty("bytes_a_played_null", int(perNull));
    // About 5.3 KB (5.25 to 5.37 KB from run to run): the node (4.1 KB
    // new) and what the layer and the run-time scene keep of it.
    EXPECT_LE(perNull, 6144u) << "bytes a played Null: " << perNull;
}

TEST_F(PlayerDocumentScaleGpuTest, AFrameReadsLittleOfEachPlayedNull)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator keeps no glibc heap counts: what a Null holds reads as 0";
#endif
    // Pages of 4 KiB: the node memory's blocks ask for huge pages, whose
    // "Referenced" bit covers 2 MiB. Blocks made before keep theirs; the
    // documents below make their own.
    ASSERT_EQ(prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0), 0);
    // What the played "Null" nodes' frame reads and writes of memory, at
    // the kernel's page granularity: the difference between documents of
    // 1,000 and 4,000 of them, a node. About 3.5 to 3.6 KB of the 5.6 KB a played
    // Null holds: the pages of its node and its settings, which the node memory
    // packs; the rest (what the layer, the document and the general heap
    // keep of it) a frame leaves alone. Which lines of a node's pages a
    // frame reads the scene graph's own test counts.
    size_t small = 0;
    size_t large = 0;
    size_t smallBytes = 0;
    size_t largeBytes = 0;
    // The kernel's "Referenced" bits are cleared by its own page aging and,
    // in a virtual machine, by the host's access tracking: a frame of the
    // larger document then counts less than one of the smaller. Measured
    // again then, and left uncounted when that stays so.
    for (int attempt = 0; attempt < 3 && large <= small; ++attempt) {
        CallsPerNodeAndFrame(1000, kNullClassId, &smallBytes, &small);
        CallsPerNodeAndFrame(4000, kNullClassId, &largeBytes, &large);
    }
    if (large <= small)
        GTEST_SKIP() << "the pages' referenced bits were cleared during every count (" << large << " bytes for 4,000 "
                     << "Nulls, " << small << " for 1,000): the bytes a frame reads cannot be counted now";
    const size_t perNull = (large - small) / 3000;
    const size_t heldPerNull = (largeBytes - std::min(smallBytes, largeBytes)) / 3000;
    RecordProperty("bytes_a_frame_reads_a_null", int(perNull));
    RecordProperty("bytes_a_played_null_holds", int(heldPerNull));
    // At this granularity a frame that reads a few lines of each of a node's
    // pages reads the pages whole, and the pages a node shares with its
    // neighbours and the heap move from run to run (5.4 to 7.4 KB have been
    // seen against 6.6 to 6.9 KB held): the bound is what a frame could not
    // reach without touching memory beyond the Nulls' own, such as fresh
    // memory a node and frame.
    EXPECT_LE(perNull, 2 * heldPerNull) << "a frame reads " << perNull << " bytes of a Null holding " << heldPerNull;
}

TEST_F(PlayerDocumentScaleGpuTest, APlayedNullIsReadByOnePassOfTheSceneGraph)
{
    // The played Nulls are plain leaves of the layer's root: the scene
    // graph's time and update passes leave them to its render walk, which
    // does their update's work, once a node and frame. A Null walked by all
    // three passes again would show none here; one walked twice, two.
    m_linkNodes = true;
    double inRender = 0.0;
    CallsPerNodeAndFrame(1000, kNullClassId, nullptr, nullptr, &inRender);
    EXPECT_NEAR(inRender, 1.0, 0.01) << "updates the render walk did, a Null and frame";
}

TEST_F(PlayerDocumentScaleGpuTest, APlayedFrameTouchesSixLinesOfAStillNull)
{
    // A still "Null" among 1,000, the layer root's children: a played frame
    // touches the lines of its run-time node that its time, update and
    // render read (the first ones, and its own transform words' line),
    // counted line by line by the processor's watchpoints, and none of
    // its local, parent, kept or record matrices nor its envelopes.
    const std::string archive = ZipPlayerProject(
            m_folder, "lines.zip", {{"Tessarine.script", CountingDocument(1000, kNullClassId, true)}});
    const std::unique_ptr<Corvel::Client> client = StartedPlayer(archive, "lines");
    ASSERT_TRUE(client);
    FXApplication::DocumentPlayer* player = client->FindPlayer(1);
    auto* null = dynamic_cast<FwdFX::FwdNode*>(
            player->m_document->GetScene(0)->GetLayer(0)->FindNodeByGuid("0c000000-0000-4000-8000-0000000001f4"));
    ASSERT_NE(null, nullptr);
    const Scenegraph::Node& node = *null->GetTransformNode();
    bool refused = false;
    const std::set<size_t> lines = CacheLinesTouched(&node, sizeof node, [&] {
        player->AdvanceClock();
        player->UpdateAndRender();
    }, refused);
    if (refused) {
        const int savedErrno = errno;
        client->Shutdown();
        GTEST_SKIP() << "no hardware watchpoints here: " << std::strerror(savedErrno);
    }
    RecordProperty("lines_a_frame_touches_a_null", int(lines.size()));
    EXPECT_LE(lines.size(), 6u) << "lines " << CacheLineList(lines);
    const auto lineOf = [&](const void* member) {
        return size_t(static_cast<const char*>(member) - reinterpret_cast<const char*>(&node)) / 64;
    };
    for (const void* member : {static_cast<const void*>(&node.GetInstance(0).world),
                               static_cast<const void*>(&node.GetInstance(0).previousWorld),
                               static_cast<const void*>(&node.m_parentMatrix),
                               static_cast<const void*>(&node.m_localMatrix),
                               static_cast<const void*>(&node.m_keptLocal),
                               static_cast<const void*>(&node.m_transformEnvelopes[0])})
        EXPECT_EQ(lines.count(lineOf(member)), 0u) << "line " << lineOf(member) << " of " << CacheLineList(lines);
    // It was drawn all the same, where it stands.
    EXPECT_EQ(node.m_rendered, 1u);
    EXPECT_EQ(node.GetInstance(0).valid, 1);
    client->Shutdown();
}

TEST_F(PlayerDocumentScaleGpuTest, OnlyKeyedAndShownSettingsTakeEvaluationStepsAFrame)
{
    // The mix of 100 and of 10 blocks: a frame's evaluation steps a block
    // are one for each keyed setting (three) and one for each modifier's
    // shown value (two); the still nodes (the group, the plain ones and the
    // two whose settings their run-time nodes take from the modifiers) and
    // the modifiers' still settings take none. The difference leaves out
    // what the layer's root evaluates.
    constexpr double kStepsABlock = 3 + 2;
    auto stepsAFrame = [&](int blocks) -> double {
        const std::string name = "mix" + std::to_string(blocks);
        const std::string archive =
                ZipPlayerProject(m_folder, name + ".zip", {{"Tessarine.script", MixDocument(blocks)}});
        const std::unique_ptr<Corvel::Client> client = StartedPlayer(archive, name);
        if (!client) return 0.0;
        FXApplication::DocumentPlayer* player = client->FindPlayer(1);
        // The run-time nodes take the keyed position (which moves every
        // frame) and the modifier's output every frame; the modifier shows
        // a frame's output in its "Current Value" at the next update.
        FXBase::Layer* layer = player->m_document->GetScene(0)->GetLayer(0);
        const std::string last = std::to_string(blocks - 1);
        FXBase::Node* keyed[] = {layer->FindNodeByName("K0"), layer->FindNodeByName("L" + last)};
        FXBase::Node* driven = layer->FindNodeByName("M" + last);
        auto* math = dynamic_cast<FwdFX::FwdBaseModifier*>(layer->FindNodeByName("Math" + last));
        EXPECT_TRUE(keyed[0] && keyed[1] && driven && math);
        if (!keyed[0] || !keyed[1] || !driven || !math) return 0.0;
        float keyedLast[2] = {keyed[0]->GetPosition().x, keyed[1]->GetPosition().x};
        std::set<float> drivenValues;
        float drivenLast = 0.0f;
        const uint64_t before = FXBase::PropertyGroup::GetEvaluationStepsTaken();
        constexpr int kFrames = 5;
        for (int frame = 0; frame < kFrames; ++frame) {
            player->AdvanceClock();
            player->UpdateAndRender();
            for (int k = 0; k < 2; ++k) {
                const float now = keyed[k]->GetPosition().x;
                EXPECT_GT(now, keyedLast[k]) << keyed[k]->GetName() << " at frame " << frame;
                keyedLast[k] = now;
            }
            if (frame > 0) {
                EXPECT_FLOAT_EQ(drivenLast, math->GetCurrentValue()) << "frame " << frame;
            }
            drivenLast = driven->GetPosition().y;
            drivenValues.insert(drivenLast);
        }
        EXPECT_GE(drivenValues.size(), 3u) << "the modifier's output over " << kFrames << " frames";
        const double steps = double(FXBase::PropertyGroup::GetEvaluationStepsTaken() - before) / kFrames;
        client->Shutdown();
        return steps;
    };
    const double small = stepsAFrame(10);
    const double large = stepsAFrame(100);
    const double aBlock = (large - small) / 90.0;
    EXPECT_GE(aBlock, 3.0) << "the keyed settings were not evaluated";
    EXPECT_LE(aBlock, kStepsABlock) << "evaluation steps a block and frame";
}
