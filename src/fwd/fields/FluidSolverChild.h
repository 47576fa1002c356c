#pragma once
// The family of nodes that act on the 3D fluid solver of a procedural fluid
// node (MeshingFluidNode) while it runs its own simulation: the field
// emitters and field affectors. They already write 3D velocity volumes for
// fields, so the fluid node lets them write into its solver's velocity in
// the same way: every simulated frame, after the solver's step and the
// advection of the positions, each child that answers the type test for
// kPrime is asked to act on the solver with the world-to-grid matrix of the
// fluid's box (whose grid space runs from -1 to 1 on each axis) and its own
// local time. Emitters draw with the field transform (grid to world) as the
// context's world and a scratch colour volume, writing velocity into the
// solver's; affectors see their own placement carried into grid space.

#include "core/math/Matrix44.h"

#include <cstdint>

namespace Tessarine::Fwd {

class Fluid3DSolver;
class RenderContext;

class FluidSolverChild {
public:
    static constexpr uint32_t kPrime = 701;

    virtual ~FluidSolverChild() = default;
    // Acts on the solver's own velocity (nothing when it has none yet);
    // the context's time is the child's local time while it acts.
    virtual void ActOnFluidSolver(Fluid3DSolver& solver, RenderContext* context, const Core::Matrix44& worldToGrid,
                                  float localTime) = 0;
};

} // namespace Tessarine::Fwd
