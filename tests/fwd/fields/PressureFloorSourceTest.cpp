// The pressure floor the fluids read through the core: without one the
// read answers false and leaves the grid alone; a floor is read while it
// lives, and of two the later one is read (the earlier one going leaves it
// in place).
#include "fwd/fields/PressureFloorSource.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

namespace Fwd = Tessarine::Fwd;

// A floor of one width that can move to any time but a negative one.
class Floor : public Fwd::PressureFloorSource {
public:
    explicit Floor(int32_t width) : m_width(width) {}
    bool ReadGrid(double documentSeconds, Fwd::PressureFloorGrid& out) override
    {
        if (documentSeconds < 0.0) return false;
        out.m_width = m_width;
        out.m_height = 1;
        return true;
    }

private:
    int32_t m_width;
};

// The width read at the time, or -1 when the read answers false (the grid's
// width is then checked to be left as it was).
int32_t ReadWidth(double seconds = 0.0)
{
    Fwd::PressureFloorGrid grid;
    grid.m_width = 77;
    if (Fwd::PressureFloorSource::Read(seconds, grid)) return grid.m_width;
    EXPECT_EQ(grid.m_width, 77) << "a failed read leaves the grid alone";
    return -1;
}

TEST(PressureFloorSource, TheLivingFloorIsReadAndTheLastMadeWins)
{
    EXPECT_EQ(ReadWidth(), -1) << "no floor";
    {
        Floor one(1);
        EXPECT_EQ(ReadWidth(), 1);
        EXPECT_EQ(ReadWidth(-1.0), -1) << "the floor cannot move there";
    }
    EXPECT_EQ(ReadWidth(), -1) << "the floor went";

    auto first = std::make_unique<Floor>(1);
    auto second = std::make_unique<Floor>(2);
    EXPECT_EQ(ReadWidth(), 2) << "the later floor";
    first.reset();
    EXPECT_EQ(ReadWidth(), 2) << "the earlier one going leaves the later";
    second.reset();
    EXPECT_EQ(ReadWidth(), -1) << "both went";
}

} // namespace
