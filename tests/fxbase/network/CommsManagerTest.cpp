// The remote-control server against a peer written apart from it
// (tests/tools/comms_client.py) over loopback, and the connection's
// reassembly and handlers fed directly.

#include "DocSupport.h"

#include "core/math/Keyframe.h"
#include "core/renderer/ProfilerCapture.h"
#include "core/system/FileStream.h"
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
#include <cstdio>
#include <cstring>
#include <iterator>
#include <map>
#include <sstream>
#include <thread>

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

TEST(CommsPathTest, ReceivedFilesStayInTheReceiveFolder)
{
    const struct {
        const char* path;
        const char* mapped;
    } cases[] = {
            {"C:\\a\\b.png", ""},        {"a\\b.png", "a/b.png"}, {"a/./b.png", "a/b.png"},
            {"..\\b.png", ""},           {"a/../../b", ""},       {"/etc/passwd", ""},
            {"\\\\server\\share\\x", ""}, {"", ""},                {"dir/", ""},
            {"x.txt", "x.txt"},
    };
    for (const auto& c : cases) EXPECT_EQ(CommsConnection::MapReceivedPath(c.path), c.mapped) << c.path;
    ScopedEnv data("XDG_DATA_HOME", "/srv/data");
    EXPECT_EQ(CommsConnection::GetReceiveFolder(), "/srv/data/tessarine/received/");
}

} // namespace
