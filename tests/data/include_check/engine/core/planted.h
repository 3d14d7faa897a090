#pragma once
#include "game/base/singleton.h"
