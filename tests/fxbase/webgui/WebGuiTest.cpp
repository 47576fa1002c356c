// The web control page's engine side: its files, the queries that queue
// values and transport actions, values applied between frames in order,
// and the control description built by the main thread for a waiting
// request.
#include "DocSupport.h"
#include "support/HttpTestClient.h"

#include "fxbase/application/Layer.h"
#include "fxbase/application/Node.h"
#include "fxbase/application/Scene.h"
#include "fxbase/application/WebGui.h"
#include "fxbase/property/PropertyNumber.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

using namespace Tessarine::FXBase;
using namespace TessTest;

namespace {

constexpr const char* kOk = "{\"Status\":\"OK\"}";

} // namespace

TEST(WebGuiTest, ServesItsOwnPageFiles)
{
    WebGui gui;
    ASSERT_TRUE(gui.Start(0));
    const int port = gui.GetPort();
    const std::string page = HttpGet(port, "/");
    EXPECT_NE(page.find("Content-Type: text/html\r\n"), std::string::npos) << page;
    const std::string body = HttpBody(page);
    EXPECT_EQ(body.rfind("\xEF\xBB\xBF", 0), 0u); // UTF-8 with a byte-order mark
    EXPECT_NE(body.find("<title>Orvane GUI</title>"), std::string::npos);
    EXPECT_EQ(HttpBody(HttpGet(port, "/index.html?any=query")), body);
    // Nothing is fetched from elsewhere.
    for (const char* file : {"/index.html", "/gui.css", "/gui.js", "/oo.js", "/misc.js"}) {
        const std::string text = HttpGet(port, file);
        EXPECT_NE(text.find("HTTP/1.1 200 OK"), std::string::npos) << file;
        EXPECT_EQ(text.find("http://"), std::string::npos) << file;
        EXPECT_EQ(text.find("https://"), std::string::npos) << file;
    }
    EXPECT_NE(HttpGet(port, "/gui.js").find("Content-Type: application/x-javascript\r\n"), std::string::npos);
    EXPECT_NE(HttpGet(port, "/gui.css").find("Content-Type: text/css\r\n"), std::string::npos);

    // Paths compare with case: "/Index.html" is a query, answered by the
    // main thread's description, which no frame builds here.
    gui.SetDescriptionWait(50);
    const char* data = nullptr;
    int32_t size = 0;
    std::string type;
    EXPECT_FALSE(gui.GetFile("/Index.html", data, size, type));
    EXPECT_TRUE(gui.GetFile("/oo.js?v=2", data, size, type));
    EXPECT_EQ(size_t(size), std::strlen(data));
    EXPECT_EQ(HttpGet(port, "/Index.html"), "");
}

TEST(WebGuiTest, QueriesQueueValuesAndActions)
{
    WebGui gui;
    EXPECT_EQ(gui.HandleQuery("/control?uid=a&value="), kOk);
    EXPECT_FALSE(gui.HasQueuedValues()); // no value, nothing queued
    EXPECT_EQ(gui.HandleQuery("/control?uid=a&value=1"), kOk);
    EXPECT_TRUE(gui.HasQueuedValues());

    EXPECT_EQ(gui.HandleQuery("/control?transportAction=jump"), kOk);
    EXPECT_FALSE(gui.HasTransportActions());
    EXPECT_EQ(gui.HandleQuery("/control?transportAction=play"), kOk);
    EXPECT_EQ(gui.HandleQuery("/control?transportAction=rewind"), kOk);
    EXPECT_TRUE(gui.HasTransportActions());
    EXPECT_EQ(gui.TakeTransportAction(), WebGui::kRewind); // the last one
    EXPECT_FALSE(gui.HasTransportActions());
    EXPECT_EQ(gui.TakeTransportAction(), WebGui::kNoAction);
}

TEST(WebGuiTest, ValuesReachTheDocumentAtTheNextFrameInOrder)
{
    auto document = NewDocument();
    ASSERT_TRUE(Parse(*document, ReadFile(DataPath("project.script"))));
    Node* overlay = document->GetScene(0)->GetLayer(1)->GetNode(0);
    auto* position = dynamic_cast<PropertyNumber*>(overlay->FindProperty("Attributes", "Position"));
    ASSERT_NE(position, nullptr);

    WebGui gui;
    // Fully decoded: "%2C" and "%2c" are commas, "+" a space.
    EXPECT_EQ(gui.HandleQuery("/control?uid=box-pos&value=1%2C2%2C3"), kOk);
    EXPECT_EQ(gui.HandleQuery("/control?uid=box-pos&value=4%2c5,+6"), kOk);
    EXPECT_EQ(gui.HandleQuery("/control?uid=nobody&value=9"), kOk);
    EXPECT_DOUBLE_EQ(position->GetChannelValue(0), 0.0); // nothing until the frame
    gui.ApplyQueuedValues();
    EXPECT_DOUBLE_EQ(position->GetChannelValue(0), 4.0);
    EXPECT_DOUBLE_EQ(position->GetChannelValue(2), 6.0);
    EXPECT_FALSE(gui.HasQueuedValues());
}

TEST(WebGuiTest, TheMainThreadDescribesTheControlsForAWaitingRequest)
{
    auto document = NewDocument();
    ASSERT_TRUE(Parse(*document, ReadFile(DataPath("project.script"))));
    document->SetFileName("C:\\shows\\demo.tproj");

    WebGui gui;
    std::string answer;
    std::atomic<bool> answered{false};
    std::thread request([&] {
        answer = gui.HandleQuery("/control");
        answered = true;
    });
    // The request waits for a frame; the frame builds its answer.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(4);
    while (!answered && std::chrono::steady_clock::now() < deadline) {
        gui.ApplyQueuedValues();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    request.join();
    EXPECT_EQ(answer.rfind("{\"projectFilename\":\"demo.tproj\",\"protocolVersion\":\"100\","
                           "\"transportEnabled\":\"true\",\"controls\":[",
                           0),
              0u)
            << answer;
    EXPECT_NE(answer.find("{\"uniqueId\":\"box-pos\",\"name\":\"Box position\",\"groupName\":\"Boxes\","
                          "\"type\":\"Float\",\"value\":\""),
              std::string::npos)
            << answer;
    EXPECT_NE(answer.find("\"min\":"), std::string::npos) << answer;
    EXPECT_EQ(WebGui::DescribeControls(document.get()), answer);

    // Without a document, or with one without scenes, there is nothing to describe.
    EXPECT_EQ(WebGui::DescribeControls(nullptr), "");
    auto empty = NewDocument();
    EXPECT_EQ(WebGui::DescribeControls(empty.get()), "");
}
