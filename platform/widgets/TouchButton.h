#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QPixmap>

namespace dc {

// The rounded touch button of every window: a caption or a glyph (or both) on a coloured
// rounded fill. An "&" in the caption makes the next letter its Alt accelerator; Space and
// Enter click it when it has the keyboard focus. `Tag` carries a number for the window's own
// use, as the host's buttons do.
class TouchButton : public QAbstractButton
{
    Q_OBJECT
    Q_PROPERTY(int Tag READ tag WRITE setTag)
    Q_PROPERTY(QColor normalColour READ normalColour WRITE setNormalColour)
    Q_PROPERTY(QColor pressedColour READ pressedColour WRITE setPressedColour)
    Q_PROPERTY(QColor disabledColour READ disabledColour WRITE setDisabledColour)
    Q_PROPERTY(int cornerRadius READ cornerRadius WRITE setCornerRadius)

public:
    // A finger needs at least this much height to hit a button reliably.
    static constexpr int minimumTouchHeight = 44;

    explicit TouchButton(QWidget* parent = nullptr);
    explicit TouchButton(const QString& caption, QWidget* parent = nullptr);

    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

    // Without a disabled picture, the normal one is drawn greyed while disabled.
    void setGlyph(const QPixmap& normal, const QPixmap& disabled = QPixmap());

    QColor normalColour() const { return m_normalColour; }
    void setNormalColour(const QColor& colour);
    QColor pressedColour() const { return m_pressedColour; }
    void setPressedColour(const QColor& colour);
    QColor disabledColour() const { return m_disabledColour; }
    void setDisabledColour(const QColor& colour);
    void setCaptionColour(const QColor& colour);

    // Clamped to half the shorter side, so a large radius gives a round button.
    int cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(int radius);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QColor currentFill() const;

    int m_tag = 0;
    int m_cornerRadius = 8;
    QColor m_normalColour;
    QColor m_pressedColour;
    QColor m_disabledColour;
    QColor m_captionColour;
};

} // namespace dc
