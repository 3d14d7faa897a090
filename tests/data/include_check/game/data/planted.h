#pragma once
// A data header that reaches up into the application: the check must name this line.
#include "game/app/app_helper.h"
#include "game/base/singleton.h"
