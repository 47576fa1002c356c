/*
 * Creates the MyFastXml parser behind the FastXml interface and deletes it again.
 */
#include "core/system/FastXml.h"

#include "core/system/MyFastXml.h"

namespace Tessarine::Core {

FastXml* CreateFastXml()
{
    return new MyFastXml();
}

void ReleaseFastXml(FastXml* parser)
{
    delete parser;
}

} // namespace Tessarine::Core
