/*
 * Hands out the linked core's global Start and Close as function pointers.
 */
#include "qor/core.h"
#include "s5_proxy_plugin.h"

namespace qor::host {

CoreEntryPoints linkedCore() { return {&::Start, &::Close}; }

}  // namespace qor::host
