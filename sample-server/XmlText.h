#pragma once
// Text made safe for the XML replies the areas build by hand, in element text and in attribute values.
#include "foundation/XmlText.h"

using fnd::xmlEscaped;
