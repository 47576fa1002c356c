#pragma once
// SDL2 events as engine window events (WindowEvent.h).

#include <cstdint>

union SDL_Event;

namespace Tessarine::Platform {

struct WindowEvent;

// The Windows virtual-key code of an SDL key code, 0 for keys the engine
// does not report.
uint32_t SdlKeyToVirtualKey(int32_t sdlKey);

// False for SDL events that have no engine form (text input, joysticks,
// unreported keys, horizontal-only wheel turns...).
bool TranslateSdlEvent(const SDL_Event& sdlEvent, WindowEvent& event);

} // namespace Tessarine::Platform
