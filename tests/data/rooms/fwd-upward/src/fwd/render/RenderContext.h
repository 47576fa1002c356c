#pragma once
#include "fwd/EmbeddedEffects.h"
#include "fwd/cloners/CloneInstanceContext.h"
