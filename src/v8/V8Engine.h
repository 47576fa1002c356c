#pragma once
// The one script engine of the process: a SpiderMonkey context on the main
// thread, made with the first script context that needs it and kept until
// the process exits (it is shut down then, after everything else). Everything
// that calls into scripts runs on that thread.

struct JSContext;

namespace Tessarine::V8 {

class V8Engine {
public:
    // The engine context; null (logged once) when the engine cannot start
    // or when asked from another thread than the one that first made it.
    static JSContext* Get();
    // Whether the engine has been started (and so may hold handles).
    static bool IsRunning();
};

} // namespace Tessarine::V8
