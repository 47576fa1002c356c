// The second web server's context: options, listeners, the master and
// worker threads with the socket queue between them, access control, TLS
// set-up, the handler registry, logging and the output primitives.

#include "core/web/MongooseInternal.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstring>
#include <ctime>

namespace Tessarine::Core {
namespace {

constexpr const char* kVersion = "2.8";
constexpr size_t kFormatBufferSize = 81920;
constexpr int kListenBacklog = 128;

using OptionCheck = int (*)(ServerContext* context, const char* value);

// One row of the option table. index is the slot in the context's options array. check may be
// null; it gets the new value before that is stored, also applies its effect, and returns 1 for
// success.
struct OptionDescription {
    const char* name;
    int index;
    const char* defaultValue;
    const char* description;
    OptionCheck check;
};

int CheckPorts(ServerContext* context, const char* value);
int CheckKeyValueList(ServerContext* context, const char* value);
int CheckGlobalPasswords(ServerContext* context, const char* value);
int CheckAccessLog(ServerContext* context, const char* value);
int CheckErrorLog(ServerContext* context, const char* value);
int CheckAdminUri(ServerContext* context, const char* value);
int CheckAcl(ServerContext* context, const char* value);
int CheckMaxThreads(ServerContext* context, const char* value);
int CheckSslCertificate(ServerContext* context, const char* value);

// In the order the administration page lists them.
const OptionDescription kOptions[] = {
    {"root", kOptRoot, nullptr, "\tWeb root directory", nullptr},
    {"index_files", kOptIndexFiles, "index.html,index.htm,index.cgi", "Index files", nullptr},
    {"ssl_cert", kOptSslCert, nullptr, "SSL certificate file", CheckSslCertificate},
    {"ports", kOptPorts, nullptr, "Listening ports", CheckPorts},
    // Listings show every name in a folder: only on request.
    {"dir_list", kOptDirList, "no", "Directory listing", nullptr},
    {"protect", kOptProtect, nullptr, "URI to htpasswd mapping", CheckKeyValueList},
    // Nothing under the root runs as a program unless the host says so.
    {"cgi_ext", kOptCgiExt, nullptr, "CGI extensions", nullptr},
    {"cgi_interp", kOptCgiInterp, nullptr, "CGI interpreter to use with all CGI scripts", nullptr},
    {"cgi_env", kOptCgiEnv, nullptr, "Custom CGI enviroment variables", CheckKeyValueList},
    {"ssi_ext", kOptSsiExt, ".shtml,.shtm", "SSI extensions", nullptr},
    {"auth_realm", kOptAuthRealm, "tessarine.local", "Authentication domain name", nullptr},
    {"auth_gpass", kOptAuthGpass, nullptr, "Global passwords file", CheckGlobalPasswords},
    {"auth_PUT", kOptAuthPut, nullptr, "PUT,DELETE auth file", nullptr},
    {"access_log", kOptAccessLog, nullptr, "Access log file", CheckAccessLog},
    {"error_log", kOptErrorLog, nullptr, "Error log file", CheckErrorLog},
    {"aliases", kOptAliases, nullptr, "Path=URI mappings", CheckKeyValueList},
    {"admin_uri", kOptAdminUri, nullptr, "Administration page URI", CheckAdminUri},
    {"acl", kOptAcl, nullptr, "\tAllow/deny IP addresses/subnets", CheckAcl},
    {"max_threads", kOptMaxThreads, "100", "Maximum simultaneous threads to spawn", CheckMaxThreads},
    {"idle_time", kOptIdleTime, "10", "Time in seconds connection stays idle", nullptr},
    {"mime_types", kOptMimeTypes, nullptr, "Comma separated list of ext=mime_type pairs", CheckKeyValueList},
    {"max_body_size", kOptMaxBodySize, "1048576", "Largest request body held in memory (bytes)", nullptr},
    {"max_put_size", kOptMaxPutSize, "104857600", "Largest PUT upload (bytes)", nullptr},
    {"cgi_timeout", kOptCgiTimeout, "30", "Seconds a CGI program may run", nullptr},
    // One client cannot hold every worker: past this many connections at a
    // time, its next ones are answered 503 and closed by the accepting thread.
    {"max_client_connections", kOptMaxClientConnections, "8", "Simultaneous connections one client address may hold",
     nullptr},
    // A client that trickles its request line and headers loses the
    // connection when they are not whole by then, however often it sends.
    {"header_time", kOptHeaderTime, "10", "Seconds a request's line and headers may take to arrive", nullptr},
};
constexpr int kOptionCount = int(sizeof(kOptions) / sizeof(kOptions[0]));

// Names are compared with their case, so "auth_PUT" is found and "auth_put" is not.
const OptionDescription* FindOption(const char* name)
{
    if (!name) return nullptr;
    for (const auto& option : kOptions)
        if (std::strcmp(option.name, name) == 0) return &option;
    return nullptr;
}

// The placeholder connection of messages about the context as a whole.
void LogV(ServerContext* context, ServerConnection* connection, const char* format, va_list args)
{
    // Messages are cut to 511 characters.
    char message[512];
    std::vsnprintf(message, sizeof(message), format, args);
    ServerConnection placeholder;
    if (!connection) {
        placeholder.context = context;
        connection = &placeholder;
    }
    // A log handler takes the place of the file altogether and is called without logMutex held.
    if (LogHandler handler = context->logHandler) {
        handler(connection, &connection->request, message);
        return;
    }
    // The mutex is not recursive: code that already holds logMutex must not log through here. It
    // also keeps OpenLogFile from closing the file between these writes.
    std::lock_guard<std::mutex> lock(context->logMutex);
    FILE* log = context->errorLog;
    if (!log) return;
    char address[INET_ADDRSTRLEN] = "0.0.0.0";
    inet_ntop(AF_INET, &connection->client.peer.sin_addr, address, sizeof(address));
    std::fprintf(log, "[%010lu] [error] [client %s] ", static_cast<unsigned long>(std::time(nullptr)), address);
    if (connection->request.method)
        std::fprintf(log, "%s %s: ", connection->request.method,
                     connection->request.uri ? connection->request.uri : "");
    std::fprintf(log, "%s\n", message);
}

// While the master thread runs, the caller must hold the mutex of the ports option, which guards
// the listener list.
void CloseListeners(ServerContext* context)
{
    for (auto& listener : context->listeners) ::close(listener.socket);
    context->listeners.clear();
}

// TCP socket, address reuse, bind, listen; -1 (logged) on failure.
int OpenListeningPort(ServerContext* context, const sockaddr_in& address)
{
    const int handle = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    // SO_REUSEADDR has to be set before bind; it lets a restarted server take its port while old
    // connections still linger. The chain stops at the first failing call.
    if (handle >= 0 && ::setsockopt(handle, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on)) == 0
        && ::bind(handle, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0
        && ::listen(handle, kListenBacklog) == 0)
        return handle;
    // errno is saved because close may overwrite it before the message is written.
    const int error = errno;
    if (handle >= 0) ::close(handle);
    mg_log_context(context, "%s(%d): %s", "mg_open_listening_port", ntohs(address.sin_port), std::strerror(error));
    return -1;
}

// Replaces the whole listener list. The old sockets are closed first so that the new list can name
// the same ports again. A bad item ends the walk with 0, and listeners opened before it stay open.
// mg_set_option holds the ports mutex around this call.
int CheckPorts(ServerContext* context, const char* value)
{
    CloseListeners(context);
    int result = 1;
    mg_for_each_list_item(value ? value : "", [&](const std::string& key, const std::string& rest) {
        // The list walker splits at "=", so the item is put together again for parsing and
        // messages.
        const std::string item = rest.empty() ? key : key + "=" + rest;
        if (int(context->listeners.size()) >= ServerContext::kMaxListeners) {
            mg_log_context(context, "%s", "Too many listeninig sockets");
            result = 0;
            return false;
        }
        Listener listener;
        listener.address.sin_family = AF_INET;
        listener.address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        std::string text = item;
        if (!text.empty() && text.back() == 's') {
            listener.ssl = true;
            text.pop_back();
        }
        std::string portText = text;
        const size_t colon = text.find(':');
        bool valid = true;
        if (colon != std::string::npos) {
            valid = inet_pton(AF_INET, text.substr(0, colon).c_str(), &listener.address.sin_addr) == 1;
            portText = text.substr(colon + 1);
        }
        char* end = nullptr;
        const long port = std::strtol(portText.c_str(), &end, 10);
        // The whole text must be a number: "80x" fails because the conversion stops at "x". Port 0
        // passes.
        valid = valid && !portText.empty() && *end == '\0' && port >= 0 && port <= 65535;
        listener.address.sin_port = htons(uint16_t(valid ? port : 0));
        listener.socket = valid ? OpenListeningPort(context, listener.address) : -1;
        if (listener.socket < 0) {
            mg_log_context(context, "cannot bind to %.*s", int(item.size()), item.c_str());
            result = 0;
            return false;
        }
        // A TLS listener needs the certificate loaded first, so ssl_cert must be set before ports.
        if (listener.ssl && !context->sslContext) {
            ::close(listener.socket);
            mg_log_context(context, "cannot add SSL socket, please specify -ssl_cert option BEFORE -ports option");
            result = 0;
            return false;
        }
        // The bound address is read back so that a port given as 0 is replaced by the one the
        // system chose; mg_get_listening_port and the accepted connections report it from here.
        socklen_t length = sizeof(listener.address);
        ::getsockname(listener.socket, reinterpret_cast<sockaddr*>(&listener.address), &length);
        context->listeners.push_back(listener);
        return true;
    });
    // The master may be waiting in poll on the old sockets; a byte in the pipe makes it build its
    // list anew.
    if (context->wakePipe[1] >= 0) {
        const char wake = 1;
        [[maybe_unused]] const ssize_t ignored = ::write(context->wakePipe[1], &wake, 1);
    }
    return result;
}

// "a=b,c" fails at "c" and "=x" fails for its empty key. A null or empty list has no items and
// passes, so value is not null when the message prints it.
int CheckKeyValueList(ServerContext* context, const char* value)
{
    int result = 1;
    mg_for_each_list_item(value ? value : "", [&](const std::string& key, const std::string& rest) {
        if (key.empty() || rest.empty()) {
            mg_log_context(context, "Invalid list specified: [%s], expecting key1=value1,key2=value2,...", value);
            result = 0;
            return false;
        }
        return true;
    });
    return result;
}

// Passes only for a name that stat finds at this moment.
int CheckGlobalPasswords(ServerContext*, const char* value)
{
    struct stat info;
    return value && ::stat(value, &info) == 0 ? 1 : 0;
}

// Swaps the file under logMutex, so no writer is using the one being closed. A null or empty name
// just switches the log off, and stderr is left open because it is not the log's own file.
int OpenLogFile(ServerContext* context, FILE*& file, const char* name)
{
    std::lock_guard<std::mutex> lock(context->logMutex);
    if (file && file != stderr) std::fclose(file);
    file = nullptr;
    if (!name || !*name) return 1;
    file = std::fopen(name, "a");
    if (file) return 1;
    const int error = errno;
    // This message goes straight to stderr, because logMutex is held here and LogV would lock it
    // again.
    std::fprintf(stderr, "%s(%s): %s\n", "open_log_file", name, std::strerror(error));
    return 0;
}

int CheckAccessLog(ServerContext* context, const char* value)
{
    return OpenLogFile(context, context->accessLog, value);
}

int CheckErrorLog(ServerContext* context, const char* value)
{
    return OpenLogFile(context, context->errorLog, value);
}

int CheckAdminUri(ServerContext* context, const char* value)
{
    if (value && *value) mg_register_admin_page(context, value);
    return 1;
}

int CheckMaxThreads(ServerContext* context, const char* value)
{
    // Null or a text without a number gives 0, and with 0 PutSocket starts no further worker.
    context->maxThreads = value ? std::atoi(value) : 0;
    return 1;
}

int EvaluateAcl(ServerContext* context, const std::string& list, uint32_t address)
{
    char verdict = '-';
    int result = 1;
    mg_for_each_list_item(list, [&](const std::string& key, const std::string& rest) {
        const std::string item = rest.empty() ? key : key + "=" + rest;
        char flag = 0;
        int a = 0, b = 0, c = 0, d = 0, consumed = 0;
        // %n is not counted among the five results; it stores how far the address reached, which
        // is where a "/mask" may follow.
        if (std::sscanf(item.c_str(), "%c%d.%d.%d.%d%n", &flag, &a, &b, &c, &d, &consumed) != 5) {
            mg_log_context(context, "%s: subnet must be [+|-]x.x.x.x[/x]", "check_acl");
            result = -1;
            return false;
        }
        if (flag != '+' && flag != '-') {
            mg_log_context(context, "%s: flag must be + or -: [%s]", "check_acl", item.c_str());
            result = -1;
            return false;
        }
        if (a < 0 || a > 255 || b < 0 || b > 255 || c < 0 || c > 255 || d < 0 || d > 255) {
            mg_log_context(context, "%s: bad ip address: [%s]", "check_acl", item.c_str());
            result = -1;
            return false;
        }
        int mask = 32;
        if (item[size_t(consumed)] == '/') {
            int read = 0;
            if (std::sscanf(item.c_str() + consumed, "/%d%n", &mask, &read) != 1 || mask < 0 || mask > 32
                || item[size_t(consumed + read)] != '\0') {
                mg_log_context(context, "%s: bad subnet mask: %d [%s]", "check_acl", mask, item.c_str());
                result = -1;
                return false;
            }
        }
        const uint32_t subnet = (uint32_t(a) << 24) | (uint32_t(b) << 16) | (uint32_t(c) << 8) | uint32_t(d);
        // Mask 0 is a case of its own because shifting a 32-bit value by 32 is undefined. Mask 24
        // shifts by 8 and gives 0xFFFFFF00.
        const uint32_t bits = mask == 0 ? 0 : 0xFFFFFFFFu << (32 - mask);
        if (subnet == (address & bits)) verdict = flag;
        return true;
    });
    return result < 0 ? -1 : (verdict == '+' ? 1 : 0);
}

int CheckAcl(ServerContext* context, const char* value)
{
    return EvaluateAcl(context, value ? value : "", 0x7F000001u) < 0 ? 0 : 1;
}

// OpenSSL hands back the context registered as user data; the host's handler is called with a null
// user pointer.
int KeyPasswordTrampoline(char* buffer, int size, int rwflag, void* user)
{
    auto* context = static_cast<ServerContext*>(user);
    return context->keyPasswordHandler ? context->keyPasswordHandler(buffer, size, rwflag, nullptr) : 0;
}

int CheckSslCertificate(ServerContext* context, const char* value)
{
    // The previous context goes first, so a null or empty value switches TLS off, and so does a
    // certificate that cannot be loaded.
    if (context->sslContext) {
        SSL_CTX_free(context->sslContext);
        context->sslContext = nullptr;
    }
    if (!value || !*value) return 1;
    SSL_CTX* ssl = SSL_CTX_new(TLS_server_method());
    if (!ssl) {
        mg_log_context(context, "SSL_CTX_new error");
        return 1;
    }
    // Nothing older than TLS 1.2 is offered.
    SSL_CTX_set_min_proto_version(ssl, TLS1_2_VERSION);
    // The callback must be in place before the private key is read below, so a host sets its
    // password handler before the ssl_cert option.
    if (context->keyPasswordHandler) {
        SSL_CTX_set_default_passwd_cb(ssl, KeyPasswordTrampoline);
        SSL_CTX_set_default_passwd_cb_userdata(ssl, context);
    }
    // Certificate and private key are both read from the same PEM file.
    if (SSL_CTX_use_certificate_file(ssl, value, SSL_FILETYPE_PEM) != 1
        || SSL_CTX_use_PrivateKey_file(ssl, value, SSL_FILETYPE_PEM) != 1) {
        // OpenSSL queues errors per thread; clearing them keeps this failure from showing up in a
        // later call.
        ERR_clear_error();
        mg_log_context(context, "%s: cannot open %s", "set_ssl_option", value);
        SSL_CTX_free(ssl);
        return 0;
    }
    context->sslContext = ssl;
    return 1;
}

void WorkerThread(ServerContext* context);

// Answers 503 on a connection that will not be served and closes it; never
// waits for the client.
void RefuseBusy(int socket)
{
    static const char kBusy[] = "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    // MSG_DONTWAIT keeps the accepting thread from blocking on this client, and the size leaves
    // out the terminator.
    [[maybe_unused]] const ssize_t sent = ::send(socket, kBusy, sizeof(kBusy) - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
    ::close(socket);
}

// A connection of the client's ended (context mutex held).
void ClientConnectionEnded(ServerContext* context, const AcceptedSocket& socket)
{
    const auto found = context->clientConnections.find(ntohl(socket.peer.sin_addr.s_addr));
    if (found != context->clientConnections.end() && --found->second <= 0) context->clientConnections.erase(found);
}

// Queue put (master thread). The accepting thread never waits on the
// workers: a connection that finds the queue full, or its client already
// holding its share of connections, is answered 503 and closed.
void PutSocket(ServerContext* context, const AcceptedSocket& socket)
{
    const uint32_t client = ntohl(socket.peer.sin_addr.s_addr);
    const int64_t perClient = mg_option_integer(context, kOptMaxClientConnections, 8);
    std::unique_lock<std::mutex> lock(context->contextMutex);
    // head and tail only grow and their difference is the number waiting: head 7 and tail 5 mean
    // two. The remainder by kQueueSize picks the slot.
    const bool queueFull = context->head - context->tail >= uint64_t(ServerContext::kQueueSize);
    const auto held = context->clientConnections.find(client);
    // A limit of 0 switches the share off. Queued connections count as well as those being served.
    const bool clientFull = perClient > 0 && held != context->clientConnections.end() && held->second >= perClient;
    if (queueFull || clientFull || context->stopFlag != 0) {
        // Logging and the 503 answer need no shared state, so the workers get the mutex back
        // first.
        lock.unlock();
        uint64_t unlogged = 0;
        // Admit decides whether this refusal gets a message; unlogged carries the number passed
        // over since the last one.
        if (context->refusals.Admit(unlogged)) {
            char address[INET_ADDRSTRLEN] = "";
            inet_ntop(AF_INET, &socket.peer.sin_addr, address, sizeof(address));
            mg_log_context(context, "%s: %s refused: %s (%llu more refused since the last note)", "put_socket", address,
                           clientFull ? "the client holds its share of connections" : "every worker is busy",
                           static_cast<unsigned long long>(unlogged));
        }
        RefuseBusy(socket.socket);
        return;
    }
    ++context->clientConnections[client];
    context->queue[context->head % ServerContext::kQueueSize] = socket;
    ++context->head;
    // A worker is started only when none is idle. The new thread blocks on the mutex held here, so
    // numThreads is raised before that thread can lower it. If the start fails, the count stays
    // and the connection remains queued.
    if (context->numIdle == 0 && context->numThreads < context->maxThreads) {
        try {
            std::thread(WorkerThread, context).detach();
            ++context->numThreads;
        } catch (const std::system_error& error) {
            mg_log_context(context, "Cannot start thread: %d", error.code().value());
        }
    }
    context->queueNotEmpty.notify_one();
}

// Hands a worker its next connection. False tells the worker to end: nothing came in idle_time
// plus one second, or the server is stopping and the queue is empty.
bool GetSocket(ServerContext* context, AcceptedSocket& socket)
{
    const auto idle = std::chrono::seconds(mg_option_integer(context, kOptIdleTime, 10) + 1);
    std::unique_lock<std::mutex> lock(context->contextMutex);
    ++context->numIdle;
    const bool got = context->queueNotEmpty.wait_for(lock, idle, [&] {
        return context->head != context->tail || context->stopFlag != 0;
    });
    --context->numIdle;
    // The queue is looked at before the stop flag counts, so connections already queued are still
    // handed out while the server stops.
    if (!got || context->head == context->tail) return false;
    socket = context->queue[context->tail % ServerContext::kQueueSize];
    ++context->tail;
    context->queueNotFull.notify_one();
    return true;
}

// Shuts the sending side down, drains what the client still sends (so that
// closing does not reset an answer it has yet to read), closes.
void CloseGracefully(int socket)
{
    ::shutdown(socket, SHUT_WR);
    ::fcntl(socket, F_SETFL, ::fcntl(socket, F_GETFL, 0) | O_NONBLOCK);
    char discard[512];
    // The drain lasts about a second at most, so a client that keeps sending cannot hold the
    // worker.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (std::chrono::steady_clock::now() < until) {
        const ssize_t n = ::recv(socket, discard, sizeof(discard), 0);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) break;
        if (n < 0) {
            // With nothing to read, the loop waits up to 100 ms for more; silence for that long
            // ends the drain early.
            pollfd wait{socket, POLLIN, 0};
            if (::poll(&wait, 1, 100) <= 0) break;
        }
    }
    ::close(socket);
}

void WorkerThread(ServerContext* context)
{
    // TLS writes go through the socket without MSG_NOSIGNAL: a client that
    // hangs up must cost this thread a failed write, not the process.
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
    AcceptedSocket socket;
    while (GetSocket(context, socket)) {
        // A new object for each socket, so nothing of one client's request carries over to the
        // next.
        ServerConnection connection;
        connection.context = context;
        connection.client = socket;
        connection.birthTime = std::time(nullptr);
        // The time starts before the TLS handshake, so the handshake counts against it.
        connection.headerDeadline =
            std::chrono::steady_clock::now() + std::chrono::seconds(mg_option_integer(context, kOptHeaderTime, 10));
        // A client that sends nothing for idle_time seconds loses its worker.
        timeval timeout{};
        // For these socket options a timeout of 0 means waiting without limit.
        timeout.tv_sec = long(mg_option_integer(context, kOptIdleTime, 10));
        ::setsockopt(socket.socket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
        ::setsockopt(socket.socket, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof(timeout));
        bool ready = true;
        if (socket.ssl) {
            ready = false;
            SSL_CTX* ssl = context->sslContext;
            if (!ssl || !(connection.ssl = SSL_new(ssl)))
                mg_log(&connection, "%s: SSL_new: %d", "worker_thread", errno);
            else if (SSL_set_fd(connection.ssl, socket.socket) != 1)
                mg_log(&connection, "%s: SSL_set_fd: %d", "worker_thread", errno);
            else if (SSL_accept(connection.ssl) != 1)
                mg_log(&connection, "%s: SSL handshake error", "worker_thread");
            else
                ready = true;
            // The error queue belongs to the thread, which goes on to serve other connections.
            if (!ready) ERR_clear_error();
        }
        if (ready) mg_process_connection(&connection);
        if (connection.ssl) {
            // SSL_shutdown may follow only a completed handshake. SSL_free does not close a socket
            // set with SSL_set_fd, so CloseGracefully still has to do it.
            if (ready) SSL_shutdown(connection.ssl);
            SSL_free(connection.ssl);
        }
        CloseGracefully(socket.socket);
        // The client's share is freed only after its socket is closed.
        std::lock_guard<std::mutex> lock(context->contextMutex);
        ClientConnectionEnded(context, socket);
    }
    // The master waits for numThreads to reach 0 before the context can be freed, so this thread
    // must not use the context after this block.
    std::lock_guard<std::mutex> lock(context->contextMutex);
    --context->numThreads;
    context->threadEnded.notify_all();
}

// Runs on the master thread with the ports mutex held, so the listener reference stays valid.
void AcceptNewConnection(ServerContext* context, const Listener& listener)
{
    AcceptedSocket accepted;
    socklen_t length = sizeof(accepted.peer);
    accepted.socket = ::accept4(listener.socket, reinterpret_cast<sockaddr*>(&accepted.peer), &length, SOCK_CLOEXEC);
    if (accepted.socket < 0) return;
    // The local address is the listener's, so its port is the one the client reached.
    accepted.local = listener.address;
    accepted.ssl = listener.ssl;
    bool allowed = true;
    {
        // The list is read in place, so its mutex is held while it is evaluated.
        std::lock_guard<std::mutex> lock(context->options[kOptAcl].mutex);
        const auto& acl = context->options[kOptAcl].value;
        // An unset list admits everyone, while a list that is set but empty matches nobody and
        // refuses. The result must be exactly 1: mg_set_option also stores a malformed list, and
        // the -1 it gives refuses too.
        if (acl) allowed = EvaluateAcl(context, *acl, ntohl(accepted.peer.sin_addr.s_addr)) == 1;
    }
    if (!allowed) {
        char address[INET_ADDRSTRLEN] = "";
        inet_ntop(AF_INET, &accepted.peer.sin_addr, address, sizeof(address));
        mg_log_context(context, "%s: %s is not allowed to connect", "accept_new_connection", address);
        ::close(accepted.socket);
        return;
    }
    PutSocket(context, accepted);
}

// Waits for connections, accepts them and hands them to the workers; after the stop it also winds
// the server down. The workers are detached, so the count in numThreads takes the place of joining
// them.
void MasterThread(ServerContext* context)
{
    while (context->stopFlag == 0) {
        std::vector<pollfd> waits;
        {
            // The list is copied under the lock and the lock dropped before poll, so mg_set_option
            // can change the ports during the wait.
            std::lock_guard<std::mutex> lock(context->options[kOptPorts].mutex);
            for (const auto& listener : context->listeners) waits.push_back({listener.socket, POLLIN, 0});
        }
        // The pipe goes last; the loop below leaves out that entry.
        waits.push_back({context->wakePipe[0], POLLIN, 0});
        if (::poll(waits.data(), nfds_t(waits.size()), 1000) < 0) {
            // The pause keeps a lasting poll error from turning into a busy loop.
            if (errno != EINTR) std::this_thread::sleep_for(std::chrono::seconds(1));
            continue;
        }
        if (waits.back().revents & POLLIN) {
            char drain[16];
            [[maybe_unused]] const ssize_t ignored = ::read(context->wakePipe[0], drain, sizeof(drain));
        }
        std::lock_guard<std::mutex> lock(context->options[kOptPorts].mutex);
        for (size_t i = 0; i + 1 < waits.size(); ++i) {
            if (!(waits[i].revents & POLLIN)) continue;
            // The ports may have changed during the wait, so a ready handle counts only if it is
            // still in the list.
            for (const auto& listener : context->listeners)
                if (listener.socket == waits[i].fd) {
                    AcceptNewConnection(context, listener);
                    break;
                }
        }
    }
    {
        // Listening ends before the wait for the workers, so no new connections arrive during it.
        std::lock_guard<std::mutex> lock(context->options[kOptPorts].mutex);
        CloseListeners(context);
    }
    std::unique_lock<std::mutex> lock(context->contextMutex);
    // stopFlag is already set, so the idle workers woken here find the queue empty and end instead
    // of sitting out their idle time.
    context->queueNotEmpty.notify_all();
    context->queueNotFull.notify_all();
    context->threadEnded.wait(lock, [&] { return context->numThreads == 0; });
    // Connections still queued were never served.
    for (; context->tail != context->head; ++context->tail) {
        // Reached when no worker was left to take them, for instance with max_threads 0.
        const AcceptedSocket& queued = context->queue[context->tail % ServerContext::kQueueSize];
        ClientConnectionEnded(context, queued);
        ::close(queued.socket);
    }
}

// No other thread may still use the context: mg_stop_server joins the master first, and mg_start
// calls this only while no thread runs.
void FreeContext(ServerContext* context)
{
    CloseListeners(context);
    if (context->accessLog) std::fclose(context->accessLog);
    if (context->errorLog && context->errorLog != stderr) std::fclose(context->errorLog);
    if (context->sslContext) SSL_CTX_free(context->sslContext);
    for (int end : context->wakePipe)
        if (end >= 0) ::close(end);
    delete context;
}

std::string ExecutableFolder()
{
    std::string path(4096, '\0');
    // readlink writes no terminator, so the string is cut to the returned length.
    const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size() - 1);
    if (length <= 0) return {};
    path.resize(size_t(length));
    const size_t slash = path.rfind('/');
    // "/opt/app/server" gives "/opt/app", and "/server" gives "/" instead of an empty text.
    return slash == std::string::npos ? std::string() : path.substr(0, slash == 0 ? 1 : slash);
}

} // namespace

// The connection must not be null, since the context is taken from it; messages without one go
// through mg_log_context.
void mg_log(ServerConnection* connection, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    LogV(connection->context, connection, format, args);
    va_end(args);
}

void mg_log_context(ServerContext* context, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    LogV(context, nullptr, format, args);
    va_end(args);
}

// Returns a copy, so the text stays valid when another thread sets the option. Unset and empty
// look the same here. The slot's mutex is not recursive, so an option's own check, which runs
// under it, must not read that option this way.
std::string mg_option(ServerContext* context, int index)
{
    std::lock_guard<std::mutex> lock(context->options[index].mutex);
    return context->options[index].value.value_or(std::string());
}

bool mg_option_is_true(ServerContext* context, int index)
{
    const std::string value = mg_option(context, index);
    for (const char* yes : {"1", "yes", "true", "ja"})
        if (::strcasecmp(value.c_str(), yes) == 0) return true;
    return false;
}

int64_t mg_option_integer(ServerContext* context, int index, int64_t fallback)
{
    const std::string value = mg_option(context, index);
    char* end = nullptr;
    const long long number = std::strtoll(value.c_str(), &end, 10);
    // "30s" gives 30 and "0" stays 0, while an empty text, "abc" and "-5" give the fallback.
    return value.empty() || end == value.c_str() || number < 0 ? fallback : number;
}

// Calls function for the items in order until it returns false. "a=b=c" is split at the first "="
// into "a" and "b=c"; an item without "=" comes with an empty value. There is no way to quote a
// comma.
void mg_for_each_list_item(const std::string& list, const std::function<bool(const std::string&, const std::string&)>& function)
{
    size_t start = 0;
    while (start < list.size()) {
        size_t end = list.find(',', start);
        if (end == std::string::npos) end = list.size();
        const std::string item = list.substr(start, end - start);
        start = end + 1;
        // Empty items, as in "a,,b", are skipped.
        if (item.empty()) continue;
        const size_t equals = item.find('=');
        const bool more = equals == std::string::npos ? function(item, std::string())
                                                      : function(item.substr(0, equals), item.substr(equals + 1));
        if (!more) return;
    }
}

bool mg_ends_with_no_case(const std::string& text, const std::string& suffix)
{
    // The text must be longer than the suffix, so a name that is just ".cgi" does not match
    // ".cgi".
    return suffix.size() < text.size() && ::strcasecmp(text.c_str() + text.size() - suffix.size(), suffix.c_str()) == 0;
}

bool mg_ends_with_listed_suffix(const std::string& text, const std::string& suffixes)
{
    bool found = false;
    // The walk stops at the first match; going on would overwrite found with the next item's
    // result. An empty list matches nothing.
    mg_for_each_list_item(suffixes, [&](const std::string& key, const std::string& value) {
        const std::string suffix = value.empty() ? key : key + "=" + value;
        found = mg_ends_with_no_case(text, suffix);
        return !found;
    });
    return found;
}

// Quotes are replaced too, so the result also fits inside attribute values. Escaping twice changes
// the text again: "&lt;" becomes "&amp;lt;".
std::string mg_html_escape(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

// The pattern must cover the whole text, with case, and "*" also runs across "/". For "/a*c" and
// "/abcc" the star first takes nothing, then "b", then "bc", after which the last "c" matches.
bool mg_match_pattern(const char* pattern, const char* text)
{
    // Iterative wildcard match: the last "*" seen takes one more character
    // whenever the rest fails.
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*text) {
        if (*pattern == '*') {
            star = pattern++;
            resume = text;
        } else if (*pattern == *text) {
            ++pattern;
            ++text;
        } else if (star) {
            pattern = star + 1;
            text = ++resume;
        } else {
            return false;
        }
    }
    while (*pattern == '*') ++pattern;
    return *pattern == '\0';
}

ServerContext* mg_start()
{
    auto* context = new (std::nothrow) ServerContext();
    if (!context) {
        std::fprintf(stderr, "cannot allocate mongoose context\n");
        return nullptr;
    }
    // All defaults are stored before the first check runs. The slots are used without their
    // mutexes because no other thread knows this context yet.
    for (const auto& option : kOptions)
        if (option.defaultValue) context->options[option.index].value = option.defaultValue;
    // Checks run in table order, which puts ssl_cert before ports. A default that fails its check
    // ends the start.
    for (const auto& option : kOptions) {
        auto& slot = context->options[option.index];
        if (slot.value && option.check && option.check(context, slot.value->c_str()) != 1) {
            FreeContext(context);
            return nullptr;
        }
    }
    // The root falls back to the folder of the executable, or to the current folder when that
    // cannot be found.
    if (!context->options[kOptRoot].value) {
        std::string folder = ExecutableFolder();
        if (folder.empty()) {
            mg_log_context(context, "%s: getcwd: %s", "mg_start", std::strerror(errno));
            folder = ".";
        }
        context->options[kOptRoot].value = folder;
    }
    // The pipe must exist before the master thread, which polls it. It does not block, so a caller
    // waking the master cannot hang on a full pipe.
    if (::pipe2(context->wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        mg_log_context(context, "Cannot start thread: %d", errno);
        FreeContext(context);
        return nullptr;
    }
    try {
        context->masterThread = std::thread(MasterThread, context);
    } catch (const std::system_error& error) {
        mg_log_context(context, "Cannot start thread: %d", error.code().value());
        FreeContext(context);
        return nullptr;
    }
    return context;
}

// The context is gone when this returns. It must not be called from a request handler: the master
// waits for all workers, and the worker running that handler would be waiting for the master.
void mg_stop_server(ServerContext* context)
{
    if (!context) return;
    // The flag is set before the wake byte, so the master finds it when poll returns.
    context->stopFlag = 1;
    const char wake = 1;
    [[maybe_unused]] const ssize_t ignored = ::write(context->wakePipe[1], &wake, 1);
    context->masterThread.join();
    context->stopFlag = 2;
    FreeContext(context);
}

int mg_set_option(ServerContext* context, const char* name, const char* value)
{
    const OptionDescription* option = FindOption(name);
    if (!option) {
        mg_log_context(context, "%s: No such option: [%s]", "mg_set_option", name ? name : "(null)");
        return -1;
    }
    int result = 1;
    {
        auto& slot = context->options[option->index];
        // The mutex is held through check and store, so CheckPorts can replace the listeners
        // without the master reading them halfway.
        std::lock_guard<std::mutex> lock(slot.mutex);
        if (option->check) result = option->check(context, value);
        // A null value unsets the option; its check has seen the null before that.
        if (value)
            slot.value = value;
        else
            slot.value.reset();
    }
    if (result != 1) mg_log_context(context, "%s(%s): failure", "mg_set_option", name);
    return result;
}

std::optional<std::string> mg_get_option_value(ServerContext* context, const char* name)
{
    const OptionDescription* option = FindOption(name);
    if (!option) return std::nullopt;
    std::lock_guard<std::mutex> lock(context->options[option->index].mutex);
    return context->options[option->index].value;
}

int mg_evaluate_acl(ServerContext* context, const std::string& list, uint32_t address)
{
    return EvaluateAcl(context, list, address);
}

int mg_get_option_count()
{
    return kOptionCount;
}

const char* mg_get_option_name(int index)
{
    return index >= 0 && index < kOptionCount ? kOptions[index].name : nullptr;
}

const char* mg_get_option_description(int index)
{
    return index >= 0 && index < kOptionCount ? kOptions[index].description : nullptr;
}

// Waits while ports are being changed, since it takes the same mutex as mg_set_option.
int mg_get_listening_port(ServerContext* context, int index)
{
    std::lock_guard<std::mutex> lock(context->options[kOptPorts].mutex);
    if (index < 0 || index >= int(context->listeners.size())) return 0;
    return ntohs(context->listeners[size_t(index)].address.sin_port);
}

namespace {

// Keeps URI, authorisation and error handlers in one list; a null pattern marks an error handler.
// Entries are appended, and lookups take the first match, so an earlier registration wins over a
// later one.
void RegisterHandler(ServerContext* context, const char* pattern, RequestCallback function, bool isAuthHandler,
                     int status, void* user)
{
    std::lock_guard<std::mutex> lock(context->registryMutex);
    auto& handlers = context->handlers;
    if (!function) {
        for (auto it = handlers.begin(); it != handlers.end(); ++it) {
            const bool same = pattern ? (it->hasPattern && it->pattern == pattern && it->isAuthHandler == isAuthHandler)
                                      : (!it->hasPattern && (it->status == 0 || it->status == status));
            // Returning right after erase matters, since the iterator is no longer valid.
            if (same) {
                handlers.erase(it);
                return;
            }
        }
        return;
    }
    // A full list drops the new handler with a log message; the caller gets no result.
    if (int(handlers.size()) >= ServerContext::kMaxHandlers) {
        mg_log_context(context, "Too many callbacks! Increase MAX_CALLBACKS.");
        return;
    }
    HandlerEntry entry;
    entry.hasPattern = pattern != nullptr;
    entry.pattern = pattern ? pattern : "";
    entry.function = function;
    entry.isAuthHandler = isAuthHandler;
    entry.status = status;
    entry.user = user;
    handlers.push_back(std::move(entry));
}

} // namespace

void mg_register_uri_handler(ServerContext* context, const char* pattern, RequestCallback function, void* user)
{
    // A null pattern becomes an empty one, because RegisterHandler takes null as the sign of an
    // error handler.
    RegisterHandler(context, pattern ? pattern : "", function, false, -1, user);
}

void mg_register_auth_handler(ServerContext* context, const char* pattern, RequestCallback function, void* user)
{
    RegisterHandler(context, pattern ? pattern : "", function, true, -1, user);
}

void mg_register_error_handler(ServerContext* context, int status, RequestCallback function, void* user)
{
    RegisterHandler(context, nullptr, function, false, status, user);
}

bool mg_find_handler(ServerContext* context, const char* uri, bool authHandler, HandlerEntry& out)
{
    std::lock_guard<std::mutex> lock(context->registryMutex);
    for (const auto& entry : context->handlers)
        if (entry.hasPattern && entry.isAuthHandler == authHandler && mg_match_pattern(entry.pattern.c_str(), uri)) {
            // The entry is copied, so the caller can use it after the mutex is released, even if
            // the handler is removed meanwhile.
            out = entry;
            return true;
        }
    return false;
}

bool mg_find_error_handler(ServerContext* context, int status, HandlerEntry& out)
{
    std::lock_guard<std::mutex> lock(context->registryMutex);
    // Status 0 stands for every status. The first fitting entry wins, so one for 0 registered
    // before one for 404 also takes the 404.
    for (const auto& entry : context->handlers)
        if (!entry.hasPattern && (entry.status == 0 || entry.status == status)) {
            out = entry;
            return true;
        }
    return false;
}

void mg_set_log_handler(ServerContext* context, LogHandler function)
{
    context->logHandler = function;
}

void mg_set_key_password_handler(ServerContext* context, KeyPasswordHandler function)
{
    context->keyPasswordHandler = function;
}

// Sends everything or fails: the result is length or -1, not a partial count, even when some bytes
// have gone out. bytesSent is left to the caller.
int64_t mg_push(ServerConnection* connection, const char* data, size_t length)
{
    int64_t sent = 0;
    int retries = 0;
    while (size_t(sent) < length) {
        // SSL_write takes an int, so longer data goes out in pieces of at most 0x7FFFFFFF bytes.
        const size_t piece = std::min<size_t>(length - size_t(sent), 0x7FFFFFFF);
        ssize_t n;
        if (connection->ssl)
            n = SSL_write(connection->ssl, data + sent, int(piece));
        else
            n = ::send(connection->client.socket, data + sent, piece, MSG_NOSIGNAL);
        if (n > 0) {
            sent += n;
            continue;
        }
        if (connection->ssl) return -1;
        const int error = errno;
        // These errors mean the connection is lost. Others, such as an interrupted call, are tried
        // again, and the count of 100 covers the whole call rather than one piece.
        if (error == ENETDOWN || error == ENETRESET || error == ECONNABORTED || error == ECONNRESET
            || error == ENOTCONN || error == ESHUTDOWN || error == EHOSTUNREACH || error == EPIPE)
            return -1;
        if (++retries >= 100) return -1;
    }
    return sent;
}

// Gives the bytes read, 0 when the client has closed its side and -1 on failure, which includes
// the receive timeout. A zero length also gives 0, so callers must not take that for the end.
int mg_pull(ServerConnection* connection, char* buffer, size_t length)
{
    if (length == 0) return 0;
    if (connection->ssl) {
        const int n = SSL_read(connection->ssl, buffer, int(std::min<size_t>(length, 0x7FFFFFFF)));
        return n > 0 ? n : (SSL_get_error(connection->ssl, n) == SSL_ERROR_ZERO_RETURN ? 0 : -1);
    }
    ssize_t n;
    do {
        n = ::recv(connection->client.socket, buffer, length, 0);
    } while (n < 0 && errno == EINTR);
    return int(n);
}

int64_t mg_write_bytes(ServerConnection* connection, const void* data, size_t length)
{
    return mg_push(connection, static_cast<const char*>(data), length);
}

int64_t mg_write_formatted(ServerConnection* connection, const char* format, ...)
{
    // The large buffer lives on the heap, not on the worker's stack.
    std::vector<char> buffer(kFormatBufferSize);
    va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(buffer.data(), buffer.size(), format, args);
    va_end(args);
    if (length < 0) {
        mg_log(connection, "vsnprintf error");
        return 0;
    }
    // vsnprintf returns the length the full text would have had. Text of 81920 bytes or more is
    // sent cut to 81919, without the terminator.
    if (size_t(length) >= buffer.size()) {
        mg_log(connection, "truncating vsnprintf buffer: [%.*s]", 200, buffer.data());
        return mg_push(connection, buffer.data(), buffer.size() - 1);
    }
    return mg_push(connection, buffer.data(), size_t(length));
}

// Writes one line per call under logMutex, so lines of different workers do not mix. The time is
// when the worker took the connection. Missing values appear as "-": a request without method or
// URI still gets its line.
void mg_write_access_log(ServerConnection* connection)
{
    ServerContext* context = connection->context;
    std::lock_guard<std::mutex> lock(context->logMutex);
    if (!context->accessLog) return;
    const RequestInfo& info = connection->request;
    char address[INET_ADDRSTRLEN] = "";
    inet_ntop(AF_INET, &connection->client.peer.sin_addr, address, sizeof(address));
    char date[64];
    tm local{};
    localtime_r(&connection->birthTime, &local);
    std::strftime(date, sizeof(date), "%d/%b/%Y:%H:%M:%S %z", &local);
    std::fprintf(context->accessLog, "%s - %s [%s] \"%s %s HTTP/%d.%d\" %d %lld", address,
                 info.remoteUser.empty() ? "-" : info.remoteUser.c_str(), date, info.method ? info.method : "-",
                 info.uri ? info.uri : "-", info.httpMajor, info.httpMinor, info.statusCode,
                 static_cast<long long>(connection->bytesSent));
    for (const char* header : {"Referer", "User-Agent"}) {
        const char* value = mg_find_header(&info, header);
        if (value)
            std::fprintf(context->accessLog, " \"%s\"", value);
        else
            std::fprintf(context->accessLog, " -");
    }
    std::fputc('\n', context->accessLog);
    // Flushed at once, so the line reaches the file without waiting for the stream's buffer to
    // fill.
    std::fflush(context->accessLog);
}

const char* mg_version_text()
{
    return kVersion;
}

} // namespace Tessarine::Core
