// The second web server's request processing: reading and parsing one
// request, URI normalisation and path mapping, digest authorisation,
// routing to handlers and the built-in services, error responses, the body
// reader, form values, password files and the administration page.

#include "core/web/MongooseInternal.h"

#include <openssl/evp.h>

#include <arpa/inet.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>

#include <strings.h>
#include <unistd.h>

namespace Tessarine::Core {
namespace {

// Takes one request from the socket to its answer. mg_process_connection fills a local buffer,
// mg_parse_request splits it in place, mg_normalize_uri settles the URI and ProcessRequest
// authorises and routes it. The request's method, URI, query and headers point into that buffer,
// so they end with the call; the body points there or into the connection's bodyCopy. MapUriToPath
// sets the pathBase which the file services check against. mg_send_error and mg_read_body answer
// failures themselves, and their callers then stop. The remaining functions handle form values,
// digest password files and the option page.
constexpr size_t kRequestBufferSize = 81920;
constexpr size_t kErrorBodySize = 512;
constexpr size_t kBodyPiece = 512;

// Compares with regard to case, so "get" is unknown. mg_parse_request answers an unknown method
// with 400.
bool IsKnownMethod(const char* method)
{
    for (const char* known : {"GET", "POST", "HEAD", "PUT", "DELETE"})
        if (std::strcmp(method, known) == 0) return true;
    return false;
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Percent-decoding; with formEncoded "+" becomes a blank.
std::string UrlDecode(const char* text, size_t length, bool formEncoded)
{
    std::string out;
    out.reserve(length);
    for (size_t i = 0; i < length; ++i) {
        // Needs two hexadecimal digits within the text. "%41" becomes "A", while "%4" or "100%" is
        // kept as it stands.
        if (text[i] == '%' && i + 2 < length && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
            out += char(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            i += 2;
        } else if (formEncoded && text[i] == '+') {
            out += ' ';
        } else {
            out += text[i];
        }
    }
    return out;
}

bool IsLoopback(uint32_t address)
{
    return (address >> 24) == 127;
}

// The value of name in an "a=b&c=d" text, decoded; none when absent.
std::optional<std::string> FindFormValue(const char* data, size_t length, const char* name)
{
    if (!data) return std::nullopt;
    const size_t nameLength = std::strlen(name);
    size_t start = 0;
    // A start equal to length is one last empty field. The step past it then ends the loop, also
    // for an empty text.
    while (start <= length) {
        size_t end = start;
        while (end < length && data[end] != '&') ++end;
        // The length test comes first, so that reading the character behind the name stays within
        // the field. In "ab=1" a search for "a" fails because "b" stands where "=" should be.
        if (end - start > nameLength && std::memcmp(data + start, name, nameLength) == 0
            && data[start + nameLength] == '=')
            return UrlDecode(data + start + nameLength + 1, end - start - nameLength - 1, true);
        start = end + 1;
    }
    return std::nullopt;
}

} // namespace

// Splits the header into name and value pairs, quoted or bare, in whatever order they come.
// Unknown names are passed over and absent ones leave their field empty, so the caller has to
// check what it needs.
bool mg_parse_digest(const char* header, DigestFields& fields)
{
    if (!header || ::strncasecmp(header, "Digest ", 7) != 0) return false;
    const std::string text(header + 7, strnlen(header + 7, kRequestBufferSize - 1));
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == ',')) ++i;
        const size_t nameStart = i;
        while (i < text.size() && text[i] != '=' && text[i] != ' ' && text[i] != ',') ++i;
        const std::string name = text.substr(nameStart, i - nameStart);
        // A word without "=" is dropped. The next round skips the blank or comma behind it, so the
        // loop moves on.
        if (i >= text.size() || text[i] != '=') continue;
        ++i;
        std::string value;
        if (i < text.size() && text[i] == '"') {
            const size_t close = text.find('"', i + 1);
            // Without a closing quote the value runs to the end of the text, and the position set
            // from it ends the outer loop.
            const size_t end = close == std::string::npos ? text.size() : close;
            value = text.substr(i + 1, end - i - 1);
            i = end + 1;
        } else {
            const size_t start = i;
            while (i < text.size() && text[i] != ',' && text[i] != ' ') ++i;
            value = text.substr(start, i - start);
        }
        if (name == "username") fields.user = value;
        else if (name == "cnonce") fields.cnonce = value;
        else if (name == "response") fields.response = value;
        else if (name == "uri") fields.uri = value;
        else if (name == "qop") fields.qop = value;
        else if (name == "nc") fields.nc = value;
        else if (name == "nonce") fields.nonce = value;
    }
    return true;
}

namespace {

// user, realm and ha1 of a password-file line; false when it has not three fields.
bool SplitPasswordLine(const std::string& line, std::string& user, std::string& realm, std::string& ha1)
{
    // "joe:office:ab12\r\n" gives joe, office and ab12. Blank or comment lines fail here or at the
    // second colon, and the callers pass over or copy such lines.
    const size_t first = line.find(':');
    if (first == std::string::npos || first == 0) return false;
    const size_t second = line.find(':', first + 1);
    if (second == std::string::npos || second == first + 1) return false;
    user = line.substr(0, first);
    realm = line.substr(first + 1, second - first - 1);
    ha1 = line.substr(second + 1);
    while (!ha1.empty() && (ha1.back() == '\r' || ha1.back() == '\n' || ha1.back() == ' ')) ha1.pop_back();
    // A further colon would mean more than three fields. The output texts are already filled at
    // this point, so they count only when the result is true.
    return !ha1.empty() && ha1.find(':') == std::string::npos;
}

// Looks for the line of this user in the configured realm and recomputes the digest from it. The
// first such line decides, later ones are not read. The caller opens and closes the file.
bool Authorize(ServerConnection* connection, FILE* file)
{
    DigestFields fields;
    if (!mg_parse_digest(mg_find_header(&connection->request, "Authorization"), fields)) return false;
    if (fields.user.empty()) return false;
    connection->request.remoteUser = fields.user;
    const std::string realm = mg_option(connection->context, kOptAuthRealm);
    char line[1024];
    while (std::fgets(line, sizeof(line), file)) {
        std::string user, lineRealm, ha1;
        if (!SplitPasswordLine(line, user, lineRealm, ha1)) continue;
        if (user != fields.user || lineRealm != realm) continue;
        // The password itself is not needed: ha1 from the file already is the MD5 of user, realm
        // and password, as mg_update_password writes it.
        const std::string ha2 = mg_md5_joined({connection->request.method, fields.uri});
        const std::string expected = mg_md5_joined({ha1, fields.nonce, fields.nc, fields.cnonce, fields.qop, ha2});
        // A digest is 32 hexadecimal characters, and upper case is accepted from the client.
        return fields.response.size() == 32 && ::strcasecmp(fields.response.c_str(), expected.c_str()) == 0;
    }
    return false;
}

// Looks in three places in turn: the list of protected URIs, the global password file, then
// ".htpasswd" in the folder of the path. The caller closes the file it gets.
FILE* OpenAuthFile(ServerConnection* connection, const std::string& path)
{
    ServerContext* context = connection->context;
    const std::string uri = connection->request.uri;
    FILE* file = nullptr;
    {
        // Held while the callback runs, so nothing in it may read this same option through
        // mg_option.
        std::lock_guard<std::mutex> lock(context->options[kOptProtect].mutex);
        const auto& protect = context->options[kOptProtect].value;
        if (protect)
            mg_for_each_list_item(*protect, [&](const std::string& key, const std::string& value) {
                // Items are tried in list order and the first whose key begins the URI ends the
                // walk, so a longer key has to stand before a shorter one that begins it.
                if (uri.compare(0, key.size(), key) != 0) return true;
                file = std::fopen(value.c_str(), "r");
                if (!file)
                    mg_log(connection, "%s: cannot open %s: %s", "check_authorization", value.c_str(),
                           std::strerror(errno));
                return false;
            });
    }
    if (file) return file;
    const std::string global = mg_option(context, kOptAuthGpass);
    if (!global.empty()) {
        file = std::fopen(global.c_str(), "r");
        if (!file) mg_log(connection, "fopen(%s): %s", global.c_str(), std::strerror(errno));
        return file;
    }
    FileInfo info;
    std::string folder = path;
    // A path that is no folder, or does not exist, uses the folder above: "/srv/www/a/b.txt" looks
    // for "/srv/www/a/.htpasswd".
    if (!(mg_stat(path, info) && info.isDirectory)) {
        const size_t slash = folder.rfind('/');
        folder = slash == std::string::npos ? std::string(".") : folder.substr(0, slash);
    }
    const std::string name = mg_checked_path(folder + "/.htpasswd");
    return name.empty() ? nullptr : std::fopen(name.c_str(), "r");
}

// Runs for all requests that reach ProcessRequest. Without a password file the request is
// admitted.
bool CheckAuthorization(ServerConnection* connection, const std::string& path)
{
    FILE* file = OpenAuthFile(connection, path);
    if (!file) return true;
    const bool authorised = Authorize(connection, file);
    std::fclose(file);
    return authorised;
}

// Works the other way round from CheckAuthorization: writing and deleting are refused as long as
// no password file is named or it cannot be opened.
bool CheckPutAuthorization(ServerConnection* connection)
{
    const std::string name = mg_option(connection->context, kOptAuthPut);
    if (name.empty()) return false;
    FILE* file = std::fopen(name.c_str(), "r");
    if (!file) return false;
    const bool authorised = Authorize(connection, file);
    std::fclose(file);
    return authorised;
}

// The realm sent here comes from the option that Authorize compares with the file's lines. After
// changing it, lines made for the old realm no longer match.
void SendAuthorizationRequest(ServerConnection* connection)
{
    connection->request.statusCode = 401;
    const std::string realm = mg_option(connection->context, kOptAuthRealm);
    connection->bytesSent += 0;
    mg_write_formatted(connection,
                       "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Digest qop=\"auth\", realm=\"%s\", "
                       "nonce=\"%lu\"\r\nContent-Length: 0\r\nConnection: close\r\n\r\n",
                       realm.c_str(), static_cast<unsigned long>(uint32_t(std::time(nullptr))));
}

// The file path of the URI: the root (or an alias's folder) and the URI.
std::string MapUriToPath(ServerConnection* connection)
{
    ServerContext* context = connection->context;
    const std::string uri = connection->request.uri;
    std::string root = mg_option(context, kOptRoot);
    std::string path = root + uri;
    // Set together with path: whoever changes where a path comes from must change the base as
    // well, or the inside test compares with the wrong folder.
    connection->pathBase = root;
    {
        std::lock_guard<std::mutex> lock(context->options[kOptAliases].mutex);
        const auto& aliases = context->options[kOptAliases].value;
        if (aliases)
            mg_for_each_list_item(*aliases, [&](const std::string& key, const std::string& value) {
                if (uri.compare(0, key.size(), key) != 0) return true;
                // The alias folder takes the place of the key. With "/docs=/usr/share/doc",
                // "/docs/a.txt" maps to "/usr/share/doc/a.txt" and the base becomes
                // "/usr/share/doc".
                path = value + uri.substr(key.size());
                connection->pathBase = value;
                return false;
            });
    }
    std::string mapped;
    mapped.reserve(path.size());
    for (size_t i = 0; i < path.size(); ++i) {
        // Backslashes count as slashes, and runs of them shrink to one: root "/srv/www/" and URI
        // "/a" give "/srv/www/a".
        const char c = path[i] == '\\' ? '/' : path[i];
        if (c == '/' && i > 0 && !mapped.empty() && mapped.back() == '/') continue;
        mapped += c;
    }
    return mapped;
}

// The order matters: passwords first, then authorisation handlers, then content handlers, and the
// built-in file services last. A handler thus takes precedence over a file with the same URI.
void ProcessRequest(ServerConnection* connection)
{
    ServerContext* context = connection->context;
    RequestInfo& info = connection->request;
    // Has to come first, because it also sets the pathBase that the file services need.
    const std::string path = MapUriToPath(connection);
    if (!CheckAuthorization(connection, path)) {
        SendAuthorizationRequest(connection);
        return;
    }
    HandlerEntry handler;
    if (mg_find_handler(context, info.uri, true, handler)) {
        handler.function(connection, &info, handler.user);
        // The handler grants access by calling mg_grant_access. If it does not, the request ends
        // here, so it must have written the refusal itself.
        if (!connection->authorised) return;
    }
    if (mg_find_handler(context, info.uri, false, handler)) {
        const bool withBody = std::strcmp(info.method, "POST") == 0 || std::strcmp(info.method, "PUT") == 0;
        // The body is read before the handler runs, so that mg_find_form_value finds it. When
        // reading fails the error has been answered and the handler is not called.
        if (!withBody || mg_read_body(connection, nullptr, mg_option_integer(context, kOptMaxBodySize, 0)))
            handler.function(connection, &info, handler.user);
        return;
    }
    // Keeps the password files from being read, replaced or deleted through the file services
    // below.
    if (path.find(".htpasswd") != std::string::npos) {
        mg_send_error(connection, 403, "Forbidden", "%s", "Access Forbidden");
        return;
    }
    const bool put = std::strcmp(info.method, "PUT") == 0;
    if (put || std::strcmp(info.method, "DELETE") == 0) {
        // A second check on top of the one at the start, against the password file for uploads.
        if (!CheckPutAuthorization(connection)) {
            SendAuthorizationRequest(connection);
            return;
        }
        if (put)
            mg_put_file(connection, path);
        else
            mg_delete_file(connection, path);
        return;
    }
    mg_serve_file_request(connection, path);
}

} // namespace

// The length up to and including the blank line, 0 while it has not arrived. "GET /
// HTTP/1.0\r\n\r\n" gives 18. Without a blank line, a control byte other than CR and LF gives -1,
// which ends the reading early. Bytes from 128 up are accepted.
int mg_get_request_length(const char* buffer, int length)
{
    bool invalid = false;
    for (int i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(buffer[i]);
        if (c == '\n') {
            // Bare line feeds are accepted as well as CR LF. The bounds are tested first, as the
            // buffer may end right behind this one.
            if (i + 1 < length && buffer[i + 1] == '\n') return i + 2;
            if (i + 2 < length && buffer[i + 1] == '\r' && buffer[i + 2] == '\n') return i + 3;
        } else if (c < 128 && !std::isprint(c) && c != '\r') {
            invalid = true;
        }
    }
    return invalid ? -1 : 0;
}

// Writes zeros into the text and stores pointers to it, so the text must outlive info. "Host: a"
// becomes the name "Host" and the value "a".
void mg_parse_headers(char* p, RequestInfo& info)
{
    info.headerCount = 0;
    while (info.headerCount < RequestInfo::kMaxHeaders) {
        char* name = p;
        while (*p && *p != ':' && *p != ' ' && *p != '\r' && *p != '\n') ++p;
        // An empty name is the blank line or the end of the text. A line that begins with a blank
        // ends the headers too.
        if (p == name) break;
        const bool separated = *p == ':' || *p == ' ';
        if (*p) *p++ = '\0';
        while (separated && (*p == ':' || *p == ' ')) ++p;
        char* value = p;
        // A line without a separator is kept as a header with an empty value, and its line end is
        // consumed here.
        if (separated) {
            while (*p && *p != '\r' && *p != '\n') ++p;
            if (*p == '\r') *p++ = '\0';
            if (*p == '\n') *p++ = '\0';
        } else {
            if (*p == '\n') ++p;
        }
        info.headers[info.headerCount++] = {name, separated ? value : ""};
    }
}

// Returns 0, 400 or 505. The buffer is changed for good, so a caller that wants to show the
// request must copy it before. Method and URI are set in all cases but a length that is not
// positive.
int mg_parse_request(char* buffer, int requestLength, RequestInfo& info)
{
    if (requestLength <= 0) return 400;
    // Overwrites the final line feed. The scans below stop at this zero and do not run into body
    // bytes behind it.
    buffer[requestLength - 1] = '\0';
    char* p = buffer;
    auto skipBlanks = [&] { while (*p == ' ') ++p; };
    auto cutAt = [&](const char* stops) {
        while (*p && !std::strchr(stops, *p)) ++p;
        if (*p) *p++ = '\0';
    };
    info.method = p;
    cutAt(" \r\n");
    skipBlanks();
    info.uri = p;
    cutAt(" \r\n");
    skipBlanks();
    char* version = p;
    while (*p && *p != '\r' && *p != '\n') ++p;
    const bool lineEnded = *p != '\0';
    if (lineEnded) *p++ = '\0';
    while (*p == '\r' || *p == '\n') ++p;
    // %n stores how many characters matched and does not count in sscanf's result. "HTTP/1.1x"
    // yields two numbers and 8 characters, and the "x" left over makes it a bad request.
    int consumed = 0;
    if (!IsKnownMethod(info.method) || info.uri[0] != '/'
        || std::sscanf(version, "HTTP/%d.%d%n", &info.httpMajor, &info.httpMinor, &consumed) != 2
        || version[consumed] != '\0')
        return 400;
    mg_parse_headers(p, info);
    const bool supported = info.httpMajor == 1 && (info.httpMinor == 0 || info.httpMinor == 1);
    return supported ? 0 : 505;
}

// Must run before the URI is mapped to a path or matched with a handler. "/a%2F..%2Fb?x=1" becomes
// "/a/b" with the query "x=1".
void mg_normalize_uri(RequestInfo& info)
{
    if (char* query = std::strchr(info.uri, '?')) {
        *query = '\0';
        // Cut off before decoding, so that an encoded question mark stays part of the path. The
        // query remains encoded until a form value is read from it.
        info.queryString = query + 1;
    }
    // Decoded in place: the text only shrinks.
    const std::string decoded = UrlDecode(info.uri, std::strlen(info.uri), false);
    std::memcpy(info.uri, decoded.c_str(), decoded.size() + 1);
    // Behind a separator drop further separators and every "..".
    char* out = info.uri;
    // Works on the decoded text, so encoded dots and slashes are caught too. ".." is dropped, not
    // resolved: "/a/../b" gives "/a/b" and not "/b".
    for (const char* in = info.uri; *in;) {
        const char c = *in++;
        *out++ = c;
        if (c != '/' && c != '\\') continue;
        // Repeats until neither applies, because removing ".." may bring another separator or
        // another ".." to the front, as in "/..//../a".
        for (;;) {
            while (*in == '/' || *in == '\\') ++in;
            if (in[0] == '.' && in[1] == '.')
                in += 2;
            else
                break;
        }
    }
    *out = '\0';
}

// Ignores case and returns the first header of that name, or null when there is none. The pointer
// leads into the request buffer.
const char* mg_find_header(const RequestInfo* info, const char* name)
{
    for (int i = 0; i < info->headerCount; ++i)
        if (::strcasecmp(info->headers[i].name, name) == 0) return info->headers[i].value;
    return nullptr;
}

// The body is searched before the query string, so a posted value wins over one in the URI. For a
// body that has not been read in full, only the part that has arrived is searched.
std::optional<std::string> mg_find_form_value(ServerConnection* connection, const char* name)
{
    const RequestInfo& info = connection->request;
    if (auto body = FindFormValue(info.body, info.body ? info.bodyLength : 0, name)) return body;
    return info.queryString ? FindFormValue(info.queryString, std::strlen(info.queryString), name) : std::nullopt;
}

// Meant to be called within an authorisation handler: ProcessRequest looks at the flag as soon as
// that handler returns.
void mg_grant_access(ServerConnection* connection)
{
    connection->authorised = true;
}

void mg_process_connection(ServerConnection* connection)
{
    std::vector<char> buffer(kRequestBufferSize);
    int received = 0;
    int requestLength = 0;
    const int64_t idleSeconds = mg_option_integer(connection->context, kOptIdleTime, 10);
    bool late = false;
    while (true) {
        // Searched from the start after each read, since the blank line may be split between two
        // reads.
        requestLength = mg_get_request_length(buffer.data(), received);
        if (requestLength != 0 || received >= int(buffer.size())) break;
        // Each wait ends at the header deadline at the latest: a client that
        // sends a byte now and then cannot hold the worker past it.
        const auto left = std::chrono::duration_cast<std::chrono::microseconds>(connection->headerDeadline -
                                                                                 std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            late = true;
            break;
        }
        // The shorter of the two waits counts: with 2.5 s left and an idle time of 10 s, the
        // socket waits 2.5 s.
        const int64_t waitMicroseconds = std::min<int64_t>(left.count(), idleSeconds * 1000000);
        timeval timeout{};
        timeout.tv_sec = long(waitMicroseconds / 1000000);
        // A timeout of zero would mean waiting without end, so below one second at least 1000
        // microseconds are set: 400 left become 1000.
        timeout.tv_usec = long(std::max<int64_t>(waitMicroseconds % 1000000, timeout.tv_sec ? 0 : 1000));
        ::setsockopt(connection->client.socket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
        const int n = mg_pull(connection, buffer.data() + received, buffer.size() - size_t(received));
        if (n <= 0) {
            // The end of the connection, an error and a timeout all arrive here. Only the clock
            // tells whether the deadline has passed, which decides about the log line.
            late = std::chrono::steady_clock::now() >= connection->headerDeadline;
            break;
        }
        received += n;
    }
    // The later reads (bodies) wait idle_time again.
    timeval idle{};
    idle.tv_sec = long(idleSeconds);
    ::setsockopt(connection->client.socket, SOL_SOCKET, SO_RCVTIMEO, &idle, sizeof(idle));
    if (late) mg_log(connection, "%s: request headers incomplete after header_time, closed", "process_connection");
    // Invalid, incomplete or oversized requests are dropped without an answer.
    if (requestLength <= 0) return;
    RequestInfo& info = connection->request;
    // Converted to host order, which IsLoopback depends on.
    info.remoteIp = ntohl(connection->client.peer.sin_addr.s_addr);
    info.remotePort = ntohs(connection->client.peer.sin_port);
    // Copied before parsing, which writes zeros into the buffer, so that the 400 answer can show
    // the text as received.
    const std::string original(buffer.data(), size_t(received));
    const int parsed = mg_parse_request(buffer.data(), requestLength, info);
    if (parsed == 400) {
        // After a failed parse these may point to fragments. An error handler for status 400
        // therefore has to expect null for both.
        info.method = nullptr;
        info.uri = nullptr;
        mg_send_error(connection, 400, "Bad Request", "Can not parse request: [%.*s]", int(original.size()),
                      original.c_str());
    } else if (parsed == 505) {
        mg_send_error(connection, 505, "HTTP version not supported", "%s", "Weird HTTP version");
    } else {
        // Reading may have taken in the beginning of the body. mg_read_body starts with these
        // bytes before it turns to the socket.
        info.body = buffer.data() + requestLength;
        info.bodyLength = size_t(received - requestLength);
        connection->birthTime = std::time(nullptr);
        mg_normalize_uri(info);
        ProcessRequest(connection);
    }
    // Reached by answered requests, errors included, but not by those dropped above.
    mg_write_access_log(connection);
}

// Sends a complete answer and records the status. A registered error handler replaces the built-in
// text altogether, so callers cannot count on a certain body.
void mg_send_error(ServerConnection* connection, int status, const char* reason, const char* format, ...)
{
    RequestInfo& info = connection->request;
    info.statusCode = status;
    HandlerEntry handler;
    if (mg_find_error_handler(connection->context, status, handler)) {
        handler.function(connection, &info, handler.user);
        return;
    }
    char body[kErrorBodySize] = "";
    // 204 and 304 must not have a body, so the message is left out for them and the length is 0.
    if (status >= 200 && status != 204 && status != 304) {
        const int length = std::snprintf(body, sizeof(body), "Error %d: %s\n", status, reason);
        mg_log(connection, "Error %d: %s", status, reason);
        va_list args;
        va_start(args, format);
        // The details follow the first line and are cut at the end of the buffer. The reason must
        // be short enough for that line to fit, because the remaining size is computed from its
        // full length.
        std::vsnprintf(body + length, sizeof(body) - size_t(length), format, args);
        va_end(args);
    }
    const int length = int(std::strlen(body));
    mg_write_formatted(connection,
                       "HTTP/1.1 %d %s\r\nContent-Type: text/plain\r\nContent-Length: %d\r\nConnection: close\r\n\r\n%s",
                       status, reason, length, body);
    connection->bytesSent += length;
}

// Callers must not answer again after false. In memory mode the body ends up contiguous behind
// info.body; with a sink it passes through in pieces, in order.
bool mg_read_body(ServerConnection* connection, const std::function<bool(const char*, size_t)>* sink, int64_t limit)
{
    RequestInfo& info = connection->request;
    const char* lengthText = mg_find_header(&info, "Content-Length");
    if (!lengthText) {
        mg_send_error(connection, 411, "Length Required", "%s", "");
        return false;
    }
    char* end = nullptr;
    errno = 0;
    const unsigned long long contentLength = std::strtoull(lengthText, &end, 10);
    // Checked before anything is read or reserved, so the limit also bounds the memory taken
    // below. The sign is tested by hand because strtoull accepts "-1" and turns it into a huge
    // number.
    if (errno == ERANGE || end == lengthText || lengthText[0] == '-' || contentLength > uint64_t(limit)) {
        mg_send_error(connection, 413, "Request Entity Too Large", "%s", "Request body is too large");
        return false;
    }
    if (const char* expect = mg_find_header(&info, "Expect")) {
        if (::strcasecmp(expect, "100-continue") != 0) {
            mg_send_error(connection, 417, "Expectation Failed", "%s", "");
            return false;
        }
        // Sent only after the length was accepted, so a client that waits for it does not send a
        // body that would be refused.
        mg_write_formatted(connection, "%s", "HTTP/1.1 100 Continue\r\n\r\n");
    }
    const size_t wanted = size_t(contentLength);
    auto fail = [&] {
        mg_send_error(connection, 577, "Internal Server Error", "%s", "Error handling body data");
        return false;
    };
    // All of the body came with the headers. Bytes beyond the announced length are cut off, and
    // for an empty body the sink is called once with length 0.
    if (info.bodyLength >= wanted) {
        info.bodyLength = wanted;
        return !sink || (*sink)(info.body, wanted) || fail();
    }
    size_t total = info.bodyLength;
    if (sink) {
        if (total > 0 && !(*sink)(info.body, total)) return fail();
    } else {
        // The part already received is copied, so that the rest can be joined to it in one piece.
        connection->bodyCopy.assign(info.body, info.body + total);
        connection->bodyCopy.reserve(wanted);
    }
    char piece[kBodyPiece];
    while (total < wanted) {
        // Never asks for more than is missing, so bytes behind the body stay in the socket.
        const int n = mg_pull(connection, piece, std::min(sizeof(piece), wanted - total));
        if (n <= 0) return fail();
        if (sink) {
            if (!(*sink)(piece, size_t(n))) return fail();
        } else {
            connection->bodyCopy.insert(connection->bodyCopy.end(), piece, piece + n);
        }
        total += size_t(n);
    }
    if (!sink) {
        // Set after the last insert, since growing the vector could have moved its data.
        info.body = connection->bodyCopy.data();
        info.bodyLength = wanted;
    }
    return true;
}

namespace {

// True when the name ends inside a UTF-8 character: a lone continuation
// byte, a lead byte without all its continuations, or a byte no UTF-8 text
// holds. Names in other languages end in whole characters and are fine.
bool EndsInBrokenUtf8(const std::string& name)
{
    // Counts the continuation bytes at the end, then compares with what the byte before them calls
    // for. C3 A9 has one and C3 wants one, so it is whole; C3 alone wants one and has none.
    size_t continuations = 0, i = name.size();
    while (i > 0 && continuations < 4 && (static_cast<unsigned char>(name[i - 1]) & 0xC0) == 0x80) --i, ++continuations;
    if (i == 0) return true;
    const unsigned char lead = static_cast<unsigned char>(name[i - 1]);
    // Matches no count, so a byte that cannot lead is broken. This includes plain ASCII, so the
    // name must end in a byte from 128 up, which mg_checked_path tests first.
    size_t expected = 99;
    if (lead >= 0xC2 && lead <= 0xDF) expected = 1;
    else if (lead >= 0xE0 && lead <= 0xEF) expected = 2;
    else if (lead >= 0xF0 && lead <= 0xF4) expected = 3;
    return continuations != expected;
}

} // namespace

// Looks at the text alone and does not touch the file system. Callers treat the empty result as a
// missing file or an error. A name may not end in a blank, "+", a dot or half a character.
std::string mg_checked_path(const std::string& path)
{
    std::string checked = path;
    while (checked.size() > 1 && checked.back() == '/') checked.pop_back();
    if (checked.empty() || checked.size() >= PATH_MAX) return {};
    const unsigned char last = static_cast<unsigned char>(checked.back());
    const size_t slash = checked.rfind('/');
    const std::string component = checked.substr(slash == std::string::npos ? 0 : slash + 1);
    // Needed since "." and ".." end in a dot but are folders, not names with a dot added.
    const bool dotFolder = component == "." || component == "..";
    if (last == ' ' || last == '+' || (last >= 128 && EndsInBrokenUtf8(checked)) || (last == '.' && !dotFolder)) {
        std::fprintf(stderr, "Rejecting suspicious path: [%s]\n", checked.c_str());
        return {};
    }
    return checked;
}

// Compares resolved paths, so links and ".." have no influence on the result. A base that does not
// exist contains nothing.
bool mg_is_inside(const std::string& path, const std::string& base)
{
    char resolvedBase[PATH_MAX];
    if (!::realpath(base.c_str(), resolvedBase)) return false;
    std::string probe = path;
    char resolved[PATH_MAX];
    while (!::realpath(probe.c_str(), resolved)) {
        // Only a missing part is worth trying one level higher. Other errors, such as a folder
        // without access, count as outside.
        if (errno != ENOENT && errno != ENOTDIR) return false;
        const size_t slash = probe.rfind('/');
        // Shortens the path by one name per round until something exists, at the latest "." or
        // "/", so the loop ends.
        if (slash == std::string::npos) probe = ".";
        else if (slash == 0) probe = "/";
        else probe.resize(slash);
    }
    const std::string folder = resolvedBase;
    const std::string target = resolved;
    if (folder == "/" || target == folder) return true;
    // The slash test keeps neighbours apart: with the base "/srv/www", "/srv/www2/a" begins with
    // the same text but has "2" at that place.
    return target.size() > folder.size() && target.compare(0, folder.size(), folder) == 0
           && target[folder.size()] == '/';
}

bool mg_parse_date(const char* text, time_t& out)
{
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    int day = 0, year = 0, hour = 0, minute = 0, second = 0;
    char month[4] = "";
    // Four spellings are tried in turn, such as "06/Nov/1994 08:49:37" and "Sun, 06 Nov 1994
    // 08:49:37". %3s takes three letters at most, which fits month and leaves the separator for
    // the format.
    const bool read = std::sscanf(text, "%d/%3s/%d %d:%d:%d", &day, month, &year, &hour, &minute, &second) == 6
                      || std::sscanf(text, "%d %3s %d %d:%d:%d", &day, month, &year, &hour, &minute, &second) == 6
                      || std::sscanf(text, "%*3s, %d %3s %d %d:%d:%d", &day, month, &year, &hour, &minute, &second) == 6
                      || std::sscanf(text, "%d-%3s-%d %d:%d:%d", &day, month, &year, &hour, &minute, &second) == 6;
    int monthIndex = -1;
    for (int i = 0; i < 12 && read; ++i)
        if (std::strcmp(month, kMonths[i]) == 0) monthIndex = i;
    if (!read || monthIndex < 0) return false;
    tm time{};
    time.tm_mday = day;
    time.tm_mon = monthIndex;
    // tm counts years from 1900. 1994 gives 94, a two-digit 94 stays 94, and 24 becomes 124, which
    // is 2024.
    time.tm_year = year > 1900 ? year - 1900 : (year < 70 ? year + 100 : year);
    time.tm_hour = hour;
    time.tm_min = minute;
    time.tm_sec = second;
    time.tm_isdst = -1;
    out = std::mktime(&time);
    return true;
}

std::string mg_md5_joined(std::initializer_list<std::string> parts)
{
    std::string text;
    for (const auto& part : parts) {
        // A colon goes before every part but the first. Empty parts keep their place, so {"a", "",
        // "b"} is hashed as "a::b".
        if (!text.empty() || &part != parts.begin()) text += ':';
        text += part;
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr);
    static const char kHex[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        hex += kHex[digest[i] >> 4];
        hex += kHex[digest[i] & 15];
    }
    return hex;
}

// Sets, replaces or, with a null or empty password, removes the user's line for the configured
// realm. Returns 1 on success and 0 on failure. All other lines are copied as they are.
int mg_update_password(ServerContext* context, const char* file, const char* user, const char* password)
{
    if (!file || !user) return 0;
    const std::string realm = mg_option(context, kOptAuthRealm);
    const std::string temporary = std::string(file) + ".tmp";
    // Appending creates a missing file without cutting an existing one, so the reading below works
    // for a first user too.
    if (FILE* touch = std::fopen(file, "a")) {
        std::fclose(touch);
    } else {
        mg_log_context(context, "Cannot open %s: %s", file, std::strerror(errno));
        return 0;
    }
    FILE* in = std::fopen(file, "r");
    FILE* out = in ? std::fopen(temporary.c_str(), "w") : nullptr;
    if (!in || !out) {
        mg_log_context(context, "Cannot open %s: %s", in ? temporary.c_str() : file, std::strerror(errno));
        if (in) std::fclose(in);
        return 0;
    }
    const bool hasPassword = password && *password;
    const std::string newLine =
        std::string(user) + ":" + realm + ":" + mg_md5_joined({user, realm, hasPassword ? password : ""}) + "\n";
    bool found = false;
    bool written = true;
    char line[1024];
    while (std::fgets(line, sizeof(line), in)) {
        std::string lineUser, lineRealm, ha1;
        if (SplitPasswordLine(line, lineUser, lineRealm, ha1) && lineUser == user && lineRealm == realm) {
            // Noted for a removed line as well, and the line is left out of the copy when there is
            // no new password.
            found = true;
            if (hasPassword) written = written && std::fputs(newLine.c_str(), out) >= 0;
            continue;
        }
        written = written && std::fputs(line, out) >= 0;
    }
    if (!found && hasPassword) written = written && std::fputs(newLine.c_str(), out) >= 0;
    std::fclose(in);
    // fclose has to be called even after a failed write, hence its place before the "&&". It may
    // itself report bytes that could not be written.
    written = std::fclose(out) == 0 && written;
    // The finished copy replaces the file in one step, so a request reading passwords meanwhile
    // sees the old or the new file, not half of one.
    if (!written || std::rename(temporary.c_str(), file) != 0) {
        mg_log_context(context, "Cannot open %s: %s", temporary.c_str(), std::strerror(errno));
        std::remove(temporary.c_str());
        return 0;
    }
    return 1;
}

void mg_register_admin_page(ServerContext* context, const std::string& uri)
{
    mg_register_uri_handler(context, uri.c_str(), mg_admin_page, nullptr);
}

// An ordinary URI handler: ProcessRequest has checked passwords and read a posted body before it
// runs.
void mg_admin_page(ServerConnection* connection, const RequestInfo* info, void*)
{
    ServerContext* context = connection->context;
    // Options steer the root, the listeners and the CGI interpreter: only
    // someone at this machine who passed the global password file sets them.
    if (!IsLoopback(info->remoteIp) || mg_option(context, kOptAuthGpass).empty()) {
        mg_send_error(connection, 403, "Forbidden", "%s", "Administration is only open to this machine with auth_gpass set");
        return;
    }
    connection->request.statusCode = 200;
    std::string page = "<html><body><h1>Mongoose v. ";
    page += mg_version_text();
    page += "</h1>";
    if (std::strcmp(info->method, "POST") == 0) {
        const auto name = mg_find_form_value(connection, "o");
        const auto value = mg_find_form_value(connection, "v");
        // A field that was not sent is passed on as null, which differs from one sent empty.
        const int result = mg_set_option(context, name ? name->c_str() : nullptr, value ? value->c_str() : nullptr);
        if (result == -1)
            page += "<p style=\"background: red\">Error setting option \"" + mg_html_escape(name.value_or("(null)"))
                    + "\"</p>";
        else
            page += "<p style=\"color: green\">Saved: " + mg_html_escape(name.value_or("(null)")) + "="
                    + mg_html_escape(value.value_or("NULL")) + "</p>";
    }
    page += "<table border=1><tr><th>Option</th><th>Description</th><th colspan=2>Value</th></tr>";
    // Built after the change was applied, so the table already shows the new value. Each option
    // gets a form of its own with its name in the hidden field "o".
    for (int i = 0; i < mg_get_option_count(); ++i) {
        const char* name = mg_get_option_name(i);
        const std::string value = mg_html_escape(mg_get_option_value(context, name).value_or(""));
        page += "<form method=post><tr><td>" + std::string(name) + "</td><td>"
                + mg_html_escape(mg_get_option_description(i)) + "</td><input type=hidden name=o value='" + name
                + "'><td><input type=text name=v value='" + value
                + "'></td><td><input type=submit value=save></td></form></tr>";
    }
    page += "</table></body></html>";
    // Written apart from the page, so that the count of bytes sent covers the page alone.
    mg_write_formatted(connection, "%s", "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\n\r\n");
    connection->bytesSent += mg_write_bytes(connection, page.data(), page.size());
}

} // namespace Tessarine::Core
