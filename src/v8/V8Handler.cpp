/*
 * Keeps m_instance pointing at the one live handler, from its constructor to its destructor, and
 * makes script contexts that the caller must delete.
 */
#include "v8/V8Handler.h"

#include "core/system/LogMessage.h"
#include "v8/V8Context.h"

namespace Tessarine::V8 {

namespace {
const char* const kSource = "Tessarine-V8";
}

V8Handler* V8Handler::m_instance = nullptr;

V8Handler::V8Handler()
{
    TESS_ASSERT(m_instance == 0, kSource);
    m_instance = this;
}

V8Handler::~V8Handler()
{
    TESS_ASSERT(m_instance == this, kSource);
    m_instance = nullptr;
}

V8Context* V8Handler::CreateContext()
{
    return new V8Context();
}

} // namespace Tessarine::V8
