#include "core/web/WebServerRequestHandler.h"

#include "core/web/Mongoose.h"

namespace Tessarine::Core {

WebServerRequest::WebServerRequest(ServerConnection* connection, const RequestInfo* info)
    : m_connection(connection)
    , m_info(info)
    , m_query(info && info->queryString ? info->queryString : "")
{
}

const char* WebServerRequest::GetMethod() const
{
    return m_info && m_info->method ? m_info->method : "";
}

std::string WebServerRequest::GetQueryValue(const std::string& name) const
{
    size_t start = 0;
    while (start <= m_query.size()) {
        size_t end = m_query.find('&', start);
        if (end == std::string::npos) end = m_query.size();
        const size_t equals = m_query.find('=', start);
        if (equals != std::string::npos && equals < end && m_query.compare(start, equals - start, name) == 0
            && equals - start == name.size())
            return m_query.substr(equals + 1, end - equals - 1);
        start = end + 1;
    }
    return {};
}

int64_t WebServerRequest::WriteText(const std::string& text)
{
    return mg_write_bytes(m_connection, text.data(), text.size());
}

int64_t WebServerRequest::WriteBytes(const void* data, size_t length)
{
    return mg_write_bytes(m_connection, data, length);
}

void WebServerRequestHandler::HandleGet(WebServerRequest&, const std::string&) {}

void WebServerRequestHandler::HandlePost(WebServerRequest&, const std::string&, const char*, size_t) {}

} // namespace Tessarine::Core
