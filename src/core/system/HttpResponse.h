#pragma once
// A response of the embedded HTTP server: status, content type, extra
// header lines and either a body or a file to send. The factories build the
// usual ones (HTML, JSON, formatted text, a file, the error pages); the
// connection that asked for it sends it and drops it. ServeFromRoot answers
// a request from a folder on disk, never outside it.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace Tessarine::Core {

class HttpResponse {
public:
    static constexpr const char* kHtmlType = "text/html; charset=UTF-8";
    static constexpr const char* kJsonType = "application/json";

    int32_t m_code = 200;
    std::string m_statusText = "OK";
    std::string m_contentType;
    // Header lines ("Name: value\r\n" each) before the blank line.
    std::string m_extraHeaders;
    std::string m_body;
    // Sent when the body is empty.
    std::string m_fileToSend;

    static std::unique_ptr<HttpResponse> Make(int32_t code, const std::string& statusText,
                                              const std::string& contentType, size_t bodyCapacity = 0);
    static std::unique_ptr<HttpResponse> Html(int32_t code, const std::string& statusText, const std::string& html);
    static std::unique_ptr<HttpResponse> HtmlOk(const std::string& html);
    static std::unique_ptr<HttpResponse> Json(int32_t code, const std::string& statusText, const std::string& json);
    static std::unique_ptr<HttpResponse> JsonOk(const std::string& json);
    static std::unique_ptr<HttpResponse> Format(int32_t code, const std::string& statusText,
                                                const std::string& contentType, const char* format, ...)
            __attribute__((format(printf, 4, 5)));
    static std::unique_ptr<HttpResponse> HtmlFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static std::unique_ptr<HttpResponse> JsonFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
    // 200 with the file; an empty content type is detected when sending.
    static std::unique_ptr<HttpResponse> File(const std::string& path, const std::string& contentType = "");

    // The error pages (HTML). Texts given to them are escaped.
    static std::unique_ptr<HttpResponse> BadRequest(const char* detail = nullptr);
    static std::unique_ptr<HttpResponse> NotFound(const char* path = nullptr);
    static std::unique_ptr<HttpResponse> InternalError(const char* detail = nullptr);
    // A path that leaves the root (or a link that points out of it).
    static std::unique_ptr<HttpResponse> ForbiddenPath();
    // A directory while listing is off.
    static std::unique_ptr<HttpResponse> ForbiddenDirectory();
    static std::unique_ptr<HttpResponse> PayloadTooLarge();
    static std::unique_ptr<HttpResponse> ServiceUnavailable();

    // The content type of a file from its name and first bytes.
    static std::string DetectMimeType(const std::string& fileName, const unsigned char* bytes, size_t count);

    // Answers the decoded request path from the document root: files, an
    // "index.html" of a directory, and with listDirectories a listing of a
    // directory. The path must start with the prefix ("/" when empty). A path
    // that climbs out of the root, or that resolves (through links) to a
    // place outside it, is refused with 403.
    static std::unique_ptr<HttpResponse> ServeFromRoot(const std::string& pathPrefix, const std::string& requestPath,
                                                       const std::string& decodedPath, const std::string& documentRoot,
                                                       bool listDirectories = false);
};

} // namespace Tessarine::Core
