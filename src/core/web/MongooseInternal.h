#pragma once
// What the second web server's source files share: the context and the
// connection, the option indices and the helpers one file offers the others.

#include "core/system/LogRateLimit.h"
#include "core/web/Mongoose.h"

#include <netinet/in.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

typedef struct ssl_st SSL;
typedef struct ssl_ctx_st SSL_CTX;

namespace Tessarine::Core {

enum OptionIndex {
    kOptRoot = 0,
    kOptIndexFiles = 1,
    kOptPorts = 2,
    kOptDirList = 3,
    kOptCgiExt = 4,
    kOptCgiInterp = 5,
    kOptCgiEnv = 6,
    kOptSsiExt = 7,
    kOptAuthRealm = 8,
    kOptAuthGpass = 9,
    kOptAuthPut = 10,
    kOptAccessLog = 11,
    kOptErrorLog = 12,
    kOptSslCert = 13,
    kOptAliases = 14,
    kOptAcl = 15,
    kOptProtect = 17,
    kOptAdminUri = 20,
    kOptMaxThreads = 21,
    kOptIdleTime = 22,
    kOptMimeTypes = 23,
    kOptMaxBodySize = 24,
    kOptMaxPutSize = 25,
    kOptCgiTimeout = 26,
    kOptMaxClientConnections = 27,
    kOptHeaderTime = 28,
    kOptionSlots = 29,
};

struct Listener {
    int socket = -1;
    sockaddr_in address{};
    bool ssl = false;
};

struct AcceptedSocket {
    int socket = -1;
    sockaddr_in peer{};
    sockaddr_in local{};
    bool ssl = false;
};

struct HandlerEntry {
    std::string pattern;
    bool hasPattern = false;
    RequestCallback function = nullptr;
    bool isAuthHandler = false;
    int status = -1;
    void* user = nullptr;
};

struct OptionSlot {
    std::optional<std::string> value;
    std::mutex mutex;
};

struct ServerContext {
    static constexpr int kMaxListeners = 9;
    static constexpr int kMaxHandlers = 19;
    static constexpr int kQueueSize = 20;

    std::atomic<int> stopFlag{0};
    SSL_CTX* sslContext = nullptr;
    FILE* accessLog = nullptr;
    FILE* errorLog = stderr;
    std::mutex logMutex;

    std::vector<Listener> listeners;        // guarded by the ports option
    std::vector<HandlerEntry> handlers;     // guarded by registryMutex
    std::mutex registryMutex;
    OptionSlot options[kOptionSlots];

    std::atomic<int> maxThreads{100};
    int numThreads = 0;
    int numIdle = 0;
    std::mutex contextMutex;                // queue, thread and idle counts
    std::condition_variable threadEnded;
    std::condition_variable queueNotEmpty;
    std::condition_variable queueNotFull;
    AcceptedSocket queue[kQueueSize];
    uint64_t head = 0;
    uint64_t tail = 0;
    // Connections queued or being served, by client address (host order).
    std::map<uint32_t, int> clientConnections;
    // The records of refused connections, bounded.
    Tessarine::Core::LogRateLimit refusals;

    KeyPasswordHandler keyPasswordHandler = nullptr;
    LogHandler logHandler = nullptr;

    std::thread masterThread;
    int wakePipe[2] = {-1, -1};             // wakes the master thread's wait
};

struct ServerConnection {
    RequestInfo request;
    ServerContext* context = nullptr;
    SSL* ssl = nullptr;
    AcceptedSocket client;
    time_t birthTime = 0;
    // The request line and headers must have arrived by then.
    std::chrono::steady_clock::time_point headerDeadline = std::chrono::steady_clock::time_point::max();
    std::vector<char> bodyCopy;             // the body when it left the request buffer
    bool authorised = false;                // an authorisation handler granted access
    int64_t bytesSent = 0;
    std::string pathBase;                   // the folder the mapped path must stay inside
};

// Context-wide helpers (MongooseContext.cpp).
void mg_log(ServerConnection* connection, const char* format, ...) __attribute__((format(printf, 2, 3)));
void mg_log_context(ServerContext* context, const char* format, ...) __attribute__((format(printf, 2, 3)));
// A copy of an option's text under its mutex ("" when unset).
std::string mg_option(ServerContext* context, int index);
const char* mg_get_option_description(int index);
bool mg_option_is_true(ServerContext* context, int index);
int64_t mg_option_integer(ServerContext* context, int index, int64_t fallback);
// Sends all bytes on the connection (socket or TLS); -1 on a connection loss.
int64_t mg_push(ServerConnection* connection, const char* data, size_t length);
// Receives at most length bytes: the count, 0 at the end, -1 on an error.
int mg_pull(ServerConnection* connection, char* buffer, size_t length);
// Calls function for every item of a comma list, with the item split at its
// first "=" (value empty when there is none); stops when it returns false.
void mg_for_each_list_item(const std::string& list, const std::function<bool(const std::string& key,
                                                                             const std::string& value)>& function);
// A suffix test without regard to case; the suffix only counts when shorter
// than the text.
bool mg_ends_with_no_case(const std::string& text, const std::string& suffix);
// The same over a comma list of suffixes.
bool mg_ends_with_listed_suffix(const std::string& text, const std::string& suffixes);
// "Mongoose"-style HTML escaping of text shown on a page.
std::string mg_html_escape(const std::string& text);
// Matches the pattern ("*" any run) against the whole text.
bool mg_match_pattern(const char* pattern, const char* text);
// The handler entry that serves this URI, if any (registry mutex held inside).
bool mg_find_handler(ServerContext* context, const char* uri, bool authHandler, HandlerEntry& out);
bool mg_find_error_handler(ServerContext* context, int status, HandlerEntry& out);
void mg_write_access_log(ServerConnection* connection);
// The verdict of an ACL list for an address (host order): 1 admitted, 0
// refused, -1 for a malformed list (logged).
int mg_evaluate_acl(ServerContext* context, const std::string& list, uint32_t address);

// Requests (MongooseRequest.cpp).
void mg_process_connection(ServerConnection* connection);
// Header lines from p (zero-terminated text) up to the blank line or the
// 64th header, split in place.
void mg_parse_headers(char* p, RequestInfo& info);
void mg_send_error(ServerConnection* connection, int status, const char* reason, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
// Reads the request body into sink (or, without one, into memory as the
// request's body). limit bounds the body (413 beyond it). True on success;
// false after an error answer.
bool mg_read_body(ServerConnection* connection, const std::function<bool(const char*, size_t)>* sink,
                  int64_t limit);
struct DigestFields {
    std::string user, cnonce, response, uri, qop, nc, nonce;
};
// The fields of a "Digest ..." Authorization header; false when it is not one.
bool mg_parse_digest(const char* header, DigestFields& fields);
// The path handed to the file system: empty (and logged) when suspicious.
std::string mg_checked_path(const std::string& path);
// True when the resolved path (links followed; for a path that does not
// exist yet, its deepest existing folder) lies inside the resolved base.
bool mg_is_inside(const std::string& path, const std::string& base);
bool mg_parse_date(const char* text, time_t& out);
void mg_register_admin_page(ServerContext* context, const std::string& uri);
void mg_admin_page(ServerConnection* connection, const RequestInfo* info, void* user);

// Files (MongooseFiles.cpp).
struct FileInfo {
    bool isDirectory = false;
    int64_t size = 0;
    time_t modified = 0;
};
bool mg_stat(const std::string& path, FileInfo& info);
void mg_serve_file_request(ServerConnection* connection, std::string path);
void mg_put_file(ServerConnection* connection, const std::string& path);
void mg_delete_file(ServerConnection* connection, const std::string& path);
// Sends length bytes (or, with a negative length, everything to the end) of
// an open file in pieces of 512 bytes.
void mg_send_opened_file(ServerConnection* connection, FILE* file, int64_t length);

// CGI and includes (MongooseCgi.cpp).
void mg_serve_cgi(ServerConnection* connection, const std::string& path);
void mg_serve_ssi(ServerConnection* connection, const std::string& path);

// MD5 of the texts joined by ":" in lower-case hexadecimal.
std::string mg_md5_joined(std::initializer_list<std::string> parts);

} // namespace Tessarine::Core
