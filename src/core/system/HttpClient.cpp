#include "core/system/HttpClient.h"

#include "core/system/Stream.h"

#include <curl/curl.h>

#include <cstring>
#include <mutex>

namespace Tessarine::Core {

namespace {

// libcurl's global set-up is not thread-safe: done once for the process and
// never undone while clients may still exist.
void InitialiseCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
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
    InitialiseCurlOnce();
    m_handle = curl_easy_init();
}

HttpClient::~HttpClient()
{
    if (m_handle)
        curl_easy_cleanup(Handle(m_handle));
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
    curl_easy_reset(curl);
    std::memset(m_errorBuffer, 0, sizeof(m_errorBuffer));
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, m_errorBuffer);
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &HttpClient::WriteToSink);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &HttpClient::OnProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, m_connectTimeout);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, m_timeout);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
}

bool HttpClient::Perform()
{
    if (IsAborted())
        return false;
    return curl_easy_perform(Handle(m_handle)) == CURLE_OK;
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
    curl_easy_setopt(Handle(m_handle), CURLOPT_URL, url.c_str());
    curl_easy_setopt(Handle(m_handle), CURLOPT_FOLLOWLOCATION, 0L);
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
    curl_easy_setopt(Handle(m_handle), CURLOPT_URL, url.c_str());
    curl_easy_setopt(Handle(m_handle), CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(Handle(m_handle), CURLOPT_MAXREDIRS, kMaxRedirects);
    return Perform();
}

std::string HttpClient::GetErrorText() const
{
    return std::string(m_errorBuffer, strnlen(m_errorBuffer, sizeof(m_errorBuffer)));
}

} // namespace Tessarine::Core
