#include "core/web/ofxWebServer.h"

#include "core/system/LogMessage.h"
#include "core/web/Mongoose.h"
#include "core/web/WebServerRequestHandler.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace Tessarine::Core {
namespace {

constexpr const char* kSource = "System\\ofxWebServer";

void Dispatch(ServerConnection* connection, const RequestInfo* info, void* user)
{
    auto* handler = static_cast<WebServerRequestHandler*>(user);
    WebServerRequest request(connection, info);
    const std::string uri = info->uri ? info->uri : "";
    if (std::strcmp(info->method, "GET") == 0 || std::strcmp(info->method, "get") == 0) {
        handler->HandleGet(request, uri);
    } else if (std::strcmp(info->method, "POST") == 0 || std::strcmp(info->method, "post") == 0) {
        handler->HandlePost(request, uri, info->body, info->bodyLength);
    } else {
        std::printf("ofxWebServer: unhandled '%s' request method\n", info->method);
        // The client still gets an answer rather than a silent close.
        request.WriteText("HTTP/1.1 405 Method Not Allowed\r\nAllow: GET, POST\r\nContent-Length: 0\r\n"
                          "Connection: close\r\n\r\n");
    }
}

} // namespace

ofxWebServer::~ofxWebServer()
{
    Stop();
}

bool ofxWebServer::Start(const std::string& root, int port, const std::string& address)
{
    TESS_GUARD_FALSE(!m_context, Warning, kSource, "!m_context", "web server already running");
    ServerContext* context = mg_start();
    TESS_GUARD_FALSE(context, Error, kSource, "context", "cannot start the web server");
    const std::string ports = address + ":" + std::to_string(port);
    if (mg_set_option(context, "root", root.c_str()) != 1 || mg_set_option(context, "ports", ports.c_str()) != 1) {
        mg_stop_server(context);
        TESS_LOG(LogLevel::Error, kSource, "ports") << "cannot listen on " << ports;
        return false;
    }
    m_context = context;
    return true;
}

bool ofxWebServer::Stop()
{
    if (m_context) mg_stop_server(m_context);
    m_context = nullptr;
    return true;
}

int ofxWebServer::GetPort() const
{
    return m_context ? mg_get_listening_port(m_context, 0) : 0;
}

void ofxWebServer::AddHandler(WebServerRequestHandler* handler, const std::string& pattern)
{
    TESS_GUARD_VOID(m_context, Warning, kSource, "m_context", "web server not running");
    std::string normalised = pattern;
    if (normalised.empty() || normalised[0] != '/') normalised = "/" + normalised;
    mg_register_uri_handler(m_context, normalised.c_str(), Dispatch, handler);
}

std::string ofxWebServer::GetLocalAddress()
{
    char host[256] = "";
    ::gethostname(host, sizeof(host) - 1);
    const std::string name = std::string(host) + ".local";
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    if (::getaddrinfo(name.c_str(), nullptr, &hints, &found) != 0 || !found) {
        std::printf("resolv error\n");
        return {};
    }
    const auto* address = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
    const std::string text = FormatAddress(ntohl(address->sin_addr.s_addr));
    ::freeaddrinfo(found);
    return text;
}

std::string ofxWebServer::FormatAddress(uint32_t address)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%hu.%hu.%hu.%hu", static_cast<unsigned short>(address >> 24),
                  static_cast<unsigned short>((address >> 16) & 255), static_cast<unsigned short>((address >> 8) & 255),
                  static_cast<unsigned short>(address & 255));
    return text;
}

} // namespace Tessarine::Core
