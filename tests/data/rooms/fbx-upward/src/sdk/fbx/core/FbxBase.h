#pragma once
#include "sdk/fbx/scene/FbxNode.h"
