#pragma once
// Diagnostic text over the rendered frame, in white, in screen space: the
// history of the engine's log, the messages of level 3 that arrived since
// the last draw, or the names of the audio devices in use. The log reaches
// the node through DebugTextLogCallback, which the first draw registers;
// the two line buffers and the bitmap font are shared by every debug text
// node of the process, the first node making them and the last releasing
// them.
//
// The text block starts at (-0.95, 0.9) of the [-1, 1] screen square and
// goes through the node's world matrix, so a translation moves it and a
// scale of 2 doubles the characters and the spacing.

#include "core/system/Ref.h"
#include "scenegraph/Node.h"
#include "scenegraph/NodeTypeDeclaration.h"

#include <string>
#include <vector>

namespace Tessarine::D3D11 {
class BitmapText;
}

namespace Tessarine::Fwd {

class DebugTextBuffer;
class DebugTextRenderJob;
class RenderContext;

class DebugTextNode : public Scenegraph::Node {
public:
    static constexpr uint32_t kPrime = 2549;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(Scenegraph::Node::kTypeId, kPrime);

    enum LogMode : int32_t { kLogHistory = 0, kPerFrameMessages = 1, kDeviceInfo = 2 };
    // The log level that goes to the per-frame buffer.
    static constexpr int kPerFrameLevel = 3;
    static constexpr float kLeft = -0.95f;
    static constexpr float kTop = 0.9f;
    static constexpr float kLineStep = 0.03f;

    // One line to draw: text at a point of the text layout.
    struct PlacedLine {
        std::string m_text;
        float m_x = 0.0f;
        float m_y = 0.0f;
    };

    DebugTextNode();
    ~DebugTextNode() override;

    uint32_t GetTypeId() const override;
    // Queues the render job as a post-render operation while the node is
    // enabled (the bitmap font is made on the first render with a device).
    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    // Run by the render job after the frame's passes.
    void DrawText(RenderContext* context);

    // The lines of the mode at their layout points (before the world
    // matrix); the per-frame buffer is emptied when it is read.
    void CollectLines(std::vector<PlacedLine>& lines);
    // A layout point through the world matrix (row vector, z = 0).
    void ToScreen(float x, float y, float& screenX, float& screenY) const;
    // The text scale: the smaller of the transform's "Scale X" and "Scale Y".
    float GetTextScale();

    // The process-wide buffers (null while no debug text node lives).
    static DebugTextBuffer* GetPerFrameBuffer();
    static DebugTextBuffer* GetHistoryBuffer();

    int32_t m_logMode = kLogHistory;

private:
    Core::Ref<DebugTextRenderJob> m_renderJob;
    D3D11::BitmapText* m_bitmapText = nullptr;   // one reference on the shared font
    DebugTextBuffer* m_perFrameBuffer = nullptr; // one reference each on the shared buffers
    DebugTextBuffer* m_historyBuffer = nullptr;
};

// Appends a log record's message to the per-frame buffer (level 3) or to
// the history buffer (any other level), each when it exists; false, so the
// log hands the record on as well. Safe on any thread.
bool DebugTextLogCallback(int level, const std::string& file, int line, const std::string& condition,
                          const std::string& message);

// "Debug Log": which text the node shows ("Log Mode"). The type answers its
// class's older name; a new node is named after its row.
struct DebugTextNodeType : Scenegraph::NodeTypeDeclaration<DebugTextNode> {
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"39B7BAFD-89C8-4148-BC43-7CC86F428FB2",
                                                            "Debug Log",
                                                            "Debug Log Node",
                                                            "Nodes",
                                                            0xFFAAFF,
                                                            "FwdDebugTextNode"};
    static constexpr const char* kTypeName = "Debug Text";
    static constexpr const char* kNodeName = "Debug Log";
    static constexpr Scenegraph::PropertyChoice kLogModes[] = {
            {0, "Log (History of important messages)"}, {1, "Debug (Per-frame messages)"}, {2, "Device Info"}};
    static constexpr Row kRows[] = {
            Row{"Attributes", "Log Mode", "0"}.Copies(&DebugTextNode::m_logMode).NumberedChoices(kLogModes),
    };
};

} // namespace Tessarine::Fwd
