#include "common/toast_text.h"

#include "language/translator.h"

namespace qor::app {

QString shownToastText(const QString& text) {
  const Translator& translator = Translator::instance();
  const QString translated = translator.translate(text);
  if (translated != text) return translated;
  const auto table = Translator::keys().constFind(translator.languageCode());
  if (table == Translator::keys().constEnd()) return text;
  // The pattern with the longest fixed head wins: "a: b: %1" before "a: %1".
  static const QString kValue = QStringLiteral("%1");
  qsizetype bestHead = -1;
  QString shown = text;
  for (auto entry = table->constBegin(); entry != table->constEnd(); ++entry) {
    const QString& pattern = entry.key();
    if (!pattern.endsWith(kValue)) continue;
    const QString head = pattern.left(pattern.size() - kValue.size());
    if (head.size() > bestHead && text.size() > head.size() && text.startsWith(head)) {
      bestHead = head.size();
      shown = entry.value().arg(text.mid(head.size()));
    }
  }
  return shown;
}

}  // namespace qor::app
