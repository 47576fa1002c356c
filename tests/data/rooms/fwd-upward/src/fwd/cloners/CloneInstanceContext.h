#pragma once
#include "fwd/render/RenderContext.h"
