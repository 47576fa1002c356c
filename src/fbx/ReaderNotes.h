#pragma once
// What the library says while it reads and converts a file, into the
// engine's log: the notes the readers post to the manager's notification
// report (the data they left out and the reasons they refused it: the
// COLLADA reader's "Warning: ..." and "ERROR: ..." texts), which the manager
// has only when one is made for it, go to the log when the ReaderNotes
// ends, each once, in the order they were posted; the messages sent to the
// manager's emitter (a binary file's unclosed blocks, what triangulation
// cleaned) go to the log as they come, at their levels; each after the
// file's name.

#include "sdk/fbx/core/FbxLogListeners.h"

#include <string>

namespace Tessarine::fbx
{
class FbxManager;
class FbxMessageEmitter;
} // namespace Tessarine::fbx

namespace Tessarine::TessarineFBX
{

// "<file name>: ", the head of a record that names the file it is about
// ("" without a name).
inline std::string FileTag(const std::string& fileName) { return fileName.empty() ? std::string() : fileName + ": "; }

class ReaderNotes
{
public:
    ReaderNotes(fbx::FbxManager* manager, const std::string& fileName);
    ~ReaderNotes();
    ReaderNotes(const ReaderNotes&) = delete;
    ReaderNotes& operator=(const ReaderNotes&) = delete;

    // The load was refused with this message: a reader's "ERROR: " note
    // that only says so (the message's head, or the COLLADA reader's
    // closing "Unable to parse xml/dae file") is the refusal's own record's
    // to say, and is not logged; notes that say more are.
    void SetRefused(const std::string& message) { m_refusal = message; }

private:
    // Logs the notes posted since the last call.
    void Log();

    fbx::FbxManager* m_manager = nullptr;
    int m_logged = 0;
    std::string m_refusal;
    std::string m_fileName;
    fbx::FbxCallbackLogListener m_listener;
    fbx::FbxMessageEmitter* m_emitter = nullptr;
};

} // namespace Tessarine::TessarineFBX
