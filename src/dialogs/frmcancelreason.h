// The cancellation reason dialog: asks why a voucher is cancelled
// ("deleted") before the register's delete command goes ahead. It closes,
// by OK or by its close box, only once a reason that is not blank has been
// typed; the reason is then written into the opener's text.
#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kv7jr208 {

class frmcancelreason : public QDialog {
    Q_OBJECT
public:
    // strCancelReason: where the confirmed reason goes (the register's
    // member of that name); written only when the user confirms a reason
    // that is not blank, exactly as typed.
    explicit frmcancelreason(QString& strCancelReason, QWidget* parent = nullptr);
    ~frmcancelreason() override;

    // Runs the load on first use, then shows the window modally.
    int exec() override;
    // The load: the form colours.
    void load();

    // OK: hands over a reason that is not blank and closes; a blank one is
    // refused with a message and the focus goes back to the text box.
    void cmdok_Click();

    QLabel* Label1;
    QLineEdit* txtcanreason;
    QPushButton* cmdok;

protected:
    void closeEvent(QCloseEvent* e) override;
    void changeEvent(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

public slots:
    // Escape and any other reject go the way of the close box: the window
    // stays open until a reason is given.
    void reject() override;

private:
    void Form_Activate();
    // The close box's rule; true lets the close go ahead.
    bool Form_QueryUnload();
    bool hasReason() const;

    QString& m_target;
    bool m_loaded = false;
    bool m_done = false;
};

} // namespace kv7jr208
