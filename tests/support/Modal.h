// Answering modal windows from a test: a timer polls for the next modal
// widget, reads it and acts on it (clicks a message-box button, ...).
#pragma once

#include <QMessageBox>
#include <QString>
#include <functional>
#include <memory>

class QWidget;

namespace testsupport {

struct SeenBox {
    bool seen = false;
    QString objectName;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
};

// What a message box shows.
SeenBox readBox(QMessageBox* box);

// Presses the box's button `button`; a box without one is closed with that
// result, as if it had been pressed.
void pressButton(QMessageBox* box, QMessageBox::StandardButton button);

// When the next modal message box appears, records it and presses button.
std::shared_ptr<SeenBox> answerMessageBox(QMessageBox::StandardButton button);

// The one message-box recorder: while it lives, every message box that
// becomes the active modal widget is recorded (in order) and answered once,
// by the button the answer says (a fixed button, or one chosen per box).
class BoxAnswerer {
public:
    using Choose = std::function<QMessageBox::StandardButton(const SeenBox&)>;
    explicit BoxAnswerer(QMessageBox::StandardButton button, int intervalMs = 5);
    explicit BoxAnswerer(Choose choose, int intervalMs = 5);
    ~BoxAnswerer();
    BoxAnswerer(const BoxAnswerer&) = delete;
    BoxAnswerer& operator=(const BoxAnswerer&) = delete;

    // From the next box on, presses button.
    void setAnswer(QMessageBox::StandardButton button);
    // Runs after each box has been answered (the box is gone by then when
    // its button closed it).
    void setAfterEach(std::function<void(const SeenBox&)> after);

    // Every box recorded so far, and the boxes since the last take().
    QList<SeenBox> boxes() const;
    QList<SeenBox> take();

private:
    struct State;
    std::shared_ptr<State> m_state;
};

// When a modal widget other than `notThis` becomes active, calls act on it.
void onNextModal(std::function<void(QWidget*)> act, QWidget* notThis = nullptr);

} // namespace testsupport
