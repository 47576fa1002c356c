#pragma once
// The engine's second, self-contained HTTP/1.1 server ("Mongoose" 2.8 on its
// administration page). It serves files from a root folder, lists folders,
// runs CGI programs and server-side includes, stores PUT uploads, deletes
// files, checks digest authorisation against password files and hands
// requests whose URI matches a registered pattern to handler functions.
//
// The server is plain functions over a context (one per started server) and
// a connection (one per accepted client, owned by the worker thread serving
// it). Errors are reported through the error log and return values; nothing
// throws. Every connection carries exactly one request and is then closed.
//
// Listening sockets bind the loopback address unless an item of "ports"
// names an address ("0.0.0.0:8080" for every interface). Port 0 lets the
// system choose; mg_get_listening_port tells which it chose.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace Tessarine::Core {

struct ServerContext;
struct ServerConnection;

struct RequestHeader {
    const char* name = nullptr;
    const char* value = nullptr;
};

// The part of a request handed to handlers. The texts point into the
// connection's request buffer and live as long as the request.
struct RequestInfo {
    static constexpr int kMaxHeaders = 64;

    const char* method = nullptr;
    char* uri = nullptr;
    const char* queryString = nullptr; // text after "?", or null
    const char* body = nullptr;
    size_t bodyLength = 0;
    std::string remoteUser;            // set by digest parsing
    uint32_t remoteIp = 0;             // host order
    int remotePort = 0;
    int httpMajor = 0;
    int httpMinor = 0;
    int statusCode = -1;               // -1 until a response decides it
    int headerCount = 0;
    RequestHeader headers[kMaxHeaders];
};

// Writes the whole response itself (status line, headers, body).
using RequestCallback = void (*)(ServerConnection* connection, const RequestInfo* info, void* user);
// Replaces the error-log writer.
using LogHandler = void (*)(ServerConnection* connection, const RequestInfo* info, const char* message);
// Fills the private key's password into buffer; its length.
using KeyPasswordHandler = int (*)(char* buffer, int size, int rwflag, void* user);

// A new running server, or null (logged).
ServerContext* mg_start();
// Stops the server, waits for its threads and frees it.
void mg_stop_server(ServerContext* context);
// 1 on success, 0 when the option's check failed (the value is stored all
// the same), -1 for a name that is not an option.
int mg_set_option(ServerContext* context, const char* name, const char* value);
// The stored text; none when unset or for a name that is not an option.
std::optional<std::string> mg_get_option_value(ServerContext* context, const char* name);
// The number of options and the name of one of them (table order).
int mg_get_option_count();
const char* mg_get_option_name(int index);
// The port the listener at index is bound to (0 when there is none).
int mg_get_listening_port(ServerContext* context, int index);

// Registering with a null function removes the first entry with the same
// pattern and kind (for error handlers: status 0 or equal).
void mg_register_uri_handler(ServerContext* context, const char* pattern, RequestCallback function, void* user);
void mg_register_auth_handler(ServerContext* context, const char* pattern, RequestCallback function, void* user);
void mg_register_error_handler(ServerContext* context, int status, RequestCallback function, void* user);
void mg_set_log_handler(ServerContext* context, LogHandler function);
void mg_set_key_password_handler(ServerContext* context, KeyPasswordHandler function);

// Both return the number of bytes sent, or -1 when sending failed.
int64_t mg_write_bytes(ServerConnection* connection, const void* data, size_t length);
int64_t mg_write_formatted(ServerConnection* connection, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

const char* mg_find_header(const RequestInfo* info, const char* name);
// The value of a form field from the query string or the body (the body
// wins), URL-decoded with "+" read as a blank; none when absent.
std::optional<std::string> mg_find_form_value(ServerConnection* connection, const char* name);
// Lets a request that an authorisation handler holds go on.
void mg_grant_access(ServerConnection* connection);
// Sets (or, with an empty password, removes) the user's line for the
// auth_realm realm in a password file. 1 on success, 0 when a file could not
// be opened or replaced.
int mg_update_password(ServerContext* context, const char* file, const char* user, const char* password);

const char* mg_version_text();

// The request parser on its own (the worker and the fuzz target use it).
// The request length: the offset just past the blank line ending the
// headers; 0 while incomplete; -1 for a byte that no request may hold.
int mg_get_request_length(const char* buffer, int length);
// Parses the request line and headers in place (buffer[requestLength - 1]
// becomes a terminator). 0 when well-formed, 400 when not, 505 for an HTTP
// version other than 1.0 and 1.1.
int mg_parse_request(char* buffer, int requestLength, RequestInfo& info);
// Cuts the query string off the URI, URL-decodes the rest and removes
// repeated separators and every ".." behind a separator (in place).
void mg_normalize_uri(RequestInfo& info);

} // namespace Tessarine::Core
