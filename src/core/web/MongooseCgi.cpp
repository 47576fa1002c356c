// The second web server's CGI programs and server-side includes.
//
// A CGI program runs as a child process started directly (no shell), in a
// process group of its own that is killed when the program outlives the
// cgi_timeout option. Includes read files inside the root only; "#exec" is
// refused.

#include "core/web/MongooseInternal.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>

#include <strings.h>

namespace Tessarine::Core {
namespace {

constexpr size_t kEnvironmentSize = 4096;
constexpr int kMaxEnvironmentStrings = 62;
constexpr size_t kOutputBufferSize = 81920;
constexpr size_t kIncludeBufferSize = 512;
constexpr int kMaxIncludeLevel = 10;

using Clock = std::chrono::steady_clock;

// Collects the "NAME=value" strings of one program and owns their storage until the child is
// started. Strings keep the order of adding, so when space runs short the earlier ones win.
class CgiEnvironment {
public:
    void Add(const std::string& text)
    {
        // A string over either limit is dropped without a message. Starting empty, 4092 characters
        // still fit (4093 with the terminator, below 4094) and 4093 do not. m_used stays at or
        // below 4093, so the unsigned subtraction cannot wrap.
        if (int(m_strings.size()) >= kMaxEnvironmentStrings || text.size() + 1 >= kEnvironmentSize - m_used - 2) return;
        m_used += text.size() + 1;
        m_strings.push_back(text);
    }
    void Add(const char* name, const std::string& value) { Add(std::string(name) + "=" + value); }
    void AddFromServer(const char* name)
    {
        if (const char* value = std::getenv(name)) Add(name, value);
    }
    std::vector<char*> Pointers()
    {
        // exec wants an array that ends in null. The pointers lead into m_strings, so no Add may
        // follow while they are in use.
        std::vector<char*> pointers;
        for (auto& text : m_strings) pointers.push_back(text.data());
        pointers.push_back(nullptr);
        return pointers;
    }

private:
    std::vector<std::string> m_strings;
    size_t m_used = 0;
};

// The request must already be parsed: method and uri are turned into strings here and may not be
// null. The fixed variables go in first, then the client's headers, then cgi_env, and that order
// decides what is dropped at the limits.
void BuildEnvironment(ServerConnection* connection, const std::string& path, CgiEnvironment& environment)
{
    ServerContext* context = connection->context;
    const RequestInfo& info = connection->request;
    const std::string root = mg_option(context, kOptRoot);
    char address[INET_ADDRSTRLEN] = "";
    inet_ntop(AF_INET, &connection->client.peer.sin_addr, address, sizeof(address));
    environment.Add("SERVER_NAME", mg_option(context, kOptAuthRealm));
    environment.Add("GATEWAY_INTERFACE=CGI/1.1");
    environment.Add("SERVER_PROTOCOL=HTTP/1.1");
    environment.Add("REDIRECT_STATUS=200");
    environment.Add("SERVER_PORT", std::to_string(ntohs(connection->client.local.sin_port)));
    environment.Add("SERVER_ROOT", root);
    environment.Add("DOCUMENT_ROOT", root);
    environment.Add("REQUEST_METHOD", info.method);
    environment.Add("REMOTE_ADDR", address);
    environment.Add("REMOTE_PORT", std::to_string(info.remotePort));
    environment.Add("REQUEST_URI", info.uri);
    // With root "/srv/www" the path "/srv/www/cgi/a.cgi" gives SCRIPT_NAME "/cgi/a.cgi";
    // SCRIPT_FILENAME below becomes "a.cgi".
    environment.Add("SCRIPT_NAME", path.size() >= root.size() ? path.substr(root.size()) : path);
    const size_t slash = path.rfind('/');
    environment.Add("SCRIPT_FILENAME", slash == std::string::npos ? path : path.substr(slash + 1));
    environment.Add("PATH_TRANSLATED", path);
    environment.Add("HTTPS", connection->client.ssl ? "on" : "off");
    if (const char* type = mg_find_header(&info, "Content-Type")) environment.Add("CONTENT_TYPE", type);
    if (const char* length = mg_find_header(&info, "Content-Length")) environment.Add("CONTENT_LENGTH", length);
    if (info.queryString) environment.Add("QUERY_STRING", info.queryString);
    // The server's environment is not inherited as a whole; these names are passed on when they
    // are set.
    for (const char* name : {"PATH", "COMSPEC", "SYSTEMROOT", "PERLLIB"}) environment.AddFromServer(name);
    if (!info.remoteUser.empty()) {
        environment.Add("REMOTE_USER", info.remoteUser);
        environment.Add("AUTH_TYPE=Digest");
    }
    for (int i = 0; i < info.headerCount; ++i) {
        // A client's "Proxy" header must not become the program's HTTP_PROXY.
        if (::strcasecmp(info.headers[i].name, "Proxy") == 0) continue;
        // "Accept-Language: de" becomes "HTTP_ACCEPT_LANGUAGE=de". The cast to unsigned char is
        // needed because toupper is undefined for other negative values than EOF.
        std::string name = std::string("HTTP_") + info.headers[i].name;
        for (char& c : name) c = c == '-' ? '_' : char(std::toupper(static_cast<unsigned char>(c)));
        environment.Add(name + "=" + info.headers[i].value);
    }
    const std::string custom = mg_option(context, kOptCgiEnv);
    mg_for_each_list_item(custom, [&](const std::string& key, const std::string& value) {
        environment.Add(value.empty() ? key : key + "=" + value);
        return true;
    });
}

// The interpreter line of a script ("#!..." without trailing white space).
std::string ReadInterpreter(const std::string& path)
{
    // "#!/usr/bin/perl -w" gives "/usr/bin/perl -w". A file that cannot be read or does not start
    // with "#!" gives an empty text, which makes SpawnProcess run the script directly.
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return {};
    char line[260] = "";
    const bool read = std::fgets(line, sizeof(line), file) != nullptr;
    std::fclose(file);
    if (!read || std::strncmp(line, "#!", 2) != 0) return {};
    std::string interpreter = line + 2;
    while (!interpreter.empty() && std::isspace(static_cast<unsigned char>(interpreter.back()))) interpreter.pop_back();
    size_t start = 0;
    while (start < interpreter.size() && interpreter[start] == ' ') ++start;
    return interpreter.substr(start);
}

// Turns the deadline into a poll timeout. A passed deadline gives 0, because poll takes a negative
// number as waiting without limit; the cap of 3600000 keeps the conversion to int in range.
int RemainingMilliseconds(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left <= 0 ? 0 : int(std::min<long long>(left, 1000 * 3600));
}

// Reads what the program wrote: the count, 0 at its end, -1 after the deadline.
ssize_t ReadOutput(int handle, char* buffer, size_t size, Clock::time_point deadline)
{
    for (;;) {
        pollfd wait{handle, POLLIN, 0};
        const int ready = ::poll(&wait, 1, RemainingMilliseconds(deadline));
        // The timeout is worked out anew on each round, so interrupted waits do not extend the
        // deadline.
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return -1;
        const ssize_t n = ::read(handle, buffer, size);
        if (n < 0 && errno == EINTR) continue;
        // A read error is reported as the end of the output; -1 comes from the wait alone.
        return n < 0 ? 0 : n;
    }
}

bool WriteInput(int handle, const char* data, size_t length, Clock::time_point deadline)
{
    while (length > 0) {
        pollfd wait{handle, POLLOUT, 0};
        const int ready = ::poll(&wait, 1, RemainingMilliseconds(deadline));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        // send works here because the input is a socket pair, not a pipe. It may take only part of
        // the data, so the loop moves on by n; with MSG_NOSIGNAL a closed far end shows up as an
        // error.
        const ssize_t n = ::send(handle, data, length, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        length -= size_t(n);
    }
    return true;
}

// Owns the child and our two handles, so the return paths of mg_serve_cgi clean up through the
// destructor. It is handed on by reference, because a copy would close and kill a second time.
struct CgiProcess {
    pid_t pid = -1;
    int input = -1;  // the program's standard input (our end)
    int output = -1; // the program's standard output (our end)

    void CloseInput()
    {
        if (input >= 0) ::close(input);
        input = -1;
    }
    // Kills the whole group if it still runs and reaps the program.
    ~CgiProcess()
    {
        CloseInput();
        if (output >= 0) ::close(output);
        if (pid > 0) {
            int status = 0;
            // waitpid with WNOHANG gives 0 while the program still runs. Otherwise this call has
            // already reaped it, and just the rest of its group needs the signal.
            if (::waitpid(pid, &status, WNOHANG) == 0) {
                ::kill(-pid, SIGKILL);
                ::waitpid(pid, &status, 0);
            } else {
                ::kill(-pid, SIGKILL); // whatever the program left running
            }
        }
    }
};

// Starts the program; false (logged) when it cannot be started.
bool SpawnProcess(ServerConnection* connection, const std::string& path, CgiEnvironment& environment,
                  CgiProcess& process, const int inputPipe[2], const int outputPipe[2])
{
    // "/srv/www/a.cgi" splits into "/srv/www" and "a.cgi"; for "/a.cgi" the folder is set to "/",
    // since the part before the slash is empty. The child changes into the folder, so the bare
    // name is enough to reach the script.
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string interpreter = mg_option(connection->context, kOptCgiInterp);
    if (interpreter.empty()) interpreter = ReadInterpreter(path);
    // The interpreter line is a program and at most one argument, as a
    // kernel reads it; the script goes last.
    std::vector<std::string> arguments;
    // "/usr/bin/env perl -w" gives "/usr/bin/env", "perl -w" and the script's name: what follows
    // the first blank stays one argument.
    if (!interpreter.empty()) {
        const size_t blank = interpreter.find_first_of(" \t");
        arguments.push_back(interpreter.substr(0, blank));
        if (blank != std::string::npos) {
            const size_t start = interpreter.find_first_not_of(" \t", blank);
            if (start != std::string::npos) arguments.push_back(interpreter.substr(start));
        }
        arguments.push_back(name);
    } else {
        arguments.push_back("./" + name);
    }
    std::string commandLine;
    for (const auto& argument : arguments) commandLine += (commandLine.empty() ? "" : " ") + argument;
    // The arrays are built before fork because the server has several threads: in the child, a
    // heap lock that another thread held at that moment would stay locked.
    std::vector<char*> argv;
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<char*> envp = environment.Pointers();
    // A program named without a slash, such as "perl", is looked up along PATH. The script itself
    // starts with "./" and is not looked up.
    const bool searchPath = arguments[0].find('/') == std::string::npos;

    const pid_t pid = ::fork();
    if (pid < 0) {
        mg_log(connection, "%s: CreateProcess(%s): %d", "spawn_process", commandLine.c_str(), errno);
        return false;
    }
    // Child and parent both call setpgid, since either may run first and the destructor's
    // kill(-pid) needs the group. _exit skips the server's exit handlers and does not flush its
    // copied stdio buffers.
    if (pid == 0) {
        ::setpgid(0, 0);
        ::dup2(inputPipe[0], 0);
        ::dup2(outputPipe[1], 1);
        const int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0) ::dup2(null, 2);
        if (::chdir(folder.c_str()) != 0) ::_exit(127);
        ::close_range(3, ~0u, 0);
        // A signal mask survives exec and WorkerThread blocks SIGPIPE, so without this reset the
        // program would start with that signal blocked.
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::signal(SIGPIPE, SIG_DFL);
        if (searchPath)
            ::execvpe(argv[0], argv.data(), envp.data());
        else
            ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    ::setpgid(pid, pid);
    process.pid = pid;
    return true;
}

// One level of include processing.
void ProcessIncludes(ServerConnection* connection, const std::string& path, FILE* file, int level);

// bytesSent, which the access log prints, grows only after a successful push.
void SendAll(ServerConnection* connection, const char* data, size_t length)
{
    if (length == 0) return;
    const int64_t sent = mg_push(connection, data, length);
    if (sent > 0) connection->bytesSent += sent;
}

// Resolves one #include and sends its target; arguments is the text after "include". A refused or
// missing target is logged and leaves nothing in the page.
void IncludeCommand(ServerConnection* connection, const std::string& path, const char* tag, const char* arguments,
                    int level)
{
    ServerContext* context = connection->context;
    while (*arguments == ' ') ++arguments;
    char name[512] = "";
    std::string target;
    // In "/srv/www/a/page.shtml" with root "/srv/www", virtual="nav.html" means
    // "/srv/www/nav.html", a bare "nav.html" means "/srv/www/a/nav.html", and file= is taken as
    // written. The width 511 leaves room for the terminator.
    if (std::sscanf(arguments, "virtual=\"%511[^\"]\"", name) == 1) {
        target = mg_option(context, kOptRoot) + "/" + name;
    } else if (std::sscanf(arguments, "file=\"%511[^\"]\"", name) == 1) {
        target = name;
    } else if (std::sscanf(arguments, "\"%511[^\"]\"", name) == 1) {
        const size_t slash = path.rfind('/');
        target = (slash == std::string::npos ? std::string(".") : path.substr(0, slash)) + "/" + name;
    } else {
        mg_log(connection, "Bad SSI #include: [%s]", tag);
        return;
    }
    // The name can hold "..", so the joined path is checked before the file is opened.
    if (!mg_is_inside(target, connection->pathBase)) {
        mg_log(connection, "SSI #include outside the root refused: [%s]", tag);
        return;
    }
    FILE* file = std::fopen(target.c_str(), "rb");
    if (!file) {
        mg_log(connection, "Cannot open SSI #include: [%s]: fopen(%s): %s", tag, target.c_str(), std::strerror(errno));
        return;
    }
    if (mg_ends_with_listed_suffix(target, mg_option(context, kOptSsiExt)))
        ProcessIncludes(connection, target, file, level + 1);
    else
        mg_send_opened_file(connection, file, -1);
    std::fclose(file);
}

// Copies the file to the client while looking for "<!--#" tags. The buffer holds plain text
// waiting to be sent or, while inTag is set, the tag collected so far.
void ProcessIncludes(ServerConnection* connection, const std::string& path, FILE* file, int level)
{
    // The page itself is level 0 and ten nested includes pass. This check is what ends a file that
    // includes itself.
    if (level > kMaxIncludeLevel) {
        mg_log(connection, "SSI #include level is too deep (%s)", path.c_str());
        return;
    }
    char buffer[kIncludeBufferSize];
    size_t length = 0;
    bool inTag = false;
    int c;
    while ((c = std::fgetc(file)) != EOF) {
        if (inTag) {
            buffer[length++] = char(c);
            if (c == '>') {
                // A tag has at most 510 characters here, so the terminator fits.
                buffer[length] = '\0';
                if (length > 5 && std::memcmp(buffer, "<!--#", 5) == 0) {
                    const char* command = buffer + 5;
                    if (std::strncmp(command, "include", 7) == 0)
                        IncludeCommand(connection, path, buffer, command + 7, level);
                    else if (std::strncmp(command, "exec", 4) == 0)
                        mg_log(connection, "SSI #exec is not allowed: [%s]", buffer);
                    else
                        mg_log(connection, "%s: unknown SSI command: \"%s\"", path.c_str(), buffer);
                } else {
                    SendAll(connection, buffer, length);
                }
                length = 0;
                inTag = false;
            } else if (length == 5 && std::memcmp(buffer, "<!--#", 5) != 0) {
                // Five characters settle it: "<html" is not "<!--#", so the text stays in the
                // buffer and goes on as plain text.
                inTag = false;
            } else if (length >= kIncludeBufferSize - 2) {
                mg_log(connection, "%s: SSI tag is too large", path.c_str());
                // The collected part of the tag is dropped; plain text resumes with the current
                // character.
                buffer[0] = char(c);
                length = 1;
                inTag = false;
            }
        } else if (c == '<') {
            // Sending the text before "<" now keeps the order when the tag inserts a file, and
            // puts the tag at the start of the buffer, where the comparison looks.
            SendAll(connection, buffer, length);
            buffer[0] = '<';
            length = 1;
            inTag = true;
        } else {
            buffer[length++] = char(c);
            if (length == kIncludeBufferSize) {
                SendAll(connection, buffer, length);
                length = 0;
            }
        }
    }
    SendAll(connection, buffer, length);
}

} // namespace

void mg_serve_cgi(ServerConnection* connection, const std::string& path)
{
    ServerContext* context = connection->context;
    CgiEnvironment environment;
    BuildEnvironment(connection, path, environment);
    int inputPipe[2] = {-1, -1};
    int outputPipe[2] = {-1, -1};
    // The program's input is a socket pair: a program that exits without
    // reading its body then costs a failed send, not a SIGPIPE.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, inputPipe) != 0 || ::pipe2(outputPipe, O_CLOEXEC) != 0) {
        // close may change errno, so the cause is kept before the ends that did open are closed.
        const int error = errno;
        for (int end : {inputPipe[0], inputPipe[1]})
            if (end >= 0) ::close(end);
        mg_send_error(connection, 500, "Internal Server Error", "Cannot create CGI pipe: %s", std::strerror(error));
        return;
    }
    CgiProcess process;
    process.input = inputPipe[1];
    process.output = outputPipe[0];
    // The child's ends are closed right after this. While the server held outputPipe[1] itself,
    // ReadOutput would not see the end of the output.
    const bool started = SpawnProcess(connection, path, environment, process, inputPipe, outputPipe);
    ::close(inputPipe[0]);
    ::close(outputPipe[1]);
    if (!started) return;

    const int64_t seconds = mg_option_integer(context, kOptCgiTimeout, 30);
    // One deadline covers the request body, the header block and the rest of the output.
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(seconds);
    auto timedOut = [&] {
        mg_log(connection, "CGI program %s ran longer than %lld seconds and was stopped", path.c_str(),
               static_cast<long long>(seconds));
    };
    if (std::strcmp(connection->request.method, "POST") == 0) {
        const int input = process.input;
        const std::function<bool(const char*, size_t)> sink = [input, deadline](const char* data, size_t length) {
            return WriteInput(input, data, length, deadline);
        };
        if (!mg_read_body(connection, &sink, mg_option_integer(context, kOptMaxBodySize, 0))) return;
    }
    // Without this a program that reads its input to the end would wait until the deadline.
    process.CloseInput();

    std::vector<char> buffer(kOutputBufferSize);
    size_t received = 0;
    int headerLength = 0;
    bool expired = false;
    // Collects output until the header block is whole, a forbidden byte makes the length -1, the
    // output ends, the deadline passes or the buffer is full.
    while (received < buffer.size()) {
        const ssize_t n = ReadOutput(process.output, buffer.data() + received, buffer.size() - received, deadline);
        if (n < 0) expired = true;
        if (n <= 0) break;
        received += size_t(n);
        headerLength = mg_get_request_length(buffer.data(), int(received));
        if (headerLength != 0) break;
    }
    if (expired) timedOut();
    if (headerLength <= 0) {
        mg_send_error(connection, 500, "Internal Server Error", "CGI program sent malformed HTTP headers: [%.*s]",
                      int(received), buffer.data());
        return;
    }
    // The header block, parsed as request headers are.
    std::string block(buffer.data(), size_t(headerLength));
    // The parser works in place, so block takes a terminator over its last byte and must outlive
    // headers, whose pointers lead into it.
    block.back() = '\0';
    RequestInfo headers;
    mg_parse_headers(block.data(), headers);
    const char* statusText = mg_find_header(&headers, "Status");
    // atoi reads the leading digits, so "404 Not Found" gives 404; without a Status header it is
    // 200.
    const int status = statusText ? std::atoi(statusText) : 200;
    connection->request.statusCode = status;
    std::string head = "HTTP/1.1 " + std::to_string(status) + " OK\r\n";
    for (int i = 0; i < headers.headerCount; ++i)
        head += std::string(headers.headers[i].name) + ": " + headers.headers[i].value + "\r\n";
    head += "\r\n";
    SendAll(connection, head.data(), head.size());
    // Body bytes that arrived along with the headers go out first: 500 received with a header
    // block of 120 leaves 380.
    SendAll(connection, buffer.data() + headerLength, received - size_t(headerLength));
    for (;;) {
        const ssize_t n = ReadOutput(process.output, buffer.data(), buffer.size(), deadline);
        // The status line has already been sent, so a late timeout can only cut the body short.
        if (n < 0) timedOut();
        if (n <= 0) break;
        const int64_t sent = mg_push(connection, buffer.data(), size_t(n));
        if (sent > 0) connection->bytesSent += sent;
        // Once the client is gone the loop ends, and the destructor of process stops the program.
        if (sent != n) break;
    }
}

void mg_serve_ssi(ServerConnection* connection, const std::string& path)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        mg_send_error(connection, 500, "Internal Server Error", "fopen(%s): %s", path.c_str(), std::strerror(errno));
        return;
    }
    connection->request.statusCode = 200;
    // The length is unknown until the includes are expanded, so no Content-Length is sent and
    // closing the connection marks the end.
    mg_write_formatted(connection, "%s", "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\n\r\n");
    ProcessIncludes(connection, path, file, 0);
    std::fclose(file);
}

} // namespace Tessarine::Core
