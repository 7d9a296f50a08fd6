#pragma once

#include <QString>

namespace dc {

class TrdmDividirConta;

// Which kinds of shares a comanda is part of, read with adqShareKinds: seat shares, shares of
// splits into comandas (sent or received), and whether any of the latter cross comandas.
struct ShareKinds
{
    bool positions = false;
    bool comandas = false;
    bool crossing = false; // shares it sent that lie in other comandas, or received from one
};

ShareKinds shareKindsOf(TrdmDividirConta& module, const QString& CDFILIAL,
                        const QString& NRVENDAREST, const QString& NRCOMANDA);

} // namespace dc
