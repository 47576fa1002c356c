#pragma once
// The process-wide FreeType library shared by every Font: acquired by each
// Font's construction and released by its destruction; the first
// acquisition initialises it and the last release frees it. Main thread
// only (the count is a plain integer).

#include <cstdint>

struct FT_LibraryRec_;
struct FT_FaceRec_;
struct FT_Open_Args_;

namespace Tessarine::Core {

// Null until the first AcquireFreeType, and when initialisation failed.
extern FT_LibraryRec_* g_ftLibrary;

// Logs "unable to init FreeType" when the library cannot be initialised;
// the count goes up in both cases.
void AcquireFreeType();
void ReleaseFreeType();
// Opens a face on the shared library; FreeType's error code (0 = success).
int32_t OpenFreeTypeFace(const FT_Open_Args_* arguments, int32_t faceIndex, FT_FaceRec_** face);

} // namespace Tessarine::Core
