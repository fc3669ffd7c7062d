#pragma once

#include <QString>

namespace qor::app {

// The text with a zero-width space after every character (a surrogate pair counts as one), so
// that a line may break, or be cut with an ellipsis, between any two characters.
QString breakWord(const QString& text);

}  // namespace qor::app
