/*
 * Implements the cancellation reason dialog: the constructor lays out the label, text box and OK
 * button and sends the box's keys through the event filter. The load applies the form colours
 * once, and each activation resizes the window from twips. OK, the close box, Escape and any
 * reject all end in cmdok_Click. It writes the reason into the opener's string and sets m_done
 * only when the text is not blank; until then every close is refused.
 */
#include "dialogs/frmcancelreason.h"

#include "component/TypingLimit.h"
#include "component/basJournal.h"
#include "host/clsFormTheme.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

namespace kv7jr208 {

namespace {
// The window name under which every Trap call in this file reports.
const QString kWindow = QStringLiteral("frmcancelreason");
// The window's outer size on activation, in twips (the height takes in the
// title bar).
constexpr int kWidthTwips = 6480;
constexpr int kHeightTwips = 915;
} // namespace

// m_target is a reference, so the opener's string must outlive the dialog.
frmcancelreason::frmcancelreason(QString& strCancelReason, QWidget* parent)
    : QDialog(parent), m_target(strCancelReason)
{
    setObjectName(kWindow);
    setWindowTitle(QStringLiteral("Reason For Deletion"));
    setModal(true);

    Label1 = Named(new QLabel(QStringLiteral("&Reason :"), this), "Label1");
    txtcanreason = Named(new QLineEdit(this), "txtcanreason");
    // Typing stops at the width of the column the reason goes into.
    textlimits::limitTyping(txtcanreason, textlimits::kCancelReasonWidth);
    Label1->setBuddy(txtcanreason);
    cmdok = Named(new QPushButton(QStringLiteral("&OK"), this), "cmdok");
    // Enter in the reason confirms it, as a click on OK does.
    cmdok->setDefault(true);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 6, 8, 6);
    row->addWidget(Label1);
    row->addWidget(txtcanreason, 1);
    row->addWidget(cmdok);

    txtcanreason->installEventFilter(this);
    connect(cmdok, &QPushButton::clicked, this, [this] { cmdok_Click(); });
}

frmcancelreason::~frmcancelreason() = default;

int frmcancelreason::exec()
{
    if (!m_loaded)
        load();
    return QDialog::exec();
}

void frmcancelreason::load()
{
    if (m_loaded)
        return;
    m_loaded = true;
    if (GObjFormTheme)
        GObjFormTheme->Applyformcolor(this);
}

// Whitespace alone counts as blank, but a reason that passes is handed over untrimmed.
bool frmcancelreason::hasReason() const { return !txtcanreason->text().trimmed().isEmpty(); }

void frmcancelreason::Form_Activate()
{
    Trap(kWindow, QStringLiteral("Form_Activate"), [&] {
        // The title bar's height is subtracted because the twips height includes it; when the
        // style reports no height, 300 twips is used instead.
        int titleBar = style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this);
        if (titleBar <= 0)
            titleBar = Twips(300);
        // For example, with a 22-pixel title bar the height is Twips(915) minus 22, but never less
        // than the layout's minimum height.
        resize(Twips(kWidthTwips), std::max(minimumSizeHint().height(), Twips(kHeightTwips) - titleBar));
        setWindowTitle(QStringLiteral("Reason for deletion"));
    });
}

void frmcancelreason::showEvent(QShowEvent* e)
{
    if (!m_loaded)
        load();
    QDialog::showEvent(e);
    Form_Activate();
}

void frmcancelreason::changeEvent(QEvent* e)
{
    QDialog::changeEvent(e);
    if (e->type() == QEvent::ActivationChange && isActiveWindow())
        Form_Activate();
}

void frmcancelreason::cmdok_Click()
{
    Trap(kWindow, QStringLiteral("cmdok_Click"), [&] {
        if (hasReason()) {
            m_target = txtcanreason->text();
            // OK is disabled and m_done is set before accept, so the close and reject that follow
            // pass straight through without checking again.
            cmdok->setEnabled(false);
            m_done = true;
            accept();
            return;
        }
        MsgBox(QStringLiteral("Enter reason for deletion"), QMessageBox::Ok, QMessageBox::Information);
        txtcanreason->setFocus();
    });
}

bool frmcancelreason::Form_QueryUnload()
{
    bool allow = false;
    Trap(kWindow, QStringLiteral("Form_QueryUnload"), [&] {
        // The OK action hands a reason over (and closes) or shows why not.
        cmdok_Click();
        // cmdok_Click may already have accepted; the close goes ahead only when a non-blank reason
        // was there.
        allow = hasReason();
    });
    return allow;
}

void frmcancelreason::closeEvent(QCloseEvent* e)
{
    if (m_done) {
        e->accept();
        return;
    }
    // The close is refused first and let through only when the query allows it.
    e->ignore();
    if (Form_QueryUnload())
        e->accept();
}

void frmcancelreason::reject()
{
    if (m_done) {
        QDialog::reject();
        return;
    }
    // With a reason, the query's OK click accepts the dialog; without one, it shows the message
    // and the window stays open.
    Form_QueryUnload();
}

void frmcancelreason::keyPressEvent(QKeyEvent* e)
{
    // There is no Cancel button: Escape does not close the window.
    if (e->key() == Qt::Key_Escape) {
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

bool frmcancelreason::eventFilter(QObject* o, QEvent* e)
{
    if (o == txtcanreason) {
        if (e->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(e);
            bool discard = false;
            Trap(kWindow, QStringLiteral("txtcanreason_KeyPress"),
                 [&] { discard = k->text() == QStringLiteral("'"); });
            if (discard)
                return true;
        } else if (e->type() == QEvent::KeyRelease) {
            // After each key release, OK is enabled only while the text is not blank.
            Trap(kWindow, QStringLiteral("txtcanreason_KeyUp"), [&] { cmdok->setEnabled(hasReason()); });
        }
    }
    return QDialog::eventFilter(o, e);
}

} // namespace kv7jr208
