/*
 * A frameless modal dialog with a bold, centred heading above a body layout, painted in the touch
 * colours with an accent frame drawn over its edge. The constructor builds the layout with margins
 * that keep content clear of the frame. setHeading keeps the heading label and the window title in
 * step. Every show started by the program centres the dialog again, over its owner's window or
 * else over a screen.
 */
#include "platform/widgets/FramedDialog.h"

#include "platform/widgets/TouchColours.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>

namespace dc {

FramedDialog::FramedDialog(const QString& heading, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_heading(new QLabel(this)),
      m_body(new QVBoxLayout)
{
    setModal(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, touch::windowColour());
    colours.setColor(QPalette::WindowText, touch::textColour());
    setPalette(colours);
    setAutoFillBackground(true);

    m_heading->setObjectName(QStringLiteral("heading"));
    m_heading->setAlignment(Qt::AlignCenter);
    // Plain text format, so a heading that contains "<" shows literally instead of being taken as
    // rich text.
    m_heading->setTextFormat(Qt::PlainText);
    QFont headingFont = m_heading->font();
    headingFont.setBold(true);
    headingFont.setPixelSize(16);
    m_heading->setFont(headingFont);

    auto* layout = new QVBoxLayout(this);
    // Each margin is the frame width plus 14 pixels, so content never sits under the frame. The
    // top margin is 4 pixels smaller.
    const int margin = frameWidth + 14;
    layout->setContentsMargins(margin, margin - 4, margin, margin);
    layout->setSpacing(12);
    layout->addWidget(m_heading);
    layout->addLayout(m_body);
    m_body->setSpacing(12);

    setHeading(heading);
}

QString FramedDialog::heading() const
{
    return m_heading->text();
}

void FramedDialog::setHeading(const QString& heading)
{
    m_heading->setText(heading);
    setWindowTitle(heading);
}

void FramedDialog::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    QPainter painter(this);
    QPen frame(touch::accentColour(), frameWidth);
    frame.setJoinStyle(Qt::MiterJoin);
    painter.setPen(frame);
    painter.setBrush(Qt::NoBrush);
    // The pen straddles its path, so insetting the rectangle by half the pen width keeps the whole
    // frame inside the widget: a 4-pixel frame covers pixels 0 to 4 from each edge.
    const qreal half = frameWidth / 2.0;
    painter.drawRect(QRectF(rect()).adjusted(half, half, -half, -half));
}

void FramedDialog::showEvent(QShowEvent* event)
{
    // Centred whenever the program shows it; a window the system restores stays where it was.
    if (!event->spontaneous())
        centre();
    QDialog::showEvent(event);
}

void FramedDialog::centre()
{
    QRect area;
    // Order of choice: the owner's top-level window including its frame, then the dialog's own
    // screen, then the primary screen. When none gives a valid area, the dialog is not moved.
    if (QWidget* owner = parentWidget())
        area = owner->window()->frameGeometry();
    else if (QScreen* current = screen())
        area = current->availableGeometry();
    else if (QScreen* primary = QGuiApplication::primaryScreen())
        area = primary->availableGeometry();
    if (area.isValid())
        move(area.center() - rect().center());
}

} // namespace dc
