#pragma once
// The three property kinds as the document stores them.

#include "fxbase/property/PropertyNumber.h"
#include "fxbase/property/PropertyResource.h"
#include "fxbase/property/PropertyString.h"
