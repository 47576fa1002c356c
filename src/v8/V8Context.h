#pragma once
// One isolated script environment: an engine realm with its own global
// object, so two scripts never see each other's globals. The global offers
// the global functions ("Log", "HTTPGet", ...) and the "Document" and
// "UpdateContext" objects, and the context compiles script text into
// scripts that live in it. Main thread only.

#include "v8/V8BaseContext.h"

#include <js/TypeDecls.h>

#include <memory>
#include <string>

namespace Tessarine::V8 {

class V8Context : public V8BaseContext {
public:
    V8Context();
    // The scripts compiled in the context must be deleted before it.
    ~V8Context() override;

    V8Context(const V8Context&) = delete;
    V8Context& operator=(const V8Context&) = delete;

    // A new V8Script the caller owns; null (and one script-log record with
    // the engine's message) when the text does not compile, or when the
    // context has no engine realm.
    V8BaseScript* CompileScript(const char* source) override;

    // The name records give the scripts of this context (their file's).
    void SetScriptName(const std::string& name) { m_scriptName = name; }
    const std::string& GetScriptName() const { return m_scriptName; }

    // False when the engine could not make the realm.
    bool IsValid() const;
    // The realm's global object (null when not valid).
    JSObject* GetGlobal() const;

private:
    bool InstallGlobalObjects(JSContext* cx);

    struct Handles;
    std::unique_ptr<Handles> m_handles;
    std::string m_scriptName;
};

} // namespace Tessarine::V8
