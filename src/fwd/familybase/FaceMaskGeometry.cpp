/*
 * Keeps one process-wide maker for face masks; Create calls it, or returns null while none is
 * installed.
 */
#include "fwd/familybase/FaceMaskGeometry.h"

namespace Tessarine::Fwd {

namespace {
FaceMaskGeometry::Maker g_faceMaskMaker = nullptr;
} // namespace

void FaceMaskGeometry::InstallMaker(Maker maker) { g_faceMaskMaker = maker; }

std::unique_ptr<FaceMaskGeometry> FaceMaskGeometry::Create() { return g_faceMaskMaker ? g_faceMaskMaker() : nullptr; }

} // namespace Tessarine::Fwd
