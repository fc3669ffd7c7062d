#pragma once
// A named channel of method calls between the App and the host, the in-process form of a
// toolkit plug-in channel. The host installs a handler under the channel's name; the App calls
// methods by name with a QVariant argument and gets at most one reply. Calls and replies happen
// on the UI thread.

#include <QString>
#include <QVariant>
#include <functional>

namespace qor {

// The reply of a handler that refuses a call (the arguments break the method's contract).
struct MethodCallError {
  QString code;
  QString message;
};

class MethodChannel {
 public:
  // Called with the method's result; a handler may also never call it (no answer).
  using Reply = std::function<void(const QVariant& result)>;
  using Handler =
      std::function<void(const QString& method, const QVariant& arguments, const Reply& reply)>;

  explicit MethodChannel(QString name);

  const QString& name() const { return _name; }

  // Installs the handler for every channel of this name in the process; an empty handler removes it.
  void setMethodCallHandler(Handler handler) const;

  // Sends one call. Returns false, without calling `reply`, when no handler is installed.
  bool invokeMethod(const QString& method, const QVariant& arguments, Reply reply = {}) const;

 private:
  QString _name;
};

}  // namespace qor

Q_DECLARE_METATYPE(qor::MethodCallError)
