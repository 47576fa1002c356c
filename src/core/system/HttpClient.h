#pragma once
// A blocking HTTP(S) client over libcurl's easy interface, used by one
// thread at a time. Transfers verify the server's certificate and host name,
// speak only http and https (also across redirects), give up after a
// connection time-out and a total time-out, refuse bodies beyond a size
// limit, and count an HTTP error status (400 and up) as a failure.
//
// Get keeps the body in the response text; DownloadToStream writes it into a
// stream and follows redirects. Abort makes a running or later transfer end
// at its next progress report (the owner's shutdown).

#include <atomic>
#include <cstdint>
#include <string>

namespace Tessarine::Core {

class Stream;

class HttpClient {
public:
    static constexpr uint64_t kDefaultMaxResponseBytes = 16ull << 20;
    static constexpr uint64_t kDefaultMaxDownloadBytes = 64ull << 20;
    static constexpr long kDefaultConnectTimeoutSeconds = 10;
    static constexpr long kDefaultTimeoutSeconds = 60;
    static constexpr long kMaxRedirects = 10;

    HttpClient();
    ~HttpClient();

    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // GET; true when the transfer completed with a status below 400. The
    // response text is emptied first.
    bool Get(const std::string& url);
    // GET into the stream, following redirects.
    bool DownloadToStream(const std::string& url, Stream* stream);

    const std::string& GetResponse() const { return m_response; }
    // libcurl's text of the last failed transfer.
    std::string GetErrorText() const;

    void SetMaxResponseBytes(uint64_t bytes) { m_maxResponseBytes = bytes; }
    void SetMaxDownloadBytes(uint64_t bytes) { m_maxDownloadBytes = bytes; }
    void SetTimeouts(long connectSeconds, long totalSeconds)
    {
        m_connectTimeout = connectSeconds;
        m_timeout = totalSeconds;
    }
    // Thread-safe; the flag stays set.
    void Abort() { m_aborted.store(true, std::memory_order_release); }
    bool IsAborted() const { return m_aborted.load(std::memory_order_acquire); }
    bool IsValid() const { return m_handle != nullptr; }

private:
    struct Sink;
    static size_t WriteToSink(char* data, size_t size, size_t count, void* user);
    static int OnProgress(void* user, int64_t, int64_t, int64_t, int64_t);
    void ResetRequest(Sink& sink);
    bool Perform();

    void* m_handle = nullptr; // CURL*
    char m_errorBuffer[1024] = {};
    std::string m_response;
    uint64_t m_maxResponseBytes = kDefaultMaxResponseBytes;
    uint64_t m_maxDownloadBytes = kDefaultMaxDownloadBytes;
    long m_connectTimeout = kDefaultConnectTimeoutSeconds;
    long m_timeout = kDefaultTimeoutSeconds;
    std::atomic<bool> m_aborted{false};
};

} // namespace Tessarine::Core
