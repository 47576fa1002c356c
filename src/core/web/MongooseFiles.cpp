// The second web server's built-in file services: files with ranges and
// validators, folders (redirect, index file or listing), PUT uploads and
// DELETE. Every path must resolve inside the root (or the alias folder it
// was mapped from), links followed.

#include "core/web/MongooseInternal.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

#include <strings.h>

namespace Tessarine::Core {
namespace {

// Serves a mapped path from the file system. mg_serve_file_request decides what the path calls
// for: a redirect, a listing, an index file, a script, an include page or plain content. SendFile
// settles range and headers, then mg_send_opened_file pushes the content and adds it to the
// connection's bytesSent. connection->pathBase must be set before any of the request methods run,
// since mg_is_inside compares with it. Option lists are walked with the option's mutex held.
// mg_send_error gives the whole answer, so a method returns right after it.
constexpr size_t kFilePiece = 512;

struct MimeType {
    // Compared with its dot, so ".html" does not match a name ending in ".shtml".
    const char* suffix;
    const char* type;
};

const MimeType kMimeTypes[] = {
    {".html", "text/html"},
    {".htm", "text/html"},
    {".shtm", "text/html"},
    {".shtml", "text/html"},
    {".css", "text/css"},
    {".js", "application/x-javascript"},
    {".ico", "image/x-icon"},
    {".gif", "image/gif"},
    {".jpg", "image/jpeg"},
    {".jpeg", "image/jpeg"},
    {".png", "image/png"},
    {".svg", "image/svg+xml"},
    {".torrent", "application/x-bittorrent"},
    {".wav", "audio/x-wav"},
    {".mp3", "audio/x-mp3"},
    {".mid", "audio/mid"},
    {".m3u", "audio/x-mpegurl"},
    {".ram", "audio/x-pn-realaudio"},
    {".ra", "audio/x-pn-realaudio"},
    {".doc", "application/msword"},
    {".exe", "application/octet-stream"},
    {".zip", "application/x-zip-compressed"},
    {".xls", "application/excel"},
    {".tgz", "application/x-tar-gz"},
    {".tar", "application/x-tar"},
    {".gz", "application/x-gunzip"},
    {".arj", "application/x-arj-compressed"},
    {".rar", "application/x-arj-compressed"},
    {".rtf", "application/rtf"},
    {".pdf", "application/pdf"},
    {".swf", "application/x-shockwave-flash"},
    {".mpg", "video/mpeg"},
    {".mpeg", "video/mpeg"},
    {".asf", "video/x-ms-asf"},
    {".avi", "video/x-msvideo"},
    {".bmp", "image/bmp"},
};

// The configured list comes before the built-in table, so an entry there can replace a type. A
// path that matches neither is sent as plain text.
std::string MimeTypeOf(ServerContext* context, const std::string& path)
{
    std::string type;
    {
        // The mutex is held while the callback runs. Calling mg_option for the same option in
        // there would lock it twice and hang.
        std::lock_guard<std::mutex> lock(context->options[kOptMimeTypes].mutex);
        const auto& custom = context->options[kOptMimeTypes].value;
        if (custom)
            mg_for_each_list_item(*custom, [&](const std::string& key, const std::string& value) {
                // True goes on to the next item, false ends the walk, so the first matching suffix
                // wins.
                if (!mg_ends_with_no_case(path, key)) return true;
                type = value;
                return false;
            });
    }
    // A matching item without "=" has an empty value and lands here too: the built-in table then
    // decides.
    if (!type.empty()) return type;
    for (const auto& entry : kMimeTypes)
        if (mg_ends_with_no_case(path, entry.suffix)) return entry.type;
    return "text/plain";
}

// Formats in the server's local time zone. The result must fit 64 bytes with its end mark, because
// strftime leaves the buffer undefined when it does not.
std::string FormatTime(time_t time, const char* format)
{
    tm local{};
    localtime_r(&time, &local);
    char text[64];
    std::strftime(text, sizeof(text), format, &local);
    return text;
}

// Percent-encodes what a link or a Location may not carry as it is; "/" stays.
std::string UrlEncode(const std::string& text)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    // Unsigned, so that bytes from 128 up shift to a table index of 0 to 15: 0xC3 becomes "%C3", a
    // blank (0x20) "%20".
    for (unsigned char c : text) {
        if (std::isalnum(c) || std::strchr("/-_.~!$'()*,;:@", c)) {
            out += char(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

bool IsMethod(const ServerConnection* connection, const char* method)
{
    return std::strcmp(connection->request.method, method) == 0;
}

// Sends the complete answer, so the caller has to return without writing more.
void RefuseOutsideRoot(ServerConnection* connection)
{
    mg_log(connection, "refusing a path outside the root");
    mg_send_error(connection, 403, "Forbidden", "%s", "Access Forbidden");
}

struct ListingEntry {
    std::string name;
    FileInfo info;
};

// Picks the largest unit that fits, in steps of 1024: 1023 stays "1023", 1536 gives "1.5k" and
// 1048576 gives "1.0M".
std::string SizeText(const FileInfo& info)
{
    char text[64];
    const double size = double(info.size);
    if (info.isDirectory) return "[DIRECTORY]";
    if (info.size < 1024)
        std::snprintf(text, sizeof(text), "%lu", static_cast<unsigned long>(info.size));
    else if (info.size < 1048576)
        std::snprintf(text, sizeof(text), "%.1fk", size / 1024.0);
    else if (info.size < 1073741824)
        std::snprintf(text, sizeof(text), "%.1fM", size / 1048576.0);
    else
        std::snprintf(text, sizeof(text), "%.1fG", size / 1073741824.0);
    return text;
}

// Expects path without a trailing slash and a request URI with one. mg_serve_file_request ensures
// both, through mg_checked_path and its redirect.
void SendDirectoryListing(ServerConnection* connection, const std::string& path)
{
    DIR* folder = ::opendir(path.c_str());
    if (!folder) {
        mg_send_error(connection, 500, "Cannot open directory", "Error: opendir(%s): %s", path.c_str(),
                      std::strerror(errno));
        return;
    }
    std::vector<ListingEntry> entries;
    entries.reserve(128);
    while (const dirent* entry = ::readdir(folder)) {
        // Copied at once, as the next readdir may overwrite the entry it returned.
        const std::string name = entry->d_name;
        if (name == "." || name == ".." || name == ".htpasswd") continue;
        ListingEntry item;
        item.name = name;
        // The result is not looked at: for a link without a target the entry keeps its defaults
        // and is listed with size 0 and the earliest time.
        mg_stat(path + "/" + name, item.info);
        entries.push_back(std::move(item));
    }
    ::closedir(folder);

    const RequestInfo& info = connection->request;
    const char* query = info.queryString ? info.queryString : "";
    // The first query letter is the column (n name, d date, s size), the second the direction.
    // "?sd" sorts by size, largest first; no query means by name, ascending.
    const char sortKey = query[0] ? query[0] : 'n';
    const bool descending = query[0] && query[1] == 'd';
    // The column links carry the opposite direction, so following one again reverses the order: a
    // page sorted with "?nd" links to "?na".
    const char linkLetter = descending ? 'a' : 'd';
    std::sort(entries.begin(), entries.end(), [&](const ListingEntry& a, const ListingEntry& b) {
        // Folders stay in front in both directions, since this test comes before the direction is
        // applied.
        if (a.info.isDirectory != b.info.isDirectory) return a.info.isDirectory;
        int order = 0;
        if (sortKey == 'n') order = a.name.compare(b.name);
        else if (sortKey == 's') order = a.info.size < b.info.size ? -1 : (a.info.size > b.info.size ? 1 : 0);
        else if (sortKey == 'd') order = a.info.modified < b.info.modified ? -1 : (a.info.modified > b.info.modified ? 1 : 0);
        // Equal entries give false both ways round, which std::sort requires of its comparison. A
        // column letter other than n, s or d leaves order at 0.
        return descending ? order > 0 : order < 0;
    });

    const std::string uriText = mg_html_escape(info.uri);
    // Percent-encoding makes the URI valid in a link, and the HTML escaping after it makes the
    // result fit into the quoted attribute.
    const std::string uriLink = mg_html_escape(UrlEncode(info.uri));
    std::string page = "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Type: text/html; charset=utf-8\r\n\r\n";
    // Remembered because header and page go out in one write, while bytesSent counts page bytes
    // alone.
    const size_t headerLength = page.size();
    char text[1024];
    // The two "%s" arguments put the placeholders back into the text, so the fixed buffer never
    // has to hold the URI.
    std::snprintf(text, sizeof(text),
                  "<html><head><title>Index of %s</title><style>th {text-align: left;}</style></head><body><h1>Index "
                  "of %s</h1><pre><table cellpadding=\"0\"><tr><th><a href=\"?n%c\">Name</a></th><th><a "
                  "href=\"?d%c\">Modified</a></th><th><a href=\"?s%c\">Size</a></th></tr><tr><td colspan=\"3\"><hr></td></tr>",
                  "%s", "%s", linkLetter, linkLetter, linkLetter);
    // The URI may be long: substituted after formatting.
    std::string head = text;
    head.replace(head.find("%s"), 2, uriText);
    head.replace(head.find("%s"), 2, uriText);
    page += head;
    page += "<tr><td><a href=\"" + uriLink + "..\">Parent directory</a></td><td>&nbsp;-</td><td>&nbsp;&nbsp;-</td></tr>\n";
    for (const auto& entry : entries) {
        const std::string slash = entry.info.isDirectory ? "/" : "";
        page += "<tr><td><a href=\"" + uriLink + mg_html_escape(UrlEncode(entry.name)) + slash + "\">"
                + mg_html_escape(entry.name) + slash + "</a></td><td>&nbsp;"
                + FormatTime(entry.info.modified, "%d-%b-%Y %H:%M") + "</td><td>&nbsp;&nbsp;" + SizeText(entry.info)
                + "</td></tr>\n";
    }
    page += "</table></body></html>";
    connection->request.statusCode = 200;
    const int64_t sent = mg_write_bytes(connection, page.data(), page.size());
    // When the write broke off inside the header, or failed, no page byte was sent and nothing is
    // added.
    if (sent > int64_t(headerLength)) connection->bytesSent += sent - int64_t(headerLength);
}

// Reads "bytes=first-last", "bytes=first-" or "bytes=-suffix". False when
// the header does not read that way (the whole file is sent).
bool ParseRange(const char* header, int64_t size, int64_t& first, int64_t& last, bool& satisfiable)
{
    if (!header || std::strncmp(header, "bytes=", 6) != 0) return false;
    const char* p = header + 6;
    char* end = nullptr;
    // The suffix form asks for the final bytes: with size 1000, "bytes=-200" gives first 800 and
    // last 999.
    if (*p == '-') {
        if (!std::isdigit(static_cast<unsigned char>(p[1]))) return false;
        const unsigned long long suffix = std::strtoull(p + 1, &end, 10);
        satisfiable = suffix > 0 && size > 0;
        // A suffix longer than the file is cut to its size, so first never falls below 0 and the
        // whole file is sent.
        first = size - int64_t(std::min<unsigned long long>(suffix, uint64_t(size)));
        last = size - 1;
        return true;
    }
    if (!std::isdigit(static_cast<unsigned char>(*p))) return false;
    const unsigned long long from = std::strtoull(p, &end, 10);
    if (*end != '-') return false;
    ++end;
    // Stands for the open form: with size 1000, "bytes=500-" ends at 999. The test for size 0
    // keeps the subtraction from wrapping round.
    unsigned long long to = uint64_t(size > 0 ? size - 1 : 0);
    if (std::isdigit(static_cast<unsigned char>(*end))) to = std::strtoull(end, &end, 10);
    // A start at or behind the end of the file cannot be served, which covers an empty file as
    // well. An end before the start is refused likewise.
    satisfiable = from < uint64_t(size) && to >= from;
    first = int64_t(std::min<unsigned long long>(from, uint64_t(size)));
    // An end behind the file is cut back: "bytes=900-5000" of 1000 bytes ends at 999. Taking the
    // minimum first also keeps huge numbers within the signed type.
    last = int64_t(std::min<unsigned long long>(to, uint64_t(size > 0 ? size - 1 : 0)));
    return true;
}

// Uses the size and time the caller read earlier, so info has to belong to path. When an index
// file replaced a folder, the caller has replaced info too.
void SendFile(ServerConnection* connection, const std::string& path, const FileInfo& info)
{
    const std::string type = MimeTypeOf(connection->context, path);
    // Opened before any header is written, since a failure can be answered with 500 only as long
    // as no status line has gone out.
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        mg_send_error(connection, 500, "Internal Server Error", "fopen(%s): %s", path.c_str(), std::strerror(errno));
        return;
    }
    int status = 200;
    const char* reason = "OK";
    int64_t length = info.size;
    std::string rangeLine;
    int64_t first = 0, last = 0;
    bool satisfiable = true;
    // False leaves the answer at status 200 with the full length. True means the header was a
    // range, which may still not be satisfiable.
    if (ParseRange(mg_find_header(&connection->request, "Range"), info.size, first, last, satisfiable)) {
        if (!satisfiable) {
            std::fclose(file);
            connection->request.statusCode = 416;
            mg_write_formatted(connection,
                               "HTTP/1.1 416 Requested Range Not Satisfiable\r\nContent-Range: bytes */%lld\r\n"
                               "Content-Length: 0\r\nConnection: close\r\n\r\n",
                               static_cast<long long>(info.size));
            return;
        }
        status = 206;
        reason = "Partial Content";
        ::fseeko(file, first, SEEK_SET);
        // Both ends are included, hence the 1: first 800 and last 999 make 200 bytes.
        length = last - first + 1;
        char line[128];
        std::snprintf(line, sizeof(line), "Content-Range: bytes %lld-%lld/%lld\r\n", static_cast<long long>(first),
                      static_cast<long long>(first + length - 1), static_cast<long long>(info.size));
        rangeLine = line;
    }
    const std::string now = FormatTime(std::time(nullptr), "%a, %d %b %Y %H:%M:%S %Z");
    const std::string modified = FormatTime(info.modified, "%a, %d %b %Y %H:%M:%S %Z");
    char etag[64];
    // Time and size in hexadecimal make the tag, so it changes when either does: time 16 and size
    // 255 give "10.ff". It describes the whole file, also in a partial answer.
    std::snprintf(etag, sizeof(etag), "%lx.%lx", static_cast<unsigned long>(uint32_t(info.modified)),
                  static_cast<unsigned long>(uint32_t(info.size)));
    connection->request.statusCode = status;
    // rangeLine brings its own line end. When it is empty the last "%s" vanishes and the "\r\n"
    // behind it closes the header.
    mg_write_formatted(connection,
                       "HTTP/1.1 %d %s\r\nDate: %s\r\nLast-Modified: %s\r\nEtag: \"%s\"\r\nContent-Type: %.*s\r\n"
                       "Content-Length: %lld\r\nConnection: close\r\nAccept-Ranges: bytes\r\n%s\r\n",
                       status, reason, now.c_str(), modified.c_str(), etag, int(type.size()), type.c_str(),
                       static_cast<long long>(length), rangeLine.c_str());
    // HEAD gets the same headers, Content-Length included, but no content.
    if (!IsMethod(connection, "HEAD")) mg_send_opened_file(connection, file, length);
    std::fclose(file);
}

} // namespace

// Follows links, so a link reports what it points to. On failure, which includes an empty path,
// info is left as it was.
bool mg_stat(const std::string& path, FileInfo& info)
{
    struct stat status;
    if (path.empty() || ::stat(path.c_str(), &status) != 0) return false;
    info.isDirectory = S_ISDIR(status.st_mode);
    info.size = int64_t(status.st_size);
    info.modified = status.st_mtime;
    return true;
}

// Starts at the file's current position, which is how SendFile sends a range after seeking. The
// caller keeps the file and closes it.
void mg_send_opened_file(ServerConnection* connection, FILE* file, int64_t length)
{
    char piece[kFilePiece];
    int64_t done = 0;
    while (length < 0 || done < length) {
        // The last piece is cut to what remains: for length 1200 the reads ask for 512, 512 and
        // 176 bytes.
        const size_t wanted = length < 0 ? sizeof(piece) : size_t(std::min<int64_t>(int64_t(sizeof(piece)), length - done));
        const size_t read = std::fread(piece, 1, wanted, file);
        if (read == 0) break;
        const int64_t sent = mg_push(connection, piece, read);
        if (sent > 0) connection->bytesSent += sent;
        // A short or failed push means the connection is lost, so reading on would serve nothing.
        if (sent != int64_t(read)) break;
        done += int64_t(read);
        if (read < wanted) break;
    }
}

// Takes path by value because it is replaced twice, by its checked form and perhaps by an index
// file.
void mg_serve_file_request(ServerConnection* connection, std::string path)
{
    ServerContext* context = connection->context;
    const RequestInfo& request = connection->request;
    FileInfo info;
    // A rejected path comes back empty, for which mg_stat is false, so it is answered like a file
    // that does not exist.
    path = mg_checked_path(path);
    if (!mg_stat(path, info)) {
        mg_send_error(connection, 404, "Not Found", "%s", "File not found");
        return;
    }
    if (!mg_is_inside(path, connection->pathBase)) {
        RefuseOutsideRoot(connection);
        return;
    }
    const std::string uri = request.uri;
    // The slash has to be there before a listing is made: its links join URI and name, and "/docs"
    // with "a.txt" would give "/docsa.txt".
    if (info.isDirectory && (uri.empty() || uri.back() != '/')) {
        connection->request.statusCode = 301;
        mg_write_formatted(connection, "HTTP/1.1 301 Moved Permanently\r\nLocation: %s/\r\nContent-Length: 0\r\n\r\n",
                           UrlEncode(uri).c_str());
        return;
    }
    if (info.isDirectory) {
        std::string index;
        {
            std::lock_guard<std::mutex> lock(context->options[kOptIndexFiles].mutex);
            const auto& names = context->options[kOptIndexFiles].value;
            if (names)
                mg_for_each_list_item(*names, [&](const std::string& key, const std::string& value) {
                    // The list walk splits items at "=", so a file name that holds one is put
                    // together again here.
                    const std::string candidate = path + "/" + (value.empty() ? key : key + "=" + value);
                    FileInfo candidateInfo;
                    if (!mg_stat(candidate, candidateInfo)) return true;
                    index = candidate;
                    // From here on info describes the index file, and the date test and SendFile
                    // work with its time and size.
                    info = candidateInfo;
                    return false;
                });
        }
        if (index.empty()) {
            if (mg_option_is_true(context, kOptDirList))
                SendDirectoryListing(connection, path);
            else
                mg_send_error(connection, 403, "Directory Listing Denied", "%s", "Directory listing denied");
            return;
        }
        // Checked again because the index file may itself be a link that leads out of the folder
        // just approved.
        if (!mg_is_inside(index, connection->pathBase)) {
            RefuseOutsideRoot(connection);
            return;
        }
        path = index;
    }
    const std::string cgiSuffixes = mg_option(context, kOptCgiExt);
    // Comes before the plain file service, so that a script is run and not sent as text. The path
    // may be an index file by now.
    if (mg_ends_with_listed_suffix(path, cgiSuffixes)) {
        if (IsMethod(connection, "GET") || IsMethod(connection, "POST"))
            mg_serve_cgi(connection, path);
        else
            mg_send_error(connection, 501, "Not Implemented", "Method %s is not implemented", request.method);
        return;
    }
    if (mg_ends_with_listed_suffix(path, mg_option(context, kOptSsiExt))) {
        mg_serve_ssi(connection, path);
        return;
    }
    time_t since = 0;
    const char* sinceText = mg_find_header(&request, "If-Modified-Since");
    if (sinceText && mg_parse_date(sinceText, since) && since > info.modified) {
        mg_send_error(connection, 304, "Not Modified", "%s", "");
        return;
    }
    SendFile(connection, path, info);
}

// Creates missing folders on the way, then stores the body. A path ending in "/" creates the
// folder alone and reads no body.
void mg_put_file(ServerConnection* connection, const std::string& path)
{
    if (path.empty() || !mg_is_inside(path, connection->pathBase)) {
        RefuseOutsideRoot(connection);
        return;
    }
    const bool namesFolder = path.back() == '/';
    // mg_checked_path strips trailing slashes, and with them the mark by which the loop below
    // knows that a folder is meant.
    const std::string checked = namesFolder ? path : mg_checked_path(path);
    if (checked.empty()) {
        mg_send_error(connection, 404, "Not Found", "%s", "File not found");
        return;
    }
    FileInfo info;
    // Must be asked before fopen, which creates the file: afterwards a new file could not be told
    // from a replaced one. The cleanup at the end relies on this too.
    const int status = mg_stat(checked, info) ? 200 : 201;
    connection->request.statusCode = status;
    if (mg_find_header(&connection->request, "Range")) {
        mg_send_error(connection, 501, "Not Implemented", "%s", "Range support for PUT requests is not implemented");
        return;
    }
    // Visits the folders from the top down, as mkdir makes one level at a time. "/srv/up/a.txt"
    // checks "/srv", then "/srv/up". Starting at 2 passes over the leading slash.
    for (size_t i = 2; i < checked.size(); ++i) {
        if (checked[i] != '/') continue;
        const std::string folder = checked.substr(0, i);
        FileInfo folderInfo;
        if (!mg_stat(folder, folderInfo) && ::mkdir(folder.c_str(), 0755) != 0) {
            mg_send_error(connection, 500, "Internal Server Error", "put_dir(%s): %s", folder.c_str(),
                          std::strerror(errno));
            return;
        }
        // The slash is the last character, so the folder was the goal.
        if (i + 1 == checked.size()) {
            mg_write_formatted(connection, "HTTP/1.1 %d OK\r\nContent-Length: 0\r\n\r\n", status);
            return;
        }
    }
    FILE* file = std::fopen(checked.c_str(), "wb");
    if (!file) {
        mg_send_error(connection, 500, "Internal Server Error", "fopen(%s): %s", checked.c_str(), std::strerror(errno));
        return;
    }
    const std::function<bool(const char*, size_t)> sink = [file](const char* data, size_t length) {
        // A short write, as on a full disk, returns false and makes mg_read_body stop with an
        // error answer.
        return std::fwrite(data, 1, length, file) == length;
    };
    const int64_t limit = mg_option_integer(connection->context, kOptMaxPutSize, 0);
    // False means that mg_read_body has already answered, so no second answer may follow.
    const bool stored = mg_read_body(connection, &sink, limit);
    // Closing writes out what is still buffered, so an upload counts as stored only when this
    // succeeds too.
    const bool closed = std::fclose(file) == 0;
    if (stored && closed) {
        connection->request.statusCode = status;
        mg_write_formatted(connection, "HTTP/1.1 %d OK\r\nContent-Length: 0\r\n\r\n", status);
    } else if (status == 201) {
        // A refused or broken upload leaves no partial new file behind.
        ::unlink(checked.c_str());
    }
}

// unlink takes away a link itself and not its target. It fails for a folder, which is then
// answered with 500.
void mg_delete_file(ServerConnection* connection, const std::string& path)
{
    const std::string checked = mg_checked_path(path);
    FileInfo info;
    if (mg_stat(checked, info) && !mg_is_inside(checked, connection->pathBase)) {
        RefuseOutsideRoot(connection);
        return;
    }
    if (checked.empty() || ::unlink(checked.c_str()) != 0) {
        mg_send_error(connection, 500, "Internal Server Error", "remove(%s): %s", checked.c_str(), std::strerror(errno));
        return;
    }
    mg_send_error(connection, 200, "OK", "%s", "");
}

} // namespace Tessarine::Core
