#pragma once
// The thread a WebServer2 serves on: it runs the embedded HTTP server's
// accept loop until the server is stopped. The listener is bound before the
// thread starts (WebServer2::Start), so a port that cannot be had is known
// at once.

#include "core/system/EmbeddedHttpServer.h"
#include "core/system/Thread.h"

#include <cstdint>

namespace Tessarine::Core {

class WebServer2;

class WebServerThread : public Thread {
public:
    WebServerThread(int32_t port, WebServer2* server);
    ~WebServerThread() override;

    void Run() override;

    EmbeddedHttpServer& GetHttpServer() { return m_httpServer; }
    int32_t GetPort() const { return m_port; }
    WebServer2* GetServer() const { return m_server; }

private:
    int32_t m_port;
    EmbeddedHttpServer m_httpServer;
    WebServer2* m_server;
};

} // namespace Tessarine::Core
