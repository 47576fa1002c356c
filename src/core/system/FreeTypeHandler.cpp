/*
 * Counts the users of one shared FreeType library, so that it is created on the first acquisition,
 * used for opening faces and freed on the last release.
 */
#include "core/system/FreeTypeHandler.h"

#include "core/system/LogMessage.h"

#include <ft2build.h>
#include FT_FREETYPE_H

namespace Tessarine::Core {

FT_LibraryRec_* g_ftLibrary = nullptr;

namespace {
int32_t g_ftReferences = 0;
} // namespace

void AcquireFreeType()
{
    // Only the step from 0 to 1 initialises: after a failure, later acquisitions do not retry
    // until the count has fallen back to 0.
    if (g_ftReferences == 0) {
        FT_Library library = nullptr;
        if (FT_Init_FreeType(&library) != 0) {
            TESS_LOG(2, "System\\FreeTypeHandler", "") << "unable to init FreeType";
            library = nullptr;
        }
        g_ftLibrary = library;
    }
    ++g_ftReferences;
}

void ReleaseFreeType()
{
    if (g_ftReferences <= 0)
        return;
    if (--g_ftReferences == 0 && g_ftLibrary) {
        FT_Done_FreeType(g_ftLibrary);
        g_ftLibrary = nullptr;
    }
}

int32_t OpenFreeTypeFace(const FT_Open_Args_* arguments, int32_t faceIndex, FT_FaceRec_** face)
{
    if (!g_ftLibrary) {
        TESS_LOG(2, "System\\FreeTypeHandler", "g_ftLibrary") << "";
        return FT_Err_Invalid_Library_Handle;
    }
    return FT_Open_Face(g_ftLibrary, arguments, faceIndex, face);
}

} // namespace Tessarine::Core
