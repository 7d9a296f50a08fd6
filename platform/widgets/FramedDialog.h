#pragma once

#include <QDialog>

class QLabel;
class QVBoxLayout;

namespace dc {

// A borderless modal window with the accent frame and a heading on top, centred over its
// parent's window (or the screen when it has none). The heading is also the window title, so
// the window manager and automation tools see the same name the operator reads.
class FramedDialog : public QDialog
{
    Q_OBJECT

public:
    static constexpr int frameWidth = 2;

    explicit FramedDialog(const QString& heading, QWidget* parent = nullptr);

    QString heading() const;
    void setHeading(const QString& heading);

protected:
    // Where a subclass puts its contents, below the heading.
    QVBoxLayout* bodyLayout() const { return m_body; }

    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void centre();

    QLabel* m_heading;
    QVBoxLayout* m_body;
};

} // namespace dc
