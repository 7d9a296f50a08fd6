#pragma once

namespace dc {

// Where the shares of a split item went: among the positions of its own comanda, or into
// other comandas. The split and the undo differ only in the statements each kind uses.
enum class ShareOrigin
{
    Positions,
    Comandas
};

} // namespace dc
