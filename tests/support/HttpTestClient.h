#pragma once
// Helpers of the embedded HTTP server's tests: a loopback client that sends
// bytes and reads the answer until the server closes, and a log collector
// that connection threads may write to while the test reads.

#include "core/system/LogMessage.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <mutex>
#include <string>
#include <vector>

namespace TessTest {

// A TCP connection to 127.0.0.1:port from the loopback source address
// (127.0.0.2 is another client to the server); -1 when it fails.
inline int HttpConnectFrom(int port, const char* source = "127.0.0.1")
{
    const int handle = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (handle < 0) return -1;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::inet_pton(AF_INET, source, &local.sin_addr) != 1 ||
        ::bind(handle, reinterpret_cast<const sockaddr*>(&local), sizeof(local)) != 0 ||
        ::connect(handle, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        ::close(handle);
        return -1;
    }
    return handle;
}

// Everything received on the connection until the server closes it or the
// time runs out ("<timed out>" appended then).
inline std::string HttpReadToClose(int handle, int timeoutMs = 5000)
{
    std::string answer;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) {
            answer += "<timed out>";
            break;
        }
        pollfd fd{handle, POLLIN, 0};
        if (::poll(&fd, 1, int(left)) <= 0) continue;
        char buffer[4096];
        const ssize_t n = ::recv(handle, buffer, sizeof(buffer), 0);
        if (n <= 0) break;
        answer.append(buffer, size_t(n));
    }
    return answer;
}

// Connects to 127.0.0.1:port (from the source address), sends the bytes
// (unless empty) and returns everything received until the server closes or
// the time runs out.
inline std::string HttpExchange(int port, const std::string& bytes, int timeoutMs = 5000,
                                const char* source = "127.0.0.1")
{
    const int handle = HttpConnectFrom(port, source);
    if (handle < 0) return "<no connection>";
    if (!bytes.empty()) (void)!::send(handle, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    const std::string answer = HttpReadToClose(handle, timeoutMs);
    ::close(handle);
    return answer;
}

// A GET of the path; the whole answer.
inline std::string HttpGet(int port, const std::string& path)
{
    return HttpExchange(port, "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
}

// The body of an HTTP answer ("" without a blank line).
inline std::string HttpBody(const std::string& answer)
{
    const size_t end = answer.find("\r\n\r\n");
    return end == std::string::npos ? std::string() : answer.substr(end + 4);
}

// Every log record's message while it lives, from any thread.
class ThreadLog {
public:
    ThreadLog()
    {
        Clear();
        Tessarine::Core::RegisterLogCallback(&Callback);
    }
    ~ThreadLog() { Tessarine::Core::UnregisterLogCallback(&Callback); }
    ThreadLog(const ThreadLog&) = delete;
    ThreadLog& operator=(const ThreadLog&) = delete;

    static bool Contains(const std::string& text)
    {
        std::lock_guard<std::mutex> lock(Lock());
        for (const std::string& message : Messages())
            if (message.find(text) != std::string::npos) return true;
        return false;
    }
    static std::string All()
    {
        std::lock_guard<std::mutex> lock(Lock());
        std::string all;
        for (const std::string& message : Messages()) all += message + "\n";
        return all;
    }
    static void Clear()
    {
        std::lock_guard<std::mutex> lock(Lock());
        Messages().clear();
    }

private:
    static std::mutex& Lock()
    {
        static std::mutex lock;
        return lock;
    }
    static std::vector<std::string>& Messages()
    {
        static std::vector<std::string> messages;
        return messages;
    }
    static bool Callback(int, const std::string&, int, const std::string&, const std::string& message)
    {
        std::lock_guard<std::mutex> lock(Lock());
        Messages().push_back(message);
        return true;
    }
};

} // namespace TessTest
