#pragma once
// A compiled script as its users see it: its top-level code and its entry
// functions. Each entry call returns true when the function does not exist
// or returned normally, false when it threw.

#include <cstdint>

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
};

} // namespace Tessarine::V8
