#pragma once

#include "platform/widgets/FramedDialog.h"

namespace dc {

class TouchButton;

// The touch message box: a text and either one OK button or Sim/Não. Enter answers OK or
// yes, Escape closes a notice or answers no; exec() returns Accepted for OK and yes.
class MessageBoxWindow : public FramedDialog
{
    Q_OBJECT

public:
    enum class Shape
    {
        Notice,
        ErrorNotice,
        Question
    };

    MessageBoxWindow(Shape shape, const QString& heading, const QString& text,
                     QWidget* parent = nullptr);

    Shape shape() const { return m_shape; }
    static QString defaultHeading(Shape shape);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    TouchButton* addAnswerButton(const QString& caption, const QString& name);

    Shape m_shape;
};

} // namespace dc
