// The embedded HTTP server against a raw-socket client in Python
// (tests/tools/http_raw_client.py): requests in pieces, bodies, the
// parser's limits, a peer that leaves early, a silent peer, a body beyond
// the limit and one connection more than the server takes.
#include "core/system/EmbeddedHttpServer.h"
#include "support/Shell.h"
#include "support/HttpTestClient.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <sstream>
#include <string>
#include <thread>

using namespace Tessarine::Core;
using namespace TessTest;

namespace {

// Runs the embedded server on a loopback port, with its blocking accept loop on a thread of its
// own, and judges it by what clients receive and what it logs. The Echo callback sends back the
// parsed request, so an answer shows what the parser understood. The first test runs the Python
// client once and splits its output into named blocks, the second holds connections open itself.
// Both call Stop before joining the loop thread, since the loop runs until stopped. The counters
// are atomic because callbacks can run on other threads than the test's.
std::atomic<int> g_echoCalls{0};
// Counts only requests for /large, so a zero at the end shows that the body was refused before the
// callback.
std::atomic<int> g_largeCalls{0};

// Answers with what the parser read.
std::unique_ptr<HttpResponse> Echo(EmbeddedHttpServer&, const HttpRequest& request)
{
    ++g_echoCalls;
    if (request.m_rawPath == "/large") ++g_largeCalls;
    std::string text = "method=" + request.m_method + "\npath=" + request.m_rawPath +
                       "\nheaders=" + std::to_string(request.m_headers.size()) + "\n";
    // Headers are written in stored order, which the checks for adjacent header lines depend on.
    for (const auto& [name, value] : request.m_headers) text += name + "=" + value + "\n";
    text += "body=" + request.m_body + "\n";
    auto response = HttpResponse::Make(200, "OK", "text/plain");
    response->m_body = text;
    return response;
}

// "=== name" ... "=== end" blocks of the client's output.
std::map<std::string, std::string> SplitCases(const std::string& output)
{
    std::map<std::string, std::string> cases;
    std::istringstream lines(output);
    std::string line, name, text;
    while (std::getline(lines, line)) {
        if (line.rfind("=== ", 0) != 0) {
            // The newline that getline removed is put back, so a block holding one empty line
            // becomes "\n".
            text += line + "\n";
        } else if (line == "=== end") {
            // This test comes before the name branch because the end marker starts with "=== " as
            // well. A block without its end marker is never stored, which makes the count of cases
            // fall short.
            cases[name] = text;
        } else {
            name = line.substr(4);
            text.clear();
        }
    }
    return cases;
}

} // namespace

TEST(WebServerPeerTest, RawClientCases)
{
    ThreadLog log;
    EmbeddedHttpServer server;
    server.Initialise();
    server.SetCallback(&Echo);
    // Two open connections fill the server, so the "busy" case needs just one more to be refused.
    server.SetMaxConnections(2);
    // One second is long enough to measure and keeps the silent case short.
    server.SetReceiveTimeout(1000);
    // Port 0 lets the system choose a free port, which is known only after Listen succeeds.
    ASSERT_TRUE(server.Listen(0));
    const int port = server.GetPort();
    ASSERT_GT(port, 0);
    EXPECT_TRUE(log.Contains("Listening for connections on 127.0.0.1:" + std::to_string(port)));
    std::thread loop([&] { server.AcceptUntilStopped(); });

    const std::string output = ShellOutput("/usr/bin/python3 " + TessTest::SourceDir()
                                           + "/tests/tools/http_raw_client.py " + std::to_string(port));
    server.Stop();
    loop.join();
    EXPECT_EQ(server.GetActiveConnections(), 0);

    std::map<std::string, std::string> cases = SplitCases(output);
    // A missing block must end the test here, because cases[...] below would quietly create an
    // empty entry for it.
    ASSERT_EQ(cases.size(), 9u) << output;

    const std::string& split = cases["split"];
    EXPECT_EQ(split.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << split;
    EXPECT_NE(split.find("Server: Embeddable Web Server/1.0.0\r\n"), std::string::npos);
    EXPECT_NE(split.find("path=/split?x=1\n"), std::string::npos) << split;
    EXPECT_NE(split.find("Host=a\nX-Long=abcdef\n"), std::string::npos) << split;

    EXPECT_NE(cases["zero"].find("method=POST\npath=/zero\nheaders=1\nContent-Length=0\nbody=\n"), std::string::npos)
            << cases["zero"];
    EXPECT_NE(cases["body"].find("body=hello world\n"), std::string::npos) << cases["body"];

    EXPECT_NE(cases["method"].find("method=" + std::string(63, 'A') + "\npath=/method\n"), std::string::npos)
            << cases["method"];
    EXPECT_TRUE(log.Contains("method was truncated to " + std::string(63, 'A')));

    EXPECT_NE(cases["headers"].find("headers=64\n"), std::string::npos) << cases["headers"];
    EXPECT_EQ(cases["headers"].find("H64="), std::string::npos);
    EXPECT_TRUE(log.Contains("had too many headers and we dropped some"));

    // The client printed an empty line for this case, so no byte of an answer arrived.
    EXPECT_EQ(cases["early"], "\n") << "no answer to a request that never ended";
    EXPECT_TRUE(log.Contains("No request found from 127.0.0.1:"));

    EXPECT_EQ(cases["large"].rfind("HTTP/1.1 413 Payload Too Large\r\n", 0), 0u) << cases["large"];
    EXPECT_EQ(g_largeCalls.load(), 0) << "the callback never sees a refused body";

    // The silent peer is closed at the receive time-out (1 s), not held.
    const std::string& silent = cases["silent"];
    EXPECT_EQ(silent.find("HTTP/"), std::string::npos) << silent;
    // 13 is the length of "closed after ", so the number directly behind it is read.
    const double closedAfter = std::atof(silent.substr(silent.find("closed after ") + 13).c_str());
    // The lower bound shows that the server really waited for its time-out and did not close at
    // once; both bounds leave room for scheduling delays.
    EXPECT_GE(closedAfter, 0.8) << silent;
    EXPECT_LT(closedAfter, 4.0) << silent;
    EXPECT_TRUE(log.Contains("timed out after 1000 ms"));

    EXPECT_EQ(cases["busy"].rfind("HTTP/1.1 503 Service Unavailable\r\n", 0), 0u) << cases["busy"];
    EXPECT_TRUE(log.Contains("refusing a connection: 2 are open"));
}

// One client address holds at most its share of the connections: two silent
// ones from 127.0.0.1 hold it, its third is refused at once, and another
// address is answered meanwhile.
TEST(WebServerPeerTest, OneClientHoldsOnlyItsShareOfConnections)
{
    ThreadLog log;
    EmbeddedHttpServer server;
    server.Initialise();
    server.SetCallback(&Echo);
    server.SetMaxConnectionsPerClient(2);
    EXPECT_EQ(EmbeddedHttpServer::kDefaultMaxConnectionsPerClient, 8);
    ASSERT_TRUE(server.Listen(0));
    const int port = server.GetPort();
    std::thread loop([&] { server.AcceptUntilStopped(); });

    // These two connections send nothing, so they stay open and keep counting against 127.0.0.1.
    const int first = HttpConnectFrom(port), second = HttpConnectFrom(port);
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    // A connect can succeed before the server has accepted it. Waiting up to 500 x 10 ms, or 5 s,
    // lets both be counted before the third one tests the limit.
    for (int i = 0; i < 500 && server.GetActiveConnections() < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const std::string request = "GET /other HTTP/1.1\r\nHost: a\r\n\r\n";
    const std::string third = HttpExchange(port, request);
    EXPECT_EQ(third.rfind("HTTP/1.1 503 Service Unavailable\r\n", 0), 0u) << third;
    EXPECT_TRUE(log.Contains("refusing a connection: its client holds 2, the limit per client"));
    const std::string other = HttpExchange(port, request, 5000, "127.0.0.2");
    EXPECT_NE(other.find("path=/other\n"), std::string::npos) << other;

    ::close(first);
    ::close(second);
    server.Stop();
    loop.join();
    EXPECT_EQ(server.GetActiveConnections(), 0);
}
