/*
 * Makes an off-screen render target of a size taken from two importer properties. LoadScreen
 * stores Width and Height as property text, lets the installed ScreenSizeDialog edit them, and in
 * CreateResource converts them with ReadSide and passes them to FwdScreenResource::Create. That
 * clamps both sides and builds the D3D11 target, which the resource holds until it is created
 * again or destroyed. The dialog in use is a single pointer shared by the whole process and starts
 * out as one that cancels.
 */
#include "fwdfx/resources/FwdScreenResource.h"

#include "core/system/LogMessage.h"
#include "d3d11/RenderTarget.h"
#include "fwdfx/resources/ResourceReference.h"
#include "fxbase/application/Document.h"
#include "fxbase/application/Node.h"
#include "fxbase/application/ResourceHelpers.h"
#include "fxbase/property/Property.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace Tessarine::FwdFX {

const char* const FwdScreenResource::kTypeId = "E83908A9-ADF4-4A13-A479-927113109A26";
const char* const FwdScreenResource::kVideoLoaderClassId = "5C8AF616-ED13-4b88-A967-91ED9186E18F";

namespace {
const char* const kSource = "Resource\\ScreenResource";
constexpr int32_t kMaxSide = 8192;
constexpr const char* kWidth = "Width";
constexpr const char* kHeight = "Height";

class CancellingSizeDialog : public ScreenSizeDialog {
public:
    bool Show(void*, std::string&, std::string&) override { return false; }
};
CancellingSizeDialog g_cancellingDialog;
// Not owned, and never null: Set puts the cancelling dialog back when given null, so Get can
// dereference it without a check.
ScreenSizeDialog* g_sizeDialog = &g_cancellingDialog;

// A property's value truncated to an integer; 0 when missing or unreadable.
int32_t ReadSide(const FXBase::PropertyManager& manager, const char* name)
{
    const FXBase::Property* property = manager.FindProperty("", name);
    if (!property) return 0;
    std::string text;
    property->ToString(text);
    const double value = std::strtod(text.c_str(), nullptr);
    // The limits come before the cast because converting an out-of-range double to int32_t is
    // undefined. Infinity gives 8192; minus infinity and NaN give -1, which ClampSide turns into
    // 8192 as well. A text of 1024.9 gives 1024.
    if (!std::isfinite(value)) return value > 0 ? kMaxSide : -1;
    if (value >= double(kMaxSide)) return kMaxSide;
    if (value < -1.0) return -1;
    return int32_t(value);
}
} // namespace

ScreenSizeDialog& ScreenSizeDialog::Get()
{
    return *g_sizeDialog;
}

void ScreenSizeDialog::Set(ScreenSizeDialog* dialog)
{
    g_sizeDialog = dialog ? dialog : &g_cancellingDialog;
}

FwdScreenResource::FwdScreenResource(FXBase::ResourceImporter* importer) : Resource(importer) {}

FwdScreenResource::~FwdScreenResource()
{
    if (m_renderTarget) m_renderTarget->Release();
    m_renderTarget = nullptr;
}

std::string FwdScreenResource::GetName() const
{
    char text[64];
    std::snprintf(text, sizeof(text), "Screen: Width %d, Height %d", int(m_width), int(m_height));
    return text;
}

void FwdScreenResource::ConfigureNode(FXBase::Node* node)
{
    if (!node || node->IsInstance() || node->GetClassId() != kVideoLoaderClassId) return;
    FXBase::SetNodePropertyText(node, "Attributes", "Video", std::to_string(GetReferenceNumber(this)));
    FXBase::SetNodePropertyText(node, "Attributes", "Static Image (Process Only Once)", "0");
}

int32_t FwdScreenResource::ClampSide(int32_t side)
{
    // Negative sides count as too large, not too small: -1 gives 8192, while 0 to 4 give 4 and 5
    // stays 5.
    if (side < 0 || side >= kMaxSide) return kMaxSide;
    if (side < 5) return 4;
    return side;
}

bool FwdScreenResource::Create(int32_t width, int32_t height)
{
    m_width = ClampSide(width);
    m_height = ClampSide(height);
    if (m_renderTarget) m_renderTarget->Release();
    m_renderTarget = new D3D11::RenderTarget();
    return m_renderTarget->Create(uint32_t(m_width), uint32_t(m_height), Platform::Gpu::FORMAT_R8G8B8A8_UNORM, 1);
}

D3D11::RenderTarget* FwdScreenResource::GetRenderTarget() const
{
    // A failed Create leaves a target object without a texture, so the texture is tested too and
    // callers see null in both cases.
    return m_renderTarget && m_renderTarget->GetTexture() ? m_renderTarget : nullptr;
}

LoadScreen::LoadScreen()
{
    FXBase::AddImporterProperty(*this, "", kWidth, "1024", FXBase::IMPORTER_INTEGER);
    FXBase::AddImporterProperty(*this, "", kHeight, "1024", FXBase::IMPORTER_INTEGER);
}

bool LoadScreen::ShowOpenDialog(void* ownerWindow, FXBase::Resource* /*currentResource*/, void* /*reserved*/)
{
    FXBase::Property* width = FindProperty("", kWidth);
    FXBase::Property* height = FindProperty("", kHeight);
    std::string widthText, heightText;
    if (width) width->ToString(widthText);
    if (height) height->ToString(heightText);
    if (ScreenSizeDialog::Get().Show(ownerWindow, widthText, heightText)) {
        // Edited text goes back only after OK, cut to 512 characters; a cancel leaves the
        // properties as they were.
        if (width) width->FromText(widthText.substr(0, 512).c_str());
        if (height) height->FromText(heightText.substr(0, 512).c_str());
    }
    return true;
}

bool LoadScreen::CreateResource(FXBase::Resource** resource)
{
    if (!resource) return false;
    EvaluateProperties(0.0f, 0.0f);
    if (!FXBase::Document::GetCurrentDocument()) TESS_LOG(2, kSource, "doc != 0") << "invalid doc";
    auto* screen = new FwdScreenResource(this);
    *resource = screen;
    if (screen->Create(ReadSide(*this, kWidth), ReadSide(*this, kHeight))) {
        m_currentResource = screen;
        return true;
    }
    TESS_LOG(2, kSource, "false") << "unable to create screen";
    // Undoes the assignment made before Create, so the caller gets no pointer to the released
    // screen; m_currentResource is set only on success.
    screen->Release();
    *resource = nullptr;
    return false;
}

} // namespace Tessarine::FwdFX
