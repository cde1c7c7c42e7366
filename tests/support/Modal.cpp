/*
 * Reads and answers modal windows from a test by queuing checks on the event loop, so a helper
 * must be set up before the code that opens the window blocks in its own loop. poll retries a
 * check on 5 ms single-shot timers until it succeeds or runs out of tries, and onNextModal and
 * answerMessageBox each use it for one window. BoxAnswerer instead keeps a repeating timer alive
 * for as long as its shared State exists, recording each box with readBox and answering it through
 * pressButton.
 */
#include "Modal.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QApplication>
#include <QPointer>
#include <QTimer>

namespace testsupport {

SeenBox readBox(QMessageBox* box)
{
    SeenBox s;
    s.seen = true;
    s.objectName = box->objectName();
    s.title = box->windowTitle();
    s.text = box->text();
    s.icon = box->icon();
    s.buttons = box->standardButtons();
    // defaultButton stays NoButton when the box has no default button or its default is not a
    // standard one.
    if (auto* d = box->defaultButton())
        s.defaultButton = box->standardButton(d);
    return s;
}

void pressButton(QMessageBox* box, QMessageBox::StandardButton button)
{
    // button() is null when the box lacks that standard button, and done() then ends the box's
    // exec with the enum value as its result.
    if (QAbstractButton* b = box->button(button))
        b->click();
    else
        box->done(button);
}

namespace {
// Polls on the event loop (no sleeping) until a new modal widget shows.
void poll(std::function<bool()> tryOnce, int left)
{
    // The first try runs at once, and left counts down from 2000, so a check runs up to 2001
    // times, at least ten seconds apart from first to last.
    if (tryOnce() || left <= 0)
        return;
    QTimer::singleShot(5, qApp, [tryOnce, left] { poll(tryOnce, left - 1); });
}
} // namespace

void onNextModal(std::function<void(QWidget*)> act, QWidget* notThis)
{
    // A QPointer turns null if notThis is deleted before a poll fires, so the comparison never
    // uses a dangling pointer.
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
    // The pointer is returned at once; its seen flag stays false until a box has actually been
    // answered.
    auto seen = std::make_shared<SeenBox>();
    poll([seen, button]() {
             auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
             if (!box || !box->isVisible())
                 return false;
             *seen = readBox(box);
             pressButton(box, button);
             return true;
         },
         2000);
    return seen;
}

struct BoxAnswerer::State {
    Choose choose;
    std::function<void(const SeenBox&)> after;
    QList<SeenBox> boxes;
    qsizetype taken = 0;
};

BoxAnswerer::BoxAnswerer(QMessageBox::StandardButton button, int intervalMs)
    : BoxAnswerer(Choose([button](const SeenBox&) { return button; }), intervalMs)
{
}

BoxAnswerer::BoxAnswerer(Choose choose, int intervalMs) : m_state(std::make_shared<State>())
{
    m_state->choose = std::move(choose);
    auto timer = new QTimer(qApp);
    timer->setInterval(intervalMs);
    // The timer belongs to qApp and outlives the answerer, so it holds only a weak reference, and
    // the first tick after State dies deletes the timer.
    std::weak_ptr<State> weak = m_state;
    QObject::connect(timer, &QTimer::timeout, timer, [weak, timer] {
        auto st = weak.lock();
        if (!st) {
            timer->deleteLater();
            return;
        }
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // A box is answered once, though it may stay up a tick after that.
        if (!box || !box->isVisible() || box->property("_answered").toBool())
            return;
        // The mark makes later ticks skip this box while it is still visible after its button was
        // pressed.
        box->setProperty("_answered", true);
        const SeenBox seen = readBox(box);
        st->boxes.append(seen);
        pressButton(box, st->choose(seen));
        if (st->after)
            st->after(seen);
    });
    timer->start();
}

BoxAnswerer::~BoxAnswerer() = default;

void BoxAnswerer::setAnswer(QMessageBox::StandardButton button)
{
    // This also replaces a per-box chooser given to the constructor.
    m_state->choose = [button](const SeenBox&) { return button; };
}

void BoxAnswerer::setAfterEach(std::function<void(const SeenBox&)> after) { m_state->after = std::move(after); }

QList<SeenBox> BoxAnswerer::boxes() const { return m_state->boxes; }

QList<SeenBox> BoxAnswerer::take()
{
    // taken is where the previous take() stopped, and boxes() ignores it. For example, with 3
    // boxes taken and 2 more recorded, take() returns those 2.
    const QList<SeenBox> out = m_state->boxes.mid(m_state->taken);
    m_state->taken = m_state->boxes.size();
    return out;
}

} // namespace testsupport
