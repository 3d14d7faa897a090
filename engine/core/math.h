#pragma once
// Everything of the engine's maths in one include.

#include "engine/core/math/bounds.h"
#include "engine/core/math/color.h"
#include "engine/core/math/mathf.h"
#include "engine/core/math/matrix4x4.h"
#include "engine/core/math/quaternion.h"
#include "engine/core/math/ray.h"
#include "engine/core/math/vector2.h"
#include "engine/core/math/vector3.h"
#include "engine/core/math/vector4.h"
