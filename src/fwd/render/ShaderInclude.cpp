/*
 * Answers the effect preprocessor's includes with pointers to text that is already in memory. Open
 * hands out that text without copying it, so Close has nothing to free.
 */
#include "fwd/render/ShaderInclude.h"

#include "fwd/EmbeddedEffects.h"

#include <cstring>
#include <strings.h>

namespace Tessarine::Fwd {

namespace {

constexpr int32_t kOk = 0;
constexpr int32_t kFail = int32_t(0x80004005u);
const char kEmpty[] = "";

} // namespace

int32_t ShaderInclude::Open(Platform::Gpu::IncludeType, const char* fileName, const void*, const void** data,
                            uint32_t* bytes)
{
    // Cleared before the arguments are checked, so a failed Open still leaves null and 0 in
    // whichever outputs were given.
    if (data) *data = nullptr;
    if (bytes) *bytes = 0;
    if (!fileName || !data || !bytes) return kFail;
    // Tested before the embedded effects, so the permutation's own text wins over an embedded one
    // of this name. The caller's text must stay alive while the preprocessor reads it.
    if (strcasecmp(fileName, kGeneratedCodeName) == 0) {
        *data = m_generatedCode ? m_generatedCode : kEmpty;
        *bytes = m_generatedCode ? uint32_t(std::strlen(m_generatedCode)) : 0;
        return kOk;
    }
    // One text under two names.
    if (strcasecmp(fileName, "GradientFunctionsShader.h") == 0) fileName = "GradientFunctions.h";
    const EmbeddedEffect* header = FindEmbeddedEffect(fileName);
    if (!header) return kFail;
    *data = header->m_data;
    *bytes = header->m_size;
    return kOk;
}

int32_t ShaderInclude::Close(const void*) { return kOk; }

} // namespace Tessarine::Fwd
