/*
 * Keeps FLIB's error code, saved errno and option word in plain globals; the error code changes
 * through setters, while the other two are handed out as references.
 */
#include "sdk/fbx/components/iff/flibState.h"

#include <cerrno>

namespace Tessarine::fbx {

namespace {
int32_t g_flibError = 0;
int g_flibSavedErrno = 0;
uint32_t g_flibOptions = 0;
} // namespace

int32_t flibGetError() { return g_flibError; }

void flibSetError(int32_t code) { g_flibError = code; }

void flibSetSystemError(int errnoValue)
{
    g_flibSavedErrno = errnoValue;
    errno = errnoValue;
    g_flibError = errnoValue != 0 ? kFlibErrSystem : 0;
}

int& flibSavedErrno() { return g_flibSavedErrno; }

uint32_t& flibOptionWord() { return g_flibOptions; }

} // namespace Tessarine::fbx
