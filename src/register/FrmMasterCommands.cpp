// The register's commands on the selected voucher. Each runs inside the
// error trap under its own procedure name.
#include "register/FrmMaster.h"

#include "component/basJournal.h"
#include "entry/frmJournal.h"
#include "host/clsAuditTrail.h"

#include <optional>

namespace kv7jr208 {

namespace {
const QString kWindow = QStringLiteral("FrmMaster");
}

// New: an empty voucher in the entry window; afterwards the grid's
// selection colours are brought up to date (the save may have added a row).
void FrmMaster::cmdNew_Click()
{
    Trap(kWindow, QStringLiteral("cmdNew_Click "), [&] {
        // The wait cursor covers the preparation only: the entry window
        // itself is used with the normal pointer.
        std::optional<WaitCursor> wait(std::in_place);
        if (GObjAuditTrail)
            GObjAuditTrail->LoggedTime = QDateTime::currentDateTime();
        GStrMasterNewEditFlag = QStringLiteral("N");
        frmJournal entry(this);
        entry.adocon = adocon;
        entry.load();
        wait.reset();
        entry.exec();
        grdMaster_SelChange();
    });
}

// The commands below open the entry window for an existing voucher and
// cancel a voucher or its posting; they are added with those windows.
void FrmMaster::CmdEdit_Click() {}
void FrmMaster::CmdDelete_Click() {}
void FrmMaster::cmdDuplicate_Click() {}
void FrmMaster::cmdUpdate_Click() {}

} // namespace kv7jr208
