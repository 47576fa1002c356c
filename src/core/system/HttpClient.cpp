#include "core/system/HttpClient.h"

#include "core/system/LogMessage.h"
#include "core/system/Stream.h"

#include <curl/curl.h>
#include <dlfcn.h>

#include <cstring>

namespace Tessarine::Core {

namespace {

// libcurl (and the TLS, Kerberos and LDAP libraries it brings) is loaded
// with the first client, not with every program that could fetch a feed:
// its functions are looked up once. The global set-up is not thread-safe:
// done once for the process and never undone while clients may still exist.
struct CurlApi {
    CURLcode (*globalInit)(long flags);
    CURL* (*easyInit)();
    void (*easyCleanup)(CURL* curl);
    void (*easyReset)(CURL* curl);
    CURLcode (*easySetopt)(CURL* curl, CURLoption option, ...);
    CURLcode (*easyPerform)(CURL* curl);
};

template <typename Function>
bool Find(void* library, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

// The loaded library's functions; null when it cannot be loaded (logged once).
const CurlApi* Curl()
{
    static const CurlApi* const s_api = [] () -> const CurlApi* {
        static CurlApi api;
        void* library = nullptr;
        for (const char* name : {"libcurl.so.4", "libcurl-gnutls.so.4"})
            if ((library = dlopen(name, RTLD_NOW | RTLD_LOCAL))) break;
        if (!library || !Find(library, "curl_global_init", api.globalInit) ||
            !Find(library, "curl_easy_init", api.easyInit) || !Find(library, "curl_easy_cleanup", api.easyCleanup) ||
            !Find(library, "curl_easy_reset", api.easyReset) || !Find(library, "curl_easy_setopt", api.easySetopt) ||
            !Find(library, "curl_easy_perform", api.easyPerform)) {
            const char* why = dlerror();
            TESS_LOG(LogLevel::Error, "HttpClient", "") << "HTTP not available: libcurl cannot be loaded"
                                                         << (why ? std::string(": ") + why : std::string());
            return nullptr;
        }
        api.globalInit(CURL_GLOBAL_DEFAULT);
        return &api;
    }();
    return s_api;
}

CURL* Handle(void* handle) { return static_cast<CURL*>(handle); }

} // namespace

// Where a transfer's body goes: the response text or a stream, with the
// number of bytes it may take.
struct HttpClient::Sink {
    std::string* text = nullptr;
    Stream* stream = nullptr;
    uint64_t limit = 0;
    uint64_t written = 0;
};

HttpClient::HttpClient()
{
    if (const CurlApi* curl = Curl()) m_handle = curl->easyInit();
}

HttpClient::~HttpClient()
{
    if (m_handle)
        Curl()->easyCleanup(Handle(m_handle));
}

size_t HttpClient::WriteToSink(char* data, size_t size, size_t count, void* user)
{
    auto* sink = static_cast<Sink*>(user);
    if (!sink || !data)
        return 0;
    const uint64_t n = uint64_t(size) * uint64_t(count);
    if (n == 0)
        return 0;
    // Returning less than n ends the transfer with a write error.
    if (sink->written + n > sink->limit)
        return 0;
    if (sink->text) {
        sink->text->append(data, size_t(n));
    } else if (sink->stream) {
        if (sink->stream->Write(data, n) != n)
            return 0;
    } else {
        return 0;
    }
    sink->written += n;
    return size_t(n);
}

int HttpClient::OnProgress(void* user, int64_t, int64_t, int64_t, int64_t)
{
    const auto* client = static_cast<const HttpClient*>(user);
    return client && client->IsAborted() ? 1 : 0;
}

void HttpClient::ResetRequest(Sink& sink)
{
    CURL* curl = Handle(m_handle);
    const auto setopt = Curl()->easySetopt;
    Curl()->easyReset(curl);
    std::memset(m_errorBuffer, 0, sizeof(m_errorBuffer));
    setopt(curl, CURLOPT_ERRORBUFFER, m_errorBuffer);
    setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
    setopt(curl, CURLOPT_WRITEFUNCTION, &HttpClient::WriteToSink);
    setopt(curl, CURLOPT_WRITEDATA, &sink);
    setopt(curl, CURLOPT_NOPROGRESS, 0L);
    setopt(curl, CURLOPT_XFERINFOFUNCTION, &HttpClient::OnProgress);
    setopt(curl, CURLOPT_XFERINFODATA, this);
    setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    setopt(curl, CURLOPT_CONNECTTIMEOUT, m_connectTimeout);
    setopt(curl, CURLOPT_TIMEOUT, m_timeout);
    setopt(curl, CURLOPT_NOSIGNAL, 1L);
    setopt(curl, CURLOPT_FAILONERROR, 1L);
    setopt(curl, CURLOPT_HTTPGET, 1L);
}

bool HttpClient::Perform()
{
    if (IsAborted())
        return false;
    return Curl()->easyPerform(Handle(m_handle)) == CURLE_OK;
}

bool HttpClient::Get(const std::string& url)
{
    if (!m_handle)
        return false;
    m_response.clear();
    Sink sink;
    sink.text = &m_response;
    sink.limit = m_maxResponseBytes;
    ResetRequest(sink);
    const auto setopt = Curl()->easySetopt;
    setopt(Handle(m_handle), CURLOPT_URL, url.c_str());
    setopt(Handle(m_handle), CURLOPT_FOLLOWLOCATION, 0L);
    const bool ok = Perform();
    if (!ok)
        m_response.clear();
    return ok;
}

bool HttpClient::DownloadToStream(const std::string& url, Stream* stream)
{
    if (!m_handle || !stream)
        return false;
    Sink sink;
    sink.stream = stream;
    sink.limit = m_maxDownloadBytes;
    ResetRequest(sink);
    const auto setopt = Curl()->easySetopt;
    setopt(Handle(m_handle), CURLOPT_URL, url.c_str());
    setopt(Handle(m_handle), CURLOPT_FOLLOWLOCATION, 1L);
    setopt(Handle(m_handle), CURLOPT_MAXREDIRS, kMaxRedirects);
    return Perform();
}

std::string HttpClient::GetErrorText() const
{
    return std::string(m_errorBuffer, strnlen(m_errorBuffer, sizeof(m_errorBuffer)));
}

} // namespace Tessarine::Core
