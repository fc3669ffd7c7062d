/*
 * Keeps the current locale and finds each text by its English key. setLocale stores the new
 * locale, reinstalls the Qt translator and then emits localeChanged, which makes attached QML
 * engines retranslate. Both routes come back through translate() and lookup(), so they read the
 * locale just stored.
 */
#include "language/translator.h"

#include <QCoreApplication>
#include <QJSEngine>
#include <QQmlEngine>

#include "language/chinese_table.h"
#include "language/table_translator.h"

namespace qor::app {

Translator& Translator::instance() {
  static Translator translator;
  return translator;
}

Translator* Translator::create(QQmlEngine* qmlEngine, QJSEngine* /*jsEngine*/) {
  Translator& translator = instance();
  // The instance is a function-local static, so a QML engine must not take ownership and delete
  // it.
  QJSEngine::setObjectOwnership(&translator, QJSEngine::CppOwnership);
  if (qmlEngine) translator.attachEngine(*qmlEngine);
  return &translator;
}

void Translator::attachEngine(QQmlEngine& engine) {
  // Unique: attaching the same engine twice retranslates it once.
  connect(this, &Translator::localeChanged, &engine, &QQmlEngine::retranslate,
          Qt::UniqueConnection);
}

const Translator::Tables& Translator::keys() {
  static const Tables tables = [] {
    Table chinese;
    for (const auto& entry : kChineseTable) {
      chinese.insert(QString::fromUtf8(entry.key), QString::fromUtf8(entry.text));
    }
    return Tables{{QStringLiteral("zh"), chinese}};
  }();
  return tables;
}

QString Translator::lookup(const QString& key, const std::optional<AppLocale>& locale) {
  if (!locale) return key;
  // Only the language code picks a table; the country code plays no part. For "en" neither pass
  // finds a table, so the key itself is returned.
  for (const QString& languageCode : {locale->languageCode, AppLocale::fallback().languageCode}) {
    const auto table = keys().constFind(languageCode);
    if (table == keys().constEnd()) continue;
    const auto text = table->constFind(key);
    if (text != table->constEnd()) return *text;
  }
  return key;
}

Translator::Translator() = default;
Translator::~Translator() = default;

void Translator::setLocale(const std::optional<AppLocale>& locale) {
  if (_locale == locale) return;
  // Must precede the reinstall: the LanguageChange event makes receivers look up texts at once,
  // and they would still get the old language.
  _locale = locale;
  installIntoApplication();
  emit localeChanged();
}

void Translator::installIntoApplication() {
  auto* application = QCoreApplication::instance();
  if (!application) return;
  if (!_qtTranslator) _qtTranslator = std::make_unique<TableTranslator>();
  // Installing again sends the application a LanguageChange event, which widgets and
  // QQmlApplicationEngine answer by translating their texts anew.
  QCoreApplication::removeTranslator(_qtTranslator.get());
  QCoreApplication::installTranslator(_qtTranslator.get());
}

}  // namespace qor::app
