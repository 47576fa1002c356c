#pragma once
// What several camera sources of this folder define alike, once: the
// folder's sources compile in shared batches, where two file-local copies
// of one name break the build whenever the batch borders move.

namespace Tessarine::Fwd {

// Degrees to radians, in double so that a float angle converts once.
inline constexpr double kDegreesToRadians = 0.017453292519943295;

} // namespace Tessarine::Fwd
