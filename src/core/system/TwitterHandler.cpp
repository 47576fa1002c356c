/*
 * Points GetInstance at the handler constructed last, and answers every search with false and an
 * emptied result list.
 */
#include "core/system/TwitterHandler.h"

#include "core/system/LogMessage.h"

namespace Tessarine::Core {

TwitterHandler* TwitterHandler::m_instance = nullptr;

TwitterHandler::TwitterHandler()
{
    if (m_instance)
        TESS_LOG(2, "System\\TwitterHandler", "m_instance == 0") << "a search handler exists already";
    m_instance = this;
}

TwitterHandler::~TwitterHandler()
{
    // A handler already displaced by a later one must leave its successor registered.
    if (m_instance == this)
        m_instance = nullptr;
}

bool TwitterHandler::Initialise() { return false; }

bool TwitterHandler::Search(const std::string&)
{
    m_results.clear();
    return false;
}

} // namespace Tessarine::Core
