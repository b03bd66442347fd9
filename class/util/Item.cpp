#include "util/Item.h"
