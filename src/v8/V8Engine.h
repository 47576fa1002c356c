#pragma once
// The one script engine of the process: a SpiderMonkey context on the main
// thread, made with the first script context that needs it and kept until
// the process exits (it is shut down then, after everything else). Everything
// that calls into scripts runs on that thread.
//
// A quit request (SIGINT, SIGTERM) stops a script that is running: while a
// script runs, a watching thread looks for the request and, when it comes,
// asks the engine to interrupt the script, which then ends as an uncatchable
// termination at its next loop or call. A script in an endless loop so no
// longer keeps the player from quitting. A run that lasts longer than the
// time limit (a setting: the player's "+scripttimelimit SECONDS") is ended
// the same way, with a record naming the script; the document plays on.

struct JSContext;

namespace Tessarine::V8 {

class V8Engine {
public:
    // The engine context; null (logged once) when the engine cannot start
    // or when asked from another thread than the one that first made it.
    static JSContext* Get();
    // Whether the engine has been started (and so may hold handles).
    static bool IsRunning();

    // How long one outermost run may last, in seconds; 0 (or anything not a
    // positive number) sets none.
    static constexpr double kDefaultTimeLimit = 10.0;
    static void SetTimeLimit(double seconds);
    static double GetTimeLimit();
};

// One run of script code (top-level code or an entry call) on the engine's
// thread, for as long as it lives: a quit request during it stops the
// script. Runs may nest.
class ScriptRun {
public:
    ScriptRun();
    ~ScriptRun();

    ScriptRun(const ScriptRun&) = delete;
    ScriptRun& operator=(const ScriptRun&) = delete;

    // Whether a quit request stopped the script during this run; the first
    // run that sees it writes one record naming the script.
    bool StoppedByQuit(const char* scriptName);
    // Whether the time limit stopped the script during this run; each stop
    // writes one record naming the script.
    bool StoppedByTimeLimit(const char* scriptName);

private:
    unsigned m_stopsBefore = 0;
    unsigned m_timeoutsBefore = 0;
};

} // namespace Tessarine::V8
