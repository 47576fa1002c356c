#pragma once
// Reordering the log's callback table (see LogMessage.h for the table).

#include "core/system/LogMessage.h"

namespace Tessarine::Core {

// Makes the callback the table's last entry and its only one, in one step:
// earlier entries of it are removed and one is appended (dropped, as a
// registration is, when the table is full of others). A record emitted
// meanwhile on another thread sees the table before or after the move,
// never without the callback when it was registered already: unlike
// unregistering and registering again, the move loses no record.
void MoveLogCallbackToEnd(LogCallback callback);

} // namespace Tessarine::Core
