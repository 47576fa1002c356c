// Without the geometry linked in, the core has no face mask to make: a video
// face tracker then draws none, rather than making something else.
#include "fwd/familybase/FaceMaskGeometry.h"

#include <gtest/gtest.h>

namespace {

TEST(FaceMaskGeometryTest, NoneWithoutTheGeometry) { EXPECT_EQ(Tessarine::Fwd::FaceMaskGeometry::Create(), nullptr); }

} // namespace
