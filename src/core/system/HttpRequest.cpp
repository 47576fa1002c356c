/*
 * Reads an HTTP request one byte at a time through a state machine kept in the object, so the
 * input may arrive in pieces of any size. The states run from method, path and version through the
 * header lines to the blank line, where Content-Length decides whether a body follows. Text over a
 * limit is dropped and remembered in a flag rather than stopping the parse, and Describe lists
 * those flags. The free functions at the end decode and encode URL text, escape HTML and pick
 * parameters out of a query.
 */
#include "core/system/HttpRequest.h"

#include "core/system/LogMessage.h"

#include <strings.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace Tessarine::Core {

namespace {

constexpr const char* kSource = "System\\EmbeddedHttpServer";

// The pool stops taking characters two bytes short of its size (room for the
// last text's terminators).
constexpr size_t kHeaderPoolLimit = HttpRequest::kHeaderPoolBytes - 2;

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace

void HttpRequest::Parse(const char* data, size_t length)
{
    if (!data) return;
    for (size_t i = 0; i < length; ++i) ParseByte(data[i]);
}

void HttpRequest::AppendHeaderText(std::string& text, char c)
{
    // Names and values share one budget, charged even for a line that is not stored in the end.
    // Once it is used up, the current text is cut short and BeginHeaderLine skips the lines that
    // follow.
    if (m_headerPoolUsed >= kHeaderPoolLimit) {
        m_headerPoolExhausted = true;
        return;
    }
    text += c;
    ++m_headerPoolUsed;
}

void HttpRequest::BeginHeaderLine()
{
    m_headerName.clear();
    m_headerValue.clear();
    if (m_headers.size() < kMaxHeaders && !m_headerPoolExhausted) {
        m_state = kHeaderName;
        return;
    }
    if (m_headers.size() >= kMaxHeaders) m_tooManyHeaders = true;
    m_state = kSkipHeader;
}

void HttpRequest::EndHeaders()
{
    // Set first, so that each early return below leaves a finished request without a body.
    m_state = kComplete;
    const std::string* lengthText = FindHeader("Content-Length");
    if (!lengthText) return;
    errno = 0;
    char* end = nullptr;
    const long long announced = std::strtoll(lengthText->c_str(), &end, 10);
    if (end == lengthText->c_str()) return;
    if (announced <= 0) return;
    // On overflow strtoll returns the largest value and sets ERANGE, hence the errno reset above.
    // The limit is tested before the reserve, so a huge announced length allocates nothing.
    if (errno == ERANGE || uint64_t(announced) > m_maxBodyBytes) {
        // Not read at all: the server answers 413 and closes.
        m_bodyTooLarge = true;
        m_expectedBodyLength = uint64_t(announced);
        return;
    }
    m_expectedBodyLength = uint64_t(announced);
    m_body.reserve(size_t(announced));
    m_state = kBody;
}

void HttpRequest::ParseByte(char c)
{
    // A request without headers goes from kVersion to kLineEnd at the first CR, to kLineStart at
    // the LF, to kHeadersEnd at the second CR and into EndHeaders at the last LF.
    switch (m_state) {
    case kMethod:
        if (c == ' ') m_state = kPath;
        else if (m_method.size() < kMaxMethodLength) m_method += c;
        else m_methodTruncated = true;
        break;
    case kPath:
        if (c == ' ') {
            // Decoding never makes the text longer, and the extra 1 covers the place UrlDecode
            // keeps free, so nothing is cut here: "/a%20b" becomes "/a b".
            m_decodedPath = UrlDecode(m_rawPath, kMaxPathLength + 1, false);
            m_state = kVersion;
        } else if (m_rawPath.size() < kMaxPathLength) {
            m_rawPath += c;
        } else {
            m_pathTruncated = true;
        }
        break;
    case kVersion:
        if (c == '\r') m_state = kLineEnd;
        else if (m_version.size() < kMaxVersionLength) m_version += c;
        else m_versionTruncated = true;
        break;
    case kHeaderName:
        if (c == ':') m_state = kHeaderValue;
        else if (c == '\r') m_state = kLineEnd;
        else AppendHeaderText(m_headerName, c);
        break;
    case kHeaderValue:
        if (c == '\r') {
            if (!m_headerName.empty() && !m_headerValue.empty()) {
                m_headers.emplace_back(m_headerName, m_headerValue);
                m_headerPoolUsed += 2; // the two terminators
                // Keeps the count at the limit: from one below it, adding 2 would end one above.
                if (m_headerPoolUsed > kHeaderPoolLimit) m_headerPoolUsed = kHeaderPoolLimit;
            }
            m_headerName.clear();
            m_headerValue.clear();
            m_state = kLineEnd;
        } else if (!(c == ' ' && m_headerValue.empty())) {
            AppendHeaderText(m_headerValue, c);
        }
        break;
    case kLineEnd:
        // A stray character is dropped; the line counts as a new header line.
        if (c == '\n') m_state = kLineStart;
        else BeginHeaderLine();
        break;
    case kLineStart:
        if (c == '\r') {
            m_state = kHeadersEnd;
        } else {
            BeginHeaderLine();
            // The byte already belongs to the name, so it is parsed again in the new state, one
            // level deep. A skipped line has no use for it.
            if (m_state == kHeaderName) ParseByte(c);
        }
        break;
    case kHeadersEnd:
        if (c == '\n') EndHeaders();
        else BeginHeaderLine();
        break;
    case kBody:
        // The expected length is above 0 in this state, and the last byte itself completes the
        // request: with a length of 3 the third byte does, without waiting for another.
        if (m_body.size() < m_expectedBodyLength) m_body += c;
        if (m_body.size() >= m_expectedBodyLength) m_state = kComplete;
        break;
    case kSkipHeader:
        if (c == '\r') m_state = kLineEnd;
        break;
    case kComplete:
    default:
        // Bytes after an accepted body mark it as truncated; after a request without a body they
        // are ignored.
        if (m_expectedBodyLength > 0 && !m_bodyTooLarge) m_bodyTruncated = true;
        break;
    }
}

const std::string* HttpRequest::FindHeader(const std::string& name) const
{
    // The first match wins when a header is repeated. The result points into the request's own
    // list, so it lives no longer than the request.
    for (const auto& [headerName, value] : m_headers)
        if (strcasecmp(headerName.c_str(), name.c_str()) == 0) return &value;
    return nullptr;
}

std::string HttpRequest::Describe(const std::string& host, const std::string& port, uint64_t bytesSent,
                                  uint64_t bytesReceived) const
{
    std::string text = m_method + " " + m_rawPath + " from " + host + ":" + port + "\n";
    text += "Request URL Path decoded to '" + m_decodedPath + "'\n";
    text += "Bytes sent: " + std::to_string(bytesSent) + "\nBytes received: " + std::to_string(bytesReceived) + "\n";
    text += "Final request parse state:" + std::to_string(m_state) + "\n";
    text += "Header pool used: " + std::to_string(m_headerPoolUsed) + " of " + std::to_string(kHeaderPoolBytes) +
            "; headers: " + std::to_string(m_headers.size()) + "\n";
    text += "\n*** Request Headers ***\n";
    for (const auto& [name, value] : m_headers) text += "'" + name + "' = '" + value + "'\n";
    text += "\n*** Request Body ***\n" + m_body + "\n";
    text += "\n*** Request Warnings ***\n";
    const std::string before = text;
    if (m_headerPoolExhausted) text += "The header pool was exhausted\n";
    if (m_tooManyHeaders) text += "There were too many headers\n";
    if (m_methodTruncated) text += "The method was truncated\n";
    if (m_versionTruncated) text += "The version was truncated\n";
    if (m_pathTruncated) text += "The path was truncated\n";
    if (m_bodyTruncated) text += "The body was truncated\n";
    if (m_bodyTooLarge) text += "The body was larger than allowed\n";
    if (text == before) text += "No warnings\n";
    return text;
}

// ---------------------------------------------------------------------------
// Text utilities

std::string UrlDecode(const std::string& source, size_t capacity, bool stopAtAmpersand)
{
    std::string out;
    if (capacity == 0) return out;
    // The capacity counts a terminator as well: 4 allows 3 characters.
    for (size_t i = 0; i < source.size() && out.size() < capacity - 1; ++i) {
        const char c = source[i];
        if (stopAtAmpersand && c == '&') break;
        if (c == '+') {
            out += ' ';
        } else if (c == '%') {
            // Near the end of the text this gives fewer than two digits, which counts as
            // undecodable. "%41" gives 4 * 16 + 1 = 65, the letter A, while "a%zzb" logs a warning
            // and gives "ab".
            const std::string digits = source.substr(i + 1, 2);
            const int high = digits.size() == 2 ? HexDigit(digits[0]) : -1;
            const int low = digits.size() == 2 ? HexDigit(digits[1]) : -1;
            if (high >= 0 && low >= 0) out += char(high * 16 + low);
            else
                TESS_LOG(LogLevel::Warning, kSource, "false")
                        << "Warning: Unable to decode hex string 0x" << digits << " from " << source;
            i += digits.size();
        } else {
            out += c;
        }
    }
    return out;
}

std::string UrlEncodePath(const std::string& text)
{
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        // Unsigned, because a negative char would index kHex out of range; byte 0xC3 becomes
        // "%c3".
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '/') {
            out += char(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

std::string HtmlEscape(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case ' ': out += "&nbsp;"; break;
        case '"': out += "&quot;"; break;
        case '&': out += "&amp;"; break;
        case '\'': out += "&#039;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += c; break;
        }
    }
    return out;
}

std::string GetParameter(const std::string& text, const std::string& name, const std::string& fallback)
{
    const size_t question = text.find('?');
    // Without a question mark the whole text is searched, so a bare "a=1&b=2" works too.
    size_t at = question == std::string::npos ? 0 : question + 1;
    while (at <= text.size()) {
        size_t end = text.find('&', at);
        if (end == std::string::npos) end = text.size();
        const std::string pair = text.substr(at, end - at);
        const size_t equals = pair.find('=');
        // Pairs are split before decoding, so an encoded & or = stays part of its name or value.
        // In "/p?a=1&b=x%20y" the pair for b starts at index 7 and gives "x y". The first match
        // wins.
        if (UrlDecode(pair.substr(0, equals), pair.size() + 1, false) == name) {
            if (equals == std::string::npos) {
                TESS_LOG(LogLevel::Info, kSource, "false") << "It's very suspicious that we couldn't find an equals "
                                                              "sign after searching for '"
                                                           << name << "' in '" << text << "'";
                // A name present without an equals sign gives an empty string, not the fallback.
                return std::string();
            }
            return UrlDecode(pair.substr(equals + 1), pair.size() + 1, false);
        }
        at = end + 1;
    }
    return fallback;
}

} // namespace Tessarine::Core
