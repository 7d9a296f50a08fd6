#include "platform/widgets/WidgetMessageService.h"

#include "platform/widgets/ArrowCursorScope.h"

#include <QApplication>

#include <cstdio>

namespace dc {

// How the arguments of a call read here:
// - kind: Pergunta asks yes or no; Informacao is a notice with one OK button.
// - argument2: a heading of the caller's own; callers pass it empty, which gives the shape's
//   heading ("Aviso", "Erro", "Confirmação").
// - argument3, argument4: "N", "N" on notices and "N", "S" on questions; they repeat what kind
//   says, so kind decides.
// - argument7: the host's message code; "002" marks an error notice, whose text is the error's
//   own text.
// - argument6, argument8 and the dataset carry nothing the box shows.
MessageBoxWindow::Shape WidgetMessageService::shapeOf(const MessageCall& call)
{
    if (call.kind == TTipoMsg::Pergunta)
        return MessageBoxWindow::Shape::Question;
    if (call.argument7 == QLatin1String("002"))
        return MessageBoxWindow::Shape::ErrorNotice;
    return MessageBoxWindow::Shape::Notice;
}

QString WidgetMessageService::headingOf(const MessageCall& call)
{
    if (!call.argument2.isEmpty())
        return call.argument2;
    return MessageBoxWindow::defaultHeading(shapeOf(call));
}

bool WidgetMessageService::show(const MessageCall& call)
{
    const MessageBoxWindow::Shape shape = shapeOf(call);
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        std::fprintf(stderr, "%s\n", call.text.toUtf8().constData());
        std::fflush(stderr);
        return shape != MessageBoxWindow::Shape::Question;
    }

    QWidget* owner = QApplication::activeModalWidget();
    if (!owner)
        owner = QApplication::activeWindow();
    ArrowCursorScope arrow;
    MessageBoxWindow box(shape, headingOf(call), call.text, owner);
    const int answer = box.exec();
    if (shape == MessageBoxWindow::Shape::Question)
        return answer == QDialog::Accepted;
    return true;
}

} // namespace dc
