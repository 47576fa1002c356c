/*
 * Drives one reusable libcurl handle through blocking requests. A request builds a Sink on its own
 * stack, resets the handle, adds the options of its method and calls Perform, which signs it if
 * there are credentials and blocks while libcurl calls WriteToSink and OnProgress. Text requests
 * collect the body in m_response and pass through BeginTextRequest and EndTextRequest; downloads
 * write to a stream instead. The libcurl functions come from a table loaded once and shared by all
 * clients.
 */
#include "core/system/HttpClient.h"

#include "core/system/FileStream.h"
#include "core/system/LogMessage.h"
#include "core/system/Stream.h"
#include "platform/os/FileSystem.h"

#include <curl/curl.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <memory>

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
    curl_slist* (*slistAppend)(curl_slist* list, const char* text);
    void (*slistFreeAll)(curl_slist* list);
    curl_mime* (*mimeInit)(CURL* curl);
    curl_mimepart* (*mimeAddpart)(curl_mime* mime);
    CURLcode (*mimeName)(curl_mimepart* part, const char* name);
    CURLcode (*mimeData)(curl_mimepart* part, const char* data, size_t size);
    CURLcode (*mimeFiledata)(curl_mimepart* part, const char* path);
    void (*mimeFree)(curl_mime* mime);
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
    // The initialiser runs once, even when several threads make their first client together. A
    // failure is kept too: no later call tries to load again.
    static const CurlApi* const s_api = [] () -> const CurlApi* {
        static CurlApi api;
        void* library = nullptr;
        // The second name is tried only when the first cannot be opened. The library is not closed
        // after a successful load, since the function pointers stay in use for the rest of the
        // process.
        for (const char* name : {"libcurl.so.4", "libcurl-gnutls.so.4"})
            if ((library = dlopen(name, RTLD_NOW | RTLD_LOCAL))) break;
        if (!library || !Find(library, "curl_global_init", api.globalInit) ||
            !Find(library, "curl_easy_init", api.easyInit) || !Find(library, "curl_easy_cleanup", api.easyCleanup) ||
            !Find(library, "curl_easy_reset", api.easyReset) || !Find(library, "curl_easy_setopt", api.easySetopt) ||
            !Find(library, "curl_easy_perform", api.easyPerform) ||
            !Find(library, "curl_slist_append", api.slistAppend) ||
            !Find(library, "curl_slist_free_all", api.slistFreeAll) || !Find(library, "curl_mime_init", api.mimeInit) ||
            !Find(library, "curl_mime_addpart", api.mimeAddpart) || !Find(library, "curl_mime_name", api.mimeName) ||
            !Find(library, "curl_mime_data", api.mimeData) || !Find(library, "curl_mime_filedata", api.mimeFiledata) ||
            !Find(library, "curl_mime_free", api.mimeFree)) {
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
    // With neither target set, the first byte of a body ends the transfer; with both, the text
    // would win.
    std::string* text = nullptr;
    Stream* stream = nullptr;
    uint64_t limit = 0;
    uint64_t written = 0;
};

HttpClient::HttpClient()
{
    // The handle stays null without libcurl. Every request tests it first, so past that test
    // Curl() is known to be non-null and is used unchecked.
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
    // libcurl may deliver a body in many pieces, so the limit applies to the running total. With a
    // limit of 100 and 90 bytes written, a piece of 10 still fits, while one of 11 ends the
    // transfer with none of it stored.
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
    // libcurl ends the transfer on a nonzero return; this is how Abort, called from another
    // thread, reaches a blocked easyPerform.
    return client && client->IsAborted() ? 1 : 0;
}

void HttpClient::ResetRequest(Sink& sink)
{
    CURL* curl = Handle(m_handle);
    const auto setopt = Curl()->easySetopt;
    // Clears the options of the last request, so it has to come before the settings below, and
    // callers add their own after this method. Open connections survive it.
    Curl()->easyReset(curl);
    // Emptied so that an earlier request's message is not taken for this one's; libcurl then
    // writes into this same buffer through the pointer it is given.
    std::memset(m_errorBuffer, 0, sizeof(m_errorBuffer));
    setopt(curl, CURLOPT_ERRORBUFFER, m_errorBuffer);
    setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
    setopt(curl, CURLOPT_WRITEFUNCTION, &HttpClient::WriteToSink);
    // The sink is a local of the calling request, so it must stay alive until the blocking
    // transfer returns.
    setopt(curl, CURLOPT_WRITEDATA, &sink);
    // Without this libcurl would not call OnProgress, and Abort could not stop a running transfer.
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
    // The default method; Post and PostFile switch the handle to POST with the options they set
    // afterwards.
    setopt(curl, CURLOPT_HTTPGET, 1L);
    if (!m_caFile.empty()) setopt(curl, CURLOPT_CAINFO, m_caFile.c_str());
}

void HttpClient::BeginTextRequest(Sink& sink)
{
    m_response.clear();
    sink.text = &m_response;
    sink.limit = m_maxResponseBytes;
    ResetRequest(sink);
}

bool HttpClient::EndTextRequest(bool ok)
{
    // A failed transfer leaves no partial body behind.
    if (!ok)
        m_response.clear();
    return ok;
}

bool HttpClient::Perform(int signKind, const std::string& url, const std::string& signedBody)
{
    // Catches an abort made before the transfer starts. The flag is not cleared, so later requests
    // end here too.
    if (IsAborted())
        return false;
    const CurlApi* api = Curl();
    CURL* curl = Handle(m_handle);
    api->easySetopt(curl, CURLOPT_URL, url.c_str());
    // An empty key would only draw a refusal from strict servers.
    curl_slist* headers = nullptr;
    if (m_signer.HasCredentials()) {
        std::string header;
        m_signer.BuildAuthorizationHeader(signKind, url, signedBody, header, false);
        headers = api->slistAppend(nullptr, header.c_str());
        api->easySetopt(curl, CURLOPT_HTTPHEADER, headers);
    }
    const bool ok = api->easyPerform(curl) == CURLE_OK;
    // The handle must let go of the list before it is freed, and the list must outlive
    // easyPerform, because libcurl does not copy it.
    api->easySetopt(curl, CURLOPT_HTTPHEADER, static_cast<curl_slist*>(nullptr));
    if (headers) api->slistFreeAll(headers);
    return ok;
}

bool HttpClient::Get(const std::string& url)
{
    if (!m_handle)
        return false;
    Sink sink;
    BeginTextRequest(sink);
    Curl()->easySetopt(Handle(m_handle), CURLOPT_FOLLOWLOCATION, 0L);
    return EndTextRequest(Perform(OAuthSigner::RequestGet, url, std::string()));
}

bool HttpClient::Post(const std::string& url, const std::string& body)
{
    if (!m_handle)
        return false;
    Sink sink;
    BeginTextRequest(sink);
    const auto setopt = Curl()->easySetopt;
    // The explicit size lets a body that contains zero bytes go out whole. libcurl reads the bytes
    // from body itself without copying them, which works because Perform returns only after the
    // transfer.
    setopt(Handle(m_handle), CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
    setopt(Handle(m_handle), CURLOPT_POSTFIELDS, body.c_str());
    return EndTextRequest(Perform(OAuthSigner::RequestPost, url, body));
}

bool HttpClient::PostFile(const std::string& url, const std::string& extraName, const std::string& extraValue,
                          const std::string& fileField, const std::string& filePath)
{
    if (!m_handle)
        return false;
    const CurlApi* api = Curl();
    Sink sink;
    BeginTextRequest(sink);
    // The form lives for this transfer only.
    const std::unique_ptr<curl_mime, void (*)(curl_mime*)> form(api->mimeInit(Handle(m_handle)), api->mimeFree);
    if (!form)
        return false;
    if (!extraName.empty()) {
        curl_mimepart* part = api->mimeAddpart(form.get());
        api->mimeName(part, extraName.c_str());
        api->mimeData(part, extraValue.data(), extraValue.size());
    }
    // An engine path, as GetFile takes; libcurl reads the disk file.
    const std::string diskPath = Platform::ResolvePath(filePath);
    curl_mimepart* file = api->mimeAddpart(form.get());
    api->mimeName(file, fileField.c_str());
    // Both failures leave before the form is attached, so the handle holds no pointer to it when
    // the unique_ptr frees it.
    if (diskPath.empty() || api->mimeFiledata(file, diskPath.c_str()) != CURLE_OK) {
        std::snprintf(m_errorBuffer, sizeof(m_errorBuffer), "cannot read %s", filePath.c_str());
        return false;
    }
    curl_mimepart* submit = api->mimeAddpart(form.get());
    api->mimeName(submit, "submit");
    api->mimeData(submit, "send", CURL_ZERO_TERMINATED);
    api->easySetopt(Handle(m_handle), CURLOPT_MIMEPOST, form.get());
    const bool ok = Perform(OAuthSigner::RequestPost, url, std::string());
    // Detached before form goes out of scope, as the handle refers to it without owning it.
    api->easySetopt(Handle(m_handle), CURLOPT_MIMEPOST, static_cast<curl_mime*>(nullptr));
    return EndTextRequest(ok);
}

bool HttpClient::GetFile(const std::string& url, const std::string& path)
{
    if (!m_handle)
        return false;
    FileStream file;
    if (!file.Create(path, true, false)) {
        std::snprintf(m_errorBuffer, sizeof(m_errorBuffer), "cannot create %s", path.c_str());
        return false;
    }
    const bool ok = DownloadToStream(url, &file);
    file.Close();
    return ok;
}

bool HttpClient::DownloadToStream(const std::string& url, Stream* stream)
{
    if (!m_handle || !stream)
        return false;
    Sink sink;
    // The response text is left alone here: after a download GetResponse still gives the last text
    // request's reply. The limit counts this transfer's bytes, not what the stream already holds.
    sink.stream = stream;
    sink.limit = m_maxDownloadBytes;
    ResetRequest(sink);
    const auto setopt = Curl()->easySetopt;
    setopt(Handle(m_handle), CURLOPT_FOLLOWLOCATION, 1L);
    setopt(Handle(m_handle), CURLOPT_MAXREDIRS, kMaxRedirects);
    return Perform(OAuthSigner::RequestGet, url, std::string());
}

std::string HttpClient::GetErrorText() const
{
    // The buffer may hold a message from PostFile or GetFile instead of libcurl's; strnlen bounds
    // the search for its end.
    return std::string(m_errorBuffer, strnlen(m_errorBuffer, sizeof(m_errorBuffer)));
}

} // namespace Tessarine::Core
