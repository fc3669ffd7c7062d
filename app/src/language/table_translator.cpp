/*
 * Answers Qt's text lookups from the Translator singleton by source text alone; a null source text
 * gives a null string.
 */
#include "language/table_translator.h"

#include "language/translator.h"

namespace qor::app {

QString TableTranslator::translate(const char* /*context*/, const char* sourceText,
                                   const char* /*disambiguation*/, int /*n*/) const {
  if (!sourceText) return {};
  return Translator::instance().translate(QString::fromUtf8(sourceText));
}

}  // namespace qor::app
