/*
 * ActionButton paints a rounded, fully filled touch button and picks its caption font size so that
 * every word of the caption fits across the button. fitCaption steps the condensed bold face down
 * one pixel at a time from the button's own ceiling to smallestCaption. It runs at construction
 * and again on every resize. matchCaptions lowers the ceiling of a whole group to the smallest
 * size any member needed, so the group shares one size. paintEvent then wraps the caption inside
 * the same inset that fitCaption measured against.
 */
#include "screen/window/ActionButton.h"

#include "platform/widgets/TouchColours.h"
#include "screen/window/ScreenFonts.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace dc {

namespace {

// Gap kept free on every side of the caption; fitCaption and paintEvent must use the same value or
// a measured word could still be cut.
constexpr int captionInset = 3;

} // namespace

ActionButton::ActionButton(const QString& caption, QWidget* parent) : TouchButton(caption, parent)
{
    setCornerRadius(8);
    // The width here is whatever the widget has before any layout; resizeEvent fits the caption
    // again once the real width is known.
    fitCaption();
}

void ActionButton::fitCaption()
{
    QString plain = text();
    // Mnemonic ampersands are not drawn, so they must not count towards a word's width.
    plain.remove(QLatin1Char('&'));
    // Only single words are measured, because drawText wraps at spaces. A word that is wider than
    // the button would be cut.
    const QStringList words = plain.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const int room = width() - 2 * captionInset;
    QFont caption = condensedFont(m_largestCaption, true);
    // If no size fits, the loop ends with the smallest size tried. If m_largestCaption is already
    // below smallestCaption, the loop never runs and the starting font is kept.
    for (int size = m_largestCaption; size >= smallestCaption; --size) {
        caption = condensedFont(size, true);
        const QFontMetrics metrics(caption);
        const bool fits = std::all_of(words.cbegin(), words.cend(), [&](const QString& word) {
            return metrics.horizontalAdvance(word) <= room;
        });
        if (fits)
            break;
    }
    // Setting the font only when it differs avoids a needless relayout and repaint on every
    // resize.
    if (caption != font())
        setFont(caption);
}

// Example: the buttons first fit at 14, 11 and 12 px. size becomes 11, and each button is then
// refitted with 11 as its ceiling. All of them fitted at 11 or more, so all settle on 11 unless a
// button's width has changed since the first pass.
void ActionButton::matchCaptions(const QList<ActionButton*>& buttons)
{
    int size = largestCaption;
    for (ActionButton* button : buttons) {
        // The ceiling is reset first, so an earlier, lower match does not hold a button below what
        // it can now take.
        button->m_largestCaption = largestCaption;
        button->fitCaption();
        size = std::min(size, button->font().pixelSize());
    }
    for (ActionButton* button : buttons) {
        button->m_largestCaption = size;
        button->fitCaption();
    }
}

void ActionButton::resizeEvent(QResizeEvent* event)
{
    TouchButton::resizeEvent(event);
    fitCaption();
}

void ActionButton::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    // The half-pixel inset puts the antialiased edge on pixel centres, which keeps it crisp.
    const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // The radius is capped at half the shorter side, so a small button becomes a pill instead of a
    // broken shape.
    const qreal radius = std::min<qreal>(cornerRadius(), std::min(area.width(), area.height()) / 2);
    painter.setPen(Qt::NoPen);
    painter.setBrush(!isEnabled() ? disabledColour() : isDown() ? pressedColour() : normalColour());
    painter.drawRoundedRect(area, radius, radius);

    if (hasFocus() && isEnabled()) {
        QPen ring(touch::captionColour(), 2, Qt::DotLine);
        painter.setPen(ring);
        painter.setBrush(Qt::NoBrush);
        // The dotted focus ring sits 3 px inside the fill, so its radius shrinks by the same 3 px
        // to stay parallel with the edge.
        painter.drawRoundedRect(area.adjusted(3, 3, -3, -3), radius - 3, radius - 3);
    }

    painter.setFont(font());
    painter.setPen(isEnabled() ? touch::captionColour() : touch::disabledCaptionColour());
    painter.drawText(rect().adjusted(captionInset, captionInset, -captionInset, -captionInset),
                     Qt::AlignCenter | Qt::TextWordWrap | Qt::TextShowMnemonic, text());
}

} // namespace dc
