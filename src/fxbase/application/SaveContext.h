#pragma once
// The state every writer of the document model receives: the output stream
// (owned) and whether a compiled project is written.

#include <cstdint>

namespace Tessarine::Core {
class Stream;
}

namespace Tessarine::FXBase {

class SaveContext {
public:
    // Takes ownership of the stream (may be null).
    explicit SaveContext(Core::Stream* stream) : m_stream(stream) {}
    virtual ~SaveContext();

    SaveContext(const SaveContext&) = delete;
    SaveContext& operator=(const SaveContext&) = delete;

    virtual bool Query() const { return false; }

    Core::Stream* GetStream() const { return m_stream; }
    int32_t GetCompiledProject() const { return m_compiledProject; }
    void SetCompiledProject(int32_t compiled) { m_compiledProject = compiled; }

    Core::Stream* m_stream = nullptr;
    int32_t m_compiledProject = 0;
};

// The context's stream for a writer; null, with a log record from the
// writer's source, when there is no context ("invalid saveContext" unless the
// writer words it otherwise) or no stream ("invalid scriptStream").
Core::Stream* GetSaveStream(const SaveContext* context, const char* source,
                            const char* noContextMessage = "invalid saveContext");

} // namespace Tessarine::FXBase
