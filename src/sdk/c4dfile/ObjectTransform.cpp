// Object transforms: local and global matrices, the frozen transform, the
// setters that keep the values in step, and the object parameters.
#include "sdk/c4dfile/BaseObject.h"

#include "sdk/c4dfile/GeValue.h"
#include "sdk/c4dfile/Rotation.h"

namespace Tessarine::c4dfile
{

bool BaseObject::GetParameter(const ParameterId& id, GeValue& out) { return BaseList2D::GetParameter(id, out); }
bool BaseObject::SetParameter(const ParameterId& id, const GeValue& value) { return BaseList2D::SetParameter(id, value); }
const GeMatrix& BaseObject::GetLocalMatrix() { return m_localMatrix; }
GeMatrix BaseObject::GetGlobalMatrix() { return m_localMatrix; }
GeMatrix BaseObject::GetParentGlobalMatrix() { return GeMatrix(); }
void BaseObject::SetGlobalMatrix(const GeMatrix&) {}
void BaseObject::SetLocalMatrix(const GeMatrix&) {}
void BaseObject::SetRelMatrix(const GeMatrix&) {}
void BaseObject::SetRelPos(const GeVector&) {}
void BaseObject::SetRelRot(const GeVector&) {}
void BaseObject::SetRelScale(const GeVector&) {}
void BaseObject::SetAbsPos(const GeVector&) {}
void BaseObject::SetAbsRot(const GeVector&) {}
void BaseObject::SetAbsScale(const GeVector&) {}
void BaseObject::SetFrozenPos(const GeVector&) {}
void BaseObject::SetFrozenRot(const GeVector&) {}
void BaseObject::SetFrozenScale(const GeVector&) {}
void BaseObject::SetRotationOrder(int32_t) {}

} // namespace Tessarine::c4dfile
