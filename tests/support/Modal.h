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

// When the next modal message box appears, records it and presses button.
std::shared_ptr<SeenBox> answerMessageBox(QMessageBox::StandardButton button);

// Answers every message box that appears until the returned object is
// destroyed (each one recorded in order) by pressing button.
class BoxAnswerer {
public:
    explicit BoxAnswerer(QMessageBox::StandardButton button);
    ~BoxAnswerer();
    QList<SeenBox> boxes() const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};

// When a modal widget other than `notThis` becomes active, calls act on it.
void onNextModal(std::function<void(QWidget*)> act, QWidget* notThis = nullptr);

} // namespace testsupport
