// The register's preview of the selected voucher through the report engine.
#include "register/FrmMaster.h"

namespace kv7jr208 {

// Added with the report engine.
void FrmMaster::cmdpreview_Click() {}

} // namespace kv7jr208
