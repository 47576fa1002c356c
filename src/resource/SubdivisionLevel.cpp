/*
 * Defines the destructor where MeshGeometry is complete, as deleting through unique_ptr requires.
 */
#include "resource/SubdivisionLevel.h"

#include "resource/MeshGeometry.h"

namespace Tessarine::TessarineResource {

SubdivisionLevel::~SubdivisionLevel() = default;

} // namespace Tessarine::TessarineResource
