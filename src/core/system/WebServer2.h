#pragma once
// The engine's small HTTP server for control pages: the embedded HTTP
// server on a WebServerThread, every request answered through two
// operations a derived class overrides: GetFile (static content by path)
// and HandleQuery (JSON text for anything else).
//
// Both run on the server's connection threads, several at once; a derived
// class guards what it shares with the main thread itself. A derived class
// stops the server in its own destructor, before its members go, since the
// connection threads call its overrides until Stop returns.

#include "core/system/HttpRequest.h"
#include "core/system/HttpResponse.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Tessarine::Core {

class EmbeddedHttpServer;
class WebServerThread;

class WebServer2 {
public:
    WebServer2();
    // Stops serving first.
    virtual ~WebServer2();

    WebServer2(const WebServer2&) = delete;
    WebServer2& operator=(const WebServer2&) = delete;

    // The file for the path (its query included): data the server keeps
    // owning, its size and content type. The base serves nothing.
    virtual bool GetFile(const char* path, const char*& data, int32_t& size, std::string& contentType);
    // The JSON answer to the path (its query included, still URL-encoded);
    // an empty text sends no response. The base answers "".
    virtual std::string HandleQuery(const std::string& path);

    // Binds the port (0: a free one, see GetPort) on the bind address and
    // serves on a new thread. False, and nothing serving, when the port
    // cannot be bound or the thread not started; false while already
    // serving (a server runs one thread).
    bool Start(int32_t port);
    // Stops the embedded server (its connections end first), then the
    // thread. True, also when not serving.
    bool Stop();

    WebServerThread* GetThread() const { return m_thread.get(); }
    bool IsServing() const { return m_thread != nullptr; }
    // The port being served (the bound one once serving), else the last given.
    int32_t GetPort() const { return m_port; }
    // Dotted IPv4 address to listen on; loopback unless set ("0.0.0.0": every interface).
    void SetBindAddress(const std::string& address) { m_bindAddress = address; }
    const std::string& GetBindAddress() const { return m_bindAddress; }

    // The first address "<host name>.local" resolves to, "" when none.
    static std::string GetLocalAddress();

    // The embedded server's callback: the request's answer.
    static std::unique_ptr<HttpResponse> CreateResponse(EmbeddedHttpServer& server, const HttpRequest& request);

protected:
    // The response to one request (CreateResponse's work on this server).
    std::unique_ptr<HttpResponse> Answer(const HttpRequest& request);

private:
    std::unique_ptr<WebServerThread> m_thread;
    int32_t m_port = 0;
    std::string m_bindAddress;
};

} // namespace Tessarine::Core
