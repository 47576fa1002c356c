// WebServer2 over the embedded server: files and queries through the two
// overridable operations, the start and stop rules, a refused thread.
#include "core/system/EmbeddedHttpServer.h"
#include "core/system/WebServer2.h"
#include "core/system/WebServerThread.h"
#include "support/HttpTestClient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

using namespace Tessarine::Core;
using namespace TessTest;

namespace {

class FileServer : public WebServer2 {
public:
    ~FileServer() override { Stop(); }

    bool GetFile(const char* path, const char*& data, int32_t& size, std::string& contentType) override
    {
        static const char kText[] = "text\0after";
        static const char kPng[] = "\x89PNG\0\1\2";
        if (std::string(path) == "/t.txt") {
            data = kText;
            size = sizeof(kText) - 1;
            contentType = "text/plain";
            return true;
        }
        if (std::string(path) == "/p.png") {
            data = kPng;
            size = sizeof(kPng) - 1;
            contentType = "image/png";
            return true;
        }
        return false;
    }
    std::string HandleQuery(const std::string& path) override
    {
        return path == "/silent" ? std::string() : "{\"path\":\"" + path + "\"}";
    }
};

} // namespace

TEST(WebServer2Test, FilesQueriesAndTheEmptyPath)
{
    FileServer server;
    ASSERT_TRUE(server.Start(0));
    const int port = server.GetPort();
    ASSERT_GT(port, 0);

    const std::string text = HttpGet(port, "/t.txt");
    EXPECT_NE(text.find("Content-Type: text/plain\r\nContent-Length: 4\r\n"), std::string::npos) << text;
    EXPECT_EQ(HttpBody(text), "text"); // text ends at its first zero
    EXPECT_EQ(HttpBody(HttpGet(port, "/p.png")), std::string("\x89PNG\0\1\2", 7)); // pictures keep every byte

    // Anything else is a query, its escapes kept for the query to decode.
    const std::string query = HttpGet(port, "/q?a=%26&b=2");
    EXPECT_NE(query.find("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"), std::string::npos) << query;
    EXPECT_EQ(HttpBody(query), "{\"path\":\"/q?a=%26&b=2\"}");

    // An empty answer sends nothing; an empty path gets "nope".
    EXPECT_EQ(HttpGet(port, "/silent"), "");
    EXPECT_EQ(HttpBody(HttpExchange(port, "GET  HTTP/1.1\r\n\r\n")), "<html>nope</html>");
}

TEST(WebServer2Test, StartAndStopRules)
{
    WebServer2 never;
    EXPECT_TRUE(never.Stop());

    ThreadLog log;
    WebServer2 base;
    ASSERT_TRUE(base.Start(0));
    const int port = base.GetPort();
    WebServerThread* thread = base.GetThread();
    ASSERT_NE(thread, nullptr);
    // A second start while serving is refused and changes nothing.
    EXPECT_FALSE(base.Start(0));
    EXPECT_EQ(base.GetThread(), thread);
    EXPECT_EQ(base.GetPort(), port);
    EXPECT_TRUE(log.Contains("already serving"));
    // The base answers queries with nothing.
    EXPECT_EQ(HttpGet(port, "/anything"), "");

    // A port in use cannot be served twice.
    WebServer2 second;
    EXPECT_FALSE(second.Start(port));
    EXPECT_EQ(second.GetThread(), nullptr);

    EXPECT_TRUE(base.Stop());
    EXPECT_EQ(base.GetThread(), nullptr);
    EXPECT_EQ(HttpGet(port, "/anything"), "<no connection>");
    // Serving again after a stop is allowed.
    EXPECT_TRUE(base.Start(0));
}

TEST(WebServer2Test, ARefusedThreadClosesItsConnection)
{
    ThreadLog log;
    EmbeddedHttpServer server;
    server.Initialise();
    server.SetThreadStarter([](std::function<void()>) { return false; });
    ASSERT_TRUE(server.Listen(0));
    std::thread loop([&] { server.AcceptUntilStopped(); });
    // The client sees the connection closed, the count is back to 0 and
    // Stop does not wait for a connection that never ran.
    EXPECT_EQ(HttpExchange(server.GetPort(), "GET / HTTP/1.1\r\n\r\n", 3000), "");
    EXPECT_EQ(server.GetActiveConnections(), 0);
    const auto before = std::chrono::steady_clock::now();
    server.Stop();
    loop.join();
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(2));
    EXPECT_TRUE(log.Contains("Failed to create a thread"));

    // Stopping a server that never started only warns.
    EmbeddedHttpServer idle;
    idle.Stop();
    EXPECT_TRUE(log.Contains("was never initialized and you tried to stop it"));
}

// A connection is counted out before its socket closes: a peer that sees
// its answer end and connects again at once finds its place free, even at
// a limit of one connection.
TEST(WebServer2Test, APeerThatSeesItsConnectionClosedFindsItsPlaceFree)
{
    EmbeddedHttpServer server;
    server.Initialise();
    server.SetCallback([](EmbeddedHttpServer&, const HttpRequest&) {
        auto response = HttpResponse::Make(200, "OK", "text/plain");
        response->m_body = "ok";
        return response;
    });
    server.SetMaxConnections(1);
    ASSERT_TRUE(server.Listen(0));
    std::thread loop([&] { server.AcceptUntilStopped(); });
    int refused = 0, stillCounted = 0;
    for (int i = 0; i < 1000; ++i) {
        const std::string answer = HttpGet(server.GetPort(), "/again");
        refused += answer.rfind("HTTP/1.1 200 OK\r\n", 0) != 0;
        stillCounted += server.GetActiveConnections() != 0;
    }
    server.Stop();
    loop.join();
    EXPECT_EQ(refused, 0);
    EXPECT_EQ(stillCounted, 0);
}
