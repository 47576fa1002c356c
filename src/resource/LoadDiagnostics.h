#pragma once
// The loaders' assert-style records: a level 2 record with the condition
// text, and an optional message, when a check fails; the load goes on.

#include "core/system/LogMessage.h"

namespace Tessarine::TessarineResource {

inline bool Check(bool ok, const char* source, const char* condition, const char* message = "")
{
    if (!ok) TESS_LOG(2, source, condition) << message;
    return ok;
}

} // namespace Tessarine::TessarineResource
