#include "missing.h"
#include <
#include "