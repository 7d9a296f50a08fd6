#pragma once

#include "platform/widgets/TouchButton.h"

namespace dc {

// The split-bill window's action buttons sit in a narrow column, so their captions wrap onto
// a second line ("Selecionar / Comanda") and take the largest size at which the longest word
// still fits, instead of being cut. Otherwise a TouchButton: the accent fill, light grey when
// disabled, the "&" letter its Alt accelerator.
class ActionButton : public TouchButton
{
    Q_OBJECT

public:
    explicit ActionButton(const QString& caption, QWidget* parent = nullptr);

    static constexpr int largestCaption = 14;
    static constexpr int smallestCaption = 9;

    // Buttons of one column read best at one size: the smallest any of them needs.
    static void matchCaptions(const QList<ActionButton*>& buttons);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitCaption();

    int m_largestCaption = largestCaption;
};

} // namespace dc
