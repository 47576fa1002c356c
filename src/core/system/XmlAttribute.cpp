#include "core/system/XmlAttribute.h"

namespace Tessarine::Core {

XmlAttribute::~XmlAttribute() = default;

} // namespace Tessarine::Core
