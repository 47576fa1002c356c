#pragma once
// The document's export, step by step, for the node types that write files
// of their own while a document is exported: each node type taking part
// implements ExportSteps; DocumentExport runs PrepareExport and BeginExport
// on every such node of a document, ExportFrame once per exported frame and
// EndExport at the end. A node whose BeginExport fails stays out of the
// frame steps and gets no EndExport.

#include <cstdint>
#include <vector>

namespace Tessarine::FXBase {

class Document;

class ExportSteps {
public:
    virtual ~ExportSteps() = default;
    virtual void PrepareExport() {}
    // False: this node cannot export now.
    virtual bool BeginExport() { return true; }
    virtual void ExportFrame(int32_t /*frame*/) {}
    virtual void EndExport() {}
};

class DocumentExport {
public:
    DocumentExport() = default;
    ~DocumentExport() { End(); }

    DocumentExport(const DocumentExport&) = delete;
    DocumentExport& operator=(const DocumentExport&) = delete;

    // Begins the export of every node of every scene, ending an earlier one
    // first; the count of nodes that began.
    int32_t Begin(Document& document);
    void Frame(int32_t frame);
    void End();
    bool IsRunning() const { return m_running; }

private:
    std::vector<ExportSteps*> m_exporting;
    bool m_running = false;
};

} // namespace Tessarine::FXBase
