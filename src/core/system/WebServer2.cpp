/*
 * Runs an HTTP server on a thread of its own and turns each request into a call of the overridable
 * GetFile, then HandleQuery if no file was found. Start binds the listener before the thread runs,
 * and m_thread is set only once both have succeeded, so it doubles as the serving flag. Requests
 * come back through the static CreateResponse, which finds its object by the server's tag.
 */
#include "core/system/WebServer2.h"

#include "core/system/EmbeddedHttpServer.h"
#include "core/system/LogMessage.h"
#include "core/system/WebServerThread.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <unistd.h>

#include <cstring>

namespace Tessarine::Core {

namespace {

constexpr const char* kSource = "System\\WebServer2";

} // namespace

WebServer2::WebServer2() : m_bindAddress(EmbeddedHttpServer::kLoopback) {}

WebServer2::~WebServer2() { Stop(); }

bool WebServer2::GetFile(const char*, const char*&, int32_t&, std::string&) { return false; }

std::string WebServer2::HandleQuery(const std::string&) { return std::string(); }

bool WebServer2::Start(int32_t port)
{
    TESS_GUARD_FALSE(!m_thread, Warning, kSource, "m_thread == 0",
                     "already serving on port " << m_port << ": stop before starting again");
    m_port = port;
    // Held locally until everything has worked: on an early return its destructor stops the
    // listener, and Start can be tried again.
    auto thread = std::make_unique<WebServerThread>(port, this);
    // The address is read only here, so a change while serving takes effect at the next Start.
    thread->GetHttpServer().SetBindAddress(m_bindAddress);
    if (!thread->GetHttpServer().Listen(port)) return false;
    // For port 0 this replaces the 0 with the port really bound.
    m_port = thread->GetHttpServer().GetPort();
    if (!thread->Start()) return false;
    m_thread = std::move(thread);
    return true;
}

bool WebServer2::Stop()
{
    if (!m_thread) return true;
    // The accept loop is all the thread runs, so it must be ended first or Join would wait for it.
    m_thread->GetHttpServer().Stop();
    m_thread->RequestStop();
    m_thread->Join();
    m_thread.reset();
    return true;
}

std::string WebServer2::GetLocalAddress()
{
    char host[256] = {};
    // One byte is held back so that the zeroed buffer stays terminated even if the name is cut
    // short.
    if (gethostname(host, sizeof(host) - 1) != 0) return std::string();
    const std::string name = std::string(host) + ".local";
    addrinfo hints{};
    // Asking for IPv4 only is what makes the cast to sockaddr_in below valid.
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    if (getaddrinfo(name.c_str(), nullptr, &hints, &found) != 0 || !found) {
        TESS_LOG(LogLevel::Info, kSource, "false") << "resolv error";
        return std::string();
    }
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr, text, sizeof(text));
    freeaddrinfo(found);
    return text;
}

std::unique_ptr<HttpResponse> WebServer2::CreateResponse(EmbeddedHttpServer& server, const HttpRequest& request)
{
    auto* self = static_cast<WebServer2*>(server.GetTag());
    return self ? self->Answer(request) : nullptr;
}

std::unique_ptr<HttpResponse> WebServer2::Answer(const HttpRequest& request)
{
    // The path keeps its escapes: a query's parameters are decoded once, each
    // on its own, so an encoded '&' or '=' stays part of its value.
    const std::string& path = request.m_rawPath;
    if (path.empty()) return HttpResponse::HtmlOk("<html>nope</html>");
    const char* data = nullptr;
    int32_t size = 0;
    std::string contentType;
    if (GetFile(path.c_str(), data, size, contentType)) {
        auto response = HttpResponse::Make(200, "OK", contentType);
        if (data && size > 0) {
            // PNG data holds zero bytes and is sent whole. Other content ends at its first zero
            // byte, so "hello" with a size of 6 that counts the terminator sends 5 bytes.
            if (contentType == "image/png") response->m_body.assign(data, size_t(size));
            else response->m_body.assign(data, strnlen(data, size_t(size)));
        }
        return response;
    }
    return HttpResponse::JsonOk(HandleQuery(path));
}

} // namespace Tessarine::Core
