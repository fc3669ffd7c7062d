#pragma once
// What the request layer and the helpers show the user: the shared loading overlay and short
// toasts. The App's overlay implements it; tests record the calls.

#include <QString>

namespace qor::app {

class Feedback {
 public:
  virtual ~Feedback() = default;

  // One shared indicator: overlapping requests show the same one; the first hide removes it.
  virtual void showLoading() = 0;
  virtual void hideLoading() = 0;
  // Short toasts; the text is already translated.
  virtual void showError(const QString& message) = 0;
  virtual void showSuccess(const QString& message) = 0;
};

}  // namespace qor::app
