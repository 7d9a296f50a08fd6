#pragma once

#include <QString>

namespace dc {

// The one place where the screens turn a number into the text an operator reads: the decimal
// comma, rounded on the decimal value the float stands for, never "-0,00".

// 1234.5, 2 -> "1234,50".
QString formatDecimal(double value, int decimals);
// 12.17 -> "R$ 12,17"; -0.02 -> "-R$ 0,02".
QString formatMoney(double value);

} // namespace dc
