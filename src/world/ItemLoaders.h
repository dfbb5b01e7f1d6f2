// Item classes whose loaders the engine core registers.
#pragma once

#include "world/FixedViewItem.h"
#include "world/SpwItem.h"
#include "world/ViewItem.h"
#include "world/ZoneItem.h"
