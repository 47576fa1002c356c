#pragma once
// FLIB's process-wide state shared by both widths (FLIB and FLIB8): the one
// error code every FLIB and IFF operation reports through, the saved copy of
// the C errno that stream loops keep, and the option word. FLIB takes no lock:
// one thread uses it at a time.

#include <cstdint>

namespace Tessarine::fbx {

// FLIB error codes used by the list, search-path and pipe layers.
inline constexpr int32_t kFlibErrNoMemory = 33;
inline constexpr int32_t kFlibErrNoEntry = 35;
inline constexpr int32_t kFlibErrNotSupported = 10;
inline constexpr int32_t kFlibErrNoName = 21;
inline constexpr int32_t kFlibErrBadMode = 24;
inline constexpr int32_t kFlibErrSystem = 40;

// Option word bits.
inline constexpr uint32_t kFlibOptionMoveToFront = 0x1;
inline constexpr uint32_t kFlibOptionCopyModeMask = 0xF0;
inline constexpr uint32_t kFlibOptionMapPlainNames = 0x100;
inline constexpr uint32_t kFlibOptionNoWriteCompression = 0x200;
inline constexpr uint32_t kFlibOptionNoReadDetection = 0x400;

int32_t flibGetError();
void flibSetError(int32_t code);

// Stores the errno value in the saved copy and in errno; the FLIB error
// becomes 40 when the value is not 0, else 0.
void flibSetSystemError(int errnoValue);

// The saved copy of errno (stream loops save, clear and restore errno here).
int& flibSavedErrno();

// The option word (read and changed in place).
uint32_t& flibOptionWord();

} // namespace Tessarine::fbx
