#pragma once
// The App's dependency container: the services every screen shares, each made at its first
// lookup and kept for the life of the process (or until release()).

#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "desktop/system_proxy.h"

namespace qor::app {

class HomePageController;
class HttpRequest;
class LoadingOverlay;
class LocalStorage;
class RequestRepository;
class SecretStore;
class SignInVault;

class InitialBinding {
 public:
  // What the container makes when nothing else is asked for; tests put their own in place.
  struct Overrides {
    std::function<std::unique_ptr<HttpRequest>(LocalStorage&)> httpRequest;  // network
    std::function<std::optional<QString>()> deviceIP;  // the machine's first interface
    std::function<QString()> apiSecret;  // the control API's secret (the working directory's)
    std::function<std::unique_ptr<SecretStore>()> secretStore;  // the desktop's keyring
    std::optional<SystemProxy::Backends> systemProxyBackends;   // the desktop's proxy settings
  };

  // Registers the lazily made singletons: the request repository (with an empty local base URL)
  // and the home controller. Looking one up before this is a programming error.
  static void dependencies(Overrides overrides = {});

  static LocalStorage& localStorage();
  // The sign-in record with its password in the keyring where one answers.
  static SignInVault& signInVault();
  // The desktop's proxy settings while one of ours is the system proxy.
  static SystemProxy& systemProxy();
  // dependencies() has run and release() has not.
  static bool isRegistered();
  static LoadingOverlay& loadingOverlay();
  static RequestRepository& requestRepository();
  // Made and started (onInit) at the first lookup.
  static HomePageController& homePageController();

  // Ends every singleton, the controller first.
  static void release();
};

}  // namespace qor::app
