#pragma once
// What the library's readers say while they read a file: the data they left
// out and the reasons they refused it (the COLLADA reader's "Warning: ..."
// and "ERROR: ..." texts). The readers post them to the manager's
// notification report, which the manager has only when one is made for it;
// while a ReaderNotes lives the manager has one, and the notes go to the log
// when it ends, each once, in the order they were posted.

namespace Tessarine::fbx
{
class FbxManager;
} // namespace Tessarine::fbx

namespace Tessarine::TessarineFBX
{

class ReaderNotes
{
public:
    explicit ReaderNotes(fbx::FbxManager* manager);
    ~ReaderNotes();
    ReaderNotes(const ReaderNotes&) = delete;
    ReaderNotes& operator=(const ReaderNotes&) = delete;

private:
    // Logs the notes posted since the last call.
    void Log();

    fbx::FbxManager* m_manager = nullptr;
    int m_logged = 0;
};

} // namespace Tessarine::TessarineFBX
