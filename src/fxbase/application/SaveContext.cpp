/*
 * Frees the owned stream with the context and gives writers one shared check before they print.
 */
#include "fxbase/application/SaveContext.h"

#include "core/system/LogMessage.h"
#include "core/system/Stream.h"

namespace Tessarine::FXBase {

SaveContext::~SaveContext()
{
    // The constructor accepts a null stream, and deleting null does nothing.
    delete m_stream;
}

Core::Stream* GetSaveStream(const SaveContext* context, const char* source, const char* noContextMessage)
{
    if (!context) {
        TESS_LOG(2, source, "false") << noContextMessage;
        return nullptr;
    }
    if (!context->GetStream()) {
        TESS_LOG(2, source, "false") << "invalid scriptStream";
        return nullptr;
    }
    return context->GetStream();
}

} // namespace Tessarine::FXBase
