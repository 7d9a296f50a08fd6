#pragma once

#include <QList>
#include <QString>

#include <functional>

namespace dc {

// Draws the picker on the demo restaurant (branch 0001, store 01; the service's data module
// connected to the demo database) into folder/picker.png: the main comanda 0000000012 with
// 0000000013 added, and 21 being keyed in. Prints the file's path; a failure goes to stderr.
// With `amounts`, the split-bill screen's preview: what each listed comanda would receive.
void savePickerScreenshot(const QString& folder,
                          const std::function<QList<double>(int comandas)>& amounts = {});

} // namespace dc
