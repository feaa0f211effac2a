#pragma once

#include <pugixml.hpp>

// The first attribute of an element whose name an earlier attribute of it
// has, or a null attribute. Time grows linearly with the number of
// attributes, so a file made of nothing but attributes cannot freeze a load.
pugi::xml_attribute FirstRepeatedAttribute(pugi::xml_node element);
