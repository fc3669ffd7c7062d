#include "utils/break_word.h"

namespace qor::app {

QString breakWord(const QString& text) {
  constexpr QChar kZeroWidthSpace(0x200B);
  QString broken;
  broken.reserve(text.size() * 2);
  for (qsizetype i = 0; i < text.size(); ++i) {
    broken.append(text[i]);
    const bool pairFollows =
        text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
    if (pairFollows) broken.append(text[++i]);
    broken.append(kZeroWidthSpace);
  }
  return broken;
}

}  // namespace qor::app
