#pragma once
#include "game/data/planted.h"
