// The current database's search fields, as the search menu lists them.
#pragma once

namespace filora {

// Fills searchFields with the current slot's search fields in field order.
void buildSearchFields();

}  // namespace filora
