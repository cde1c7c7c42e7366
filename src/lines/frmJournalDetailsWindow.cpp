// The line editor's window: its controls at the places the window's model
// gives them (in twips), the payroll row closed on vouchers without one,
// and how the fields take keys, the mouse and the focus: Enter moves on,
// the amount takes only numbers, a field selects its text on entry, a
// locked account list takes no pick.
#include "lines/frmJournalDetails.h"
#include "lines/frmJournalDetailsParts.h"

#include "component/basJournal.h"
#include "core/voucher/LineFigures.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStyle>

namespace kv7jr208 {

using namespace journaldetails;

frmJournalDetails::~frmJournalDetails()
{
    // Children are destroyed after this object; they must not reach the
    // filter any more (focus-out while closing).
    for (QObject* o : {static_cast<QObject*>(cboAccountID), static_cast<QObject*>(cboAccountID->lineEdit()),
                       static_cast<QObject*>(txtDescription), static_cast<QObject*>(txtAmount),
                       static_cast<QObject*>(txtBalance), static_cast<QObject*>(optDebit),
                       static_cast<QObject*>(optCredit)})
        if (o)
            o->removeEventFilter(this);
}

void frmJournalDetails::place(QWidget* w, int left, int top, int width, int height)
{
    // The model's position is kept so that moves stay exact in twips.
    w->setProperty(kTwipRect, QRect(left, top, width, height));
    w->setGeometry(Twips(left), Twips(top), Twips(width), Twips(height));
}

void frmJournalDetails::moveUp(QWidget* w, int twips)
{
    QRect r = w->property(kTwipRect).toRect();
    r.translate(0, -twips);
    place(w, r.left(), r.top(), r.width(), r.height());
    if (auto* label = qobject_cast<QLabel*>(w))
        fitLabel(label);
}

// A label keeps its model position while its caption fits; a longer caption
// (the balance's "Dr Balance :", a long currency symbol) widens it to the
// left, so it still ends where its field begins.
void frmJournalDetails::fitLabel(QLabel* label)
{
    const QRect model = label->property(kTwipRect).toRect();
    const int need = label->fontMetrics().horizontalAdvance(label->text());
    QRect r(Twips(model.left()), Twips(model.top()), Twips(model.width()), Twips(model.height()));
    if (need > r.width())
        r.setLeft(std::max(0, r.right() + 1 - need));
    label->setGeometry(r);
}

void frmJournalDetails::buildWindow()
{
    setWindowTitle(QStringLiteral("Journal Entry"));
    // The model's positions are laid out for an 8-point face.
    QFont face = font();
    face.setPointSize(8);
    setFont(face);
    m_clientTwips = QSize(kClientWidth, kClientHeight);
    setFixedSize(Twips(kClientWidth), Twips(kClientHeight));

    fraJournal = Named(new QGroupBox(this), "fraJournal");
    lblSlNo = Named(new QLabel(QStringLiteral("SlNo :"), fraJournal), "lblSlNo");
    txtSlNo = Named(new QLineEdit(fraJournal), "txtSlNo");
    lblBalance = Named(new QLabel(QStringLiteral("Balance:"), fraJournal), "lblBalance");
    txtBalance = Named(new QLineEdit(fraJournal), "txtBalance");
    lblpayroll = Named(new QLabel(QStringLiteral("Payroll No :"), fraJournal), "lblpayroll");
    cbopayrollno = Named(new QComboBox(fraJournal), "cbopayrollno");
    ChkAll = Named(new QCheckBox(QStringLiteral("All"), fraJournal), "ChkAll");
    lblAccountID = Named(new QLabel(QStringLiteral("Account :"), fraJournal), "lblAccountID");
    cboAccountID = Named(new QComboBox(fraJournal), "cboAccountID");
    lblDescription = Named(new QLabel(QStringLiteral("Description :"), fraJournal), "lblDescription");
    txtDescription = Named(new QLineEdit(fraJournal), "txtDescription");
    lblAmount = Named(new QLabel(QStringLiteral("Amount :"), fraJournal), "lblAmount");
    txtAmount = Named(new QLineEdit(fraJournal), "txtAmount");
    fraJournalType = Named(new QGroupBox(fraJournal), "fraJournalType");
    Picture1 = Named(new QWidget(fraJournalType), "Picture1");
    optDebit = Named(new QRadioButton(QStringLiteral("&Debit"), Picture1), "optDebit");
    optCredit = Named(new QRadioButton(QStringLiteral("C&redit"), Picture1), "optCredit");
    cmdOK = Named(new QPushButton(QStringLiteral("&Ok"), this), "cmdOK");
    cmdCancel = Named(new QPushButton(QStringLiteral("&Close"), this), "cmdCancel");
    cmdFirst = Named(new QPushButton(this), "cmdFirst");
    cmdPrevious = Named(new QPushButton(this), "cmdPrevious");
    cmdNext = Named(new QPushButton(this), "cmdNext");
    cmdLast = Named(new QPushButton(this), "cmdLast");

    place(fraJournal, 90, 45, 6615, 3030);
    place(lblSlNo, 105, 330, 1080, 255);
    place(txtSlNo, 1200, 270, 600, 315);
    place(lblBalance, 3405, 330, 855, 255);
    place(txtBalance, 4275, 270, 1950, 315);
    place(lblpayroll, 120, 780, 1065, 255);
    place(cbopayrollno, 1200, 720, 4080, 315);
    place(ChkAll, 5640, 690, 735, 375);
    place(lblAccountID, 105, 1215, 1080, 255);
    place(cboAccountID, 1200, 1155, 5130, 315);
    place(lblDescription, 105, 1650, 1080, 255);
    place(txtDescription, 1200, 1605, 5100, 315);
    place(lblAmount, 105, 2085, 1080, 255);
    place(txtAmount, 1200, 2040, 2640, 315);
    place(fraJournalType, 3945, 1950, 2340, 425);
    place(Picture1, 30, 75, 2280, 300);
    place(optDebit, 270, 0, 1035, 300);
    place(optCredit, 1395, 0, 885, 300);
    place(cmdOK, 4230, 3165, 1170, 510);
    place(cmdCancel, 5445, 3150, 1170, 510);
    place(cmdFirst, 90, 3120, 540, 540);
    place(cmdPrevious, 630, 3120, 540, 540);
    place(cmdNext, 1140, 3120, 540, 540);
    place(cmdLast, 1710, 3120, 540, 540);

    for (QLabel* l : {lblSlNo, lblBalance, lblpayroll, lblAccountID, lblDescription, lblAmount})
        fitLabel(l);

    txtSlNo->setReadOnly(true);
    txtSlNo->setAlignment(Qt::AlignCenter);
    txtBalance->setReadOnly(true);
    txtBalance->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Limits hold for typing only: a stored line's description longer than
    // 100 characters, an account's name, a long amount or balance are shown
    // whole and committed as they are. The balance is display only and has
    // no limit.
    textlimits::limitTyping(txtDescription, textlimits::kDescriptionTyped);
    textlimits::limitTyping(txtAmount, kAmountTypedLength);
    txtAmount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    optDebit->setChecked(true);

    // Both lists take typed text; typing that no longer names the selected
    // entry drops the selection, so "an entry is selected" always means the
    // text is that entry's.
    for (QComboBox* c : {cboAccountID, cbopayrollno}) {
        c->setEditable(true);
        c->setInsertPolicy(QComboBox::NoInsert);
        c->setMaxVisibleItems(12);
    }
    for (QWidget* w : {static_cast<QWidget*>(cboAccountID), static_cast<QWidget*>(txtDescription),
                       static_cast<QWidget*>(txtAmount)})
        w->setProperty("mandatory", true);

    const struct {
        QPushButton* button;
        QStyle::StandardPixmap icon;
        const char* tip;
    } nav[] = {{cmdFirst, QStyle::SP_MediaSkipBackward, "First line"},
               {cmdPrevious, QStyle::SP_MediaSeekBackward, "Previous line"},
               {cmdNext, QStyle::SP_MediaSeekForward, "Next line"},
               {cmdLast, QStyle::SP_MediaSkipForward, "Last line"}};
    for (const auto& n : nav) {
        n.button->setIcon(style()->standardIcon(n.icon));
        n.button->setToolTip(QString::fromLatin1(n.tip));
        n.button->setEnabled(false);
    }
    // No default button: Enter in a field moves on; Enter on a focused
    // button presses that button (keyPressEvent).
    for (QPushButton* b : {cmdOK, cmdCancel, cmdFirst, cmdPrevious, cmdNext, cmdLast})
        b->setAutoDefault(false);

    QWidget* order[] = {txtSlNo, txtBalance, cbopayrollno, ChkAll, cboAccountID, txtDescription, txtAmount,
                        optDebit, optCredit, cmdOK, cmdCancel, cmdFirst, cmdPrevious, cmdNext, cmdLast};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    for (QObject* o : {static_cast<QObject*>(cboAccountID), static_cast<QObject*>(cboAccountID->lineEdit()),
                       static_cast<QObject*>(txtDescription), static_cast<QObject*>(txtAmount),
                       static_cast<QObject*>(txtBalance), static_cast<QObject*>(optDebit),
                       static_cast<QObject*>(optCredit)})
        o->installEventFilter(this);

    connect(cboAccountID, &QComboBox::currentIndexChanged, this, [this] { cboAccountID_Click(); });
    connect(cbopayrollno, &QComboBox::currentIndexChanged, this, [this] { cbopayrollno_Click(); });
    for (QComboBox* c : {cboAccountID, cbopayrollno}) {
        connect(c->lineEdit(), &QLineEdit::textEdited, this, [this, c](const QString& typed) {
            const int i = c->currentIndex();
            if (i >= 0 && c->itemText(i) != typed) {
                QLineEdit* le = c->lineEdit();
                const int cursor = le->cursorPosition();
                const QSignalBlocker block(c);
                c->setCurrentIndex(-1);
                c->setEditText(typed);
                le->setCursorPosition(cursor);
            }
            // Typing in the payroll list acts as its click.
            if (c == cbopayrollno)
                cbopayrollno_Click();
        });
    }
    connect(ChkAll, &QCheckBox::toggled, this, [this] { ChkAll_Click(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    connect(cmdFirst, &QPushButton::clicked, this, [this] { cmdFirst_Click(); });
    connect(cmdPrevious, &QPushButton::clicked, this, [this] { cmdPrevious_Click(); });
    connect(cmdNext, &QPushButton::clicked, this, [this] { cmdNext_Click(); });
    connect(cmdLast, &QPushButton::clicked, this, [this] { cmdLast_Click(); });
}

// Without the payroll row (any voucher but a payments one) the rows below
// it move up and the window loses its height.
void frmJournalDetails::closePayrollRow()
{
    for (QWidget* w : {static_cast<QWidget*>(lblAccountID), static_cast<QWidget*>(cboAccountID),
                       static_cast<QWidget*>(txtDescription), static_cast<QWidget*>(lblDescription),
                       static_cast<QWidget*>(fraJournalType), static_cast<QWidget*>(txtAmount),
                       static_cast<QWidget*>(lblAmount), static_cast<QWidget*>(cmdFirst),
                       static_cast<QWidget*>(cmdNext), static_cast<QWidget*>(cmdLast),
                       static_cast<QWidget*>(cmdPrevious), static_cast<QWidget*>(cmdOK),
                       static_cast<QWidget*>(cmdCancel)})
        moveUp(w, kPayrollRowHeight);
    const QRect frame = fraJournal->property(kTwipRect).toRect();
    place(fraJournal, frame.left(), frame.top(), frame.width(), frame.height() - kPayrollRowHeight);
    m_clientTwips.rheight() -= kPayrollRowHeight;
    setFixedSize(Twips(m_clientTwips.width()), Twips(m_clientTwips.height()));
}

// ---------------------------------------------------------------- keys

bool frmJournalDetails::enterMovesOn(QObject* o) const
{
    return o == cboAccountID || o == cboAccountID->lineEdit() || o == txtDescription || o == txtAmount
           || o == optDebit || o == optCredit;
}

void frmJournalDetails::keyPressEvent(QKeyEvent* e)
{
    // Enter presses the focused button and nothing else: the window has no
    // default button.
    if (isEnter(e) && (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        if (auto* b = qobject_cast<QPushButton*>(focusWidget()); b && b->isEnabled())
            b->click();
        return;
    }
    QDialog::keyPressEvent(e);
}

bool frmJournalDetails::eventFilter(QObject* o, QEvent* e)
{
    const QEvent::Type type = e->type();
    const bool accountBox = o == cboAccountID || o == cboAccountID->lineEdit();

    if (type == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (isEnter(k) && enterMovesOn(o)) {
            Trap(kWindow, o->objectName() + QStringLiteral("_KeyPress"), [&] {
                // A typed text that names an account picks it before moving on.
                if (accountBox && !m_accountLocked && cboAccountID->currentIndex() < 0) {
                    const int match = cboAccountID->findText(cboAccountID->currentText(), Qt::MatchFixedString);
                    if (match >= 0)
                        cboAccountID->setCurrentIndex(match);
                }
                focusNextChild();
            });
            return true;
        }
        if (accountBox && m_accountLocked) {
            switch (k->key()) {
            case Qt::Key_Tab:
            case Qt::Key_Backtab:
            case Qt::Key_Escape:
                return false;
            default:
                return true;  // no key picks another account
            }
        }
        if (o == txtAmount && !k->text().isEmpty()) {
            int keyAscii = k->text().at(0).unicode();
            // Past the typing limit a character is dropped unless it
            // replaces selected text.
            if (keyAscii >= 32 && keyAscii != 127
                && txtAmount->text().size() - txtAmount->selectedText().size() >= kAmountTypedLength)
                return true;
            bool drop = false;
            Trap(kWindow, QStringLiteral("txtAmount_KeyPress"), [&] {
                objGen.TextValidateNum(txtAmount, keyAscii, 18, 2);
                drop = keyAscii == 0;
            });
            return drop;
        }
        return false;
    }
    if (accountBox && m_accountLocked
        && (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick || type == QEvent::Wheel))
        return true;

    if (type == QEvent::FocusIn && (o == txtAmount || o == txtDescription || o == txtBalance)) {
        static_cast<QLineEdit*>(o)->selectAll();
        // A click that brings the focus places the cursor after this; the
        // text is selected again when the button comes up.
        m_selectOnRelease = static_cast<QFocusEvent*>(e)->reason() == Qt::MouseFocusReason
                                ? static_cast<QLineEdit*>(o)
                                : nullptr;
        return false;
    }
    if (type == QEvent::MouseButtonRelease && o == m_selectOnRelease) {
        auto* box = static_cast<QLineEdit*>(o);
        m_selectOnRelease = nullptr;
        // A part the user dragged over stays selected.
        if (!box->hasSelectedText())
            box->selectAll();
        return false;
    }
    if (type == QEvent::FocusOut && o == txtAmount) {
        Trap(kWindow, QStringLiteral("txtAmount_LostFocus"),
             [&] { txtAmount->setText(lines::amountText(txtAmount->text())); });
        return false;
    }
    if (type == QEvent::ToolTip && (o == txtAmount || o == txtBalance)) {
        auto* box = static_cast<QLineEdit*>(o);
        box->setToolTip(lines::amountTip(box->text()));
        return false;
    }
    return QDialog::eventFilter(o, e);
}

} // namespace kv7jr208
