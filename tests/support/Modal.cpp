#include "Modal.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QApplication>
#include <QPointer>
#include <QTimer>

namespace testsupport {

namespace {
SeenBox record(QMessageBox* box)
{
    SeenBox s;
    s.seen = true;
    s.objectName = box->objectName();
    s.title = box->windowTitle();
    s.text = box->text();
    s.icon = box->icon();
    s.buttons = box->standardButtons();
    if (auto* d = box->defaultButton())
        s.defaultButton = box->standardButton(d);
    return s;
}

// Polls on the event loop (no sleeping) until a new modal widget shows.
void poll(std::function<bool()> tryOnce, int left)
{
    if (tryOnce() || left <= 0)
        return;
    QTimer::singleShot(5, qApp, [tryOnce, left] { poll(tryOnce, left - 1); });
}
} // namespace

void onNextModal(std::function<void(QWidget*)> act, QWidget* notThis)
{
    QPointer<QWidget> skip(notThis);
    poll([act, skip]() {
             QWidget* w = QApplication::activeModalWidget();
             if (!w || w == skip || !w->isVisible())
                 return false;
             act(w);
             return true;
         },
         2000);
}

std::shared_ptr<SeenBox> answerMessageBox(QMessageBox::StandardButton button)
{
    auto seen = std::make_shared<SeenBox>();
    poll([seen, button]() {
             auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
             if (!box || !box->isVisible())
                 return false;
             *seen = record(box);
             if (QAbstractButton* b = box->button(button))
                 b->click();
             else
                 box->done(button);
             return true;
         },
         2000);
    return seen;
}

struct BoxAnswerer::State {
    QMessageBox::StandardButton button;
    QList<SeenBox> boxes;
    bool alive = true;
};

BoxAnswerer::BoxAnswerer(QMessageBox::StandardButton button) : m_state(std::make_shared<State>())
{
    m_state->button = button;
    auto timer = new QTimer(qApp);
    timer->setInterval(5);
    std::weak_ptr<State> weak = m_state;
    QObject::connect(timer, &QTimer::timeout, timer, [weak, timer] {
        auto st = weak.lock();
        if (!st) {
            timer->deleteLater();
            return;
        }
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || box->property("_answered").toBool())
            return;
        box->setProperty("_answered", true);
        st->boxes.append(record(box));
        if (QAbstractButton* b = box->button(st->button))
            b->click();
        else
            box->done(st->button);
    });
    timer->start();
}

BoxAnswerer::~BoxAnswerer() = default;

QList<SeenBox> BoxAnswerer::boxes() const { return m_state->boxes; }

} // namespace testsupport
