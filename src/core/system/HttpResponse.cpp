/*
 * Builds the server's replies and maps request paths onto files below a document root. The
 * factories go through Make: the HTML and JSON ones then fill the body with a given or a formatted
 * text, while File leaves it empty and names a file instead. ServeFromRoot takes a request through
 * a chain of checks, first on the text of the decoded path, then on what the file system says, and
 * ends in File, ListDirectory or one of the error pages. Each response belongs to the caller
 * through its unique_ptr.
 */
#include "core/system/HttpResponse.h"

#include "core/system/HttpRequest.h"
#include "core/system/LogMessage.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Tessarine::Core {

namespace {

constexpr const char* kHttpResponseSource = "System\\EmbeddedHttpServer";

// Expands a printf format in two passes: the first measures, the second writes. A null format, an
// empty result and a formatting error all give "". The 0 in the attribute says that the arguments
// come as a va_list, so only the format string itself is checked by the compiler.
__attribute__((format(printf, 1, 0))) std::string FormatArguments(const char* format, va_list args)
{
    if (!format) return std::string();
    // Measuring uses up the list it reads, so it runs on a copy and args stays fresh for the
    // second pass.
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (length <= 0) return std::string();
    std::string text(size_t(length), '\0');
    // The size given to vsnprintf includes the closing NUL, hence the + 1: for "abc" the string
    // holds 3 characters and the fourth one written lands on its own terminator.
    std::vsnprintf(text.data(), text.size() + 1, format, args);
    return text;
}

bool EndsWith(const std::string& text, const char* ending)
{
    const size_t n = std::strlen(ending);
    // The size test has to come first: for a text shorter than the ending, the subtraction would
    // wrap round to a huge position.
    return text.size() >= n && text.compare(text.size() - n, n, ending) == 0;
}

// The path with links and "." / ".." resolved; "" when it does not exist.
std::string ResolvedPath(const std::string& path)
{
    char resolved[PATH_MAX];
    // realpath fails for other reasons too, such as a folder that may not be searched, so "" means
    // "could not be resolved".
    return realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
}

// Compares text only and knows nothing of links or "..", so both arguments must come from
// ResolvedPath.
bool IsInside(const std::string& resolved, const std::string& resolvedRoot)
{
    if (resolved == resolvedRoot) return true;
    // The closing slash keeps out neighbours whose names merely start alike: with the root
    // "/srv/www", "/srv/www/a" is inside and "/srv/www2/a" is not. A root of "/" already ends in
    // one and must not get a second.
    const std::string root = EndsWith(resolvedRoot, "/") ? resolvedRoot : resolvedRoot + "/";
    return resolved.compare(0, root.size(), root) == 0;
}

// The prefix matches when the path starts with it at a segment boundary, or
// the path is the prefix without its trailing '/'.
bool MatchesPrefix(const std::string& prefix, const std::string& path)
{
    // With the prefix "/files", the paths "/files" and "/files/a" match and "/filesystem" does
    // not. The size is compared before the character after the prefix is read.
    if (path.compare(0, prefix.size(), prefix) == 0)
        return EndsWith(prefix, "/") || path.size() == prefix.size() || path[prefix.size()] == '/';
    // Lets "/files" match the prefix "/files/".
    return EndsWith(prefix, "/") && path == prefix.substr(0, prefix.size() - 1);
}

// False when the segments climb above their start ("a/../.." does).
bool StaysBelow(const std::string& rest)
{
    // Counts the folders entered so far. "a/../b" runs 1, 0, 1 and passes; "a/../../b" runs 1, 0,
    // -1 and fails at the second "..", whatever names follow it.
    int depth = 0;
    size_t at = 0;
    while (at <= rest.size()) {
        size_t end = rest.find('/', at);
        if (end == std::string::npos) end = rest.size();
        const std::string segment = rest.substr(at, end - at);
        if (segment == "..") {
            if (--depth < 0) return false;
        } else if (!segment.empty() && segment != ".") {
            ++depth;
        }
        // For the last segment end is the size of the text, so this steps past it and ends the
        // loop.
        at = end + 1;
    }
    return true;
}

// Writes one relative link per directory entry, in the order readdir gives them. The request path
// serves only to build the links; the directory is the place on disk that is read.
std::unique_ptr<HttpResponse> ListDirectory(const std::string& requestPath, const std::string& directory)
{
    DIR* dir = opendir(directory.c_str());
    if (!dir) {
        TESS_LOG(LogLevel::Warning, kHttpResponseSource, "false") << "Failed to print directory '" << directory
                                                      << "': opendir failed. errno = " << errno;
        return HttpResponse::InternalError("We could not open the directory for iterating");
    }
    // A browser resolves a relative link against the last '/' of the page's address. For a page at
    // "/files/docs" a bare "a.txt" would lead to "/files/a.txt", so the last segment is put in
    // front: "docs/a.txt". With a trailing slash the base stays empty.
    std::string base;
    if (!requestPath.empty() && requestPath.back() != '/') {
        const size_t slash = requestPath.find_last_of('/');
        // Decoding first keeps escapes from being encoded twice: "my%20docs" becomes "my docs" and
        // then "my%20docs" again, not "my%2520docs".
        base = UrlEncodePath(UrlDecode(slash == std::string::npos ? requestPath : requestPath.substr(slash + 1),
                                   HttpRequest::kMaxPathLength + 1, false));
    }
    std::string page = "<html><head><title>Directory Reading</title><body>";
    while (const dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name.size() > 1023) name.resize(1023);
        // The name is needed in two forms: percent-encoded as a link target and HTML-escaped as
        // the visible label.
        page += "<a href=\"" + base + (base.empty() ? "" : "/") + UrlEncodePath(name) + "\">" + HtmlEscape(name) +
                "</a><br>\n";
    }
    closedir(dir);
    return HttpResponse::HtmlOk(page);
}

} // namespace

// The capacity only reserves memory; the body still starts empty.
std::unique_ptr<HttpResponse> HttpResponse::Make(int32_t code, const std::string& statusText,
                                                 const std::string& contentType, size_t bodyCapacity)
{
    auto response = std::make_unique<HttpResponse>();
    response->m_code = code;
    response->m_statusText = statusText;
    response->m_contentType = contentType;
    response->m_body.reserve(bodyCapacity);
    return response;
}

std::unique_ptr<HttpResponse> HttpResponse::Html(int32_t code, const std::string& statusText, const std::string& html)
{
    auto response = Make(code, statusText, kHtmlType);
    response->m_body = html;
    return response;
}

std::unique_ptr<HttpResponse> HttpResponse::HtmlOk(const std::string& html) { return Html(200, "OK", html); }

std::unique_ptr<HttpResponse> HttpResponse::Json(int32_t code, const std::string& statusText, const std::string& json)
{
    auto response = Make(code, statusText, kJsonType);
    response->m_body = json;
    return response;
}

std::unique_ptr<HttpResponse> HttpResponse::JsonOk(const std::string& json) { return Json(200, "OK", json); }

namespace {

// Shared by the variadic factories below, since a function with "..." can hand its arguments on
// only as a va_list.
__attribute__((format(printf, 4, 0))) std::unique_ptr<HttpResponse> MakeFormatted(int32_t code, const std::string& statusText,
                                            const std::string& contentType, const char* format, va_list args)
{
    auto response = HttpResponse::Make(code, statusText, contentType);
    response->m_body = FormatArguments(format, args);
    return response;
}

} // namespace

std::unique_ptr<HttpResponse> HttpResponse::Format(int32_t code, const std::string& statusText,
                                                   const std::string& contentType, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // Held in a local so that va_end runs before the return, in the same function as va_start.
    auto response = MakeFormatted(code, statusText, contentType, format, args);
    va_end(args);
    return response;
}

std::unique_ptr<HttpResponse> HttpResponse::HtmlFormat(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    auto response = MakeFormatted(200, "OK", kHtmlType, format, args);
    va_end(args);
    return response;
}

// Arguments are inserted as they are, without JSON escaping, so the caller must pass text that
// already fits inside the document. A literal percent sign is written "%%".
std::unique_ptr<HttpResponse> HttpResponse::JsonFormat(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    auto response = MakeFormatted(200, "OK", kJsonType, format, args);
    va_end(args);
    return response;
}

std::unique_ptr<HttpResponse> HttpResponse::File(const std::string& path, const std::string& contentType)
{
    auto response = Make(200, "OK", contentType);
    // The body must stay empty, as a file is sent only then. The disk is not touched here, so a
    // missing file goes unnoticed at this point.
    response->m_fileToSend = path;
    return response;
}

std::unique_ptr<HttpResponse> HttpResponse::BadRequest(const char* detail)
{
    return Html(400, "Bad Request",
                "<html><head><title>400 - Bad Request</title></head><body>The request made was invalid. " +
                        (detail ? std::string(detail) : std::string("An unspecified error occurred")));
}

std::unique_ptr<HttpResponse> HttpResponse::NotFound(const char* path)
{
    if (!path)
        return Html(404, "Not Found",
                    "<html><head><title>404 Not Found</title></head><body>The resource you specified could not be "
                    "found</body></html>");
    // The path comes from the request, so it is escaped before it becomes part of the page.
    return Html(404, "Not Found",
                "<html><head><title>404 Not Found</title></head><body>The resource you specified ('" +
                        HtmlEscape(path) + "') could not be found</body></html>");
}

std::unique_ptr<HttpResponse> HttpResponse::InternalError(const char* detail)
{
    if (!detail)
        return Html(500, "Internal Error",
                    "<html><head><title>500 Internal Error</title></head><body>There was an internal error while "
                    "completing your request</body></html>");
    return Html(500, "Internal Error",
                "<html><head><title>500 Internal Error</title></head><body>There was an internal error while "
                "completing your request. " +
                        HtmlEscape(detail) + "</body></html>");
}

std::unique_ptr<HttpResponse> HttpResponse::ForbiddenPath()
{
    return Html(403, "Forbidden",
                "<html><head><title>Forbidden</title></head><body>You are not allowed to access this "
                "URL</body></html>");
}

std::unique_ptr<HttpResponse> HttpResponse::ForbiddenDirectory()
{
    return Html(403, "Forbidden",
                "<html><head><title>403 - Forbidden</title></head><body>You are forbidden from accessing this "
                "URL.</body></html>");
}

std::unique_ptr<HttpResponse> HttpResponse::PayloadTooLarge()
{
    return Html(413, "Payload Too Large",
                "<html><head><title>413 Payload Too Large</title></head><body>The request body is larger than "
                "this server accepts</body></html>");
}

std::unique_ptr<HttpResponse> HttpResponse::ServiceUnavailable()
{
    return Html(503, "Service Unavailable",
                "<html><head><title>503 Service Unavailable</title></head><body>The server is busy</body></html>");
}

// Signature bytes win over the name: PNG data in a file called "a.html" gives "image/png". Null
// bytes are allowed and leave the decision to the name.
std::string HttpResponse::DetectMimeType(const std::string& fileName, const unsigned char* bytes, size_t count)
{
    static const unsigned char kPng[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
    if (!bytes) count = 0;
    if (count >= 8 && std::memcmp(bytes, kPng, 8) == 0) return "image/png";
    if (count >= 3 && bytes[0] == 'G' && bytes[1] == 'I' && bytes[2] == 'F') return "image/gif";
    if (count >= 2 && bytes[0] == 0xFF && bytes[1] == 0xD8) return "image/jpeg";
    if (EndsWith(fileName, "html") || EndsWith(fileName, "htm")) return kHtmlType;
    if (EndsWith(fileName, "css")) return "text/css";
    if (EndsWith(fileName, "gz")) return "application/x-gzip";
    if (EndsWith(fileName, "js")) return "application/javascript";
    // Reached when neither signature nor name decided. One byte of 0x80 or above among the first
    // 100 makes the file binary; an empty one counts as plain text.
    for (size_t i = 0; i < count && i < 100; ++i)
        if (bytes[i] >= 0x80) return "application/binary";
    return "text/plain";
}

std::unique_ptr<HttpResponse> HttpResponse::ServeFromRoot(const std::string& pathPrefix,
                                                          const std::string& requestPath,
                                                          const std::string& decodedPath,
                                                          const std::string& documentRoot, bool listDirectories)
{
    const std::string prefix = pathPrefix.empty() ? "/" : pathPrefix;
    if (!MatchesPrefix(prefix, decodedPath))
        return BadRequest("You requested the server to serve a path it doesn't know. Use the "
                          "<code>requestMatchesPathPrefix</code> before passing this path. Or use a "
                          "<code>pathPrefix</code> of <code>/</code> to have the server serve files from all URLs.");
    // A decoded NUL would end the path early on disk.
    if (decodedPath.find('\0') != std::string::npos) return BadRequest("The path holds a NUL character.");
    // For the prefix "/files", "/files/a.txt" leaves "/a.txt". A path equal to the prefix, or
    // shorter by its trailing slash, leaves nothing; the size test also keeps substr from throwing
    // on a start beyond the end.
    std::string rest = decodedPath.size() > prefix.size() ? decodedPath.substr(prefix.size()) : std::string();
    // Has to run before StaysBelow, which splits at '/' only and would take "a\..\.." for a single
    // name.
    for (char& c : rest)
        if (c == '\\') c = '/';
    // A rest made up of slashes alone is erased whole and then stands for the root itself.
    rest.erase(0, rest.find_first_not_of('/') == std::string::npos ? rest.size() : rest.find_first_not_of('/'));
    if (!StaysBelow(rest)) return ForbiddenPath();

    const std::string path = rest.empty() ? documentRoot : documentRoot + "/" + rest;
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        // ENOTDIR arises when a file is used as a folder, as in "/a.txt/b". The page names the
        // request's path, not the one on disk.
        if (errno == ENOENT || errno == ENOTDIR) return NotFound(decodedPath.c_str());
        TESS_LOG(LogLevel::Warning, kHttpResponseSource, "false")
                << "Failed to serve file: pathInformation returned " << errno << " for path '" << path
                << "', request '" << requestPath << "' documentRoot '" << documentRoot << "'";
        return InternalError("Information about the path could not be determined for your request");
    }
    // A link inside the root may point anywhere: the resolved place decides.
    const std::string resolvedRoot = ResolvedPath(documentRoot);
    const std::string resolved = ResolvedPath(path);
    // The empty checks matter: IsInside would turn an empty root into "/", which contains every
    // absolute path.
    if (resolvedRoot.empty() || resolved.empty() || !IsInside(resolved, resolvedRoot)) {
        TESS_LOG(LogLevel::Warning, kHttpResponseSource, "false") << "refused '" << requestPath << "': it leads out of the root";
        return ForbiddenPath();
    }
    // Hands on the resolved path, so the name sent is the one just checked and not the link that
    // led to it.
    if (!S_ISDIR(info.st_mode)) return File(resolved);
    if (!listDirectories) {
        TESS_LOG(LogLevel::Info, kHttpResponseSource, "false")
                << "Failed to serve directory: OptionListDirectoryContents is false so we aren't serving the "
                   "directory contents/listing for request '"
                << requestPath << "' documentRoot '" << documentRoot << "', pointing at dir '" << path << "'";
        return ForbiddenDirectory();
    }
    const std::string index = resolved + "/index.html";
    struct stat indexInfo {};
    if (stat(index.c_str(), &indexInfo) == 0 && S_ISREG(indexInfo.st_mode)) {
        // The index can itself be a link, so it gets its own check. If it leads outside or cannot
        // be resolved, the listing is given instead.
        const std::string resolvedIndex = ResolvedPath(index);
        if (IsInside(resolvedIndex, resolvedRoot)) return File(resolvedIndex);
    }
    return ListDirectory(requestPath, resolved);
}

} // namespace Tessarine::Core
