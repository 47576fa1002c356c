#pragma once
// Test helper: a second-web-server instance on an ephemeral loopback port
// over a fresh root folder, its log messages, a raw request client and curl.

#include "core/web/Mongoose.h"
#include "support/Shell.h"
#include "support/TempFolder.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <initializer_list>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace TessTest {

// Every message the servers of a test logged.
class ServerLog {
public:
    static void Handler(Tessarine::Core::ServerConnection*, const Tessarine::Core::RequestInfo*, const char* message)
    {
        std::lock_guard<std::mutex> lock(Mutex());
        Messages().push_back(message);
    }
    static bool Contains(const std::string& text)
    {
        std::lock_guard<std::mutex> lock(Mutex());
        for (const auto& message : Messages())
            if (message.find(text) != std::string::npos) return true;
        return false;
    }
    static void Clear()
    {
        std::lock_guard<std::mutex> lock(Mutex());
        Messages().clear();
    }

private:
    static std::mutex& Mutex() { static std::mutex m; return m; }
    static std::vector<std::string>& Messages() { static std::vector<std::string> m; return m; }
};

class TestServer {
public:
    // Options are set in order after the root and before the port.
    explicit TestServer(std::initializer_list<std::pair<std::string, std::string>> options = {})
    {
        ServerLog::Clear();
        m_folder.MakeFolder("root");
        m_context = Tessarine::Core::mg_start();
        if (!m_context) return;
        Tessarine::Core::mg_set_log_handler(m_context, &ServerLog::Handler);
        Tessarine::Core::mg_set_option(m_context, "root", Root().c_str());
        for (const auto& [name, value] : options) Tessarine::Core::mg_set_option(m_context, name.c_str(), value.c_str());
        if (!Tessarine::Core::mg_get_option_value(m_context, "ports")) {
            Tessarine::Core::mg_set_option(m_context, "ports", "127.0.0.1:0");
        }
        m_port = Tessarine::Core::mg_get_listening_port(m_context, 0);
    }
    ~TestServer()
    {
        if (m_context) Tessarine::Core::mg_stop_server(m_context);
    }
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    Tessarine::Core::ServerContext* Context() const { return m_context; }
    int Port() const { return m_port; }
    const TempFolder& Folder() const { return m_folder; }
    std::string Root() const { return m_folder.Disk("root"); }
    void Write(const std::string& relative, const std::string& contents) const { m_folder.Write("root/" + relative, contents); }
    std::string Url(const std::string& path, const char* scheme = "http") const
    {
        return std::string(scheme) + "://127.0.0.1:" + std::to_string(m_port) + path;
    }

    // The whole answer (headers and body) of a curl run; args follow the URL.
    std::string Curl(const std::string& path, const std::string& args = "") const
    {
        return ShellOutput("curl -s -i --max-time 5 " + args + " " + ShellQuote(Url(path)));
    }
    // The status code curl saw.
    std::string CurlStatus(const std::string& path, const std::string& args = "") const
    {
        return ShellOutput("curl -s -o /dev/null -w '%{http_code}' --max-time 5 " + args + " " + ShellQuote(Url(path)));
    }

    // Sends the bytes as they stand and returns everything until the server
    // closes ("" when nothing came back).
    std::string Raw(const std::string& request) const
    {
        const int handle = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(uint16_t(m_port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        std::string answer;
        timeval timeout{5, 0};
        ::setsockopt(handle, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
        if (::connect(handle, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0) {
            size_t sent = 0;
            while (sent < request.size()) {
                const ssize_t n = ::send(handle, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
                if (n <= 0) break;
                sent += size_t(n);
            }
            ::shutdown(handle, SHUT_WR);
            char buffer[4096];
            ssize_t n;
            while ((n = ::recv(handle, buffer, sizeof(buffer), 0)) > 0) answer.append(buffer, size_t(n));
        }
        ::close(handle);
        return answer;
    }

private:
    TempFolder m_folder;
    Tessarine::Core::ServerContext* m_context = nullptr;
    int m_port = 0;
};

inline bool StartsWith(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

// The body behind the first blank line of an answer.
inline std::string BodyOf(const std::string& answer)
{
    const size_t end = answer.find("\r\n\r\n");
    return end == std::string::npos ? std::string() : answer.substr(end + 4);
}

} // namespace TessTest
