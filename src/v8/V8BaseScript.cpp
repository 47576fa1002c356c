#include "v8/V8BaseScript.h"

#include "core/system/LogMessage.h"

namespace Tessarine::V8 {

namespace {
constexpr const char* kScriptLogSource = "Tessarine-V8";
} // namespace

void V8BaseScript::LogScriptMessage(const char* text)
{
    TESS_LOG(Core::LogLevel::Info, kScriptLogSource, "") << "Javascript: " << (text ? text : "");
}

void V8BaseScript::LogScriptError(const std::string& text, const std::string& script, unsigned line,
                                  const std::string& node, uint64_t times)
{
    std::string place = " (";
    if (!node.empty()) place += "node \"" + node + "\", ";
    place += "script \"" + script + "\"";
    if (line) place += ", line " + std::to_string(line);
    place += ")";
    if (times > 1)
        TESS_LOG(Core::LogLevel::Warning, kScriptLogSource, "") << "Javascript: " << text << place << ": " << times << " times";
    else
        TESS_LOG(Core::LogLevel::Warning, kScriptLogSource, "") << "Javascript: " << text << place;
}

} // namespace Tessarine::V8
