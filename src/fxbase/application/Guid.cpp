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

} // namespace Tessarine::FXBase
