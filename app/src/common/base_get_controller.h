#pragma once
// The base of the App's controllers: takes the shared request repository when it starts.

#include <QObject>

namespace qor::app {

class RequestRepository;

class BaseGetController : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  // The start hook, run once right after the controller is made.
  virtual void onInit();

 protected:
  RequestRepository* request = nullptr;
};

}  // namespace qor::app
