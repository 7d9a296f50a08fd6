/*
 * Paints and sizes a rounded touch button on top of QAbstractButton, which keeps the press and
 * click logic. Colours come from the touch palette at construction, and each setter repaints.
 * paintEvent picks the fill from the enabled and pressed state, draws the focus ring, then draws
 * the glyph and the caption centred together as one group. sizeHint measures the same caption and
 * glyph that paintEvent draws, and minimumTouchHeight is the floor in both directions.
 */
#include "platform/widgets/TouchButton.h"

#include "platform/widgets/TouchColours.h"

#include <QIcon>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>

#include <algorithm>

namespace dc {

namespace {

constexpr int horizontalPadding = 16;
constexpr int verticalPadding = 10;
constexpr int glyphSpacing = 8;
constexpr int focusInset = 4;

} // namespace

TouchButton::TouchButton(QWidget* parent)
    : QAbstractButton(parent), m_normalColour(touch::accentColour()),
      m_pressedColour(touch::accentPressedColour()), m_disabledColour(touch::disabledColour()),
      m_captionColour(touch::captionColour())
{
    // StrongFocus lets both Tab and a click give the button the keyboard focus.
    setFocusPolicy(Qt::StrongFocus);
    // A fixed vertical policy keeps the height at sizeHint unless a layout user overrides it.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    QFont captionFont = font();
    captionFont.setBold(true);
    captionFont.setPixelSize(15);
    setFont(captionFont);
    setIconSize(QSize(24, 24));
}

TouchButton::TouchButton(const QString& caption, QWidget* parent) : TouchButton(parent)
{
    setText(caption);
    // Screen readers and automation read the caption as the operator does: without the "&"
    // that marks the accelerator.
    setAccessibleName(QString(caption).remove(QRegularExpression(QStringLiteral("&(?!&)"))));
}

void TouchButton::setGlyph(const QPixmap& normal, const QPixmap& disabled)
{
    QIcon glyph(normal);
    // Without a disabled pixmap, QIcon derives the greyed picture from the normal one.
    if (!disabled.isNull())
        glyph.addPixmap(disabled, QIcon::Disabled);
    setIcon(glyph);
    // The icon size follows the pixmap's device-independent size, so a 48x48 pixmap at ratio 2
    // gives 24x24. A null pixmap keeps the previous size.
    if (!normal.isNull())
        setIconSize(normal.deviceIndependentSize().toSize());
}

void TouchButton::setNormalColour(const QColor& colour)
{
    m_normalColour = colour;
    update();
}

void TouchButton::setPressedColour(const QColor& colour)
{
    m_pressedColour = colour;
    update();
}

void TouchButton::setDisabledColour(const QColor& colour)
{
    m_disabledColour = colour;
    update();
}

void TouchButton::setCaptionColour(const QColor& colour)
{
    m_captionColour = colour;
    update();
}

void TouchButton::setCornerRadius(int radius)
{
    // A negative radius is clamped to 0. The upper clamp happens at paint time, against the
    // current size.
    m_cornerRadius = std::max(0, radius);
    update();
}

QSize TouchButton::sizeHint() const
{
    QSize content;
    if (!text().isEmpty())
        content = fontMetrics().size(Qt::TextShowMnemonic, text());
    if (!icon().isNull()) {
        const QSize glyph = iconSize();
        const int gap = content.isEmpty() ? 0 : glyphSpacing;
        content = QSize(content.width() + gap + glyph.width(),
                        std::max(content.height(), glyph.height()));
    }
    // For example, a 40x18 caption with no icon gives 72x38, and the height is raised to 44.
    return QSize(std::max(content.width() + 2 * horizontalPadding, minimumTouchHeight),
                 std::max(content.height() + 2 * verticalPadding, minimumTouchHeight));
}

QSize TouchButton::minimumSizeHint() const
{
    return QSize(minimumTouchHeight, minimumTouchHeight);
}

QColor TouchButton::currentFill() const
{
    // Disabled wins over pressed.
    if (!isEnabled())
        return m_disabledColour;
    return isDown() ? m_pressedColour : m_normalColour;
}

void TouchButton::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    // The half-pixel inset keeps the antialiased edge inside the widget.
    const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // The radius is capped at half the shorter side. A 43-pixel-high area with radius 100 is drawn
    // with 21.5, which gives round ends.
    const qreal radius = std::min<qreal>(m_cornerRadius, std::min(area.width(), area.height()) / 2);
    painter.setPen(Qt::NoPen);
    painter.setBrush(currentFill());
    painter.drawRoundedRect(area, radius, radius);

    // A touch screen has no hover, so the focus ring is the only sign of where the keyboard is.
    if (hasFocus() && isEnabled()) {
        QPen ring(m_captionColour, 2, Qt::DotLine);
        painter.setPen(ring);
        painter.setBrush(Qt::NoBrush);
        const QRectF inner = area.adjusted(focusInset, focusInset, -focusInset, -focusInset);
        // The ring's radius shrinks by the inset, so the ring runs parallel to the outer corner.
        const qreal innerRadius = std::max<qreal>(0, radius - focusInset);
        painter.drawRoundedRect(inner, innerRadius, innerRadius);
    }

    // Glyph and caption are laid out in the rect inset by half the padding: 8 px on the sides and
    // 5 px at the top and bottom.
    const QRect content = rect().adjusted(horizontalPadding / 2, verticalPadding / 2,
                                          -horizontalPadding / 2, -verticalPadding / 2);
    QRect captionArea = content;
    if (!icon().isNull()) {
        const QPixmap glyph = icon().pixmap(iconSize(), devicePixelRatio(),
                                            isEnabled() ? QIcon::Normal : QIcon::Disabled);
        const QSize glyphSize = glyph.deviceIndependentSize().toSize();
        // A glyph with no caption is centred on its own.
        int left = content.left() + (content.width() - glyphSize.width()) / 2;
        if (!text().isEmpty()) {
            const int captionWidth = fontMetrics().size(Qt::TextShowMnemonic, text()).width();
            const int total = glyphSize.width() + glyphSpacing + captionWidth;
            // The glyph and caption are centred as one group. With a content width of 100, a 24 px
            // glyph and a 40 px caption, the total is 72, the glyph starts 14 px in and the
            // caption starts 32 px after it. The max(0, …) pins a group wider than the content to
            // the left edge.
            left = content.left() + std::max(0, (content.width() - total) / 2);
            captionArea.setLeft(left + glyphSize.width() + glyphSpacing);
        }
        const int top = content.top() + (content.height() - glyphSize.height()) / 2;
        painter.drawPixmap(left, top, glyph);
    }
    if (!text().isEmpty()) {
        painter.setPen(isEnabled() ? m_captionColour : touch::disabledCaptionColour());
        // Alone, the caption is centred. Beside a glyph, it starts where the glyph and its spacing
        // end.
        const int alignment = icon().isNull() ? Qt::AlignCenter : Qt::AlignVCenter | Qt::AlignLeft;
        painter.drawText(captionArea, alignment | Qt::TextShowMnemonic, text());
    }
}

void TouchButton::keyPressEvent(QKeyEvent* event)
{
    const bool enterKey = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    // Auto-repeat is ignored, so holding Enter clicks only once.
    if (enterKey && modifiers == Qt::NoModifier && !event->isAutoRepeat()) {
        click();
        event->accept();
        return;
    }
    // Space and all other keys keep QAbstractButton's handling.
    QAbstractButton::keyPressEvent(event);
}

} // namespace dc
