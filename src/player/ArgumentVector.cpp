#include "player/ArgumentVector.h"

#include <cctype>
#include <cstring>

namespace Tessarine::FXApplication {

namespace {
bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
} // namespace

ArgumentVector::ArgumentVector(const std::string& commandLine)
{
    m_buffer.assign(commandLine.begin(), commandLine.end());
    m_buffer.push_back('\0');
    char* p = m_buffer.data();
    char* const end = p + commandLine.size();
    while (p < end) {
        while (p < end && IsSpace(*p)) ++p;
        if (p >= end) break;
        if (*p == '"') {
            ++p;
            m_arguments.push_back(p);
            // Runs to a quote followed by white space or the end.
            while (p < end && !(*p == '"' && (p + 1 == end || IsSpace(p[1])))) ++p;
            if (p >= end) break; // unclosed: ends with the text
            *p = '\0';
            p += 2;
            continue;
        }
        m_arguments.push_back(p);
        while (p < end && !IsSpace(*p)) ++p;
        if (p >= end) break;
        *p = '\0';
        ++p;
    }
}

ArgumentVector::ArgumentVector(int argc, const char* const* argv)
{
    size_t total = 0;
    for (int i = 0; i < argc; ++i) total += std::strlen(argv[i]) + 1;
    m_buffer.resize(total);
    size_t offset = 0;
    std::vector<size_t> starts;
    for (int i = 0; i < argc; ++i) {
        const size_t length = std::strlen(argv[i]);
        std::memcpy(m_buffer.data() + offset, argv[i], length + 1);
        starts.push_back(offset);
        offset += length + 1;
    }
    for (size_t start : starts) m_arguments.push_back(m_buffer.data() + start);
}

} // namespace Tessarine::FXApplication
