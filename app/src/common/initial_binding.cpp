/*
 * Holds the App's shared services in one static container and makes each at its first lookup,
 * along with those it is built on: the repository, for example, brings in the HTTP client, the
 * overlay and the storage. dependencies() only records how to make them and must run before a
 * service is looked up; release() ends them and leaves the container unregistered.
 */
#include "common/initial_binding.h"

#include <QtGlobal>

#include "common/home_page_controller.h"
#include "common/loading_overlay.h"
#include "http/install_api_secret.h"
#include "http/network_http_request.h"
#include "http/request_repository.h"
#include "storage/keychain_secret_store.h"
#include "storage/local_storage.h"
#include "storage/sign_in_vault.h"
#include "utils/device_ip.h"

namespace qor::app {
namespace {

// If release() has not run, the members end at process exit in reverse order of declaration, so a
// service has to stand below those it is built on.
struct Container {
  bool registered = false;
  InitialBinding::Overrides overrides;
  std::unique_ptr<LocalStorage> storage;
  std::unique_ptr<SecretStore> secrets;
  std::unique_ptr<SignInVault> vault;
  std::unique_ptr<SystemProxy> systemProxy;
  std::unique_ptr<LoadingOverlay> overlay;
  std::unique_ptr<HttpRequest> http;
  std::unique_ptr<RequestRepository> repository;
  std::unique_ptr<HomePageController> controller;
};

Container& storage() {
  static Container instance;
  return instance;
}

Container& registered() {
  Container& instance = storage();
  // qFatal ends the process, so a lookup before dependencies() or after release() does not return.
  if (!instance.registered) qFatal("InitialBinding: dependencies() has not run");
  return instance;
}

}  // namespace

void InitialBinding::dependencies(Overrides overrides) {
  // Ends what an earlier registration made, so references from earlier lookups are invalid after a
  // second call.
  release();
  Container& instance = storage();
  if (!overrides.httpRequest) {
    overrides.httpRequest = [](LocalStorage& local) {
      return std::make_unique<NetworkHttpRequest>(local);
    };
  }
  if (!overrides.deviceIP) overrides.deviceIP = &getDeviceIP;
  if (!overrides.apiSecret) overrides.apiSecret = [] { return installApiSecret(); };
  if (!overrides.secretStore) {
    overrides.secretStore = [] { return std::make_unique<KeychainSecretStore>(); };
  }
  instance.overrides = std::move(overrides);
  instance.registered = true;
}

LocalStorage& InitialBinding::localStorage() {
  Container& instance = registered();
  if (!instance.storage) instance.storage = std::make_unique<LocalStorage>();
  return *instance.storage;
}

SignInVault& InitialBinding::signInVault() {
  Container& instance = registered();
  if (!instance.vault) {
    // The function must not return null, since its result is dereferenced for the vault.
    instance.secrets = instance.overrides.secretStore();
    instance.vault = std::make_unique<SignInVault>(localStorage(), *instance.secrets);
  }
  return *instance.vault;
}

SystemProxy& InitialBinding::systemProxy() {
  Container& instance = registered();
  if (!instance.systemProxy) {
    instance.systemProxy = std::make_unique<SystemProxy>(
        localStorage(), instance.overrides.systemProxyBackends.value_or(SystemProxy::Backends{}));
  }
  return *instance.systemProxy;
}

// Asks storage() and not registered(), which would end the process when the answer is no.
bool InitialBinding::isRegistered() { return storage().registered; }

LoadingOverlay& InitialBinding::loadingOverlay() {
  Container& instance = registered();
  if (!instance.overlay) instance.overlay = std::make_unique<LoadingOverlay>(nullptr);
  return *instance.overlay;
}

RequestRepository& InitialBinding::requestRepository() {
  Container& instance = registered();
  if (!instance.repository) {
    instance.http = instance.overrides.httpRequest(localStorage());
    instance.repository =
        std::make_unique<RequestRepository>(*instance.http, loadingOverlay(), localStorage());
  }
  return *instance.repository;
}

HomePageController& InitialBinding::homePageController() {
  Container& instance = registered();
  if (!instance.controller) {
    instance.controller = std::make_unique<HomePageController>(instance.overrides.deviceIP,
                                                               instance.overrides.apiSecret);
    // The pointer is already set here, so a lookup from within onInit finds this controller; one
    // from its constructor would find null and start making another.
    instance.controller->onInit();
  }
  return *instance.controller;
}

void InitialBinding::release() {
  Container& instance = storage();
  // Users go before what they were built on, from the controller down to the storage. Resetting a
  // member that was never made does nothing, so an empty container can be released too.
  instance.controller.reset();
  instance.repository.reset();
  instance.http.reset();
  instance.overlay.reset();
  instance.vault.reset();
  instance.systemProxy.reset();
  instance.secrets.reset();
  instance.storage.reset();
  instance.overrides = {};
  instance.registered = false;
}

}  // namespace qor::app
