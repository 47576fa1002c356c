/*
 * Computes a light record's view, position, direction and combined matrix from its transform and
 * projection, which must both be filled in beforehand.
 */
#include "scenegraph/lights/LightRecord.h"

namespace Tessarine::Scenegraph {

void LightRecord::DeriveMatrices()
{
    view = Core::MatrixInverse(nullptr, transform);
    position = Core::Vector3(transform.m[3][0], transform.m[3][1], transform.m[3][2]);
    direction = Core::Vector3(transform.m[2][0], transform.m[2][1], transform.m[2][2]).Normalised();
    viewProjection = view * projection;
}

} // namespace Tessarine::Scenegraph
