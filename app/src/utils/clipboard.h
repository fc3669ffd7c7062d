#pragma once

#include <QString>

namespace qor::app {

class Feedback;

// Puts the text on the clipboard and confirms it with the toast "Copy success!".
void copyText(const QString& text, Feedback& feedback);

}  // namespace qor::app
