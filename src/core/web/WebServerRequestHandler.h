#pragma once
// The base of pages served through the web server adapter (ofxWebServer).
//
// Every request reaches its handler as a WebServerRequest of its own: the
// connection, the method, the query string and the means to answer live in
// that object, so one handler object serves any number of requests at once.
// A handler writes the complete response itself (status line, headers, an
// empty line, the body); the connection is closed afterwards.

#include <cstddef>
#include <cstdint>
#include <string>

namespace Tessarine::Core {

struct ServerConnection;
struct RequestInfo;

class WebServerRequest {
public:
    WebServerRequest(ServerConnection* connection, const RequestInfo* info);

    const char* GetMethod() const;
    // The text after "?" (empty when there is none).
    const std::string& GetQueryString() const { return m_query; }
    // The value of the first "name=value" pair of the query string whose name
    // is exactly name, as sent (not URL-decoded); empty when there is none.
    std::string GetQueryValue(const std::string& name) const;
    // Both return the number of bytes sent (-1 when sending failed).
    int64_t WriteText(const std::string& text);
    int64_t WriteBytes(const void* data, size_t length);

private:
    ServerConnection* m_connection;
    const RequestInfo* m_info;
    std::string m_query;
};

class WebServerRequestHandler {
public:
    virtual ~WebServerRequestHandler() = default;

    // Called on a server thread, possibly for several requests at a time.
    virtual void HandleGet(WebServerRequest& request, const std::string& uri);
    virtual void HandlePost(WebServerRequest& request, const std::string& uri, const char* body, size_t length);
};

} // namespace Tessarine::Core
