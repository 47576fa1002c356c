#pragma once
// The small adapter through which engine code publishes pages on the second
// web server: it starts the server with a root folder and one port and turns
// every request for a registered URI pattern into a HandleGet or HandlePost
// call of the handler object registered for it.

#include <cstdint>
#include <string>

namespace Tessarine::Core {

struct ServerContext;
class WebServerRequestHandler;

class ofxWebServer {
public:
    ofxWebServer() = default;
    ~ofxWebServer();
    ofxWebServer(const ofxWebServer&) = delete;
    ofxWebServer& operator=(const ofxWebServer&) = delete;

    // Serves root on address:port (loopback unless an address is given; port
    // 0 lets the system choose, see GetPort). False, with a log record, when
    // the server cannot start or listen, or while it already serves.
    bool Start(const std::string& root, int port, const std::string& address = "127.0.0.1");
    // Stops a running server and waits for its threads. Always true.
    bool Stop();
    bool IsRunning() const { return m_context != nullptr; }
    // The port the server listens on (0 while stopped).
    int GetPort() const;

    // "" becomes "/", a pattern without a leading "/" gets one. The handler
    // must outlive the registration (until Stop); it is not owned.
    void AddHandler(WebServerRequestHandler* handler, const std::string& pattern);

    // The host's name with ".local" looked up: its first IPv4 address, or ""
    // after "resolv error" on the standard output.
    static std::string GetLocalAddress();
    // "a.b.c.d" of an address, most significant byte first.
    static std::string FormatAddress(uint32_t address);

private:
    ServerContext* m_context = nullptr;
};

} // namespace Tessarine::Core
