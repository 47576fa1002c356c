#pragma once
// One compiled script in its context. Constructing it runs the top-level
// code once and finds the entry functions among the context's globals:
// "Update" (every active frame), "OnKeyPress" (one string, the key),
// "OnReset" and "Init" (which nothing calls). A global of those names that
// is not a function is ignored. Before every entry call the "UpdateContext"
// and "Document" globals are made afresh for the calling node and record.
// Whatever the script says (its Log calls, its uncaught exceptions, the
// value its top-level code ends with) goes to the script log. Each live
// script holds a use of the shared HTTP client of the global functions.

#include "v8/V8BaseScript.h"

#include <js/TypeDecls.h>

#include <memory>
#include <string>
#include <unordered_map>

namespace Tessarine::Core {
class HttpClient;
}

namespace Tessarine::V8 {

class ScriptRun;

class V8Context;

class V8Script : public V8BaseScript {
public:
    // Only CompileScript makes scripts; the context outlives the script.
    V8Script(JS::HandleScript script, V8Context* context);
    ~V8Script() override;

    V8Script(const V8Script&) = delete;
    V8Script& operator=(const V8Script&) = delete;

    // Runs the top-level code (the constructor does, once); false when it threw.
    bool Run() override;
    bool Update(FXBase::Node* node, FXBase::UpdateContext* record) override;
    // The argument is the low byte of the key code as a one-character
    // string (empty for 0); the time accessors read 0 in this call.
    bool OnKeyPress(FXBase::Node* node, int32_t keyCode) override;
    bool OnReset(FXBase::Node* node) override;
    virtual bool Init(FXBase::Node* node, FXBase::UpdateContext* record);

    // Sets fresh "UpdateContext" (record, the node's layer, the node) and
    // "Document" (the current document) globals.
    void PrepareCallObjects(FXBase::Node* node, FXBase::UpdateContext* record);

    bool HasUpdate() const;
    bool HasOnKeyPress() const;

private:
    enum class Entry { Init, OnReset, Update, OnKeyPress, Count };
    bool CallEntry(Entry entry, FXBase::Node* node, FXBase::UpdateContext* record, const int32_t* keyCode);
    // After a failed run: whether the time limit (the script's entries are
    // then dropped) or a quit request stopped it, each said once.
    bool Stopped(ScriptRun& run);
    // The pending exception said as a script error of the node (null for
    // the top-level code), each distinct error once, repeats counted.
    void LogPendingException(JSContext* cx, FXBase::Node* node);

    struct Handles;
    std::unique_ptr<Handles> m_handles;
    V8Context* m_context = nullptr;
    Core::HttpClient* m_httpClient = nullptr;
    std::unordered_map<std::string, uint64_t> m_errorsSeen; // what was said: its count
};

} // namespace Tessarine::V8
