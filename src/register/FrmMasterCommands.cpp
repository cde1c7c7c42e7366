// The register's commands on the selected voucher. Each runs inside the
// error trap under its own procedure name.
#include "register/FrmMaster.h"

#include "component/basJournal.h"

namespace kv7jr208 {

namespace {
const QString kWindow = QStringLiteral("FrmMaster");
}

// The commands below open the entry window, cancel a voucher or its posting
// and preview it; they are added with those windows.
void FrmMaster::cmdNew_Click() {}
void FrmMaster::CmdEdit_Click() {}
void FrmMaster::CmdDelete_Click() {}
void FrmMaster::cmdDuplicate_Click() {}
void FrmMaster::cmdUpdate_Click() {}
void FrmMaster::cmdpreview_Click() {}

} // namespace kv7jr208
