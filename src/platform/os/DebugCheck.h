#pragma once
// Checks for what only a bug can break, compiled in unless the build sets
// TESS_DEBUG_CHECKS to 0 (it does so for Release builds only: developer,
// test, sanitizer and fuzz builds all check). Compiled out, they cost nothing
// and do not evaluate their arguments.
//
//   TESS_DEBUG_ASSERT(index < m_count, "index past the end");
//   TESS_CHECK_MAIN_THREAD();   // first line of a "main thread only" entry point
//
// A failed check goes to the assertion handler; the default one writes
// "file(line): DEBUG CHECK FAILED: expression: message" to the debugger
// output and aborts. Input from files, documents or the network is never
// checked this way: that is logged and refused.

#ifndef TESS_DEBUG_CHECKS
#define TESS_DEBUG_CHECKS 1
#endif

namespace Tessarine::Platform {

namespace Detail {
// Per thread: 2 until asked, then 1 on the main thread and -1 elsewhere.
// Not 0 at first: an initialised thread-local is laid out with the data, and
// mold 1.10 misplaces the read-only-after-relocation region of a program
// whose thread-locals are all zero-filled (it starts in the unmapped gap
// before the data, and the program fails to load).
inline thread_local signed char t_mainThread = 2;
// Finds the answer for the calling thread and keeps it.
bool FindMainThread();
} // namespace Detail

// True on the process's first thread, the one that runs main. Inline: the
// checks sit on the per-draw paths.
inline bool IsMainThread()
{
    const signed char known = Detail::t_mainThread;
    return known != 2 ? known > 0 : Detail::FindMainThread();
}

using AssertionHandler = void (*)(const char* file, int line, const char* expression, const char* message);

// Replaces the handler (null restores the default). Returns the previous one.
AssertionHandler SetAssertionHandler(AssertionHandler handler);

// Called by the macros below.
void DebugCheckFailed(const char* file, int line, const char* expression, const char* message);

} // namespace Tessarine::Platform

#if TESS_DEBUG_CHECKS
#define TESS_DEBUG_ASSERT(expr, message) \
    ((expr) ? (void)0 : ::Tessarine::Platform::DebugCheckFailed(__FILE__, __LINE__, #expr, (message)))
#define TESS_CHECK_MAIN_THREAD()                                                                    \
    (::Tessarine::Platform::IsMainThread()                                                          \
         ? (void)0                                                                                  \
         : ::Tessarine::Platform::DebugCheckFailed(__FILE__, __LINE__, "IsMainThread()", __func__))
#else
#define TESS_DEBUG_ASSERT(expr, message) ((void)sizeof(!(expr)))
#define TESS_CHECK_MAIN_THREAD() ((void)0)
#endif
