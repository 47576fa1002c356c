/*
 * Scans an untouched copy of the text for delimiters while cutting tokens out of a second one.
 */
#include "core/system/InPlaceTokenizer.h"

namespace Tessarine::Core {

InPlaceTokenizer::InPlaceTokenizer(const std::string& text, const std::string& delimiter)
    : m_text(text)
    , m_work(text + "   ")
    , m_delimiter(delimiter.empty() ? '\0' : delimiter[0])
    , m_length(uint32_t(text.size()))
{
}

bool InPlaceTokenizer::NextToken(char*& out)
{
    out = nullptr;
    while (m_position < m_length && m_text[m_position] == m_delimiter) ++m_position;
    if (m_position >= m_length) return false;

    const uint32_t start = m_position;
    while (m_position < m_length && m_text[m_position] != m_delimiter) ++m_position;
    out = &m_work[start];
    // For the last token this index equals the text's length, so the NUL falls on the first
    // padding space.
    m_work[m_position] = '\0';
    return true;
}

} // namespace Tessarine::Core
