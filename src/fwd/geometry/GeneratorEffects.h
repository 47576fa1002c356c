#pragma once
// The generator effects that generated-geometry nodes share by name (one
// compiled effect, however many nodes use it): made from the embedded
// source on first use, destroyed when the last user gives it back.

namespace Tessarine::Fwd {

class BaseShader;

// The effect of the embedded file ("GraphGeometryShader.fx") with one more
// user, or null (logged) when it cannot be made.
BaseShader* AcquireGeneratorEffect(const char* file);
// One user fewer; the last one destroys the effect.
void ReleaseGeneratorEffect(const char* file);

} // namespace Tessarine::Fwd
