/*
 * Renders the comanda picker for the screenshot tool and saves it as picker.png in the given
 * folder. Scoped hooks supply the amounts (only when given), the split screen's parameter table
 * and the message sink. The form is then driven by typed keys as a user would drive it, and the
 * window is shown, painted and grabbed. All hooks end on return.
 */
#include "PickerScreenshot.h"

#include "picker/PickerParameters.h"
#include "picker/TfrmSelecComanda.h"
#include "picker/window/PickerWindow.h"
#include "platform/hostlib/HostHooks.h"
#include "screen/SharePreviewHooks.h"
#include "shared/FieldDef.h"
#include "shared/MemoryTable.h"

#include <QApplication>
#include <QDir>

#include <cstdio>
#include <optional>

namespace dc {

void savePickerScreenshot(const QString& folder,
                          const std::function<QList<double>(int comandas)>& amounts)
{
    // The amounts hook is installed only when a function is given.
    std::optional<ComandaAmountsHook::Scoped> preview;
    if (amounts)
        preview.emplace(pickerComandaAmounts, amounts);

    // The demo restaurant's branch and store, as an open split-bill screen would give them.
    MemoryTable parameters(QStringLiteral("cdsParametrosPim"));
    parameters.setFields({FieldDef::text(QStringLiteral("CDFILIAL"), 4),
                          FieldDef::text(QStringLiteral("CDLOJA"), 4)});
    parameters.open();
    parameters.append();
    parameters.setValue(QStringLiteral("CDFILIAL"), QStringLiteral("0001"));
    parameters.setValue(QStringLiteral("CDLOJA"), QStringLiteral("01"));
    parameters.post();
    // The hook hands out this table's address, so the table is declared before the form and
    // outlives it.
    const ParameterTableSource::Scoped source(splitScreenParameters, [&] { return &parameters; });

    // A notice here would open a window over nothing; it goes to stderr instead.
    QStringList notices;
    const MessageHook::Scoped quiet(messageHook, [&](const MessageCall& call) {
        // Notices are only collected here and printed after the form has been driven.
        notices << call.text;
        return false;
    });

    TfrmSelecComanda form;
    form.lblCmdPrincipal = QStringLiteral("0000000012");
    form.InicializaForm();
    // Types 13, adds it, then types 21.
    for (const QChar key : QStringLiteral("13"))
        form.FormKeyPress(key);
    form.sbtAdicionarClick();
    for (const QChar key : QStringLiteral("21"))
        form.FormKeyPress(key);

    for (const QString& notice : notices)
        std::fprintf(stderr, "picker.png: %s\n", qPrintable(notice));

    PickerWindow window(form);
    window.show();
    // This lets the window lay out and paint before it is grabbed.
    QApplication::processEvents();
    const QString path = QDir(folder).filePath(QStringLiteral("picker.png"));
    // The path goes to stdout on success and a message goes to stderr on failure.
    if (window.grab().save(path))
        std::printf("%s\n", qPrintable(path));
    else
        std::fprintf(stderr, "não foi possível gravar %s\n", qPrintable(path));
    window.hide();
}

} // namespace dc
