// The remote-control server against a peer written apart from it
// (tests/tools/comms_client.py) over loopback, and the connection's
// reassembly and handlers fed directly.

#include "DocSupport.h"

#include "core/math/Keyframe.h"
#include "core/renderer/ProfilerCapture.h"
#include "core/system/FileStream.h"
#include "core/system/Socket.h"
#include "fxbase/application/CommsConnection.h"
#include "fxbase/application/CommsManager.h"
#include "fxbase/application/Layer.h"
#include "fxbase/application/NodeClassRegistry.h"
#include "fxbase/application/NodeGeneratedResource.h"
#include "fxbase/application/NodeGeneratedResourceImporter.h"
#include "fxbase/application/ResourceManager.h"
#include "fxbase/application/Scene.h"
#include "fxbase/property/PropertyNumber.h"
#include "fxbase/property/PropertyString.h"
#include "support/LogCapture.h"
#include "support/ScopedEnv.h"
#include "support/Shell.h"
#include "support/TempFolder.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <map>
#include <sstream>
#include <thread>

#include <sys/socket.h>

using namespace Tessarine::FXBase;
using namespace TessTest;

namespace {

constexpr const char* kLayerGuid = "L-GUID";
constexpr const char* kNodeGuid = "N-GUID";

class CommsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_document = NewDocument();
        Document::SetCurrentDocument(m_document.get());
        Scene* scene = new Scene();
        m_document->AddScene(scene);
        scene->Release();
        m_layer = new Layer();
        m_layer->SetGuid(kLayerGuid);
        scene->AddLayer(m_layer); // the scene takes the reference
        m_node = m_document->CreateEffect(kTestEffectClassId);
        m_node->SetGuid(kNodeGuid);
        m_layer->AddNode(m_node);
        m_node->Release();
        m_layer->RebuildNodeMaps();
    }
    void TearDown() override { Document::SetCurrentDocument(nullptr); }

    PropertyNumber* Number(const char* name)
    {
        return static_cast<PropertyNumber*>(m_node->FindProperty("Attributes", name));
    }

    std::unique_ptr<Document> m_document;
    Layer* m_layer = nullptr;
    Node* m_node = nullptr;
};

// Little-endian message building for the direct tests.
struct Bytes {
    std::string data;
    Bytes& Text(const std::string& s) { data += s; data += '\0'; return *this; }
    Bytes& Int(int32_t v) { data.append(reinterpret_cast<const char*>(&v), 4); return *this; }
    Bytes& Float(float v) { data.append(reinterpret_cast<const char*>(&v), 4); return *this; }
    std::string Message(int32_t type) const
    {
        Bytes header;
        header.Int(type).Int(int32_t(data.size()));
        return header.data + data;
    }
};

std::map<std::string, std::string> ReadResults(const std::string& output)
{
    std::map<std::string, std::string> results;
    std::istringstream lines(output);
    std::string name, value;
    while (lines >> name && std::getline(lines, value)) results[name] = value.empty() ? value : value.substr(1);
    return results;
}

TEST_F(CommsTest, ServesAPeerOverLoopback)
{
    TempFolder folder;
    ScopedEnv data("XDG_DATA_HOME", folder.Disk("data").c_str());
    CommsManager* comms = CommsManager::GetInstance();
    ASSERT_NE(comms, nullptr);
    comms->SetAnyPort(true);
    ASSERT_TRUE(comms->Start(nullptr, 0, "Remote Project"));
    int port = 0;
    for (int i = 0; i < 500 && port == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        port = comms->GetListeningPort();
    }
    ASSERT_GT(port, 0);

    // The peer runs while this thread polls as the main loop would.
    const std::string outputPath = folder.Disk("peer.txt");
    const std::string command = "/usr/bin/python3 " + TessTest::SourceDir() + "/tests/tools/comms_client.py cases "
                                + std::to_string(port) + " > " + ShellQuote(outputPath) + " 2>&1; echo done >> "
                                + ShellQuote(outputPath);
    std::thread peer([&] { std::system(command.c_str()); });
    std::string selection;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        comms->PollConnections();
        if (!comms->GetSelection().empty()) selection = comms->GetSelection();
        std::ifstream in(outputPath);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (text.find("done") != std::string::npos) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    peer.join();
    std::ifstream in(outputPath);
    const std::string output((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    comms->Shutdown();
    EXPECT_EQ(comms->GetNumConnections(), 0);

    const auto results = ReadResults(output);
    auto result = [&](const char* name) {
        auto found = results.find(name);
        return found == results.end() ? std::string("(missing)") : found->second;
    };
    EXPECT_EQ(result("project-name"), "Remote Project") << output;
    EXPECT_EQ(result("synced"), "1") << output;
    // Opacity, Position, Count, Text, Image, Scale.
    EXPECT_EQ(result("property-values"), "6") << output;
    EXPECT_EQ(result("document-count"), std::to_string(Document::GetNumDocuments())) << output;
    EXPECT_EQ(result("negative-length-closed"), "1") << output;
    EXPECT_EQ(result("oversized-length-closed"), "1") << output;
    EXPECT_EQ(result("eight-accepted"), "1") << output;
    EXPECT_EQ(result("ninth-closed"), "1") << output;

    // Two messages of one segment, and one over three.
    EXPECT_FLOAT_EQ(Number("Opacity")->GetChannelValue(0), 2.0f);
    EXPECT_EQ(static_cast<PropertyString*>(m_node->FindProperty("Attributes", "Text"))->GetValue(), "hello");
    PropertyNumber* position = Number("Position");
    ASSERT_NE(position->GetKeyframe(), nullptr);
    EXPECT_EQ(position->GetKeyframe()->GetNumKeys(), 3u);
    // Only the exact word "none" means no selection.
    EXPECT_EQ(selection, "None");
    // A new layer in the scene.
    EXPECT_NE(m_document->GetScene(0)->FindLayerByGuid("NEW-LAYER"), nullptr);
    // Received files stay inside the receive folder.
    const std::string received = folder.Disk("data/tessarine/received/");
    EXPECT_EQ(ReadFile(received + "sub/inside.txt"), "abc");
    EXPECT_FALSE(std::filesystem::exists(folder.Disk("data/tessarine/outside.txt")));
    EXPECT_FALSE(std::filesystem::exists(folder.Disk("data/tessarine/up.txt")));
    EXPECT_FALSE(std::filesystem::exists("/tmp/absolute.txt") && ReadFile("/tmp/absolute.txt") == "abc");
}

// The comms thread follows the stream's framing: a peer is overdue only
// while a message has begun and not ended, whatever the pieces it came in.
TEST(CommsFramingTest, APeerIsOverdueOnlyInsideAMessage)
{
    CommsConnection connection(nullptr, "P", CommsConnection::kDefaultBufferSize);
    const auto later = CommsConnection::Clock::now() + std::chrono::hours(1);
    const auto limit = std::chrono::milliseconds(1);
    auto feed = [&](const std::string& bytes) {
        std::memcpy(connection.m_scratch.data(), bytes.data(), bytes.size());
        connection.m_scratchLength = int32_t(bytes.size());
        connection.MoveScratch();
    };
    Bytes selection;
    selection.Text("a selection");
    const std::string one = selection.Message(18);
    const std::string empty = Bytes().Message(19);
    const std::string stream = one + empty + one + one;
    EXPECT_FALSE(connection.IsMessageOverdue(later, limit)) << "nothing has arrived";
    // Every way of cutting the stream in two: overdue between the pieces
    // unless the cut falls between messages, never after the second.
    const size_t boundaries[] = {one.size(), one.size() + empty.size(), 2 * one.size() + empty.size()};
    for (size_t cut = 1; cut < stream.size(); ++cut) {
        feed(stream.substr(0, cut));
        const bool between = std::find(std::begin(boundaries), std::end(boundaries), cut) != std::end(boundaries);
        EXPECT_EQ(connection.IsMessageOverdue(later, limit), !between) << cut;
        feed(stream.substr(cut));
        EXPECT_FALSE(connection.IsMessageOverdue(later, limit)) << cut;
    }
    // A header whose length is negative ends its message at once (the
    // main thread closes such a stream).
    feed(Bytes().Int(0).Int(-8).data);
    EXPECT_FALSE(connection.IsMessageOverdue(later, limit));
    // A message just begun is not overdue within the limit.
    feed(one.substr(0, 3));
    EXPECT_TRUE(connection.IsMessageOverdue(later, limit));
    EXPECT_FALSE(connection.IsMessageOverdue(CommsConnection::Clock::now(), std::chrono::hours(1)));
}

TEST_F(CommsTest, ReassemblesAndAppliesMessages)
{
    CommsConnection connection(nullptr, "", CommsConnection::kDefaultBufferSize);
    // Two keys then none: the track comes and goes.
    Bytes keyed;
    keyed.Text(kLayerGuid).Text(kNodeGuid).Text("Attributes").Text("Opacity").Text("1");
    keyed.Int(-1).Int(1).Float(-5.0f).Float(5.0f).Float(0.5f).Int(2).Int(1).Int(1);
    for (int k = 0; k < 2; ++k) keyed.Float(k * 50.5f).Int(k * 50).Int(0).Float(0).Float(0).Float(0).Float(0).Float(0).Float(k);
    const std::string message = keyed.Message(COMMS_PROPERTY_VALUE);
    // Not yet complete: nothing happens until the last byte arrived.
    connection.AppendIncoming(message.data(), message.size() - 1);
    connection.ProcessPending();
    connection.ProcessPending();
    EXPECT_EQ(Number("Opacity")->GetKeyframe(), nullptr);
    connection.AppendIncoming(message.data() + message.size() - 1, 1);
    connection.ProcessPending();
    connection.ProcessPending();
    PropertyNumber* opacity = Number("Opacity");
    ASSERT_NE(opacity->GetKeyframe(), nullptr);
    EXPECT_EQ(opacity->GetKeyframe()->GetNumKeys(), 2u);
    EXPECT_FLOAT_EQ(opacity->GetKeyframe()->GetKey(1)->GetFTime(), 50.5f); // the float form wins
    EXPECT_TRUE(opacity->GetUseUserMinMax());
    EXPECT_FLOAT_EQ(opacity->GetUserMax(), 5.0f);

    Bytes plain;
    plain.Text(kLayerGuid).Text(kNodeGuid).Text("Attributes").Text("Opacity").Text("1");
    plain.Int(-1).Int(0).Float(0).Float(1).Float(0.25f).Int(0);
    // A payload cut short is dropped whole; then the full one applies.
    const std::string cut = Bytes{plain.data.substr(0, plain.data.size() - 6)}.Message(COMMS_PROPERTY_VALUE);
    const std::string full = plain.Message(COMMS_PROPERTY_VALUE);
    connection.AppendIncoming(cut.data(), cut.size());
    connection.AppendIncoming(full.data(), full.size());
    connection.ProcessPending();
    connection.ProcessPending();
    EXPECT_EQ(opacity->GetKeyframe(), nullptr);
    EXPECT_FLOAT_EQ(opacity->GetChannelValue(0), 0.25f);

    // Selection "none", transport, profiling, a profiler capture.
    std::string stream = Bytes().Text("none").Message(COMMS_SELECTION);
    stream += Bytes().Int(1234).Int(1).Int(0).Message(COMMS_TRANSPORT);
    stream += Bytes().Int(1).Message(COMMS_PROFILING);
    Bytes capture;
    capture.Int(7).Int(3);
    capture.Text("Frame").Int(-1).Float(0).Float(16);
    capture.Text("Shadows").Int(0).Float(1).Float(2); // third entry announced but absent
    stream += capture.Message(COMMS_PROFILER_CAPTURE);
    connection.m_selection = "before";
    connection.AppendIncoming(stream.data(), stream.size());
    connection.ProcessPending();
    connection.ProcessPending();
    EXPECT_EQ(connection.m_selection, "");
    EXPECT_TRUE(connection.m_transportPending);
    EXPECT_EQ(connection.m_transportTime, 1234);
    EXPECT_TRUE(connection.m_profilingRequested);
    EXPECT_EQ(connection.m_latestCapture.GetFrameNumber(), 7u);
    ASSERT_EQ(connection.m_latestCapture.GetEntries().GetCount(), 2u);
    EXPECT_EQ(connection.m_latestCapture.GetEntries()[1].m_name, "Shadows");

    // Node state and visibility, then the node removed.
    stream = Bytes().Text(kLayerGuid).Text(kNodeGuid).Int(0).Message(COMMS_NODE_VISIBILITY);
    connection.AppendIncoming(stream.data(), stream.size());
    connection.ProcessPending();
    connection.ProcessPending();
    EXPECT_FALSE(m_node->GetVisible());
    stream = Bytes().Text(kLayerGuid).Text(kNodeGuid).Message(COMMS_REMOVE_NODE);
    connection.AppendIncoming(stream.data(), stream.size());
    connection.ProcessPending();
    connection.ProcessPending();
    EXPECT_EQ(m_layer->FindNodeByGuid(kNodeGuid), nullptr);
    EXPECT_EQ(connection.m_closed, 0);
}

TEST_F(CommsTest, ALinkThatClosesALoopWhilePlayingIsDroppedWithARecord)
{
    Node* other = m_document->CreateEffect(kTestEffectClassId);
    other->SetGuid("O-GUID");
    other->SetName("Other");
    m_layer->AddNode(other);
    other->Release();
    m_node->SetName("Node");
    m_layer->RebuildNodeMaps();
    CommsConnection connection(nullptr, "", CommsConnection::kDefaultBufferSize);
    // Each node's "Opacity" fed by the other: the second message closes a loop.
    const auto links = [](const char* node, const char* from) {
        return Bytes().Text(kLayerGuid).Text(node).Int(0).Int(1).Text("Opacity").Text(from).Text("").Message(
            COMMS_NODE_LINKS);
    };
    TessTest::LogCapture log(true);
    for (const std::string& message : {links(kNodeGuid, "O-GUID"), links("O-GUID", kNodeGuid)}) {
        connection.AppendIncoming(message.data(), message.size());
        connection.ProcessPending();
        connection.ProcessPending();
    }
    EXPECT_EQ(m_node->GetNumInputLinks() + other->GetNumInputLinks(), 1);
    EXPECT_TRUE(log.Contains("dropped: it closes a loop of input links"));
}

TEST_F(CommsTest, AResourceNamingAReceivedFileLoadsIt)
{
    ResourceImporterDescriptor descriptor;
    descriptor.m_classId = NodeGeneratedResource::kImporterClassId;
    descriptor.m_name = "Node Generated Resource";
    descriptor.m_group = "Internal";
    NodeClassRegistry::GetInstance().RegisterImporter(
        descriptor, [](const std::string&) { return new NodeGeneratedResourceImporter(); });
    TempFolder folder;
    ScopedEnv data("XDG_DATA_HOME", folder.Disk("data").c_str());
    CommsConnection connection(nullptr, "", CommsConnection::kDefaultBufferSize);
    // The file first, then the resource that names it by its received path.
    Bytes file;
    file.Text("baked\\probe.bin").Int(3);
    file.data += "\x07\x08\x09";
    std::string stream = file.Message(COMMS_FILE);
    stream += Bytes()
                  .Text(NodeGeneratedResource::kImporterClassId)
                  .Int(41)
                  .Int(1)
                  .Text("Filename")
                  .Text("")
                  .Text("baked\\probe.bin")
                  .Message(COMMS_RESOURCE);
    connection.AppendIncoming(stream.data(), stream.size());
    connection.ProcessPending();
    connection.ProcessPending();
    EXPECT_EQ(ReadFile(folder.Disk("data/tessarine/received/baked/probe.bin")), "\x07\x08\x09");
    auto* resource = dynamic_cast<NodeGeneratedResource*>(m_document->GetResourceManager()->FindResource(41));
    ASSERT_NE(resource, nullptr) << "the received file was not found";
    ASSERT_EQ(resource->GetSize(), 3u);
    EXPECT_EQ(resource->GetData()[2], 9);
    EXPECT_FALSE(Tessarine::Core::HasSearchFolders()) << "the receive folder is searched only meanwhile";
}

// A peer of the server over loopback, written here with the engine's
// client socket: what it sent and what the engine sent back.
struct LoopbackPeer {
    Tessarine::Core::SocketClient socket;
    std::string received;
    bool hungUp = false;

    void Send(const std::string& bytes) { socket.SendTo(bytes.data(), int(bytes.size())); }
    void Drain()
    {
        char buffer[4096];
        while (!hungUp) {
            const ssize_t n = ::recv(socket.GetHandle(), buffer, sizeof(buffer), MSG_DONTWAIT);
            if (n > 0) received.append(buffer, size_t(n));
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) hungUp = true;
            if (n <= 0) break;
        }
    }
    // Whether a complete message of the type arrived.
    bool Got(int32_t type) const
    {
        for (size_t at = 0; at + 8 <= received.size();) {
            int32_t header[2];
            std::memcpy(header, received.data() + at, 8);
            if (header[1] < 0 || at + 8 + size_t(header[1]) > received.size()) break;
            if (header[0] == type) return true;
            at += 8 + size_t(header[1]);
        }
        return false;
    }
};

// The server started on a free loopback port with a peer time limit; the
// settings go back to their defaults afterwards.
class CommsLoopbackTest : public CommsTest {
protected:
    int StartServer(uint32_t limitMs)
    {
        m_comms->SetPeerTimeLimit(limitMs);
        m_comms->SetAnyPort(true);
        if (!m_comms->Start(nullptr, 0, "Remote Project")) return 0;
        int port = 0;
        for (int i = 0; i < 500 && port == 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            port = m_comms->GetListeningPort();
        }
        return port;
    }
    void TearDown() override
    {
        m_comms->Shutdown();
        m_comms->SetPeerTimeLimit(0);
        m_comms->SetReceiveBudget(0);
        CommsTest::TearDown();
    }
    std::unique_ptr<LoopbackPeer> Connect(int port)
    {
        auto peer = std::make_unique<LoopbackPeer>();
        EXPECT_TRUE(peer->socket.Connect("127.0.0.1", port, false));
        return peer;
    }
    // Polls as the main loop would, every peer but the quiet ones sending a
    // heartbeat each round, until done() holds or the time is up.
    template <typename Done>
    bool Run(std::vector<LoopbackPeer*> peers, std::chrono::milliseconds time, Done done,
             const std::vector<LoopbackPeer*>& quiet = {})
    {
        const std::string heartbeat = Bytes().Message(COMMS_HEARTBEAT);
        const auto end = std::chrono::steady_clock::now() + time;
        while (std::chrono::steady_clock::now() < end) {
            for (LoopbackPeer* peer : peers) {
                peer->Drain();
                if (!peer->hungUp && !peer->Got(COMMS_GOODBYE) &&
                    std::find(quiet.begin(), quiet.end(), peer) == quiet.end())
                    peer->Send(heartbeat);
            }
            m_comms->PollConnections();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return done();
    }
    static std::string OpacityMessage(float value)
    {
        return Bytes()
                .Text(kLayerGuid)
                .Text(kNodeGuid)
                .Text("Attributes")
                .Text("Opacity")
                .Text("1")
                .Int(-1)
                .Int(0)
                .Float(0)
                .Float(1)
                .Float(value)
                .Int(0)
                .Message(COMMS_PROPERTY_VALUE);
    }

    CommsManager* m_comms = CommsManager::GetInstance();
};

TEST_F(CommsLoopbackTest, BusyPeersMakeWayForANewcomerAndAnEditorKeepsItsSlot)
{
    // Eight peers that each send a complete message every round hold every
    // slot; the first of them is an editor (it set a value).
    TessTest::LogCapture log;
    const int port = StartServer(1000);
    ASSERT_GT(port, 0);
    std::vector<std::unique_ptr<LoopbackPeer>> held;
    std::vector<LoopbackPeer*> all;
    for (int i = 0; i < CommsManager::kMaxConnections; ++i) {
        held.push_back(Connect(port));
        all.push_back(held.back().get());
        if (i == 0) held[0]->Send(OpacityMessage(0.5f));
        // One at a time, so that the order they were let in is known.
        ASSERT_TRUE(Run(all, std::chrono::seconds(5), [&] { return held.back()->Got(COMMS_PROJECT_NAME); })) << i;
    }
    EXPECT_FLOAT_EQ(Number("Opacity")->GetChannelValue(0), 0.5f);
    // Within their share nobody yields: a newcomer is closed at once.
    auto early = Connect(port);
    all.push_back(early.get());
    EXPECT_TRUE(Run(all, std::chrono::seconds(5), [&] { return early->hungUp; }));
    EXPECT_FALSE(early->Got(COMMS_PROJECT_NAME));
    all.pop_back();
    // Past it, the longest-held peer that edited nothing is asked to leave
    // and the newcomer takes its slot.
    Run(all, std::chrono::milliseconds(1100), [] { return false; });
    auto newcomer = Connect(port);
    all.push_back(newcomer.get());
    ASSERT_TRUE(Run(all, std::chrono::seconds(5), [&] { return newcomer->Got(COMMS_PROJECT_NAME); })) << log.Output();
    EXPECT_TRUE(held[1]->Got(COMMS_GOODBYE));
    EXPECT_TRUE(Run(all, std::chrono::seconds(2), [&] { return held[1]->hungUp; }));
    EXPECT_FALSE(held[0]->hungUp) << "the editor keeps its slot";
    for (size_t i = 2; i < held.size(); ++i) EXPECT_FALSE(held[i]->hungUp) << i;
    EXPECT_EQ(m_comms->GetNumConnections(), CommsManager::kMaxConnections);
    EXPECT_TRUE(log.Contains("is asked to leave after its current message"));

    // The next one asked is in the middle of a message: it keeps its slot
    // until the message has arrived, which is handled before it goes.
    const std::string value = OpacityMessage(0.75f);
    const std::vector<LoopbackPeer*> quiet = {held[2].get()};
    held[2]->Send(value.substr(0, 20));
    Run(all, std::chrono::milliseconds(100), [] { return false; }, quiet); // the begun message has arrived
    auto second = Connect(port);
    all.push_back(second.get());
    EXPECT_FALSE(Run(all, std::chrono::milliseconds(200), [&] { return second->Got(COMMS_PROJECT_NAME); }, quiet));
    EXPECT_FALSE(held[2]->hungUp);
    held[2]->Send(value.substr(20));
    ASSERT_TRUE(Run(all, std::chrono::seconds(5), [&] { return second->Got(COMMS_PROJECT_NAME); }, quiet)) << log.Output();
    EXPECT_TRUE(Run(all, std::chrono::seconds(2), [&] { return held[2]->hungUp; }, quiet));
    EXPECT_TRUE(held[2]->Got(COMMS_GOODBYE));
    EXPECT_FLOAT_EQ(Number("Opacity")->GetChannelValue(0), 0.75f);
    EXPECT_FALSE(held[0]->hungUp);
}

TEST_F(CommsLoopbackTest, ReceivedFilesStayWithinTheDiskBudget)
{
    // Each file is charged its size in whole blocks, an empty one a block,
    // and each folder it makes a block; the files held already count.
    constexpr uint64_t kBlock = CommsManager::kReceiveBlock;
    TempFolder folder;
    ScopedEnv data("XDG_DATA_HOME", folder.Disk("data").c_str());
    const std::string received = folder.Disk("data/tessarine/received/");
    folder.Write("data/tessarine/received/old.bin", std::string(1000, 'o')); // one block held already
    m_comms->SetReceiveBudget(10 * kBlock);
    TessTest::LogCapture log;
    const int port = StartServer(5000);
    ASSERT_GT(port, 0);
    auto peer = Connect(port);
    ASSERT_TRUE(Run({peer.get()}, std::chrono::seconds(5), [&] { return peer->Got(COMMS_PROJECT_NAME); }));
    const auto send = [&](const std::string& path, size_t size) {
        Bytes bytes;
        bytes.Text(path).Int(int32_t(size));
        bytes.data += std::string(size, 'x');
        peer->Send(bytes.Message(COMMS_FILE) + Bytes().Message(COMMS_REQUEST_PROJECT_NAME));
        peer->received.clear();
        return Run({peer.get()}, std::chrono::seconds(5), [&] { return peer->Got(COMMS_PROJECT_NAME); });
    };
    const auto held = [&](const std::string& name) {
        return std::filesystem::exists(received + name) ? int64_t(std::filesystem::file_size(received + name)) : -1;
    };
    const struct {
        const char* path;
        size_t size;
        bool kept;
        uint64_t blocks; // charged after it
    } cases[] = {
            {"a.bin", 4000, true, 2},
            {"sub\\b.bin", 8000, true, 5},    // two blocks and the folder
            {"empty/0", 0, true, 7},          // a block and the folder
            {"empty/1", 0, true, 8},
            {"empty/2", 0, true, 9},
            {"empty/3", 0, true, 10},         // exactly the budget
            {"empty/4", 0, false, 10},
            {"a.bin", size_t(kBlock), true, 10},  // replaces a block with a block
            {"a.bin", size_t(kBlock) + 1, false, 10},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(send(c.path, c.size)) << c.path;
        std::string name = c.path;
        std::replace(name.begin(), name.end(), '\\', '/');
        EXPECT_EQ(held(name) == int64_t(c.size), c.kept) << c.path << " " << c.size;
        EXPECT_EQ(m_comms->GetReceiveTally().m_charged, c.blocks * kBlock) << c.path << " " << c.size;
    }
    EXPECT_EQ(m_comms->GetReceiveTally().m_files, 7u);
    EXPECT_TRUE(log.Contains("past the budget of 40960 bytes for received files (40960 bytes held, 4096 more): "
                             "\"empty/4\""))
            << log.Output();
    // A file removed by hand makes room once the folder is counted again
    // (off the main thread, at most once a second).
    std::filesystem::remove(received + "old.bin");
    bool kept = false;
    for (int attempt = 0; attempt < 40 && !kept; ++attempt) {
        ASSERT_TRUE(send("late.bin", 10));
        kept = held("late.bin") == 10;
        if (!kept) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_TRUE(kept) << log.Output();
    EXPECT_EQ(m_comms->GetReceiveTally().m_charged, 10 * kBlock);
}

TEST_F(CommsTest, APollHandlesMessagesWithinItsSliceAndLosesNone)
{
    // A buffer of 100 bytes and 30 selections of 14 bytes each, fed as
    // fast as the buffer of what arrived takes them: with the deadline
    // passed each poll handles one message, the rest waits, none is lost.
    CommsConnection connection(nullptr, "", 100);
    std::string stream;
    for (int i = 0; i < 30; ++i) stream += Bytes().Text("sel-" + std::to_string(i % 10)).Message(COMMS_SELECTION);
    std::vector<std::string> seen;
    size_t fed = 0;
    const auto past = CommsConnection::Clock::now() - std::chrono::seconds(1);
    for (int poll = 0; poll < 400 && seen.size() < 30; ++poll) {
        const size_t room = 100 - 1 - connection.m_incoming.size();
        const size_t take = std::min(room, stream.size() - fed);
        connection.AppendIncoming(stream.data() + fed, take);
        fed += take;
        connection.m_selection.clear();
        connection.ProcessPending(past);
        if (!connection.m_selection.empty()) seen.push_back(connection.m_selection);
        EXPECT_LE(connection.m_work.size(), 100u);
    }
    ASSERT_EQ(seen.size(), 30u);
    for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], "sel-" + std::to_string(i % 10)) << i;
    EXPECT_TRUE(connection.m_incoming.empty());
    EXPECT_TRUE(connection.m_work.empty());
}

TEST(CommsPathTest, ReceivedFilesStayInTheReceiveFolder)
{
    const struct {
        const char* path;
        const char* mapped;
    } cases[] = {
            {"C:\\a\\b.png", ""},        {"a\\b.png", "a/b.png"}, {"a/./b.png", "a/b.png"},
            {"..\\b.png", ""},           {"a/../../b", ""},       {"/etc/passwd", ""},
            {"\\\\server\\share\\x", ""}, {"", ""},                {"dir/", ""},
            {"x.txt", "x.txt"},          {"sub/.", ""},          {".", ""},
            {"%2e%2e/x", "%2e%2e/x"},    {"..../x", "..../x"},    {"~/x", "~/x"},
    };
    for (const auto& c : cases) EXPECT_EQ(CommsConnection::MapReceivedPath(c.path), c.mapped) << c.path;
    // Names the file system would refuse are refused with their reason.
    const char* refusal = nullptr;
    EXPECT_EQ(CommsConnection::MapReceivedPath(std::string(256, 'a'), &refusal), "");
    EXPECT_STREQ(refusal, "a name longer than the file system takes");
    EXPECT_EQ(CommsConnection::MapReceivedPath(std::string(255, 'a'), &refusal), std::string(255, 'a'));
    std::string deep;
    for (int i = 0; i < 2100; ++i) deep += "d/";
    EXPECT_EQ(CommsConnection::MapReceivedPath(deep + "x", &refusal), "");
    EXPECT_STREQ(refusal, "a path longer than the file system takes");
    EXPECT_EQ(CommsConnection::MapReceivedPath("a/../b", &refusal), "");
    EXPECT_STREQ(refusal, "a \"..\" that climbs");
    ScopedEnv data("XDG_DATA_HOME", "/srv/data");
    EXPECT_EQ(CommsConnection::GetReceiveFolder(), "/srv/data/tessarine/received/");
}

} // namespace
