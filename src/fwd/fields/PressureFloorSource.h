#pragma once
// The running pressure floor (the input devices' handler, which installs
// itself while it lives): the fluids read its grid.

#include "fwd/familybase/InstalledInterface.h"
#include "fwd/fields/PressureFloorGrid.h"

namespace Tessarine::Fwd {

class PressureFloorSource : public InstalledInterface<PressureFloorSource> {
public:
    virtual ~PressureFloorSource() = default;
    // Moves to the document time and gives its grid; false (the grid left
    // alone) when it cannot move there.
    virtual bool ReadGrid(double documentSeconds, PressureFloorGrid& out) = 0;

    // The running floor's grid; false (the grid left alone) without one.
    static bool Read(double documentSeconds, PressureFloorGrid& out)
    {
        PressureFloorSource* source = Installed();
        return source && source->ReadGrid(documentSeconds, out);
    }
};

} // namespace Tessarine::Fwd
