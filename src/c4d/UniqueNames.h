#pragma once
// The bridge's name for the imported scene's unique-name step.

#include "importscene/UniqueNames.h"

namespace Tessarine::TessarineC4D
{
using ImportedScene::UniqueNameSet;
} // namespace Tessarine::TessarineC4D
