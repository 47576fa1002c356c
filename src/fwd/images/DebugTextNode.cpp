/*
 * Draws collected log text or the audio device names as lines of screen text. The log callback
 * sorts messages into two buffers shared by the nodes; Render fetches the shared font and queues
 * the render job, while DrawText collects the lines for the current mode, maps them through the
 * world matrix and draws them. Once the shared buffers are gone, the last step of destruction
 * takes the callback out of the log table.
 */
#include "fwd/images/DebugTextNode.h"

#include "core/sound/BaseSoundDevice.h"
#include "core/sound/SoundDevice.h"
#include "core/system/LogCallbackOrder.h"
#include "core/system/LogMessage.h"
#include "d3d11/BitmapText.h"
#include "d3d11/RenderDevice.h"
#include "fwd/images/DebugTextBuffer.h"
#include "fwd/images/DebugTextRenderJob.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderManager.h"
#include "platform/audio/AudioOutput.h"

#include <algorithm>
#include <mutex>

namespace Tessarine::Fwd {

namespace {

// The shared buffers and font. The pointers to the buffers are read by the
// log callback on any thread: they change, and the callback reads them,
// only under g_sharedLock.
std::mutex g_sharedLock;
DebugTextBuffer* g_perFrameBuffer = nullptr;
DebugTextBuffer* g_historyBuffer = nullptr;
// Not read by the log callback, so it is used without g_sharedLock.
D3D11::BitmapText* g_bitmapText = nullptr;

constexpr const char* kFontName = "Courier New";
constexpr uint32_t kFontHeight = 18;
constexpr float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};

// The audio devices' lines: playback, capture, and the ASIO capture this
// platform has no driver family for (always an empty name).
constexpr float kDeviceLineY[3] = {0.9f, 0.87f, 0.84f};

// The caller holds g_sharedLock, because this may change the global pointer.
DebugTextBuffer* TakeBuffer(DebugTextBuffer*& global)
{
    return TakeShared(global, [] { return new DebugTextBuffer(); });
}

} // namespace

bool DebugTextLogCallback(int level, const std::string&, int, const std::string&, const std::string& message)
{
    // The mutex is not recursive, so nothing called while it is held may log back into this
    // callback.
    std::lock_guard<std::mutex> guard(g_sharedLock);
    DebugTextBuffer* buffer = level == DebugTextNode::kPerFrameLevel ? g_perFrameBuffer : g_historyBuffer;
    // Both pointers are null while no node holds the buffers; the message is then ignored here.
    if (buffer) buffer->Append(message);
    return false;
}

DebugTextNode::DebugTextNode() : m_renderJob(new DebugTextRenderJob())
{
    m_renderJob->m_node = this;
    std::lock_guard<std::mutex> guard(g_sharedLock);
    m_perFrameBuffer = TakeBuffer(g_perFrameBuffer);
    m_historyBuffer = TakeBuffer(g_historyBuffer);
}

DebugTextNode::~DebugTextNode()
{
    ReleaseShared(m_bitmapText, g_bitmapText);
    // Cleared before the reference is dropped, so a job that is still held elsewhere does not keep
    // a pointer to a destroyed node.
    m_renderJob->m_node = nullptr;
    m_renderJob.Reset();
    bool gone = false;
    {
        std::lock_guard<std::mutex> guard(g_sharedLock);
        ReleaseShared(m_perFrameBuffer, g_perFrameBuffer);
        ReleaseShared(m_historyBuffer, g_historyBuffer);
        gone = !g_perFrameBuffer || !g_historyBuffer;
    }
    // The callback takes g_sharedLock itself, so the result is noted under the lock and the log
    // table is changed only after it is released.
    if (gone) Core::UnregisterLogCallback(&DebugTextLogCallback);
}

uint32_t DebugTextNode::GetTypeId() const { return kTypeId; }

DebugTextBuffer* DebugTextNode::GetPerFrameBuffer()
{
    // The lock covers reading the pointer, not using it afterwards: the buffer lasts only as long
    // as something holds a reference to it.
    std::lock_guard<std::mutex> guard(g_sharedLock);
    return g_perFrameBuffer;
}

DebugTextBuffer* DebugTextNode::GetHistoryBuffer()
{
    std::lock_guard<std::mutex> guard(g_sharedLock);
    return g_historyBuffer;
}

void DebugTextNode::Render(Scenegraph::RenderContext*, Scenegraph::BaseRenderManager* baseManager)
{
    if (!m_enabled) return;
    // The font waits for a render device. If Create fails, m_bitmapText stays null and the next
    // Render tries again.
    if (!m_bitmapText && D3D11::RenderDevice::GetInstance()) {
        m_bitmapText = TakeShared(g_bitmapText, [] {
            auto* text = new D3D11::BitmapText();
            if (text->Create(kFontName, kFontHeight)) return text;
            text->Release();
            return static_cast<D3D11::BitmapText*>(nullptr);
        });
    }
    auto* manager = static_cast<RenderManager*>(baseManager);
    if (m_bitmapText && manager && m_renderJob->GetUsageCount() == 0) manager->AddPostRenderOperation(m_renderJob);
}

float DebugTextNode::GetTextScale()
{
    // The text takes a single scale, so the smaller axis wins: 2 by 0.5 gives 0.5.
    return std::min(GetTransformEnvelope(kScaleX)->GetValue(), GetTransformEnvelope(kScaleY)->GetValue());
}

void DebugTextNode::ToScreen(float x, float y, float& screenX, float& screenY) const
{
    // Row-vector transform of (x, y, 0, 1) without a divide by w; row 3 is the translation. With
    // no rotation or scale and a translation of (0.5, -0.25), the point (0, 0.9) lands on (0.5,
    // 0.65).
    const Core::Matrix44& m = m_worldMatrix;
    screenX = x * m.m[0][0] + y * m.m[1][0] + m.m[3][0];
    screenY = x * m.m[0][1] + y * m.m[1][1] + m.m[3][1];
}

void DebugTextNode::CollectLines(std::vector<PlacedLine>& lines)
{
    if (m_logMode == kLogHistory || m_logMode == kPerFrameMessages) {
        DebugTextBuffer* buffer = m_logMode == kLogHistory ? m_historyBuffer : m_perFrameBuffer;
        if (!buffer) return;
        std::vector<std::string> texts;
        // Per-frame text is emptied as it is taken, while history text stays. As the buffer is
        // shared, the first node to draw in per-frame mode gets the messages and a second one
        // finds only what arrived since.
        DebugTextBuffer::SplitLines(buffer->TakeText(m_logMode == kPerFrameMessages), texts);
        float y = kTop;
        for (std::string& text : texts) {
            lines.push_back({std::move(text), kLeft, y});
            y -= kLineStep;
        }
    } else if (m_logMode == kDeviceInfo) {
        // The cast gives null for a missing device as well as for one of another type, and no
        // lines are added in either case. A missing output still draws its label, with an empty
        // name.
        const auto* device = dynamic_cast<const Core::SoundDevice*>(Core::g_soundDevice);
        if (!device) return;
        const Platform::AudioOutput* output = device->GetOutput();
        const std::string texts[3] = {"Audio Playback Device: " + (output ? output->GetName() : std::string()),
                                      "Audio Capture Device: " + device->GetCaptureDeviceName(),
                                      "ASIO Capture Device: "};
        for (int32_t i = 0; i < 3; ++i) lines.push_back({texts[i], kLeft, kDeviceLineY[i]});
    }
}

void DebugTextNode::DrawText(RenderContext*)
{
    // Once in the callback table, at its end; moved in one step, so that a
    // record another thread logs meanwhile still reaches the buffers.
    Core::MoveLogCallbackToEnd(&DebugTextLogCallback);
    std::vector<PlacedLine> lines;
    // Collected before the font check, so the per-frame buffer is emptied even when there is no
    // font to draw with.
    CollectLines(lines);
    if (!m_bitmapText) return;
    const float scale = GetTextScale();
    for (const PlacedLine& line : lines) {
        float x = 0.0f, y = 0.0f;
        ToScreen(line.m_x, line.m_y, x, y);
        m_bitmapText->AddText(line.m_text.c_str(), x, y, kWhite, scale);
    }
    m_bitmapText->Render();
}

} // namespace Tessarine::Fwd
