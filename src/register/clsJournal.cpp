#include <kv7jr208/clsJournal.h>

#include "component/basJournal.h"
#include "register/FrmMaster.h"

#include <QApplication>

namespace kv7jr208 {

clsJournal::clsJournal() = default;
clsJournal::~clsJournal() = default;

void clsJournal::show()
{
    GIntCompanyID = intCompanyID;
    GDtProcessDate = dtProcessDate;
    GIntFinancialID = intFinancialID;
    GIntDepartmentID = intdepartmentid;
    GIntUserID = intuserid;
    GStrMsgboxCaption = strMsgboxCaption;

    // The register is a new window for each run; it uses the host's
    // connection as it is (an unset one makes every statement fail with a
    // reported error, never a crash).
    FrmMaster frm;
    frm.adocon = adocon;
    SetModuleRegister(&frm);
    frm.exec();
    SetModuleRegister(nullptr);
}

} // namespace kv7jr208
