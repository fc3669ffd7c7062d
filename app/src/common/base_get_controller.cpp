/*
 * Points `request` at the shared repository, making it if needed.
 */
#include "common/base_get_controller.h"

#include "common/initial_binding.h"

namespace qor::app {

void BaseGetController::onInit() { request = &InitialBinding::requestRepository(); }

}  // namespace qor::app
