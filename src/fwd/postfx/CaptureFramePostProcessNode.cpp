/*
 * Writes the passing image to disk at intervals and leaves the image itself unchanged.
 * ProcessColourBuffer counts a timer down, converts the colour buffer to 8-bit RGBA, copies it
 * into a staging texture the CPU can read, and asks NextFileName for a name and WriteStaging for
 * the file. The timer is the shared state: it is zeroed while capture is off, so switching on
 * captures at once, and set to the capture rate after each attempt.
 */
#include "fwd/postfx/CaptureFramePostProcessNode.h"

#include "core/system/FileUtils.h"
#include "core/system/LogMessage.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/Texture.h"
#include "fwd/render/RenderContext.h"
#include "fwd/familybase/VideoFilterSupport.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Resource.h"
#include "platform/gpu/image/TextureFile.h"
#include "platform/os/FileSystem.h"

#include <cstdio>
#include <vector>

namespace Tessarine::Fwd {

namespace Gpu = Platform::Gpu;

namespace {

[[maybe_unused]] const bool g_captureFramePostProcessNodeParametersListed =
        Scenegraph::ListParameterTable("CaptureFramePostProcessNode", kCaptureFramePostProcessNodeParameters);

constexpr const char* kCaptureFrameSource = "PostProcess\\CaptureFramePostProcessNode";

// Red, green, blue and a constant 1: the opaque copy without alpha.
constexpr int32_t kOpaqueSelectors[4] = {0, 1, 2, 5};

bool CaptureWriteFile(const std::string& enginePath, const std::vector<uint8_t>& bytes)
{
    const std::string disk = Platform::ResolveNewPath(enginePath);
    FILE* file = std::fopen(disk.c_str(), "wb");
    if (!file) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Closing flushes buffered data and can fail by itself, so it counts towards success. It
    // stands first in the expression so that the file is closed even after a failed write.
    ok = std::fclose(file) == 0 && ok;
    return ok;
}

// A name with a ".." piece leaves the folder the document names.
bool CaptureClimbsOut(const std::string& name)
{
    // Compares whole pieces between separators: "a\..\b" is caught, while "a..b" and "..." pass.
    // The end is included in the loop so that an empty last piece ends it normally.
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find_first_of("\\/", start);
        if (end == std::string::npos) end = name.size();
        if (name.compare(start, end - start, "..") == 0 && end - start == 2) return true;
        start = end + 1;
    }
    return false;
}

} // namespace

CaptureFramePostProcessNode::CaptureFramePostProcessNode()
{
    // The loop that follows builds names from folder, prefix and format, so the parameters are
    // declared first. It moves the counter past files already on disk.
    Scenegraph::DeclareParameters(*this, kCaptureFramePostProcessNodeParameters);
    while (Core::FileExists(MakeNumberedFileName(m_counter))) ++m_counter;
}

CaptureFramePostProcessNode::~CaptureFramePostProcessNode() = default;

const char* CaptureFramePostProcessNode::GetExtension(int32_t format)
{
    switch (format) {
    case kFormatPng: return "png";
    case kFormatJpeg: return "jpg";
    case kFormatBmp: return "bmp";
    // The empty string marks an unsupported format; ProcessColourBuffer tests for it before any
    // name is built.
    default: return "";
    }
}

std::string CaptureFramePostProcessNode::JoinName(const std::string& stem) const
{
    const std::string name = stem + "." + GetExtension(m_imageFileFormat);
    return m_folder.empty() ? name : m_folder + "\\" + name;
}

std::string CaptureFramePostProcessNode::MakeNumberedFileName(int32_t number) const
{
    char digits[16];
    // Pads to four digits without cutting longer numbers: 7 with prefix "shot", folder "out" and
    // PNG gives "out\shot0007.png", and 12345 stays whole.
    std::snprintf(digits, sizeof(digits), "%04d", number);
    return JoinName(m_prefix + digits);
}

std::string CaptureFramePostProcessNode::MakeFixedFileName() const
{
    return JoinName(m_prefix);
}

void CaptureFramePostProcessNode::RenderNode(Scenegraph::BaseNode* parent, Scenegraph::RenderContext* context,
                                             Scenegraph::BaseRenderManager* manager)
{
    BaseImagePostProcessNode::RenderNode(parent, context, manager);
    if (!m_enabled || (context && !IsActiveAt(context))) m_timer = 0.0;
}

// An empty result means "do not write". The counter is not raised after a write; the next call
// finds the file and steps on, so a failed write retries the same number. With numbering on, the
// overwrite flag therefore matters little.
std::string CaptureFramePostProcessNode::NextFileName()
{
    std::string name;
    if (m_autoNumber) {
        name = MakeNumberedFileName(m_counter);
        while (Core::FileExists(name)) name = MakeNumberedFileName(++m_counter);
    } else {
        name = MakeFixedFileName();
    }
    if (!m_overwrite && Core::FileExists(name)) name.clear();
    return name;
}

void CaptureFramePostProcessNode::WriteStaging(const std::string& name)
{
    Gpu::Context* gpu = D3D11::RenderDevice::GetGpuContext();
    std::vector<uint8_t> bytes;
    // Checked before encoding, so a refused name costs no readback.
    const bool climbs = CaptureClimbsOut(name);
    const bool encoded =
        !climbs && gpu &&
        Gpu::SUCCEEDED(Gpu::SaveTextureToMemory(gpu, m_staging->GetTexture(), Gpu::ImageFileFormat(m_imageFileFormat),
                                                bytes));
    if (encoded && CaptureWriteFile(name, bytes)) {
        if (m_failedName == name) m_failedName.clear();
        return;
    }
    // One warning per name: a failure that repeats stays quiet until the name changes or a write
    // to it succeeds.
    if (m_failedName == name) return;
    m_failedName = name;
    TESS_LOG(Core::LogLevel::Warning, kCaptureFrameSource, "")
        << (climbs ? "captured frame not written: the name leaves its folder: " : "unable to write the captured frame to ")
        << name;
}

void CaptureFramePostProcessNode::ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context)
{
    if (!IsEffectActive() || IsOutOfRange() || !colourBuffer || !colourBuffer->GetTexture() || !context) return;
    if (m_captureEnabled.GetValue() < 0.5f) {
        m_timer = 0.0;
        return;
    }
    // A rehearsal render (the player's warm-up before the first frame)
    // makes the draws without their pixels: it is no frame of the show.
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    if (context->m_prepareOnly || (device && device->GetContext() && !device->GetContext()->GetDrawsRasterized()))
        return;
    // The rate is a spacing in time, not a frequency. With 0.1 and frames of 0.04 the timer runs
    // 0.06, 0.02, -0.02, so every third frame is captured; overshoot is not carried over, and 0
    // captures each frame.
    m_timer -= double(context->m_deltaTime);
    if (m_timer > 0.0) return;
    const float rate = m_captureRate.GetValue();

    // Only the three formats have an encoder and an extension: any other
    // number would write a file without one.
    const char* extension = GetExtension(m_imageFileFormat);
    if (!*extension) {
        // Warns once for each newly chosen bad number; the timer still restarts, so the check
        // waits a full interval.
        if (m_refusedFormat != m_imageFileFormat)
            TESS_LOG(Core::LogLevel::Warning, kCaptureFrameSource, "")
                << "image file format " << m_imageFileFormat << " is not written; use 0 (BMP), 1 (JPEG) or 3 (PNG)";
        m_refusedFormat = m_imageFileFormat;
        m_timer = rate;
        return;
    }

    const uint32_t width = colourBuffer->GetWidth(), height = colourBuffer->GetHeight();
    // CopyResource needs both textures to match in size and format, so a resized image drops the
    // old staging texture.
    if (m_staging && (m_staging->GetWidth() != width || m_staging->GetHeight() != height ||
                      m_staging->GetFormat() != Gpu::FORMAT_R8G8B8A8_UNORM))
        m_staging.Reset();
    if (!m_staging) {
        Core::Ref<D3D11::Texture> staging(new D3D11::Texture());
        if (staging->CreateStaging(width, height, Gpu::FORMAT_R8G8B8A8_UNORM)) m_staging = staging;
    }
    Gpu::Context* gpu = D3D11::RenderDevice::GetGpuContext();
    if (!m_staging || !m_staging->GetTexture() || !gpu) {
        m_timer = rate;
        return;
    }

    D3D11::RenderTarget* rgba = m_vision.CloneTargetRGBA8(colourBuffer->GetTexture(), context);
    // The swizzle replaces alpha with 1, so the file comes out opaque whatever the image's alpha
    // held.
    if (rgba && !m_writeAlpha) ReplaceWith(rgba, m_vision.Swizzle(rgba->GetTexture(), context, kOpaqueSelectors));
    if (rgba && rgba->GetTexture()) {
        gpu->CopyResource(m_staging->GetTexture(), rgba->GetTexture()->GetTexture());
        const std::string name = NextFileName();
        if (!name.empty()) WriteStaging(name);
    }
    GiveBackTarget(rgba);
    m_timer = rate;
}

} // namespace Tessarine::Fwd
