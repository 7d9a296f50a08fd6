#pragma once

#include <QString>

namespace dc {

class Connection;

// A readable listing of the open comandas of every sale and their items as the items
// lookup delivers them.
QString demoListing(Connection& connection);

} // namespace dc
