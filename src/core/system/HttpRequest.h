#pragma once
// One HTTP/1.1 request as the embedded server's parser reads it, fed chunk
// by chunk as the bytes arrive: method, path (as received and URL-decoded),
// version, up to 64 headers (their texts sharing one 8,192-byte budget) and
// a body of at most the server's body limit. Everything is bounded: longer
// texts are cut and a warning flag set, a body announced beyond the limit is
// never read (the request completes with bodyTooLarge set, answered 413).
//
// The text utilities of the server (URL decoding and encoding, HTML
// escaping, query parameters) live here too.

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Tessarine::Core {

class HttpRequest {
public:
    static constexpr size_t kMaxMethodLength = 63;
    static constexpr size_t kMaxPathLength = 1023;
    static constexpr size_t kMaxVersionLength = 15;
    static constexpr size_t kMaxHeaders = 64;
    static constexpr size_t kHeaderPoolBytes = 8192;
    static constexpr uint64_t kDefaultMaxBodyBytes = 64 * 1024;

    // Parser states.
    enum State : int32_t {
        kMethod = 0,
        kPath = 1,
        kVersion = 2,
        kHeaderName = 3,
        kHeaderValue = 4,
        kLineEnd = 5,
        kLineStart = 6,
        kHeadersEnd = 7,
        kBody = 8,
        kSkipHeader = 9,
        kComplete = 10,
    };

    explicit HttpRequest(uint64_t maxBodyBytes = kDefaultMaxBodyBytes) : m_maxBodyBytes(maxBodyBytes) {}

    // Feeds the next bytes of the connection to the parser.
    void Parse(const char* data, size_t length);
    bool IsComplete() const { return m_state == kComplete; }

    // The value of the first header of that name (any case); null when none.
    const std::string* FindHeader(const std::string& name) const;
    // A multi-line description for diagnostics.
    std::string Describe(const std::string& host, const std::string& port, uint64_t bytesSent,
                         uint64_t bytesReceived) const;

    std::string m_method;
    std::string m_rawPath;
    std::string m_decodedPath;
    std::string m_version;
    std::vector<std::pair<std::string, std::string>> m_headers;
    std::string m_body;
    uint64_t m_expectedBodyLength = 0;
    int32_t m_state = kMethod;

    bool m_headerPoolExhausted = false;
    bool m_tooManyHeaders = false;
    bool m_methodTruncated = false;
    bool m_versionTruncated = false;
    bool m_pathTruncated = false;
    bool m_bodyTruncated = false;
    // The announced body exceeds the limit: complete, body not read.
    bool m_bodyTooLarge = false;

private:
    void ParseByte(char c);
    // A new header line: read as a header while there is room, else skipped.
    void BeginHeaderLine();
    void AppendHeaderText(std::string& text, char c);
    void EndHeaders();

    uint64_t m_maxBodyBytes;
    size_t m_headerPoolUsed = 0;
    std::string m_headerName;
    std::string m_headerValue;
};

// URL-decodes source ('+' a space, "%hh" a byte) into at most capacity - 1
// characters; with stopAtAmpersand decoding ends at an '&'. A '%' not
// followed by two hexadecimal digits is dropped with them (logged).
std::string UrlDecode(const std::string& source, size_t capacity, bool stopAtAmpersand);
// Keeps A-Z, a-z, 0-9, '-', '.' and '/'; every other byte becomes "%hh".
std::string UrlEncodePath(const std::string& text);
// The text safe inside HTML elements and quoted attributes.
std::string HtmlEscape(const std::string& text);
// The URL-decoded value of the parameter with exactly that name in the
// query part of a path or in a form body ("a=1&b=2"); the fallback when it
// is absent, "" when it has no "=".
std::string GetParameter(const std::string& text, const std::string& name, const std::string& fallback = "");

} // namespace Tessarine::Core
