#pragma once
#include "sdk/fbx/core/FbxBase.h"
