#include "importscene/UniqueNames.h"

namespace Tessarine::ImportedScene
{

std::string UniqueNameSet::MakeUnique(const std::string& name)
{
    if (m_taken.insert(name).second) return name;
    // Suffixes below the remembered one are all taken: a name is only ever
    // added, never removed.
    int& next = m_nextSuffix[name];
    if (next < m_firstSuffix) next = m_firstSuffix;
    for (;; ++next) {
        std::string candidate = name + "_" + std::to_string(next);
        if (m_taken.insert(candidate).second) {
            ++next;
            return candidate;
        }
    }
}

void UniqueNameSet::Clear()
{
    m_taken.clear();
    m_nextSuffix.clear();
}

} // namespace Tessarine::ImportedScene
