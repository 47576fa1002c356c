/*
 * Implements the panel interface as calls without effect, so callers need no check for a headset
 * before using it.
 */
#include "fwd/render/VRUserInterface.h"

#include "core/system/LogMessage.h"

namespace Tessarine::Fwd {

namespace {
constexpr const char* kSource = "VRUserInterface";
} // namespace

// Logs once for each object made, not on later calls.
VRUserInterface::VRUserInterface() { TESS_LOG(0, kSource, "") << "VR user interface: not available (no headset runtime)"; }

VRUserInterface::~VRUserInterface() = default;

// Disabled: every panel operation does nothing.
void VRUserInterface::ShowDesktopPanel(uint32_t, Platform::NativeWindow*) {}
void VRUserInterface::ShowImagePanel(uint32_t, Core::BaseSwapChain*) {}
void VRUserInterface::BeginPanel(uint32_t, int32_t, int32_t, int32_t, int32_t) {}
void VRUserInterface::EndPanel(uint32_t) {}
void VRUserInterface::SetDesktopCursor(int32_t, int32_t) {}

// Not null even while disabled, so a caller can walk the list directly. The array belongs to this
// object.
DynamicArray<Core::BaseTexture*>* VRUserInterface::GetPanelTargets() { return &m_panels; }

} // namespace Tessarine::Fwd
