#pragma once
#include "fwd/render/RenderContext.h"
#include "fwd/rigs/Bone.h"
