// The web-server adapter: start and stop, handler registration, dispatch of
// GET and POST to the handler with a request of their own, query values.

#include "core/web/ofxWebServer.h"
#include "core/web/WebServerRequestHandler.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <mutex>
#include <thread>

using namespace Tessarine::Core;

namespace {

// Tests the web-server adapter over real loopback sockets. Exchange opens a connection for one
// request and collects bytes until the server closes it, receiving fails or 5 s pass without data;
// if it cannot connect, the result is empty. EchoPage answers with the URI, query and body it was
// handed, so comparing the text after the headers shows how a request was dispatched. The server
// must be started before its port is known, and handlers are added after that.
std::string Exchange(int port, const std::string& request)
{
    const int handle = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    timeval timeout{5, 0};
    ::setsockopt(handle, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
    // Stays empty when the connection fails, which the check after Stop relies on.
    std::string answer;
    if (::connect(handle, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0) {
        ::send(handle, request.data(), request.size(), MSG_NOSIGNAL);
        char buffer[4096];
        ssize_t n;
        while ((n = ::recv(handle, buffer, sizeof(buffer), 0)) > 0) answer.append(buffer, size_t(n));
    }
    ::close(handle);
    return answer;
}

std::string BodyAfterHeaders(const std::string& answer)
{
    // An answer without the blank line yields an empty body; otherwise the 4 skips the "\r\n\r\n"
    // itself.
    const size_t end = answer.find("\r\n\r\n");
    return end == std::string::npos ? std::string() : answer.substr(end + 4);
}

// The handler has no data members, so calls running at the same time share nothing through it.
class EchoPage : public WebServerRequestHandler {
public:
    void HandleGet(WebServerRequest& request, const std::string& uri) override
    {
        // Slow enough that concurrent requests overlap inside the handler.
        if (request.GetQueryValue("slow") == "1") std::this_thread::sleep_for(std::chrono::milliseconds(200));
        // Absent values print as nothing, for example "|id=" at the end when the query has no id.
        Answer(request, uri + "|" + request.GetQueryString() + "|boothid=" + request.GetQueryValue("boothid")
                            + "|id=" + request.GetQueryValue("id"));
    }
    void HandlePost(WebServerRequest& request, const std::string& uri, const char* body, size_t length) override
    {
        // The body comes as pointer and length, so the string is built from the length and needs
        // no terminating zero.
        Answer(request, "post " + uri + "|" + std::string(body, length));
    }

private:
    static void Answer(WebServerRequest& request, const std::string& text)
    {
        // The handler writes the complete response, status line included, so the length must be
        // that of the text sent next.
        request.WriteText("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(text.size())
                          + "\r\n\r\n");
        request.WriteBytes(text.data(), text.size());
    }
};

TEST(SecondWebServerAdapter, DispatchesGetAndPostWithTheirOwnRequest)
{
    TessTest::TempFolder folder;
    folder.Write("root/file.txt", "from the root");
    ofxWebServer server;
    ASSERT_TRUE(server.Start(folder.Disk("root"), 0));
    const int port = server.GetPort();
    ASSERT_GT(port, 0);
    EchoPage page;
    // Names are registered without the leading slash: "index.html" answers /index.html and the
    // empty name answers "/".
    server.AddHandler(&page, "index.html");
    server.AddHandler(&page, "");

    // The id stays empty although "boothid=7" contains "id=7", because a name must match as a
    // whole.
    EXPECT_EQ(BodyAfterHeaders(Exchange(port, "GET /index.html?boothid=7 HTTP/1.1\r\n\r\n")),
              "/index.html|boothid=7|boothid=7|id=");
    EXPECT_EQ(BodyAfterHeaders(Exchange(port, "GET /index.html?boothid=7&id=3&x HTTP/1.1\r\n\r\n")),
              "/index.html|boothid=7&id=3&x|boothid=7|id=3");
    EXPECT_EQ(BodyAfterHeaders(Exchange(port, "GET / HTTP/1.0\r\n\r\n")), "/||boothid=|id=");
    EXPECT_EQ(BodyAfterHeaders(Exchange(port, "POST /index.html HTTP/1.1\r\nContent-Length: 5\r\n\r\nhello")),
              "post /index.html|hello");
    // The URI has a handler, but HEAD is neither GET nor POST and gets 405.
    const std::string head = Exchange(port, "HEAD /index.html HTTP/1.1\r\n\r\n");
    EXPECT_EQ(head.rfind("HTTP/1.1 405 Method Not Allowed\r\n", 0), 0u) << head;
    // Unregistered URIs go to the file service.
    EXPECT_EQ(BodyAfterHeaders(Exchange(port, "GET /file.txt HTTP/1.0\r\n\r\n")), "from the root");
    EXPECT_EQ(Exchange(port, "GET /none.txt HTTP/1.0\r\n\r\n").rfind("HTTP/1.1 404 Not Found\r\n", 0), 0u);

    // Two requests inside one handler at once each get their own answer.
    std::string first, second;
    // Both handlers sleep 200 ms, so the requests overlap. If they shared request data, one answer
    // would carry the other's boothid. Each thread fills its own string, read only after the
    // joins.
    std::thread a([&] { first = Exchange(port, "GET /index.html?slow=1&boothid=1 HTTP/1.0\r\n\r\n"); });
    std::thread b([&] { second = Exchange(port, "GET /index.html?slow=1&boothid=2 HTTP/1.0\r\n\r\n"); });
    a.join();
    b.join();
    EXPECT_EQ(BodyAfterHeaders(first), "/index.html|slow=1&boothid=1|boothid=1|id=");
    EXPECT_EQ(BodyAfterHeaders(second), "/index.html|slow=1&boothid=2|boothid=2|id=");

    EXPECT_TRUE(server.Stop());
    EXPECT_FALSE(server.IsRunning());
    EXPECT_EQ(Exchange(port, "GET / HTTP/1.0\r\n\r\n"), "");
}

TEST(SecondWebServerAdapter, StartFailsOnABusyPortAndWhileServing)
{
    TessTest::TempFolder folder;
    ofxWebServer first;
    ASSERT_TRUE(first.Start(folder.Disk(), 0));
    // A second start on a serving object fails even with port 0, where no port conflict is
    // possible.
    EXPECT_FALSE(first.Start(folder.Disk(), 0));
    ofxWebServer second;
    EXPECT_FALSE(second.Start(folder.Disk(), first.GetPort()));
    EXPECT_FALSE(second.IsRunning());
    // The highest byte comes first: C0, A8, 01, 05 give 192, 168, 1, 5.
    EXPECT_EQ(ofxWebServer::FormatAddress(0xC0A80105u), "192.168.1.5");
}

} // namespace
