#include "store/BookTagInfo.h"
