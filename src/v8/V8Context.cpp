/*
 * Builds one global object in its own realm, fills it with the standard classes, the native
 * functions and the Document and UpdateContext objects, and compiles source text against it. The
 * constructor does the whole setup: m_handles is set on success and stays null otherwise, and the
 * other methods read it to tell whether the context can be used. Engine exceptions raised during
 * setup or compiling are cleared or taken for the log before the method returns, so none stays
 * pending for a later engine call.
 */
#include "v8/V8Context.h"

#include "fxbase/application/Document.h"
#include "v8/V8Engine.h"
#include "v8/V8Globals.h"
#include "v8/V8Objects.h"
#include "v8/V8Script.h"
#include "v8/V8Values.h"

#include <js/CompilationAndEvaluation.h>
#include <js/CompileOptions.h>
#include <js/Exception.h>
#include <js/GlobalObject.h>
#include <js/PropertyAndElement.h>
#include <js/Realm.h>
#include <js/SourceText.h>
#include <jsapi.h>

#include <cstring>

namespace Tessarine::V8 {

namespace {

// The globals keep the context's prototypes in their first application slot.
const JSClass kGlobalClass = {"global", JSCLASS_GLOBAL_FLAGS, &JS::DefaultGlobalClassOps, nullptr, nullptr, nullptr};

} // namespace

// The persistent root keeps the global alive between calls and follows it when the garbage
// collector moves it.
struct V8Context::Handles {
    explicit Handles(JSContext* cx, JSObject* global) : m_global(cx, global) {}
    JS::PersistentRootedObject m_global;
};

V8Context::V8Context()
{
    JSContext* cx = V8Engine::Get();
    if (!cx) return;
    JS::RealmOptions options;
    JS::RootedObject global(cx, JS_NewGlobalObject(cx, &kGlobalClass, nullptr, JS::FireOnNewGlobalHook, options));
    if (!global) {
        JS_ClearPendingException(cx);
        return;
    }
    JSAutoRealm realm(cx, global);
    if (!JS::InitRealmStandardClasses(cx) || !JS_DefineFunctions(cx, global, kGlobalFunctions)) {
        JS_ClearPendingException(cx);
        return;
    }
    // The handles must exist before InstallGlobalObjects, which reads the global from them; when
    // that step fails they are dropped again and IsValid() answers false.
    m_handles = std::make_unique<Handles>(cx, global);
    if (!InstallGlobalObjects(cx)) m_handles.reset();
}

V8Context::~V8Context()
{
    // The persistent root goes with the handles; the engine stays.
    m_handles.reset();
}

bool V8Context::IsValid() const
{
    return m_handles != nullptr;
}

JSObject* V8Context::GetGlobal() const
{
    return m_handles ? m_handles->m_global.get() : nullptr;
}

bool V8Context::InstallGlobalObjects(JSContext* cx)
{
    JS::RootedObject global(cx, m_handles->m_global);
    if (!CreateObjectPrototypes(cx, global)) {
        JS_ClearPendingException(cx);
        return false;
    }
    // The current document is looked up once, here, so the script's Document object stays bound to
    // the one that was current when the context was made.
    JS::RootedObject document(cx, NewDocumentObject(cx, FXBase::Document::GetCurrentDocument()));
    JS::RootedObject update(cx, NewUpdateContextObject(cx, nullptr, nullptr, nullptr));
    if (!document || !update || !JS_DefineProperty(cx, global, "Document", document, JSPROP_ENUMERATE) ||
        !JS_DefineProperty(cx, global, "UpdateContext", update, JSPROP_ENUMERATE)) {
        JS_ClearPendingException(cx);
        return false;
    }
    return true;
}

V8BaseScript* V8Context::CompileScript(const char* source)
{
    JSContext* cx = V8Engine::Get();
    if (!cx || !m_handles || !source) return nullptr;
    JS::RootedObject global(cx, m_handles->m_global);
    JSAutoRealm realm(cx, global);
    JS::CompileOptions options(cx);
    // Errors then carry the script's name and line.
    options.setFileAndLine(m_scriptName.c_str(), 1);
    JS::SourceText<mozilla::Utf8Unit> text;
    // Borrowed leaves the buffer with the caller, so source has to stay valid until the compile is
    // done.
    if (!text.init(cx, source, std::strlen(source), JS::SourceOwnership::Borrowed)) {
        JS_ClearPendingException(cx);
        return nullptr;
    }
    JS::RootedScript script(cx, JS::Compile(cx, options, text));
    if (!script) {
        if (std::optional<ScriptException> taken = TakeException(cx))
            V8BaseScript::LogScriptError(taken->text, m_scriptName, taken->line, std::string());
        return nullptr;
    }
    return new V8Script(script, this);
}

} // namespace Tessarine::V8
