#pragma once
// A Feedback that remembers what it was asked to show, for tests.

#include <QStringList>

#include "http/feedback.h"

class RecordingFeedback : public qor::app::Feedback {
 public:
  void showLoading() override { ++loadingShown; }
  void hideLoading() override { ++loadingHidden; }
  void showError(const QString& message) override { errors.append(message); }
  void showSuccess(const QString& message) override { successes.append(message); }

  int loadingShown = 0;
  int loadingHidden = 0;
  QStringList errors;
  QStringList successes;
};
