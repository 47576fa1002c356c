#pragma once
// A blocking HTTP(S) client over libcurl's easy interface, used by one
// thread at a time. Transfers verify the server's certificate and host name,
// speak only http and https (also across redirects), give up after a
// connection time-out and a total time-out, refuse bodies beyond a size
// limit, and count an HTTP error status (400 and up) as a failure.
//
// Get, Post and PostFile keep the body in the response text and do not follow
// redirects; DownloadToStream, GetFile and DownloadFile write it into a stream
// or a new file and follow them. Every request starts from a clean handle, so
// nothing of one request (method, form, headers) carries into the next.
// Requests carry an OAuth 1.0 "Authorization" header only once the signer has
// credentials. Abort makes a running or later transfer end at its next
// progress report (the owner's shutdown).

#include "core/system/OAuthSigner.h"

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
    // POST of the body (sent as it stands); the reply is in the response.
    bool Post(const std::string& url, const std::string& body);
    // A multipart form: the part extraName = extraValue (left out when the
    // name is empty), the file (an engine path) under fileField, and
    // "submit" = "send". A file that cannot be read fails before any traffic.
    bool PostFile(const std::string& url, const std::string& extraName, const std::string& extraValue,
                  const std::string& fileField, const std::string& filePath);
    // GET into a new file at the (engine) path, following redirects; fails
    // before any traffic when the file cannot be created. A failed transfer
    // leaves what arrived in the file.
    bool GetFile(const std::string& url, const std::string& path);
    // The same: every request starts as a GET.
    bool DownloadFile(const std::string& url, const std::string& path) { return GetFile(url, path); }

    const std::string& GetResponse() const { return m_response; }
    // libcurl's text of the last failed transfer.
    std::string GetErrorText() const;

    // Certificates of this file are trusted instead of the system's (tests,
    // private servers); empty for the system's.
    void SetCaFile(const std::string& path) { m_caFile = path; }
    // Requests are signed once it has credentials.
    OAuthSigner& GetSigner() { return m_signer; }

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
    // Performs with the signer's header (for the method, url and signed body)
    // when it has credentials.
    bool Perform(int signKind, const std::string& url, const std::string& signedBody);
    // The response text as the body's sink.
    void BeginTextRequest(Sink& sink);
    bool EndTextRequest(bool ok);

    void* m_handle = nullptr; // CURL*
    char m_errorBuffer[1024] = {};
    std::string m_response;
    std::string m_caFile;
    OAuthSigner m_signer;
    uint64_t m_maxResponseBytes = kDefaultMaxResponseBytes;
    uint64_t m_maxDownloadBytes = kDefaultMaxDownloadBytes;
    long m_connectTimeout = kDefaultConnectTimeoutSeconds;
    long m_timeout = kDefaultTimeoutSeconds;
    std::atomic<bool> m_aborted{false};
};

} // namespace Tessarine::Core
