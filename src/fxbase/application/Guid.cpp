#include "fxbase/application/Guid.h"

#include <uuid/uuid.h>

namespace Tessarine::FXBase {

std::string CreateGuidString()
{
    // A time-based UUID. When the generator cannot prove uniqueness beyond
    // this computer the UUID is still a good node identity: keep it.
    uuid_t uuid;
    uuid_generate_time(uuid);
    char text[37] = {};
    uuid_unparse_lower(uuid, text);
    return std::string(text);
}

bool IsGuidText(const std::string& text)
{
    if (text.size() != 36) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (hyphen ? c != '-' : !hex) return false;
    }
    return true;
}

} // namespace Tessarine::FXBase
