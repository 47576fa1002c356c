#include "core/system/WebServerThread.h"

#include "core/system/WebServer2.h"

namespace Tessarine::Core {

WebServerThread::WebServerThread(int32_t port, WebServer2* server) : m_port(port), m_server(server)
{
    m_httpServer.Initialise();
    m_httpServer.SetTag(server);
    m_httpServer.SetCallback(&WebServer2::CreateResponse);
}

WebServerThread::~WebServerThread()
{
    // The accept loop must be over before the thread base joins.
    m_httpServer.Stop();
}

void WebServerThread::Run() { m_httpServer.AcceptUntilStopped(); }

} // namespace Tessarine::Core
