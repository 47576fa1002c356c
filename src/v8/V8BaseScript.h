#pragma once
// A compiled script as its users see it: its top-level code and its entry
// functions. Each entry call returns true when the function does not exist
// or returned normally, false when it threw.

#include <cstdint>
#include <string>

namespace Tessarine::FXBase {
class Node;
struct UpdateContext;
} // namespace Tessarine::FXBase

namespace Tessarine::V8 {

class V8BaseScript {
public:
    virtual ~V8BaseScript() = default;

    virtual bool Run() = 0;
    virtual bool Update(FXBase::Node* node, FXBase::UpdateContext* record) = 0;
    virtual bool OnKeyPress(FXBase::Node* node, int32_t keyCode) = 0;
    virtual bool OnReset(FXBase::Node* node) = 0;

    // The script log: one information record "Javascript: " + the text.
    static void LogScriptMessage(const char* text);

    // An error a script threw or a compile found: a warning "Javascript: "
    // + the text + where: the node (when one ran it), the script and the line.
    static void LogScriptError(const std::string& text, const std::string& script, unsigned line,
                               const std::string& node, uint64_t times = 1);
};

} // namespace Tessarine::V8
