#include "v8/V8BaseScript.h"

#include "core/system/LogMessage.h"

namespace Tessarine::V8 {

void V8BaseScript::LogScriptMessage(const char* text)
{
    TESS_LOG(Core::LogLevel::Info, "Tessarine-V8", "") << "Javascript: " << (text ? text : "");
}

} // namespace Tessarine::V8
